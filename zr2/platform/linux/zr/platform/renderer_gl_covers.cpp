/*
 * Works out where a pass can start drawing, by finding draws that leave a box of pixels fully
 * opaque. noteLayerOpacity judges a layer from its own commands and stores the result on its
 * target. showsOpaqueLayer reads that record when a later command shows the layer's image, so the
 * layer has to be noted first. firstShownCommand walks a pass and asks coversBox about its
 * commands. The answers rest on the covers array, which must match the commands of the current
 * frame.
 */
#include "vg/layer.h"
#include "zr/platform/renderer_gl.h"
#include "zr/platform/renderer_gl_records.h"

#include <cmath>

// What a pass may leave undrawn: the draws under the last one that paints
// the whole box opaque, and the layers whose targets are opaque.

namespace zr {

namespace {

constexpr float kSlack = 1e-3f;

// The command's scissor, in pixels, holds the box.
bool scissorHolds(const vg::DrawCommand& cmd, const float box[4], float scale) {
    const float left = scale * float(cmd.scissor[0]), top = scale * float(cmd.scissor[1]);
    const float right = scale * float(cmd.scissor[0] + cmd.scissor[2]);
    const float bottom = scale * float(cmd.scissor[1] + cmd.scissor[3]);
    return left <= box[0] && top <= box[1] && right >= box[2] && bottom >= box[3];
}

} // namespace

bool RendererGL::showsOpaqueLayer(const vg::Context* ctx, const vg::DrawCommand& cmd,
                                  const DrawCover& c) const {
    for (uint16_t i = 0; i < ctx->numLayers; ++i) {
        const vg::Layer& layer = ctx->layers[i];
        if (layer.image != cmd.handle) continue;
        if (layer.target == 0 || layer.target > targets.size() || layer.blurRadius > 0.5f) return false;
        const Target& t = targets[layer.target - 1];
        // The record holds only for the content it was made from: another key, or a layer larger
        // than the noted size, makes it stale.
        if (!t.opaque || t.opaqueKey != layer.key || layer.w > t.opaqueW || layer.h > t.opaqueH) return false;
        // Shown one texel a pixel from whole pixels, so no sample reaches
        // past the opaque part.
        const float uLow = std::fmin(c.u0, c.u1) * t.width, uHigh = std::fmax(c.u0, c.u1) * t.width;
        const float vLow = std::fmin(c.v0, c.v1) * t.height, vHigh = std::fmax(c.v0, c.v1) * t.height;
        const bool oneToOne = std::fabs((c.x1 - c.x0) - (uHigh - uLow)) < kSlack &&
                              std::fabs((c.y1 - c.y0) - (vHigh - vLow)) < kSlack;
        const bool whole = std::floor(c.x0) == c.x0 && std::floor(c.y0) == c.y0;
        // With a target 256 texels wide and an opaque width of 200, u from 0 to 0.78125 spans 200
        // texels and passes for a draw 200 pixels wide. The slack takes up rounding in the
        // products.
        return oneToOne && whole && uLow > -kSlack && vLow > -kSlack && uHigh < t.opaqueW + kSlack &&
               vHigh < t.opaqueH + kSlack;
    }
    return false;
}

bool RendererGL::coversBox(const vg::Context* ctx, uint32_t command, const float box[4], float scale) const {
    if (command >= covers.size() || !covers[command].contains(box)) return false;
    const vg::DrawCommand& cmd = ctx->drawCommands[command];
    if (!scissorHolds(cmd, box, scale)) return false;
    return covers[command].solid || showsOpaqueLayer(ctx, cmd, covers[command]);
}

uint32_t RendererGL::firstShownCommand(const vg::Context* ctx, uint32_t first, uint32_t end, uint8_t layer,
                                       const float box[4], float scale) const {
    // Stays at first when nothing covers the box, so the whole range is drawn. With covers at
    // commands 3 and 7 the result is 7; a callback at 5 ends the search with 3.
    uint32_t cover = first;
    for (uint32_t a = nextOwnCommand(ctx, layer, first); a < end; a = nextOwnCommand(ctx, layer, a + 1)) {
        const vg::DrawCommand& cmd = ctx->drawCommands[a];
        // A callback may draw anything, or leave state behind: it and what
        // lies under it stay.
        if (cmd.type == vg::DrawCommand::Type::Callback) return cover;
        if (coversBox(ctx, a, box, scale)) cover = a;
    }
    return cover;
}

void RendererGL::noteLayerOpacity(const vg::Context* ctx, const vg::Layer& layer, uint8_t index,
                                  float scale) {
    if (layer.target == 0 || layer.target > targets.size()) return;
    Target& t = targets[layer.target - 1];
    // Cleared before the other tests, so an early return below leaves the target marked as not
    // opaque.
    t.opaque = false;
    if (backdropOf(layer) || layer.blurRadius > 0.5f) return;
    const float box[4] = {0.0f, 0.0f, float(layer.w), float(layer.h)};
    bool covered = false;
    for (uint32_t a = nextOwnCommand(ctx, index, layer.firstDrawCommand); a < layer.endDrawCommand;
         a = nextOwnCommand(ctx, index, a + 1)) {
        const vg::DrawCommand& cmd = ctx->drawCommands[a];
        // What lies under the first solid cover is hidden and needs no test. Each draw after it
        // has to pass keepsOpaque, or the mark stays false.
        if (!covered) {
            covered = a < covers.size() && covers[a].solid && covers[a].contains(box) &&
                      scissorHolds(cmd, box, scale);
            continue;
        }
        if (cmd.type == vg::DrawCommand::Type::Callback || !keepsOpaque(cmd.compositeState)) return;
    }
    t.opaque = covered;
    t.opaqueKey = layer.key;
    t.opaqueW = layer.w;
    t.opaqueH = layer.h;
}

} // namespace zr
