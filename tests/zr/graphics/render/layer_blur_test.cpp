/*
 * Checks the planning of a layer blur as plain numbers, without a graphics device. The radius
 * decides how many times the image is halved, that count gives the scratch size and the passes,
 * and a finished plan is then turned into uniforms and viewports per pass. Callers size the
 * scratch surface first, because the planner refuses one that is too small.
 */
#include "zr/graphics/render/layer_blur.h"

#include <gtest/gtest.h>

namespace {

using zr::LayerBlurInput;
using zr::LayerBlurPlan;

// Levels step up just above 1.69 and 3.38, a threshold that doubles each time. Continued, 100
// would pass six of them (the sixth is 54.08), so the expected 5 shows the upper limit.
TEST(LayerBlur, LevelsHalveUntilTheRadiusIsSmall) {
    const struct {
        float radius;
        uint32_t levels;
    } cases[] = {{0.0f, 0}, {1.69f, 0}, {1.7f, 1}, {3.38f, 1}, {3.39f, 2}, {13.6f, 4}, {100.0f, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(zr::layerBlurLevels(c.radius), c.levels) << c.radius;
    uint16_t w = 0, h = 0;
    // Radius 4 has two levels, so the scratch height is halved and rounded up, 51 to 26, while its
    // width stays whole. Radius 1 has no level and keeps the full height.
    zr::layerBlurScratchSize(100, 51, 4.0f, &w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 26);
    zr::layerBlurScratchSize(100, 51, 1.0f, &w, &h);
    EXPECT_EQ(h, 51);
}

// Surfaces alternate between target (T) and scratch (S); every pass reads
// from where the previous one wrote, the last writes the target.
TEST(LayerBlur, PlansForATableOfRadii) {
    struct Case {
        float radius;
        uint16_t width, height;
        uint32_t passes;
        const char* route; // source of each pass, then the final destination
    };
    const Case cases[] = {
        {1.0f, 100, 50, 2, "TS>T"},      {1.7f, 100, 50, 4, "TSTS>T"},  {4.0f, 101, 51, 4, "TSTS>T"},
        {7.0f, 100, 50, 6, "TSTSTS>T"},  {12.0f, 200, 80, 6, "TSTSTS>T"}, {100.0f, 300, 300, 8, "TSTSTSTS>T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        uint16_t sw = 0, sh = 0;
        // The scratch is sized by the same radius and dimensions as the plan, so the planner must
        // accept it.
        zr::layerBlurScratchSize(c.width, c.height, c.radius, &sw, &sh);
        LayerBlurInput in;
        in.radius = c.radius;
        in.width = c.width;
        in.height = c.height;
        LayerBlurPlan plan;
        ASSERT_TRUE(zr::planLayerBlur(in, 512, 512, sw, sh, plan));
        // The pass count is the level count plus 2, rounded up to an even number: radius 7 has 3
        // levels and takes 6 passes. An even count is what lets a route that starts at the target
        // also end there.
        ASSERT_EQ(plan.passCount, c.passes);
        std::string route;
        for (uint32_t i = 0; i < plan.passCount; ++i) {
            route += plan.passes[i].sourceIsScratch ? 'S' : 'T';
            // A pass must not read the surface it writes.
            EXPECT_NE(plan.passes[i].sourceIsScratch, plan.passes[i].destIsScratch);
            if (i + 1 < plan.passCount) {
                EXPECT_EQ(plan.passes[i].destIsScratch, plan.passes[i + 1].sourceIsScratch);
            }
        }
        route += plan.passes[plan.passCount - 1].destIsScratch ? ">S" : ">T";
        EXPECT_EQ(route, c.route);
        const zr::LayerBlurPass& last = plan.passes[plan.passCount - 1];
        // The last pass covers the whole layer at its original size and is the one that clears its
        // destination; the loop below checks that the earlier ones do not.
        EXPECT_TRUE(last.clearDest);
        EXPECT_EQ(last.viewport[2], c.width);
        EXPECT_EQ(last.viewport[3], c.height);
        for (uint32_t i = 0; i + 1 < plan.passCount; ++i)
            EXPECT_FALSE(plan.passes[i].clearDest);
    }
}

TEST(LayerBlur, SmallRadiusBlursAtFullSize) {
    LayerBlurInput in{1.0f, 100, 50, {}};
    LayerBlurPlan plan;
    ASSERT_TRUE(zr::planLayerBlur(in, 128, 64, 100, 50, plan));
    const zr::LayerBlurPass& h = plan.passes[0];
    EXPECT_EQ(h.mode, 0);
    // Without downsampling, the step is the radius times 0.59171593, first along x into the
    // scratch and then along y back into the target.
    EXPECT_FLOAT_EQ(h.step[0], 0.59171593f);
    EXPECT_FLOAT_EQ(h.step[1], 0.0f);
    const zr::LayerBlurPass& last = plan.passes[1];
    EXPECT_EQ(last.mode, 0);
    EXPECT_FLOAT_EQ(last.step[1], 0.59171593f);
}

TEST(LayerBlur, TwoLevelsDownsampleThenUpsampleWithTheVerticalStep) {
    LayerBlurInput in{4.0f, 101, 51, {}};
    LayerBlurPlan plan;
    ASSERT_TRUE(zr::planLayerBlur(in, 128, 64, 101, 26, plan));
    ASSERT_EQ(plan.passCount, 4u);
    // Sizes halve and round up at both levels: 101 x 51 becomes 51 x 26, then 26 x 13.
    EXPECT_EQ(plan.passes[0].viewport[2], 51);
    EXPECT_EQ(plan.passes[0].viewport[3], 26);
    EXPECT_EQ(plan.passes[1].viewport[2], 26);
    EXPECT_EQ(plan.passes[1].viewport[3], 13);
    EXPECT_EQ(plan.passes[1].mode, 1);
    // The step is divided by 4 because two halvings make one texel span four original pixels. Pass
    // 2 applies it along x, and pass 3 along y while it reads the 26 wide image and scales it up.
    EXPECT_FLOAT_EQ(plan.passes[2].step[0], 4.0f * 0.59171593f / 4.0f);
    EXPECT_FLOAT_EQ(plan.passes[3].sourceRect[2], 26.0f);
    EXPECT_FLOAT_EQ(plan.passes[3].step[1], 4.0f * 0.59171593f / 4.0f);
}

TEST(LayerBlur, RefusesWhatItCannotBlur) {
    const struct {
        const char* name;
        LayerBlurInput in;
        uint16_t scratchWidth, scratchHeight;
    } cases[] = {
        {"radius 0.5", {0.5f, 10, 10, {}}, 64, 64},
        {"empty layer", {3.0f, 0, 10, {}}, 64, 64},
        {"larger than its target", {3.0f, 200, 10, {}}, 256, 64},
        {"scratch too narrow for three levels", {10.0f, 100, 100, {}}, 60, 50},
    };
    // The last case offers enough height, half of 100, but only 60 of the width. A refused plan
    // must report zero passes, so a caller that loops over it draws nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayerBlurPlan plan;
        EXPECT_FALSE(zr::planLayerBlur(c.in, 128, 128, c.scratchWidth, c.scratchHeight, plan));
        EXPECT_EQ(plan.passCount, 0u);
    }
}

TEST(LayerBlur, UniformsAndViewportsFlipForUpsideDownTargets) {
    LayerBlurInput in{1.0f, 100, 50, {10, 5, 40, 20}};
    LayerBlurPlan plan;
    ASSERT_TRUE(zr::planLayerBlur(in, 128, 64, 100, 50, plan));
    // Pass 1 is the last one and covers just the rectangle 10, 5, 40 x 20. Offsets and scales are
    // fractions of the 100 x 50 source, and the limits lie half a texel inside its edges so that
    // sampling does not reach beyond the image.
    const zr::LayerBlurUniforms u = zr::layerBlurUniforms(plan, 1, false);
    EXPECT_FLOAT_EQ(u.uvOffset[0], 10.0f / 100);
    EXPECT_FLOAT_EQ(u.uvScale[1], 20.0f / 50);
    EXPECT_FLOAT_EQ(u.uvMin[0], 0.5f / 100);
    EXPECT_FLOAT_EQ(u.uvMax[1], 49.5f / 50);
    EXPECT_EQ(u.mode, 0u);
    const zr::LayerBlurUniforms flipped = zr::layerBlurUniforms(plan, 1, true);
    // Flipping measures from the other end of the source: the rectangle ends at 5 + 20 = 25, so
    // its offset becomes (50 - 25) / 50 = 0.5.
    EXPECT_FLOAT_EQ(flipped.uvOffset[1], (50.0f - 25.0f) / 50);
    uint16_t x, y, w, h;
    zr::layerBlurViewport(plan, 1, false, &x, &y, &w, &h);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(w, 40);
    zr::layerBlurViewport(plan, 1, true, &x, &y, &w, &h);
    // The viewport flips against the target height of 64, not the layer height of 50, which gives
    // 39.
    EXPECT_EQ(y, 64 - 5 - 20);
}

} // namespace
