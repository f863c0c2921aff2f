/*
 * Turns one frame of the vector context into GL calls. render uploads the frame's arrays, draws
 * the layers into their targets and then draws the window, skipping what an opaque draw hides.
 * encodeDrawCommands walks the commands of one pass, sets up stencil clip, blend and scissor for
 * each draw, and drawCommand fills the uniform records before setUniforms sends them. Program,
 * blend, texture and sampler are cached in members to save GL calls, so code that changes them
 * directly must update the cache or run setupRenderState. uploadFrame has to come before any
 * encoding, as it sets the vertex offsets the draws use.
 */
#include "vg/layer.h"
#include "zr/platform/renderer_gl.h"
#include "zr/platform/renderer_gl_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Frame data upload and the encoding of the vector renderer's draw
// commands into GL draws.

namespace zr {

namespace {

using gl::ShaderType;
using Type = vg::DrawCommand::Type;

// ClipWrite stamps a reference value into the stencil; ClipIn then passes pixels that hold it and
// ClipOut pixels that don't.
enum StencilState { StencilDefault = 0, StencilClipWrite, StencilClipIn, StencilClipOut };

// Offsets into the uniform records, in floats (std140).
constexpr int kProjection = 0;
// The offsets follow from the sizes before them: the projection takes 16 floats, and each 3x3
// matrix takes 12 once padded, which gives 16, 28 and 40.
constexpr int kPaintMat = 16;
constexpr int kModel = 28;
constexpr int kResidentAlpha = 40;
constexpr int kExtent = 0;
constexpr int kInner = 4;
constexpr int kOuter = 8;
constexpr int kDash = 12;
// The rectangle and the radii must stay next to each other, since setUniforms writes them as one
// run of eight floats.
constexpr int kClipRect = 16;
constexpr int kClipRadii = 20;
// Eight colours of four floats end at 56, and eight offsets after them end at 64. A larger number
// of stops would move both of the following offsets.
constexpr int kStopColors = 24;
constexpr int kStopOffsets = 56;
constexpr int kStopMeta = 64;

// A 3x3 column-major matrix into three padded columns.
void storeMatrix3(float* out, const float m[9]) {
    for (int c = 0; c < 3; ++c) {
        out[c * 4 + 0] = m[c * 3 + 0];
        out[c * 4 + 1] = m[c * 3 + 1];
        out[c * 4 + 2] = m[c * 3 + 2];
        out[c * 4 + 3] = 0.0f;
    }
}

// The paint matrix, extent, radius, feather and the two colours of a
// gradient or shadow record.
void storePaint(const vg::Gradient& g, float* vertexUniforms, float* fragmentUniforms) {
    storeMatrix3(vertexUniforms + kPaintMat, g.matrix);
    const float extent[4] = {g.extent[0], g.extent[1], g.radius, g.feather};
    std::memcpy(fragmentUniforms + kExtent, extent, sizeof(extent));
    std::memcpy(fragmentUniforms + kInner, g.innerColor, sizeof(g.innerColor));
    std::memcpy(fragmentUniforms + kOuter, g.outerColor, sizeof(g.outerColor));
}

// False lets setUniforms skip the upload of the fragment record. A type that isn't listed gets the
// record, so a program that reads it must stay off the list or it would draw with the values of an
// earlier command.
bool usesFragmentUniforms(ShaderType type) {
    switch (type) {
    case ShaderType::Textured:
    case ShaderType::TexturedAlpha:
    case ShaderType::ImagePattern:
    case ShaderType::Resident:
    case ShaderType::Clip:
    case ShaderType::Solid:
        return false;
    default:
        return true;
    }
}

// End of the child layer of `layer` whose own commands start at or before
// the command and run past it; the command itself when there is none.
uint32_t childLayerEnd(const vg::Context* ctx, uint8_t layer, uint32_t command) {
    for (uint16_t i = 0; i < ctx->numLayers; ++i) {
        const vg::Layer& child = ctx->layers[i];
        if (child.parent == layer && child.firstDrawCommand <= command && command < child.endDrawCommand)
            return child.endDrawCommand;
    }
    // Returning the command unchanged is what ends the loop in nextOwnCommand.
    return command;
}

} // namespace

// Repeats the skip because another child may begin where one ends: with children over 3 to 6 and 6
// to 9, ends excluded, command 4 leads to 6 and then to 9. The result can lie at or past the end
// of the caller's range, so callers test it before use.
uint32_t nextOwnCommand(const vg::Context* ctx, uint8_t layer, uint32_t command) {
    // A child layer's commands go into its own target.
    for (uint32_t end = childLayerEnd(ctx, layer, command); end > command;
         end = childLayerEnd(ctx, layer, command))
        command = end;
    return command;
}

// Changes only the record in memory; GL sees it with the next setUniforms.
void RendererGL::setProjection(int width, int height) {
    // Pixel (0, 0) lands on window row 0: targets keep row 0 at the top.
    const float w = float(std::max(width, 1)), h = float(std::max(height, 1));
    // Column-major, with the translation in the last column: x becomes 2x / w - 1. At a width of
    // 800, pixels 0, 400 and 800 land on -1, 0 and 1, and y works the same way without a flip.
    const float m[16] = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, -1.0f, 0, -1.0f, -1.0f, 0, 1.0f};
    std::memcpy(vertexUniforms + kProjection, m, sizeof(m));
}

