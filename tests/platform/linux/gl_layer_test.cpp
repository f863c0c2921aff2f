#include "gl_fixture.h"

#include <cmath>

// Replayed layers drawn into their own targets and composited, plain,
// faded and blurred.

namespace gltest {
namespace {

class GLLayers : public GLFixture {
protected:
    // A list with one layer over the whole target holding a white square
    // of 16 pixels in the middle.
    Picture drawLayer(float opacity, float blur) {
        const vg::CommandListHandle list = vg::createCommandList(ctx, 0);
        vg::LayerDesc desc;
        desc.rect[2] = desc.rect[3] = kSize;
        desc.opacity = opacity;
        desc.blurRadius = blur;
        vg::clBeginLayer(ctx, list, desc);
        vg::clBeginPath(ctx, list);
        vg::clRect(ctx, list, 24, 24, 16, 16);
        vg::clFillPath(ctx, list, vg::rgba(255, 255, 255, 255), 0);
        vg::clEndLayer(ctx, list);
        renderer->renderCommandListToTarget(list, target, {0, 0}, 1.0f, 0, true);
        vg::destroyCommandList(ctx, list);
        return read(target);
    }
};

TEST_F(GLLayers, AFadedLayerMatchesTheSameDrawAtThatAlpha) {
    const Picture layered = drawLayer(0.5f, 0.0f);
    EXPECT_EQ(layerTargets.size(), 1u);
    const Picture direct = draw([](vg::Context* c) {
        vg::setGlobalAlpha(c, 0.5f);
        vg::beginPath(c);
        vg::rect(c, 24, 24, 16, 16);
        vg::fillPath(c, vg::rgba(255, 255, 255, 255), 0);
    });
    const int worst = maxDifference(layered, direct);
    EXPECT_LE(worst, 2);
    EXPECT_NEAR(layered.at(32, 32)[3], 128, 2);
    EXPECT_EQ(layered.at(10, 10)[3], 0);
    if (worst > 2) ADD_FAILURE() << "saved " << savePicture(layered);
}

// A Gaussian spreads the square without losing or gaining light, evenly on
// both sides, and leaves the far corners dark.
TEST_F(GLLayers, ABlurredLayerSpreadsItsContentSymmetrically) {
    const Picture blurred = drawLayer(1.0f, 4.0f);
    double total = 0.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            total += blurred.at(x, y)[3] / 255.0;
    bool ok = std::abs(total - 256.0) < 256.0 * 0.08;
    EXPECT_NEAR(total, 256.0, 256.0 * 0.08);
    const int centre = blurred.at(32, 32)[3];
    const int edge = blurred.at(24, 32)[3];
    ok = ok && centre > 150 && edge > 60 && edge < 200;
    EXPECT_GT(centre, 150);
    EXPECT_GT(edge, 60);
    EXPECT_LT(edge, 200);
    EXPECT_NEAR(blurred.at(20, 32)[3], blurred.at(43, 32)[3], 12);
    EXPECT_NEAR(blurred.at(32, 20)[3], blurred.at(32, 43)[3], 12);
    EXPECT_EQ(blurred.at(2, 2)[3], 0);
    if (!ok) ADD_FAILURE() << "saved " << savePicture(blurred);
}

} // namespace
} // namespace gltest
