#include "widget_render_fixture.h"
#include "zraudio/widgets/zr_wavetable_view.h"

#include <gtest/gtest.h>

#include <vector>

// The wavetable view's key-zone map and sample overview as the GL renderer
// draws them. The view spans 140 x 60, so its content is 128 x 48 at (6, 6):
// one key per pixel.

namespace zr::test {
namespace {

class WavetablePixels : public WidgetRenderFixture {
protected:
    void SetUp() override {
        WidgetRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        view = add<ZRWavetableView>({0, 0, 140, 60});
    }
    ZRWavetableView* view = nullptr;
};

// A colour over the black clear colour at an alpha.
qk::Color overBlack(qk::Color c, int alpha) {
    return qk::Color(uint8_t(c.r() * alpha / 255), uint8_t(c.g() * alpha / 255), uint8_t(c.b() * alpha / 255));
}

TEST_F(WavetablePixels, ZonesShowWhichHoldsTheCurrentKey) {
    const int low[] = {0, 64}, high[] = {63, 127};
    view->zoneMapMode = true;
    view->currentKey = 100;
    view->setZoneBands(low, high, 2);
    render();
    const qk::Color black(0xFF000000u);
    EXPECT_TRUE(near(30, 30, overBlack(view->backColor, 36), 4)) << "the zone without the key";
    EXPECT_TRUE(near(90, 30, overBlack(view->frameColor, 140), 4)) << "the zone with the key";
    EXPECT_TRUE(near(30, 10, black)) << "above the zones: 20 % of the height";
    EXPECT_TRUE(near(30, 50, black)) << "below them: 80 %";
    EXPECT_TRUE(near(71, 30, view->lineColor, 40)) << "the outline of the zone with the key";
    EXPECT_TRUE(near(106, 10, view->lineColor, 40)) << "the key line, full height";
    EXPECT_TRUE(near(110, 10, black));
}

TEST_F(WavetablePixels, SampleOverviewShadesOutsideThePlayWindow) {
    // Frames alternate between +-0.5, so every column spans both: the outline
    // lies 0.46 * 48 * 0.5 px either way of the middle.
    std::vector<float> data(512);
    for (size_t i = 0; i < data.size(); ++i) data[i] = i % 2 == 0 ? 0.5f : -0.5f;
    view->sampleMode = true;
    view->sampleData = data.data();
    view->sampleFrames = int(data.size());
    view->setSampleWindow(0.25f, 0.75f);
    render();
    const qk::Color inside = overBlack(view->fillColor, 45);
    EXPECT_TRUE(near(70, 30, inside, 4)) << "inside the window, between the extremes";
    EXPECT_TRUE(near(20, 30, overBlack(inside, 127), 4)) << "left of the window, shaded";
    EXPECT_TRUE(near(120, 30, overBlack(inside, 127), 4)) << "right of the window, shaded";
    EXPECT_TRUE(near(70, 45, qk::Color(0xFF000000u))) << "below the minima";
    EXPECT_TRUE(near(38, 30, view->lineColor, 40)) << "the start marker";
    EXPECT_TRUE(near(38, 8, view->lineColor, 40)) << "its handle";
    EXPECT_TRUE(near(102, 30, view->lineColor, 40)) << "the end marker";
}

} // namespace
} // namespace zr::test