void RendererGL::setupRenderState(int width, int height) {
    targetWidth = width;
    targetHeight = height;
    // Forgets what was bound, so that the next draw sets its program, blend factors and sampler
    // again. No sampler slot equals -1, and an ordinary draw's blend key is never 0 because
    // useProgram sets its low 16 bits.
    currentProgram = 0;
    currentBlend = 0;
    boundTexture = 0;
    boundSampler = -1;
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, height);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniformBuffers[0]);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, uniformBuffers[1]);
    glBindVertexArray(frameVao);
}

// The state is remembered even without a stencil buffer, and encodeDrawCommands reads it back to
// restore the test after a callback.
void RendererGL::setStencilState(int state, int reference) {
    stencilState = state;
    stencilReference = reference;
    if (!stencilEnabled) return;
    // A test that always passes and writes nothing is left off: a software
    // rasteriser would still read the stencil at every pixel.
    if (state == StencilDefault) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    glEnable(GL_STENCIL_TEST);
    switch (state) {
    case StencilClipWrite:
        // The test always passes and GL_REPLACE stores the reference, so each pixel the clip shape
        // touches ends up with the same value however often shapes overlap.
        glStencilFunc(GL_ALWAYS, reference, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        glStencilMask(0xFF);
        break;
    case StencilClipIn:
        glStencilFunc(GL_EQUAL, reference, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        // A write mask of 0 keeps the stamps intact while draws are tested against them. It also
        // blocks glClear, so encodeClips opens the mask before it clears.
        glStencilMask(0);
        break;
    case StencilClipOut:
        glStencilFunc(GL_NOTEQUAL, reference, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilMask(0);
        break;
    }
}

void RendererGL::render(vg::Context* ctx) {
    if (!passOpen || !initialised) {
        // Nothing to draw into: the arrays still go back to the context.
        uploadFrame(ctx);
        return;
    }
    const float scale = ctx->devicePixelRatio;
    deleteOrphanBuffers();
    uploadFrame(ctx);
    // Layers come first because the window's commands can show their images, and the search for a
    // covering draw reads the opacity noted on their targets.
    if (ctx->numDrawCommands > 0 && ctx->numLayerPasses > 0) encodeLayerPasses(ctx, scale);
    // Layer passes draw at their own sizes, so viewport, scissor and caches are set anew for the
    // window.
    setupRenderState(ctx->canvasWidth, ctx->canvasHeight);
    setProjection(targetWidth, targetHeight);
    bool clearPart = false;
    const vg::PixelRect part = beginWindowDraw(ctx, clearPart);
    // Set only when the part is smaller than the target, for example rows 0 to 300 of 600.
    // setScissor then cuts each draw to drawLimit.
    drawLimited = part.x0 > 0 || part.y0 > 0 || part.x1 < targetWidth || part.y1 < targetHeight;
    const float limit[4] = {float(part.x0), float(part.y0), float(part.x1), float(part.y1)};
    std::memcpy(drawLimit, limit, sizeof(limit));
    const bool draws = ctx->numDrawCommands > 0 && !part.empty();
    // 255 stands for the window itself, so commands that belong to its child layers are passed
    // over.
    const uint32_t first = draws ? firstShownCommand(ctx, 0, ctx->numDrawCommands, 255, limit, scale) : 0;
    // A draw that hides all of the part hides its clear too.
    if (clearPart && !(draws && coversBox(ctx, first, limit, scale))) clearRect(part, windowFrame.clearColor);
    if (draws) encodeDrawCommands(ctx, first, ctx->numDrawCommands, 255, scale);
    // Reset so that a later pass into another target isn't cut to this window's part.
    drawLimited = false;
    glBindVertexArray(0);
}

// Joins the context's vertex buffers end to end in one set of GL buffers and gives the arrays
// back. The arrays are released on each path with a context, even when nothing can be uploaded.
void RendererGL::uploadFrame(vg::Context* ctx) {
    if (ctx == nullptr) return;
    // Has to stay ahead of the releases below, after which the vertex arrays belong to the context
    // again.
    findDrawCovers(ctx, covers);
    vertexOffsets.assign(ctx->numVertexBuffers, 0);
    uint64_t total = 0;
    hasDistances = false;
    for (uint32_t i = 0; i < ctx->numVertexBuffers; ++i) {
        // Counted in vertices, not bytes: buffers of 100, 50 and 30 vertices start at 0, 100 and
        // 150. drawIndexed adds these offsets to its base vertex.
        vertexOffsets[i] = static_cast<uint32_t>(total);
        total += ctx->vertexBuffers[i].numVertices;
        hasDistances = hasDistances || ctx->vertexBuffers[i].floats != nullptr;
    }
    vg::IndexBuffer* ib = ctx->currentIndexBuffer < ctx->numIndexBuffers
                              ? &ctx->indexBuffers[ctx->currentIndexBuffer]
                              : nullptr;
    const uint32_t indexCount = ib != nullptr ? ib->count : 0;
    const bool upload = passOpen && initialised && total > 0 && indexCount > 0;
    // Bytes per vertex for position, colour, texture coordinate and distance. The fifth GL buffer
    // holds the indices at two bytes each.
    const uint32_t elementBytes[4] = {8, 4, 8, 4};
    if (upload) {
        // The element buffer binding belongs to the bound vertex array, so this one must be bound
        // before the index buffer is.
        glBindVertexArray(frameVao);
        for (int k = 0; k < 5; ++k) {
            if (k == 3 && !hasDistances) continue;
            const uint64_t need = k == 4 ? uint64_t(indexCount) * 2 : total * elementBytes[k];
            const GLenum target = k == 4 ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
            glBindBuffer(target, frameBuffers[k]);
            // The store is made again only to grow: a software driver clears
            // every new store, which cost each frame (of each window) as much
            // as the largest frame ever drawn.
            if (need > frameBufferBytes[k]) {
                frameBufferBytes[k] = gl::streamCapacity(need);
                glBufferData(target, GLsizeiptr(frameBufferBytes[k]), nullptr, GL_STREAM_DRAW);
            }
        }
    }
    for (uint32_t i = 0; i < ctx->numVertexBuffers; ++i) {
        vg::VertexBuffer& vb = ctx->vertexBuffers[i];
        const GLintptr first = vertexOffsets[i];
        if (upload && vb.numVertices > 0) {
            const void* arrays[4] = {vb.positions, vb.colors, vb.uvs, vb.floats};
            for (int k = 0; k < 4; ++k) {
                if (arrays[k] == nullptr || (k == 3 && !hasDistances)) continue;
                glBindBuffer(GL_ARRAY_BUFFER, frameBuffers[k]);
                // The vertex offset is scaled by each array's own element size: vertex 100 is byte
                // 800 for positions and byte 400 for colours.
                glBufferSubData(GL_ARRAY_BUFFER, first * elementBytes[k],
                                GLsizeiptr(vb.numVertices) * elementBytes[k], arrays[k]);
            }
            // 8 + 4 + 8 bytes make 20 per vertex, and the distance adds 4.
            ctx->liveStats.vertexUploadBytes += vb.numVertices * (vb.floats != nullptr ? 24u : 20u);
        }
        // glBufferSubData has copied the data by the time it returns, so the arrays can go back at
        // once.
        vg::releaseVertexBufferData_Float(ctx, vb.floats);
        vg::releaseVertexBufferData_Vec2(ctx, vb.positions);
        vg::releaseVertexBufferData_Uint32(ctx, vb.colors);
        vg::releaseVertexBufferData_Vec2(ctx, vb.uvs);
    }
    if (upload) {
        // Relies on the index buffer still being bound: it comes last in the sizing loop, and the
        // vertex uploads since then touch only GL_ARRAY_BUFFER.
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexCount) * 2, ib->indices);
        ctx->liveStats.indexUploadBytes += indexCount * 2;
    }
    if (ib != nullptr) vg::releaseIndexBuffer(ctx, ib->indices);
}

// Points the frame's vertex array at the joined buffers. It must run again after a callback or a
// resident mesh, which leave other bindings behind.
void RendererGL::bindFrameArrays() {
    glBindVertexArray(frameVao);
    const struct {
        int buffer;
        GLuint location;
        GLint size;
        GLenum type;
        GLboolean normalise;
    } kArrays[] = {{0, gl::AttrPosition, 2, GL_FLOAT, GL_FALSE},
                   {1, gl::AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE},
                   {2, gl::AttrTexCoord, 2, GL_FLOAT, GL_FALSE},
                   {3, gl::AttrDistance, 1, GL_FLOAT, GL_FALSE}};
    for (const auto& a : kArrays) {
        if (a.buffer == 3 && !hasDistances) {
            // Without distances this frame the buffer isn't filled, and a disabled attribute reads
            // a constant instead of the buffer.
            glDisableVertexAttribArray(a.location);
            continue;
        }
        // glVertexAttribPointer takes the buffer bound at the time of the call, so the bind has to
        // come right before it.
        glBindBuffer(GL_ARRAY_BUFFER, frameBuffers[a.buffer]);
        glVertexAttribPointer(a.location, a.size, a.type, a.normalise, 0, nullptr);
        glEnableVertexAttribArray(a.location);
    }
    glDisableVertexAttribArray(gl::AttrInstanceOffset);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, frameBuffers[4]);
}

