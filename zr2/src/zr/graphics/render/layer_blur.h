#pragma once

#include <cstdint>

// Turning a layer's blur radius into a few full-screen passes the back end
// runs in order: halving the layer down to a level where a Gaussian step is
// about one texel, a horizontal and a vertical Gaussian, and a final pass
// back up into the layer's own target, written only inside its output
// rectangle. Odd levels live in one scratch target shared by the frame.

namespace zr {

struct LayerBlurPass {
    bool sourceIsScratch = false; // false: the layer's own target
    bool destIsScratch = false;
    bool clearDest = false;
    uint8_t mode = 0; // 0 directional Gaussian, 1 four-tap box
    uint16_t viewport[4] = {};   // x, y, width, height in destination pixels, y down
    float sourceRect[4] = {};    // in source pixels
    float clampRect[4] = {};     // in source pixels
    float step[2] = {};          // in source texels
};

struct LayerBlurPlan {
    static constexpr uint32_t kMaxPasses = 8;
    LayerBlurPass passes[kMaxPasses];
    uint32_t passCount = 0;
    uint16_t targetWidth = 0;
    uint16_t targetHeight = 0;
    uint16_t scratchWidth = 0;
    uint16_t scratchHeight = 0;
};

// What the plan reads of a layer as replay filled it: the radius already
// scaled to pixels, the layer's pixel size and its output rectangle (all
// zero for the whole layer).
struct LayerBlurInput {
    float radius = 0.0f;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t output[4] = {};
};

// The block the back end's blur shader reads for one pass.
struct LayerBlurUniforms {
    float uvStep[2];
    float uvScale[2];
    float uvOffset[2];
    float uvMin[2];
    float uvMax[2];
    uint32_t mode;
    uint32_t zero[5];
};
static_assert(sizeof(LayerBlurUniforms) == 64);

// Halvings before the Gaussian: 0 up to radius 1.69, at most 5.
uint32_t layerBlurLevels(float radius);
void layerBlurScratchSize(uint16_t width, uint16_t height, float radius, uint16_t* scratchWidth,
                          uint16_t* scratchHeight);
// Answers false, planning nothing, when there is nothing worth blurring
// (radius at most half a pixel, no area), when the layer does not fit its
// target or when the scratch cannot hold the halved levels.
bool planLayerBlur(const LayerBlurInput& layer, uint16_t targetWidth, uint16_t targetHeight, uint16_t scratchWidth,
                   uint16_t scratchHeight, LayerBlurPlan& plan);
LayerBlurUniforms layerBlurUniforms(const LayerBlurPlan& plan, uint32_t pass, bool flipY);
void layerBlurViewport(const LayerBlurPlan& plan, uint32_t pass, bool flipY, uint16_t* x, uint16_t* y, uint16_t* w,
                       uint16_t* h);

} // namespace zr
