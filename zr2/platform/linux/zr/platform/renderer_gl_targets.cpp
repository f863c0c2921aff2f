/*
 * Manages GL objects that callers know by 16-bit handles: render targets, post and compute
 * shaders, and storage buffers. takeSlot and slotOf give all four kinds the same scheme, with
 * handles counting from 1 and freed slots reused. A render target ties together a framebuffer, a
 * texture record and an image in the vector context, so creating, resizing and destroying it must
 * keep the three in step. Drawing into one runs between beginTargetPass and endTargetPass, and the
 * fields passOpen and passTarget let a nested list return to the pass around it. Targets keep
 * their top row at row 0 until presentTarget flips them.
 */
#include "vg/command_list_replay.h"
#include "qk/string/format.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/platform/gl_device.h"
#include "zr/platform/renderer_gl.h"
#include "zr/platform/renderer_gl_records.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Off-screen render targets, post-processing and compute shaders whose GLSL
// the callers supply, storage buffers shared with them, and the
// diagnostics line.

namespace zr {

namespace {

// Stores a record in the slot freed last, or appends it. The free list holds indices while the
// result is a handle, hence the + 1: the first record goes to index 0 and gets handle 1. A handle
// kept after its record is destroyed can come to name the slot's next record.
template <typename Record>
uint16_t takeSlot(std::vector<Record>& records, std::vector<uint16_t>& freeList, const Record& record) {
    if (!freeList.empty()) {
        const uint16_t index = freeList.back();
        freeList.pop_back();
        records[index] = record;
        return uint16_t(index + 1);
    }
    // With at most 0xFFFE records the highest handle is 0xFFFE, so handles fit 16 bits.
    if (records.size() >= 0xFFFEu) return RendererGL::kInvalid;
    records.push_back(record);
    return uint16_t(records.size());
}

// Index of a handle into its list, or -1.
template <typename Record> int slotOf(const std::vector<Record>& records, uint16_t handle) {
    // Only the range is checked. A destroyed record still has a slot, so callers also test its
    // color, program or buffer.
    if (handle == 0 || handle == RendererGL::kInvalid || handle > records.size()) return -1;
    return int(handle) - 1;
}

// Whether the text names the entry as a function: the word, then "(".
bool hasEntry(const std::string& text, const char* entry) {
    // A null or empty entry counts as missing, so the callers that check here first can pass the
    // name on to stageText without testing for null.
    if (entry == nullptr || entry[0] == '\0') return false;
    const size_t length = std::strlen(entry);
    // Every occurrence is tried, because the first may be part of a longer word. For the entry
    // "blur", "unblur(" fails on the letter before it, "blurRow(" on the letter after it, and
    // "blur (" matches.
    for (size_t at = text.find(entry); at != std::string::npos; at = text.find(entry, at + 1)) {
        const bool startsWord = at == 0 || !(std::isalnum(uint8_t(text[at - 1])) || text[at - 1] == '_');
        size_t next = at + length;
        while (next < text.size() && std::isspace(uint8_t(text[next])))
            ++next;
        if (startsWord && next < text.size() && text[next] == '(') return true;
    }
    return false;
}

// The caller's text for one stage: its entry becomes main, and ZR_VERTEX,
// ZR_FRAGMENT or ZR_COMPUTE tells the text which stage is compiled.
std::string stageText(const std::string& text, const char* stage, const char* entry, const char* extra = "") {
    return std::string("#version 430 core\n#define ") + stage + " 1\n" + extra + "#define " + entry +
           " main\n" + "#line 1\n" + text;
}

void colorToFloats(uint32_t c, float out[4]) {
    // The lowest byte is the first channel: 0xFF000080 becomes 128 / 255, about 0.502, then 0, 0
    // and 1.
    for (int i = 0; i < 4; ++i)
        out[i] = float((c >> (8 * i)) & 0xFFu) / 255.0f;
}

GLenum imageUnitFormat(uint32_t format) {
    // The image unit's format has to be compatible with the texture's own, or loads and stores in
    // the kernel are invalid. Values not listed are bound as four 8-bit channels.
    switch (format) {
    case 0:
        return GL_R8;
    case 2:
        return GL_R16F;
    case 3:
        return GL_RG8;
    default:
        return GL_RGBA8;
    }
}

// Builds the texture, optional stencil buffer and framebuffer as one unit. On true the caller owns
// all the names; on false they have been deleted again and must not be used.
bool makeTargetObjects(RendererGL* self, uint32_t format, uint16_t width, uint16_t height, bool stencil,
                       GLuint* texture, GLuint* renderbuffer, GLuint* framebuffer) {
    (void)self;
    // Formats above 3 get the storage of format 1; createRenderTarget applies the same mapping to
    // the texture record, and the two must agree.
    const gl::PixelFormat pf = gl::pixelFormat(format == 4 || format > 3 ? 1 : format);
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // No pixels are given, so the contents are undefined until a pass clears or draws them.
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(pf.internalFormat), width, height, 0, pf.format, pf.type, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    *renderbuffer = 0;
    if (stencil) {
        glGenRenderbuffers(1, renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, *renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    // Targets are made in the middle of passes (layers acquire theirs while
    // a list replays): the pass's framebuffer stays bound.
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
    if (stencil)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, *renderbuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (complete) return true;
    glDeleteFramebuffers(1, framebuffer);
    if (*renderbuffer != 0) glDeleteRenderbuffers(1, renderbuffer);
    glDeleteTextures(1, texture);
    return false;
}

} // namespace

// Acquires GL objects, the texture record, the vector image and the slot in that order. A failure
// at any step releases what the earlier steps made and returns kInvalid.
uint16_t RendererGL::createRenderTarget(const RenderTargetSpec& spec) {
    if (device == nullptr || vgContext == nullptr || spec.width == 0 || spec.height == 0) return kInvalid;
    Target t;
    t.width = spec.width;
    t.height = spec.height;
    t.format = spec.format;
    // A stencil buffer is made only if the renderer uses stencil at all, so hasStencil can be
    // false although the spec asked for one.
    t.hasStencil = spec.stencil && stencilEnabled;
    t.imageFlags = spec.imageFlags;
    GLuint texture = 0;
    if (!makeTargetObjects(this, t.format, t.width, t.height, t.hasStencil, &texture, &t.stencil,
                           &t.framebuffer))
        return kInvalid;
    const uint32_t imageFormat = t.format <= 3 ? t.format : 1;
    // The record lives on the heap because the image holds a pointer to it; targets may move its
    // elements as it grows, but this address stays the same.
    t.color = new Texture{texture, imageFormat, t.width, t.height};
    ++liveTextures;
    t.image = vg::createImageFromTexture(vgContext, t.imageFlags, static_cast<vg::ImageFormat>(imageFormat),
                                         t.color);
    const uint16_t handle = t.image == vg::kInvalidImage ? kInvalid : takeSlot(targets, freeTargets, t);
    if (handle == kInvalid) {
        if (t.image != vg::kInvalidImage) vg::destroyImage(vgContext, t.image);
        glDeleteFramebuffers(1, &t.framebuffer);
        if (t.stencil != 0) glDeleteRenderbuffers(1, &t.stencil);
        destroyTexture(t.color);
        return kInvalid;
    }
    // The image was created from a bare texture pointer without a size, so its dimensions are
    // filled in here.
    vgContext->images[t.image].width = t.width;
    vgContext->images[t.image].height = t.height;
    return handle;
}

bool RendererGL::destroyRenderTarget(uint16_t handle) {
    const int i = slotOf(targets, handle);
    if (i < 0 || targets[i].color == nullptr) return false;
    Target& t = targets[i];
    if (t.image != vg::kInvalidImage && vgContext != nullptr) vg::destroyImage(vgContext, t.image);
    glDeleteFramebuffers(1, &t.framebuffer);
    if (t.stencil != 0) glDeleteRenderbuffers(1, &t.stencil);
    destroyTexture(t.color);
    // The emptied record has a null color, which makes later calls with the old handle fail. The
    // free list receives the index, not the handle.
    t = Target{};
    freeTargets.push_back(uint16_t(i));
    return true;
}

bool RendererGL::resizeRenderTarget(uint16_t handle, uint16_t width, uint16_t height) {
    const int i = slotOf(targets, handle);
    if (width == 0 || height == 0 || i < 0 || targets[i].color == nullptr) return false;
    Target& t = targets[i];
    // An unchanged size returns early and keeps the pixels; a real resize starts with undefined
    // contents.
    if (t.width == width && t.height == height) return true;
    // The opaque mark described pixels that are about to go.
    t.opaque = false;
    GLuint texture = 0, stencil = 0, framebuffer = 0;
    // The new objects are made before the old ones are deleted, so a failure leaves the target
    // with its old size and contents.
    if (!makeTargetObjects(this, t.format, width, height, t.hasStencil, &texture, &stencil, &framebuffer))
        return false;
    glDeleteFramebuffers(1, &t.framebuffer);
    if (t.stencil != 0) glDeleteRenderbuffers(1, &t.stencil);
    // GL may give a deleted name to a later texture, so the cache must not go on naming it.
    if (boundTexture == t.color->name) boundTexture = 0;
    glDeleteTextures(1, &t.color->name);
    // The image keeps pointing at the same record, which now names the new texture.
    *t.color = Texture{texture, t.color->format, width, height};
    t.stencil = stencil;
    t.framebuffer = framebuffer;
    t.width = width;
    t.height = height;
    if (vgContext != nullptr && t.image != vg::kInvalidImage) {
        vgContext->images[t.image].width = width;
        vgContext->images[t.image].height = height;
    }
    return true;
}

qk::Vec2T<int> RendererGL::getRenderTargetSize(uint16_t handle) const {
    const int i = slotOf(targets, handle);
    // An unknown handle reports 0 x 0, which blurLayerTarget relies on to notice that its scratch
    // target does not exist yet.
    if (i < 0 || targets[i].color == nullptr) return {0, 0};
    return {targets[i].width, targets[i].height};
}

uint16_t RendererGL::getRenderTargetTexture(uint16_t handle) const {
    const int i = slotOf(targets, handle);
    // The result is an index into the vector context's images, not a GL texture name.
    return i < 0 || targets[i].color == nullptr ? kInvalid : targets[i].image;
}

bool RendererGL::readRenderTarget(uint16_t handle, std::vector<uint8_t>& rgba) {
    const int i = slotOf(targets, handle);
    if (i < 0 || targets[i].color == nullptr) return false;
    // Widening to size_t first keeps the product from overflowing: 65535 x 65535 x 4 does not fit
    // 32 bits.
    rgba.assign(size_t(targets[i].width) * targets[i].height * 4, 0);
    return readTarget(handle, rgba.data());
}

// Writes width * height * 4 bytes whatever the target's format, with no check of the buffer's
// size; 100 x 50 needs 20,000 bytes. readRenderTarget sizes a vector to match.
bool RendererGL::readTarget(uint16_t handle, unsigned char* rgba) {
    const int i = slotOf(targets, handle);
    if (i < 0 || targets[i].color == nullptr) return false;
    const Target& t = targets[i];
    GLint previous = 0;
    // Only the read binding is touched, so an open pass goes on drawing into its own framebuffer.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Row 0 of the target is its top row: no flip.
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    return true;
}

bool RendererGL::presentToSurface(uint16_t handle, void* surface, int width, int height, bool vsync) {
    if (device == nullptr || surface == nullptr || !device->makeCurrent(surface)) return false;
    // Framebuffer 0 means the given surface only after makeCurrent has succeeded. Nothing is
    // swapped if the copy is refused.
    const bool shown = presentTarget(handle, 0, width, height) && device->swapBuffers(surface, vsync);
    return shown;
}

unsigned RendererGL::targetFramebuffer(uint16_t handle) const {
    const int i = slotOf(targets, handle);
    // The 0 returned for an unknown handle is also GL's name for the default framebuffer, so
    // callers should not bind the result unchecked.
    return i < 0 || targets[i].color == nullptr ? 0 : targets[i].framebuffer;
}

bool RendererGL::presentTarget(uint16_t handle, unsigned framebuffer, int width, int height) {
    // A single box covering the window turns this into a full copy by the overload below.
    const vg::PixelRect whole{0, 0, width, height};
    return presentTarget(handle, framebuffer, width, height, {&whole, 1});
}

bool RendererGL::presentTarget(uint16_t handle, unsigned framebuffer, int width, int height,
                               std::span<const vg::PixelRect> boxes) {
    const int i = slotOf(targets, handle);
    if (i < 0 || targets[i].color == nullptr || width <= 0 || height <= 0) return false;
    const Target& t = targets[i];
    GLint previousRead = 0, previousDraw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // Blits are clipped by the scissor box, which may still be that of an earlier draw.
    glDisable(GL_SCISSOR_TEST);
    // The only flip of the whole road: target row 0 becomes the window's top
    // row. A target of another size than the window is copied whole, scaled.
    if (t.width != width || t.height != height) {
        glBlitFramebuffer(0, 0, t.width, t.height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    } else {
        // Boxes count rows from the top, while the window's rows count from the bottom. In a
        // window 600 high, rows 10 to 30 are written to 590 down to 570, and the reversed order
        // does the flip. Boxes apply only when the sizes match, since they are in unscaled pixels.
        for (const vg::PixelRect& b : boxes)
            if (!b.empty())
                glBlitFramebuffer(b.x0, b.y0, b.x1, b.y1, b.x0, height - b.y0, b.x1, height - b.y1,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glEnable(GL_SCISSOR_TEST);
    // Both bindings are restored, so presenting does not disturb a pass that is open.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw));
    return true;
}

bool RendererGL::beginTargetPass(uint16_t handle, uint32_t clearColor, bool clear, bool clearStencil) {
    const int i = slotOf(targets, handle);
    // Passes do not nest: a second begin is refused until endTargetPass. renderCommandListToTarget
    // gets round this by putting the outer pass aside first.
    if (passOpen || i < 0 || targets[i].color == nullptr || !initialised) return false;
    Target& t = targets[i];
    // The coming pass may draw anything, so an earlier promise of opaque pixels no longer holds.
    t.opaque = false;
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    setupRenderState(t.width, t.height);
    glDisable(GL_SCISSOR_TEST);
    // A nonzero colour clears even when clear is false; keeping the old pixels takes false
    // together with colour 0.
    if (clear || clearColor != 0) {
        float c[4];
        colorToFloats(clearColor, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (t.hasStencil && clearStencil) {
        // glClear honours the stencil write mask, so bits masked off by an earlier draw would
        // otherwise survive.
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    // Drawing relies on the scissor test being on; it was off just to let the clears reach the
    // whole target.
    glEnable(GL_SCISSOR_TEST);
    passOpen = true;
    passTarget = handle;
    return true;
}

void RendererGL::clearRect(const vg::PixelRect& rect, uint32_t clearColor) {
    float c[4];
    colorToFloats(clearColor, c);
    glEnable(GL_SCISSOR_TEST);
    // The scissor box confines the clear: corners (10, 20) and (50, 60) clear 40 x 40 pixels. Row
    // 0 is the top row in targets, so y needs no flip.
    glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // Opened to the full target again, or later draws would be cut to the cleared rectangle.
    glScissor(0, 0, targetWidth, targetHeight);
}

void RendererGL::clearStencilRect(const vg::PixelRect& rect) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0);
    // The mask applies to clears as well, so all eight bits are opened. On a framebuffer without
    // stencil the clear has no effect.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glScissor(0, 0, targetWidth, targetHeight);
}

void RendererGL::endTargetPass() {
    // Without an open pass nothing is unbound, so an unmatched call leaves the current framebuffer
    // alone.
    if (!passOpen) return;
    passOpen = false;
    passTarget = 0;
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RendererGL::renderCommandListToTarget(vg::CommandListHandle list, uint16_t handle, qk::Vec2T<int> size,
                                           float scale, uint32_t clearColor, bool clear) {
    const int i = slotOf(targets, handle);
    if (vgContext == nullptr || i < 0 || targets[i].color == nullptr) return;
    // The size counts only if both parts are positive; (800, 0) falls back to the target's own
    // width and height, not to a mix of the two.
    const int width = size.x > 0 && size.y > 0 ? size.x : targets[i].width;
    const int height = size.x > 0 && size.y > 0 ? size.y : targets[i].height;
    // A list drawn from inside another pass (a draw callback) comes back to it.
    const bool outerOpen = passOpen;
    const uint16_t outerTarget = passTarget;
    const int outerWidth = targetWidth, outerHeight = targetHeight;
    // The outer pass is set aside, since beginTargetPass refuses to start while one is open. If it
    // fails for another reason, the flag is put back and the outer pass continues.
    passOpen = false;
    if (!beginTargetPass(handle, clearColor, clear)) {
        passOpen = outerOpen;
        return;
    }
    // beginTargetPass has already bound and cleared the target, so what the list draws between the
    // viewport calls lands there.
    vg::beginViewport(vgContext, uint16_t(width), uint16_t(height), scale);
    vg::submitCommandList(vgContext, list);
    vg::endViewport(vgContext);
    endTargetPass();
    // endTargetPass left framebuffer 0 bound and the render state set for the inner target. The
    // outer framebuffer is bound again first, then its state is set up with the sizes saved above.
    if (outerOpen) {
        const int o = slotOf(targets, outerTarget);
        if (o >= 0) glBindFramebuffer(GL_FRAMEBUFFER, targets[o].framebuffer);
        passOpen = true;
        passTarget = outerTarget;
        setupRenderState(outerWidth, outerHeight);
    }
}

void RendererGL::renderDrawListToTarget(DrawList* list, uint16_t handle, qk::Vec2T<int> size, float scale,
                                        qk::Color clearColor, bool clear) {
    // A draw list without a command list draws nothing and does not clear the target either.
    if (list == nullptr || list->commandList == kInvalid) return;
    renderCommandListToTarget(list->commandList, handle, size, scale, clearColor.value, clear);
}

uint16_t RendererGL::createPostShader(const PostShaderSpec& spec) {
    if (device == nullptr || spec.source == nullptr || spec.sourceLength == 0) return kInvalid;
    const std::string text(spec.source, spec.sourceLength);
    // Checked before compiling, so a misspelt entry gives a plain message instead of a linker log.
    // It also rules out null names for stageText below.
    if (!hasEntry(text, spec.vertexEntry) || !hasEntry(text, spec.fragmentEntry)) {
        std::fprintf(stderr, "PostShader missing entry %s/%s\n", spec.vertexEntry ? spec.vertexEntry : "",
                     spec.fragmentEntry ? spec.fragmentEntry : "");
        return kInvalid;
    }
    std::string error;
    // The same text is compiled once per stage; the stage macro and the renamed entry are what
    // differ.
    const GLuint program = gl::linkProgram(stageText(text, "ZR_VERTEX", spec.vertexEntry),
                                           stageText(text, "ZR_FRAGMENT", spec.fragmentEntry), &error);
    if (program == 0) {
        std::fprintf(stderr, "PostShader compile failed: %s\n", error.c_str());
        return kInvalid;
    }
    // Made with the first post shader and shared by all of them. It overrides each texture's own
    // filter and wrap settings.
    if (postSampler == 0) {
        glGenSamplers(1, &postSampler);
        glSamplerParameteri(postSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(postSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(postSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(postSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // The values are matched by position, so they have to follow the field order of PostShader in
    // the records header.
    PostShader record{program,          spec.uniformSize, spec.textureCount, spec.bufferCount,
                      spec.bufferStage, spec.blendMode,   spec.premultiplied};
    const uint16_t handle = takeSlot(postShaders, freePostShaders, record);
    // With the table full nothing would own the program, so it is deleted here.
    if (handle == kInvalid) glDeleteProgram(program);
    return handle;
}

bool RendererGL::destroyPostShader(uint16_t handle) {
    const int i = slotOf(postShaders, handle);
    if (i < 0 || postShaders[i].program == 0) return false;
    // GL may reuse a deleted program's name, and a cache still holding it could mistake a new
    // program for this one.
    if (currentProgram == postShaders[i].program) currentProgram = 0;
    glDeleteProgram(postShaders[i].program);
    postShaders[i] = PostShader{};
    freePostShaders.push_back(uint16_t(i));
    return true;
}

void RendererGL::applyPostShader(const PostShaderApply& apply) {
    const int s = slotOf(postShaders, apply.shader);
    if (s < 0 || postShaders[s].program == 0 || vgContext == nullptr) return;
    const PostShader& shader = postShaders[s];
    // Target 0 or kInvalid means drawing into the pass that is already open, and nothing happens
    // if none is. Any other handle draws into that target and then returns to the framebuffer
    // bound before.
    const bool ownPass = apply.target != 0 && apply.target != kInvalid;
    const int outerWidth = targetWidth, outerHeight = targetHeight;
    GLint outerFramebuffer = 0;
    if (ownPass) {
        const int t = slotOf(targets, apply.target);
        if (t < 0 || targets[t].color == nullptr) return;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &outerFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, targets[t].framebuffer);
        glViewport(0, 0, targets[t].width, targets[t].height);
        glDisable(GL_SCISSOR_TEST);
        // With colour 0 the target keeps its pixels, and the shader draws over them.
        if (apply.clearColor != 0) {
            float c[4];
            colorToFloats(apply.clearColor, c);
            glClearColor(c[0], c[1], c[2], c[3]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    } else if (!passOpen) {
        return;
    }
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(shader.program);
    currentProgram = shader.program;
    // Blending is set directly below, so the cached key is dropped.
    currentBlend = 0;
    if (shader.premultiplied || (shader.blendMode != 0)) {
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // The premultiplied flag wins over blendMode. Without it, mode 0 overwrites, mode 2 adds,
        // mode 3 scales the destination by the source alpha, so 0.25 leaves a quarter of it, and
        // other modes blend as premultiplied.
        if (shader.premultiplied || (shader.blendMode != 2 && shader.blendMode != 3))
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        else if (shader.blendMode == 2)
            glBlendFunc(GL_ONE, GL_ONE);
        else
            glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // Three limits apply: the images given, the count the shader declared and four units. Five
    // images for a shader that declares three bind three.
    const int textures = std::min({int(apply.imageCount), int(shader.textureCount), 4});
    for (int i = 0; i < textures && apply.images != nullptr; ++i) {
        const uint16_t image = apply.images[i];
        // A skipped image does not shift the others: images[2] goes to unit 2 even if images[1] is
        // invalid.
        if (image == vg::kInvalidImage || image >= vgContext->imageTableSize) continue;
        const auto* texture = static_cast<const Texture*>(vgContext->images[image].texture);
        if (texture == nullptr) continue;
        glActiveTexture(GL_TEXTURE0 + GLenum(i));
        glBindTexture(GL_TEXTURE_2D, texture->name);
        glBindSampler(GLuint(i), postSampler);
    }
    glActiveTexture(GL_TEXTURE0);
    if (apply.uniforms != nullptr && apply.uniformSize > 0) {
        glBindBuffer(GL_UNIFORM_BUFFER, postUniformBuffer);
        glBufferData(GL_UNIFORM_BUFFER, apply.uniformSize, apply.uniforms, GL_STREAM_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, postUniformBuffer);
    }
    // Storage bindings are shared by both stages in GL; the stage choice
    // only matters to the caller's text.
    const int buffers = std::min(int(apply.bufferCount), int(shader.bufferCount));
    // Bindings start at 1 here, so buffers[0] is binding 1 in the caller's text; dispatchCompute
    // starts at 0. A text that shares a buffer between draw and kernel has to allow for that.
    for (int i = 0; i < buffers && apply.buffers != nullptr && computeSupported(); ++i) {
        const int b = slotOf(gpuBuffers, apply.buffers[i]);
        if (b >= 0 && gpuBuffers[b].buffer != 0)
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(i + 1), gpuBuffers[b].buffer);
    }
    if (apply.vertexCount > 0) {
        // The core profile refuses draws without a vertex array bound, whether or not the shader
        // reads attributes.
        glBindVertexArray(postVao);
        glDrawArrays(apply.primitive == 1 ? GL_TRIANGLE_STRIP : GL_TRIANGLES, 0, GLsizei(apply.vertexCount));
    }
    // A sampler left on a unit would override whichever texture is bound there next. Unit 0 is
    // handled by marking boundSampler unknown below.
    for (int i = 1; i < textures; ++i)
        glBindSampler(GLuint(i), 0);
    if (ownPass) {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(outerFramebuffer));
        // The viewport and state go back to the sizes saved on entry, but only if there is a pass
        // to return to.
        if (passOpen) setupRenderState(outerWidth, outerHeight);
        glBindVertexArray(passOpen ? frameVao : 0);
    } else {
        setupRenderState(outerWidth, outerHeight);
    }
    boundTexture = 0;
    boundSampler = -1;
}

uint16_t RendererGL::createGpuBuffer(uint32_t size) {
    if (device == nullptr || size == 0) return kInvalid;
    // Sizes are rounded up to whole 4-byte words: 10 becomes 12 and 12 stays 12. The range checks
    // in updateGpuBuffer and readGpuBuffer use the rounded size.
    const uint32_t rounded = (size + 3u) & ~3u;
    GpuBuffer record{0, rounded};
    glGenBuffers(1, &record.buffer);
    // A buffer object is not tied to the target it was first bound to, so this one can serve as a
    // storage buffer later.
    glBindBuffer(GL_ARRAY_BUFFER, record.buffer);
    glBufferData(GL_ARRAY_BUFFER, rounded, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const uint16_t handle = takeSlot(gpuBuffers, freeGpuBuffers, record);
    if (handle == kInvalid) glDeleteBuffers(1, &record.buffer);
    return handle;
}

bool RendererGL::destroyGpuBuffer(uint16_t handle) {
    const int i = slotOf(gpuBuffers, handle);
    if (i < 0 || gpuBuffers[i].buffer == 0) return false;
    glDeleteBuffers(1, &gpuBuffers[i].buffer);
    // Clearing the record makes a second destroy return false, so its index cannot enter the free
    // list twice.
    gpuBuffers[i] = GpuBuffer{};
    freeGpuBuffers.push_back(uint16_t(i));
    return true;
}

void RendererGL::updateGpuBuffer(uint16_t handle, const void* data, uint32_t size, uint32_t offset) {
    const int i = slotOf(gpuBuffers, handle);
    if (size == 0 || data == nullptr || i < 0 || gpuBuffers[i].buffer == 0) return;
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus 32 would wrap to 16 in 32 bits and pass.
    // An update that does not fit is dropped whole, not cut short.
    if (uint64_t(offset) + size > gpuBuffers[i].size) return;
    glBindBuffer(GL_ARRAY_BUFFER, gpuBuffers[i].buffer);
    glBufferSubData(GL_ARRAY_BUFFER, offset, size, data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Memory barriers came with OpenGL 4.2, hence the version test.
    if (glVersion >= 42) glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

bool RendererGL::readGpuBuffer(uint16_t handle, void* data, uint32_t size, uint32_t offset) {
    const int i = slotOf(gpuBuffers, handle);
    if (data == nullptr || i < 0 || gpuBuffers[i].buffer == 0) return false;
    if (uint64_t(offset) + size > gpuBuffers[i].size) return false;
    // Shader writes to storage buffers are not ordered with later reads by themselves; the barrier
    // makes them visible to the copy below.
    if (glVersion >= 42) glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glBindBuffer(GL_ARRAY_BUFFER, gpuBuffers[i].buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, offset, size, data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

uint16_t RendererGL::createComputeShader(const ComputeShaderSpec& spec) {
    if (device == nullptr || spec.source == nullptr || spec.sourceLength == 0) return kInvalid;
    // Tested before the text is looked at, because stageText asks for GLSL 4.30, which a lower
    // version could not compile.
    if (!computeSupported()) {
        std::fprintf(stderr, "Compute compile failed: %s\n", "compute needs OpenGL 4.3");
        return kInvalid;
    }
    const std::string text(spec.source, spec.sourceLength);
    if (!hasEntry(text, spec.entry)) {
        std::fprintf(stderr, "Compute missing entry %s\n", spec.entry ? spec.entry : "");
        return kInvalid;
    }
    std::string error;
    // Work groups are 16 x 16 x 1 invocations, whatever the text says.
    const GLuint program = gl::linkComputeProgram(
        stageText(text, "ZR_COMPUTE", spec.entry,
                  "layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;\n"),
        &error);
    if (program == 0) {
        std::fprintf(stderr, "Compute compile failed: %s\n", error.c_str());
        return kInvalid;
    }
    const uint16_t handle = takeSlot(computeShaders, freeComputeShaders,
                                     ComputeShader{program, spec.textureCount, spec.bufferCount});
    // As with post shaders, a program that finds no slot is deleted at once.
    if (handle == kInvalid) glDeleteProgram(program);
    return handle;
}

bool RendererGL::destroyComputeShader(uint16_t handle) {
    const int i = slotOf(computeShaders, handle);
    if (i < 0 || computeShaders[i].program == 0) return false;
    // The cached name is dropped before the program goes, for the same reason as in
    // destroyPostShader.
    if (currentProgram == computeShaders[i].program) currentProgram = 0;
    glDeleteProgram(computeShaders[i].program);
    computeShaders[i] = ComputeShader{};
    freeComputeShaders.push_back(uint16_t(i));
    return true;
}

void RendererGL::dispatchCompute(const ComputeDispatch& dispatch) {
    const int s = slotOf(computeShaders, dispatch.shader);
    if (s < 0 || computeShaders[s].program == 0 || !computeSupported() || vgContext == nullptr) return;
    const ComputeShader& shader = computeShaders[s];
    glUseProgram(shader.program);
    currentProgram = shader.program;
    // Unlike applyPostShader there is no cap of four; the shader's declared count is the limit.
    const int textures = std::min(int(dispatch.imageCount), int(shader.textureCount));
    for (int i = 0; i < textures && dispatch.images != nullptr; ++i) {
        const uint16_t image = dispatch.images[i];
        if (image == vg::kInvalidImage || image >= vgContext->imageTableSize) continue;
        const auto* texture = static_cast<const Texture*>(vgContext->images[image].texture);
        if (texture == nullptr) continue;
        // Images are bound to image units for loading and storing, not as sampled textures, so the
        // kernel addresses level 0 by pixel.
        glBindImageTexture(GLuint(i), texture->name, 0, GL_FALSE, 0, GL_READ_WRITE,
                           imageUnitFormat(texture->format));
    }
    const int buffers = std::min(int(dispatch.bufferCount), int(shader.bufferCount));
    for (int i = 0; i < buffers && dispatch.buffers != nullptr; ++i) {
        const int b = slotOf(gpuBuffers, dispatch.buffers[i]);
        if (b >= 0 && gpuBuffers[b].buffer != 0)
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(i), gpuBuffers[b].buffer);
    }
    // The counts are work groups of 16 x 16 pixels, not pixels: covering 100 x 50 takes 7 x 4
    // groups. Rounding up is left to the caller.
    glDispatchCompute(dispatch.groups[0], dispatch.groups[1], dispatch.groups[2]);
    // Later draws, reads and uploads see what the kernel wrote.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
}

RendererGL::Counts RendererGL::counts() const {
    Counts c;
    c.textures = liveTextures;
    c.meshes = liveMeshes.load();
    // Destroyed targets leave empty slots in the list, so live ones have to be counted rather than
    // read from its size.
    for (const Target& t : targets)
        c.targets += t.color != nullptr ? 1u : 0u;
    for (const PostShader& p : postShaders)
        c.postShaders += p.program != 0 ? 1u : 0u;
    for (uint64_t bytes : frameBufferBytes)
        c.frameBufferBytes += bytes;
    return c;
}

std::string RendererGL::diagnosticsLine() const {
    const Counts c = counts();
    size_t pooled = 0;
    // Counts the frame buffers that have storage; their total size comes from counts().
    for (uint64_t bytes : frameBufferBytes)
        pooled += bytes > 0 ? 1u : 0u;
    char line[160];
    // The rts and shaders pairs are live records over slots: after five targets are made and two
    // destroyed, rts reads 3/5. The pool size is in units of 1,048,576 bytes.
    qk::snPrintf(line, sizeof(line),
                  "[metal-diag] rts=%zu/%zu shaders=%zu/%zu pool=%zu (%.1f MB) usedBufs=%zu\n",
                  size_t(c.targets), targets.size(), size_t(c.postShaders), postShaders.size(), pooled,
                  double(c.frameBufferBytes) / 1048576.0, size_t(0));
    return line;
}

bool RendererGL::diagnosticsRequested() {
    // The environment is read once, at the first call; later changes have no effect. Unset, empty
    // or anything starting with 0 means off, so "01" is off too.
    static const bool requested = [] {
        const char* value = std::getenv("ZR_RENDERER_METAL_DEBUG");
        return value != nullptr && value[0] != '\0' && value[0] != '0';
    }();
    return requested;
}

bool RendererGL::maybeLogDiagnostics(double now, bool enabled) {
    // A negative lastDiagnostics lets the first call log at once. After a line at 10.0, a call at
    // 10.4 is refused and one at 11.0 logs again.
    if (!enabled || (lastDiagnostics >= 0.0 && now - lastDiagnostics < 1.0)) return false;
    lastDiagnostics = now;
    std::fputs(diagnosticsLine().c_str(), stderr);
    std::fflush(stderr);
    return true;
}

void RendererGL::frame() {
    if (vgContext != nullptr) vg::frame(vgContext);
    // The steady clock is not moved by changes to the system time, which could otherwise stall or
    // hurry the one-second interval. Only differences between these values mean anything.
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    maybeLogDiagnostics(now, diagnosticsRequested());
}

} // namespace zr