// Sets the overlap of the command's scissor, the target, the optional limit and the pass's
// drawLimit. Returns false when nothing is left and keeps the old GL scissor, so the caller must
// then skip the draw. The two limits are compared with scaled edges that are relative to the
// origin, so they must be in target pixels.
bool RendererGL::setScissor(const uint16_t s[4], float scale, const float* limit) {
    float left = std::max(0.0f, scale * float(int(s[0]) - originX));
    float top = std::max(0.0f, scale * float(int(s[1]) - originY));
    float right = std::min(float(targetWidth), scale * float(int(s[0]) + s[2] - originX));
    float bottom = std::min(float(targetHeight), scale * float(int(s[1]) + s[3] - originY));
    const float* bounds[2] = {limit, drawLimited ? drawLimit : nullptr};
    for (const float* bound : bounds) {
        if (bound == nullptr) continue;
        left = std::max(left, bound[0]);
        top = std::max(top, bound[1]);
        right = std::min(right, bound[2]);
        bottom = std::min(bottom, bound[3]);
    }
    if (right <= left || bottom <= top) return false;
    const GLint x = GLint(left), y = GLint(top);
    // Both edges are cut to whole pixels before the width is taken, so neighbours share an edge:
    // 15.5 to 30.5 and 30.5 to 45.5 become 15 to 30 and 30 to 45, with no gap or overlap.
    glScissor(x, y, GLint(right) - x, GLint(bottom) - y);
    return true;
}

