#pragma once

#include "vg/vg_types.h"

#include <cstdint>

// An offscreen layer of the current viewport: the draw commands that make up
// its content, where it sits on the canvas, the target that holds it and
// how it is composited back. Command-list replay fills the records; the back
// end renders each into its target before the main pass.

namespace vg {

struct Context;

struct Layer {
    uint64_t key = 0;
    uint32_t firstDrawCommand = 0;
    uint32_t endDrawCommand = 0;
    uint32_t backdropFirstDrawCommand = 0; // what lies beneath, for backdrop layers
    float opacity = 1.0f;
    float blurRadius = 0.0f; // canvas pixels
    uint16_t x = 0, y = 0, w = 0, h = 0;
    uint16_t outputX = 0, outputY = 0, outputW = 0, outputH = 0; // kept after a blur, layer pixels
    uint16_t target = 0;
    uint16_t image = kInvalidImage;
    uint8_t parent = 255;
    uint8_t flags = 0; // bit 0 backdrop, bit 1 keyed, bit 2 needs a stencil
    uint8_t reused = 0;
    uint8_t compositeMode = 0; // 0 over, 1 mask by alpha, 2 mask by luminance
};

// Draws the layer's image over (or, by its composite mode, into) the
// current target at alpha times the global alpha. The state's transform,
// composite state and global alpha are left as they were.
void layerEmitComposite(Context* ctx, const Layer& layer, float alpha);

} // namespace vg
