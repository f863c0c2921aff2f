/*
 * Fills the targets of off-screen layers before the frame that composites them. encodeLayerPasses
 * walks the layers in their pass order, opens each target through openLayerPass, replays the
 * layer's command range into it and blurs the result where asked. A backdrop layer takes two
 * passes over its target: first what lies beneath, then its own commands on top. The blur
 * alternates between the layer's target and one shared scratch target, following a plan computed
 * elsewhere. Raw GL state set by the blur is recorded in the renderer's cached fields before
 * control returns.
 */
#include "vg/command_list.h"
#include "vg/layer.h"
#include "zr/graphics/render/layer_blur.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/platform/renderer_gl.h"
#include "zr/platform/renderer_gl_records.h"

#include <algorithm>
#include <cstdio>

// Off-screen layers: each layer's commands drawn into its own target before
// the frame that composites them, backdrops captured from what lies
// beneath, and the blur passes of blurred layers.

namespace zr {

namespace {

// Kept apart from binding 0, where applyPostShader attaches the same postUniformBuffer.
constexpr GLuint kBlurBinding = 2;

// A layer whose key changes with its content: once drawn, its target may
// stand for it in later frames.
bool namesItsContent(const vg::Layer& layer) {
    constexpr uint32_t kBoth = vg::LayerFlags::Keyed | vg::LayerFlags::KeyNamesContent;
    // Comparing with kBoth demands both flags; a plain nonzero test would accept either. Backdrop
    // layers are excluded because their pixels also depend on what lies beneath them.
    return layer.key != 0 && (layer.flags & kBoth) == kBoth && !backdropOf(layer);
}

} // namespace

bool backdropOf(const vg::Layer& layer) {
    return (layer.flags & vg::LayerFlags::Backdrop) != 0;
}

bool RendererGL::openLayerPass(uint16_t handle, bool clear) {
    // Handles count from 1, so handle 1 is targets[0] and 0 means no target. A null color marks a
    // destroyed slot. On false, the bound framebuffer has not changed.
    if (handle == 0 || handle > targets.size() || targets[handle - 1].color == nullptr) return false;
    const Target& t = targets[handle - 1];
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    setupRenderState(t.width, t.height);
    if (clear) {
        // glClear obeys the scissor box and the stencil write mask, so both are opened to reach
        // the whole target.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | (t.hasStencil ? GL_STENCIL_BUFFER_BIT : 0));
        glEnable(GL_SCISSOR_TEST);
    }
    setProjection(t.width, t.height);
    return true;
}

void RendererGL::encodeLayerPasses(vg::Context* ctx, float scale) {
    GLint outer = 0;
    // The caller may be in the middle of its own framebuffer; its binding is put back after the
    // last layer.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &outer);
    for (uint16_t i = 0; i < ctx->numLayerPasses; ++i) {
        const uint8_t index = ctx->layerPassOrder[i];
        if (index >= ctx->numLayers) continue;
        const vg::Layer& layer = ctx->layers[index];
        // A layer whose target still holds its content was not replayed.
        if (layer.reused != 0 || !openLayerPass(layer.target, true)) continue;
        if (backdropOf(layer)) {
            // What lies beneath the layer, moved so the layer's corner is
            // the target's origin.
            originX = layer.x;
            originY = layer.y;
            // Clip space is 2 units wide, so a layer at x 100 with a 400 pixel wide target shifts
            // by 100 * 2 / 400 = 0.5. This comes after openLayerPass, which sets up the projection
            // being adjusted.
            vertexUniforms[12] -= float(layer.x) * 2.0f / float(targetWidth);
            vertexUniforms[13] -= float(layer.y) * 2.0f / float(targetHeight);
            // The range ends where the layer's own commands begin and is drawn on behalf of the
            // parent, so it captures what the parent put down before this layer.
            encodeDrawCommands(ctx, layer.backdropFirstDrawCommand, layer.firstDrawCommand, layer.parent,
                               scale);
            originX = originY = 0;
        } else {
            encodeDrawCommands(ctx, layer.firstDrawCommand, layer.endDrawCommand, index, scale);
        }
        // The place of this step decides what is blurred: for a backdrop layer only the captured
        // backdrop, since its own commands follow; for other layers their own content.
        if (layer.blurRadius > 0.5f) blurLayerTarget(layer);
        // Opened a second time without clearing, so the layer's commands land on the backdrop.
        // Reopening also rebinds the framebuffer and render state that the capture and the blur
        // changed.
        if (backdropOf(layer) && openLayerPass(layer.target, false))
            encodeDrawCommands(ctx, layer.firstDrawCommand, layer.endDrawCommand, index, scale);
        noteLayerOpacity(ctx, layer, index, scale);
        // Marked only once all drawing into the target has been issued, because a marked target
        // may be reused without a replay.
        if (namesItsContent(layer))
            LayerPool::instance().markTargetRendered(layer.target, layer.key, layer.w, layer.h);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(outer));
}

bool RendererGL::ensureBlurPipeline() {
    if (blurProgram != 0) return true;
    // A failed link is remembered, so the error is printed once and later blurred layers are
    // simply left unblurred.
    if (blurFailed || device == nullptr) return false;
    std::string error;
    blurProgram = gl::linkProgram(gl::blurVertexSource(), gl::blurFragmentSource(), &error);
    if (blurProgram == 0) {
        std::fprintf(stderr, "Layer blur compile failed: %s\n", error.c_str());
        blurFailed = true;
        return false;
    }
    const GLuint block = glGetUniformBlockIndex(blurProgram, "BlurUniforms");
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(blurProgram, block, kBlurBinding);
    glUseProgram(blurProgram);
    glUniform1i(glGetUniformLocation(blurProgram, "source"), 0);
    glUseProgram(0);
    currentProgram = 0;
    glGenSamplers(1, &blurSampler);
    glSamplerParameteri(blurSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(blurSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(blurSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(blurSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void RendererGL::blurLayerTarget(const vg::Layer& layer) {
    if (!ensureBlurPipeline()) return;
    if (layer.target == 0 || layer.target > targets.size() || targets[layer.target - 1].color == nullptr)
        return;
    uint16_t scratchWidth = 0, scratchHeight = 0;
    layerBlurScratchSize(layer.w, layer.h, layer.blurRadius, &scratchWidth, &scratchHeight);
    // One scratch target serves every layer; it only grows.
    const qk::Vec2T<int> have = getRenderTargetSize(blurScratch);
    // An unmade scratch target reports 0 x 0, so the first blur enters here and creates it.
    if (have.x < scratchWidth || have.y < scratchHeight) {
        // Each axis grows on its own: a 256 x 64 scratch asked for 128 x 128 becomes 256 x 128, so
        // alternating layer shapes do not shrink it back.
        const uint16_t w = uint16_t(std::max<int>(have.x, scratchWidth));
        const uint16_t h = uint16_t(std::max<int>(have.y, scratchHeight));
        if (blurScratch == kInvalid || !resizeRenderTarget(blurScratch, w, h)) {
            RenderTargetSpec spec;
            spec.width = w;
            spec.height = h;
            spec.stencil = false;
            blurScratch = createRenderTarget(spec);
        }
        if (blurScratch == kInvalid) return;
    }
    // These references are taken after createRenderTarget, which may append to targets and move
    // its elements.
    const Target& own = targets[layer.target - 1];
    const Target& scratch = targets[blurScratch - 1];
    LayerBlurInput input;
    input.radius = layer.blurRadius;
    input.width = layer.w;
    input.height = layer.h;
    const uint16_t output[4] = {layer.outputX, layer.outputY, layer.outputW, layer.outputH};
    std::copy(output, output + 4, input.output);
    LayerBlurPlan plan;
    if (!planLayerBlur(input, own.width, own.height, scratch.width, scratch.height, plan)) return;

    glUseProgram(blurProgram);
    currentProgram = blurProgram;
    // Each pass writes finished values; with blending on they would mix with what the destination
    // already holds.
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(postVao);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, blurSampler);
    glBindBufferBase(GL_UNIFORM_BUFFER, kBlurBinding, postUniformBuffer);
    for (uint32_t i = 0; i < plan.passCount; ++i) {
        const LayerBlurPass& pass = plan.passes[i];
        // Source and destination are picked anew for each pass, since one pass's output can be the
        // next one's input.
        const Target& source = pass.sourceIsScratch ? scratch : own;
        const Target& dest = pass.destIsScratch ? scratch : own;
        glBindFramebuffer(GL_FRAMEBUFFER, dest.framebuffer);
        if (pass.clearDest) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // Targets keep row 0 at the top, as the plan counts its rows.
        uint16_t x = 0, y = 0, w = 0, h = 0;
        layerBlurViewport(plan, i, false, &x, &y, &w, &h);
        glViewport(x, y, w, h);
        const LayerBlurUniforms uniforms = layerBlurUniforms(plan, i, false);
        glBindBuffer(GL_UNIFORM_BUFFER, postUniformBuffer);
        // A fresh store per pass lets draws already queued keep the uniforms they were issued
        // with.
        glBufferData(GL_UNIFORM_BUFFER, sizeof(uniforms), &uniforms, GL_STREAM_DRAW);
        glBindTexture(GL_TEXTURE_2D, source.color->name);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindSampler(0, 0);
    glEnable(GL_BLEND);
    // The cached bindings no longer describe what the blur left in GL, so they are reset rather
    // than trusted by the next draw.
    boundTexture = 0;
    boundSampler = -1;
    currentProgram = 0;
}

} // namespace zr