// Clip numbers start at 1, and 0 means no clip. On false, rect may be partly written and must not
// be used.
bool RendererGL::squareClipRect(const vg::Context* ctx, uint32_t clip, float rect[4]) const {
    if (clip == 0 || clip > ctx->numRoundedRectClips) return false;
    const vg::RoundedRectClip& c = ctx->roundedRectClips[clip - 1];
    for (const float r : c.radii)
        if (r != 0.0f) return false;
    const float x = c.cx - float(originX), y = c.cy - float(originY);
    const float edges[4] = {x - c.halfWidth, y - c.halfHeight, x + c.halfWidth, y + c.halfHeight};
    for (int i = 0; i < 4; ++i) {
        // Written as a negated comparison so that NaN is refused too. A centre of 50 with a half
        // width of 20 gives the edges 30 and 70 and passes; a half width of 20.5 gives 29.5 and
        // fails.
        if (!(std::fabs(edges[i]) < 65536.0f) || std::floor(edges[i]) != edges[i]) return false;
        rect[i] = edges[i];
    }
    return true;
}

void RendererGL::useProgram(ShaderType type) {
    const unsigned program = pipelineForBlend(type, blendKeyCurrent);
    if (program != currentProgram) {
        glUseProgram(program);
        currentProgram = program;
    }
    const bool clip = type == ShaderType::Clip;
    // Clip shapes write only the stencil, so colour writes are off for them and come back with the
    // next ordinary program.
    glColorMask(!clip, !clip, !clip, !clip);
    // The factors sit in the upper 16 bits, so the lower ones are all set and keys that differ
    // only there cause no blend call. A key of 0x1234ABCD gives the codes 1 and 2 for source and
    // target colour, 3 and 4 for source and target alpha.
    const uint32_t blend = clip ? kDefaultBlendKey : (blendKeyCurrent | 0xFFFFu);
    if (blend != currentBlend) {
        const uint32_t k = blend;
        glBlendFuncSeparate(gl::blendFactorOf((k >> 28) & 15u), gl::blendFactorOf((k >> 24) & 15u),
                            gl::blendFactorOf((k >> 20) & 15u), gl::blendFactorOf((k >> 16) & 15u));
        currentBlend = blend;
    }
}

// Sends the records as they stand, so the caller must have stored the paint, dash or model values
// first. A command with a rounded clip gets the clipped version of its program unless the scissor
// already does the clipping.
void RendererGL::setUniforms(vg::Context* ctx, const vg::DrawCommand& cmd, ShaderType type) {
    if (cmd.roundedRectClip != 0 && !clipByScissor) type = gl::clippedCounterpart(type);
    useProgram(type);
    glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffers[0]);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, gl::kVertexUniformBytes, vertexUniforms);
    if (!usesFragmentUniforms(type)) return;
    float* clip = fragmentUniforms + kClipRect;
    // Zeroed first, so a command without a valid clip doesn't inherit the rectangle of an earlier
    // one.
    std::fill(clip, clip + 8, 0.0f);
    const uint32_t r = cmd.roundedRectClip;
    if (r != 0 && r <= ctx->numRoundedRectClips) {
        const vg::RoundedRectClip& c = ctx->roundedRectClips[r - 1];
        const float values[8] = {c.cx - float(originX),
                                 c.cy - float(originY),
                                 c.halfWidth,
                                 c.halfHeight,
                                 c.radii[0],
                                 c.radii[1],
                                 c.radii[2],
                                 c.radii[3]};
        std::memcpy(clip, values, sizeof(values));
    }
    glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffers[1]);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, gl::kFragmentUniformBytes, fragmentUniforms);
}

void RendererGL::bindImage(vg::Context* ctx, uint16_t imageHandle, uint16_t overrideFlags) {
    const vg::Image& image = ctx->images[imageHandle];
    uint32_t flags = image.flags;
    // Each of the two low nibbles is overridden on its own, and a zero nibble keeps the image's
    // value: image flags 0x26 with an override of 0x10 give 0x16.
    if ((overrideFlags & 0x0Fu) != 0) flags = (flags & ~0x0Fu) | (overrideFlags & 0x0Fu);
    if ((overrideFlags & 0xF0u) != 0) flags = (flags & ~0xF0u) | (overrideFlags & 0xF0u);
    // Without an override slot 0 is used, whatever the image's flags are.
    const int slot = overrideFlags == 0 ? 0 : int(samplerSlot(flags));
    glActiveTexture(GL_TEXTURE0);
    if (slot != boundSampler) {
        glBindSampler(0, sampler(uint32_t(slot)));
        boundSampler = slot;
    }
    const auto* texture = static_cast<const Texture*>(image.texture);
    const GLuint name = texture != nullptr ? texture->name : 0;
    if (name != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, name);
        boundTexture = name;
    }
}

void RendererGL::drawIndexed(vg::Context* ctx, const vg::DrawCommand& cmd) {
    if (cmd.vertexBufferIndex >= vertexOffsets.size() || cmd.numIndices == 0) return;
    // Indices stay relative to their own vertex buffer, so 16 bits are enough even when the joined
    // arrays are longer. With a first vertex of 12 and a buffer offset of 100, index 3 fetches
    // vertex 115.
    const GLint baseVertex = GLint(cmd.firstVertex + vertexOffsets[cmd.vertexBufferIndex]);
    glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.numIndices), GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(cmd.firstIndex) * 2), baseVertex);
    ctx->liveStats.triangles += cmd.numIndices / 3;
}

// Stamps a group of clip shapes with a fresh reference and leaves the stencil testing against it.
// Because older stamps differ from the new value, no clear is needed between groups: pixels
// stamped 1 fail a test for 2.
void RendererGL::encodeClips(vg::Context* ctx, const vg::DrawCommand& cmd, float scale) {
    if (cmd.numClipCommands == 0) {
        setStencilState(StencilDefault, 0);
        return;
    }
    if (stencilCounter > 0xFF) {
        // Reference 0 is the cleared plane, where "inside" would pass
        // everywhere, and older values are still written: start afresh.
        glDisable(GL_SCISSOR_TEST);
        // glClear obeys the stencil write mask, which an earlier clip test may have left at 0, and
        // the scissor, which is switched off above.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        stencilCounter = 1;
    }
    const int reference = int(stencilCounter);
    // useProgram picks the program by the current blend key. encodeDrawCommands sets the draw's
    // own key afterwards.
    blendKeyCurrent = kDefaultBlendKey;
    setStencilState(StencilClipWrite, reference);
    for (uint32_t i = 0; i < cmd.numClipCommands; ++i) {
        const uint32_t index = cmd.firstClipCommand + i;
        if (index >= ctx->numClipCommands) break;
        const vg::DrawCommand& clip = ctx->clipCommands[index];
        // A shape with an empty scissor stamps nothing. If this holds for the whole group, ClipIn
        // hides the draw and ClipOut shows it in full.
        if (!setScissor(clip.scissor, scale)) continue;
        setUniforms(ctx, clip, ShaderType::Clip);
        drawIndexed(ctx, clip);
    }
    setStencilState(cmd.clipRule != vg::ClipRule::In ? StencilClipOut : StencilClipIn, reference);
    ++stencilCounter;
}

// Draws one pass's own commands from first up to end, which is excluded. References count from 1
// again, so the stencil must hold no stamps from an earlier pass.
void RendererGL::encodeDrawCommands(vg::Context* ctx, uint32_t first, uint32_t end, uint8_t layer,
                                    float scale) {
    if (first >= end || !passOpen) return;
    bindFrameArrays();
    setStencilState(StencilDefault, 0);
    blendKeyCurrent = kDefaultBlendKey;
    stencilCounter = 1;
    uint32_t lastClip = vg::kNoClip;
    for (uint32_t a = nextOwnCommand(ctx, layer, first); a < end; a = nextOwnCommand(ctx, layer, a + 1)) {
        const vg::DrawCommand& cmd = ctx->drawCommands[a];
        // Neighbouring commands with the same first clip command share a group, so its stamps are
        // reused instead of drawn again.
        if (stencilEnabled && cmd.firstClipCommand != lastClip) {
            lastClip = cmd.firstClipCommand;
            encodeClips(ctx, cmd, scale);
        }
        if (cmd.type == Type::Callback) {
            if (cmd.callback == nullptr) continue;
            cmd.callback(ctx, cmd.callbackUser[0], cmd.callbackUser[1]);
            // A callback can change any GL state. The common state, the arrays and the stencil
            // test are therefore set again before the next command.
            const int state = stencilState, reference = stencilReference;
            setupRenderState(ctx->canvasWidth, ctx->canvasHeight);
            bindFrameArrays();
            setStencilState(state, reference);
            continue;
        }
        blendKeyCurrent = blendKey(cmd.compositeState);
        // A square clip on whole pixels under source-over: the clipped
        // programs' coverage would be exactly 1 inside and 0 (leaving the
        // target as it is) outside, which the scissor does per pixel for free.
        float square[4];
        clipByScissor = blendKeyCurrent == kDefaultBlendKey && squareClipRect(ctx, cmd.roundedRectClip, square);
        // A square clip becomes one more bound on the scissor: a command spanning 0 to 50 with a
        // clip from 30 to 70 draws 30 to 50.
        if (!setScissor(cmd.scissor, scale, clipByScissor ? square : nullptr)) continue;
        drawCommand(ctx, cmd);
    }
    // Left set, the flag would make a later setUniforms choose an unclipped program for a command
    // that needs its clip.
    clipByScissor = false;
    glScissor(0, 0, targetWidth, targetHeight);
    setStencilState(StencilDefault, 0);
}

// Cases that break go on to drawIndexed; those that return draw nothing more. Handles are checked
// against their tables before use, and a command that fails the check is dropped.
void RendererGL::drawCommand(vg::Context* ctx, const vg::DrawCommand& cmd) {
    switch (cmd.type) {
    case Type::Textured: {
        if (cmd.handle >= ctx->imageTableSize) return;
        // The solid program is used without binding the image, which saves a texture change.
        if (cmd.whiteTexelOnly) {
            setUniforms(ctx, cmd, ShaderType::Solid);
            break;
        }
        const bool alphaMask = ctx->images[cmd.handle].format == 0;
        setUniforms(ctx, cmd, alphaMask ? ShaderType::TexturedAlpha : ShaderType::Textured);
        bindImage(ctx, cmd.handle, cmd.imageFlags);
        break;
    }
    case Type::ColorGradient: {
        if (cmd.handle >= ctx->numGradients) return;
        const vg::Gradient& g = ctx->gradients[cmd.handle];
        storePaint(g, vertexUniforms, fragmentUniforms);
        const uint32_t n = std::min<uint32_t>(g.stopCount, 8);
        for (uint32_t i = 0; i < 8; ++i) {
            std::memcpy(fragmentUniforms + kStopColors + 4 * i, g.stopColors[i], 16);
            // Unused stops are placed at 1, the end of the gradient: with three stops, entries 3
            // to 7 get it.
            fragmentUniforms[kStopOffsets + i] = i < n ? g.stopOffsets[i] : 1.0f;
        }
        const float meta[4] = {float(n), g.repeat != 0 ? 1.0f : 0.0f, 0.0f, 0.0f};
        std::memcpy(fragmentUniforms + kStopMeta, meta, sizeof(meta));
        // Without stops the two-colour program is used, with the inner and outer colours that
        // storePaint has just stored.
        setUniforms(ctx, cmd, n > 0 ? ShaderType::MultiStop : ShaderType::ColorGradient);
        break;
    }
    case Type::ImagePattern: {
        if (cmd.handle >= ctx->numImagePatterns) return;
        const vg::ImagePattern& p = ctx->imagePatterns[cmd.handle];
        if (p.image >= ctx->imageTableSize) return;
        storeMatrix3(vertexUniforms + kPaintMat, p.matrix);
        setUniforms(ctx, cmd, ShaderType::ImagePattern);
        bindImage(ctx, p.image, cmd.imageFlags);
        break;
    }
    case Type::TexturedDashed: {
        // The offset is given as a fraction of the dash length: 0.25 of a length of 8 is stored as
        // 2.
        const float dash[4] = {cmd.dash.length, cmd.dash.ratio, cmd.dash.offset * cmd.dash.length, 0.0f};
        std::memcpy(fragmentUniforms + kDash, dash, sizeof(dash));
        setUniforms(ctx, cmd, ShaderType::Dashed);
        break;
    }
    case Type::BoxShadow: {
        if (cmd.handle >= ctx->numGradients) return;
        const vg::Gradient& g = ctx->gradients[cmd.handle];
        storePaint(g, vertexUniforms, fragmentUniforms);
        // Shadows reuse the dash floats of the record, so both kinds of command must write them
        // before each draw.
        const float dash[4] = {cmd.shadowParams[0], cmd.shadowParams[1], 0.0f, 0.0f};
        std::memcpy(fragmentUniforms + kDash, dash, sizeof(dash));
        setUniforms(ctx, cmd, ShaderType::BoxShadow);
        break;
    }
    case Type::ResidentMesh:
        drawResident(ctx, cmd);
        // drawResident has issued its own draw from the mesh's buffer, so the shared drawIndexed
        // must not follow.
        return;
    default:
        return;
    }
    drawIndexed(ctx, cmd);
}

// Draws a mesh that keeps its vertices, indices and instance offsets in one GL buffer, filled the
// first time it is drawn. Afterwards the frame's arrays are bound again for the commands that
// follow.
void RendererGL::drawResident(vg::Context* ctx, const vg::DrawCommand& cmd) {
    auto* mesh = static_cast<Mesh*>(cmd.residentMesh);
    if (mesh == nullptr || cmd.numIndices == 0) return;
    // The texture pointer guards the zero buffer as well, so the two have to be created together.
    if (whiteTexture == nullptr) {
        vg::Image white;
        white.width = white.height = 1;
        white.format = 1;
        const uint8_t pixel[4] = {255, 255, 255, 255};
        whiteTexture = static_cast<Texture*>(createTexture(white, pixel));
        const float zero[2] = {0.0f, 0.0f};
        glGenBuffers(1, &zeroInstanceBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, zeroInstanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(zero), zero, GL_STATIC_DRAW);
    }
    if (mesh->buffer == 0) {
        glGenBuffers(1, &mesh->buffer);
        glBindBuffer(GL_ARRAY_BUFFER, mesh->buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh->bytes.size()), mesh->bytes.data(), GL_STATIC_DRAW);
    }
    // The six affine values become a 3x3 matrix by columns: x maps to t0 * x + t2 * y + t4.
    const float model[9] = {cmd.transform[0], cmd.transform[1], 0, cmd.transform[2], cmd.transform[3], 0,
                            cmd.transform[4], cmd.transform[5], 1};
    storeMatrix3(vertexUniforms + kModel, model);
    vertexUniforms[kResidentAlpha] = cmd.globalAlpha;
    setUniforms(ctx, cmd, ShaderType::Resident);
    uint32_t flags = 0;
    if (cmd.imageFlags != 0) {
        const uint32_t filter = (cmd.imageFlags & 0x0Fu) != 0 ? (cmd.imageFlags & 0x0Fu) : 6u;
        // A missing low nibble falls back to 6, and an empty low byte to 0xA6: 0x20 gives 0x26,
        // and 0x100 gives 0xA6.
        flags = (cmd.imageFlags & 0xFFu) == 0 ? 0xA6u : (filter | (cmd.imageFlags & 0xF0u));
    }
    glActiveTexture(GL_TEXTURE0);
    const int slot = int(samplerSlot(flags));
    glBindSampler(0, sampler(uint32_t(slot)));
    // Sampler and texture are bound directly here, so the cached values are updated to keep the
    // tests in bindImage true.
    boundSampler = slot;
    glBindTexture(GL_TEXTURE_2D, whiteTexture->name);
    boundTexture = whiteTexture->name;

    glBindVertexArray(residentVao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh->buffer);
    glVertexAttribPointer(gl::AttrPosition, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(gl::AttrPosition);
    glVertexAttribPointer(gl::AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0,
                          reinterpret_cast<const void*>(uintptr_t(mesh->colorOffset)));
    glEnableVertexAttribArray(gl::AttrColor);
    const bool instanced = cmd.instanceCount > 0;
    if (instanced) {
        // Each instance offset is two floats, so a first instance of 5 starts 40 bytes into the
        // mesh's offsets.
        glVertexAttribPointer(
            gl::AttrInstanceOffset, 2, GL_FLOAT, GL_FALSE, 0,
            reinterpret_cast<const void*>(uintptr_t(mesh->instanceOffset) + cmd.instanceOffset * 8u));
    } else {
        // A plain draw takes its single offset from this buffer and stays where its transform puts
        // it.
        glBindBuffer(GL_ARRAY_BUFFER, zeroInstanceBuffer);
        glVertexAttribPointer(gl::AttrInstanceOffset, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    // With a divisor of 1 the offset advances once per instance rather than once per vertex.
    glVertexAttribDivisor(gl::AttrInstanceOffset, 1);
    glEnableVertexAttribArray(gl::AttrInstanceOffset);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->buffer);
    const GLenum indexType = mesh->indexSize == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // The first index is scaled by the index size: index 6 is 12 bytes in with 16-bit indices and
    // 24 with 32-bit ones.
    const uintptr_t offset = uintptr_t(mesh->indexOffset) + uintptr_t(cmd.firstIndex) * mesh->indexSize;
    // An instance count of 0 marks a plain draw, which GL still has to run once.
    const uint32_t instances = std::max<uint32_t>(cmd.instanceCount, 1);
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(cmd.numIndices), indexType,
                            reinterpret_cast<const void*>(offset), GLsizei(instances));
    ctx->liveStats.triangles += instances * cmd.numIndices / 3;
    ctx->liveStats.residentDraws += 1;
    bindFrameArrays();
}

} // namespace zr
