/*
 * Tells what the analyzer view shows by colour: a style sheet gives the spectrum and the settings
 * panel one plain fill each, and the rendered pixels are then counted inside a rectangle taken
 * from the widget tree. Each test changes the view's state, renders again, and compares the share
 * of matching pixels before and after. Pixels are only read after a render, because a change of
 * state alone does not redraw them.
 */
#include "widget_render_fixture.h"
#include "zraudio/widgets/analyzer_overlay.h"
#include "zraudio/widgets/analyzer_stage.h"
#include "zraudio/widgets/zr_analyzer_view.h"
#include "zraudio/widgets/zr_icon_button.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// The spectrum on a red ground, and the settings panel in blue.
const char* kViewSheet = ":root { --zr-analyzer-overlay: #2040c0 } ZRSpectrumAnalyzer { background-color: #600000 }";

// An empty rectangle gives a share of 0, so a test that expects little of a colour would pass on
// it; the tests check sizes first for that reason.
class AnalyzerViewPixels : public WidgetRenderFixture {
protected:
    // The share of the rectangle's pixels within a few steps of the colour.
    double shareOf(const qk::RectT<int>& r, qk::Color colour) const {
        int hits = 0, all = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x, ++all)
                hits += near(x, y, colour, 6) ? 1 : 0;
        return all > 0 ? double(hits) / all : 0.0;
    }
};

TEST_F(AnalyzerViewPixels, TheModeButtonsSwapWhatTheStageShows) {
    useSheet(kViewSheet);
    auto* view = add<ZRAnalyzerView>({0, 0, kWidth, kHeight});
    render();
    const qk::RectT<int> stage = view->parts().stage->getRectInRoot();
    ASSERT_GT(stage.h, 20) << "the toolbar leaves room for the stage";
    EXPECT_EQ(stage.y + stage.h, kHeight);
    // The low byte of the packed value is red, so the sheet's #600000 is written 0xFF000060 here.
    const qk::Color red(0xFF000060u);
    EXPECT_GT(shareOf(stage, red), 0.5) << "the spectrum first";

    view->parts().modeButtons[1]->setValue(1);
    render();
    EXPECT_LT(shareOf(stage, red), 0.01) << "the spectrogram in its place";
    view->parts().modeButtons[0]->setValue(1);
    render();
    EXPECT_GT(shareOf(stage, red), 0.5) << "and back";
}

TEST_F(AnalyzerViewPixels, TheSettingsPanelOpensAtTheTopRightOfTheStage) {
    useSheet(kViewSheet);
    auto* view = add<ZRAnalyzerView>({0, 0, kWidth, kHeight});
    view->setOverlayOpen(true);
    view->showOverlay(ZRAnalyzerView::kSpectrum, true, false);
    render();
    ZRAnalyzerOverlay* panel = view->overlay(ZRAnalyzerView::kSpectrum);
    // This copy outlives the panel's closing, so the last check samples the same pixels that were
    // blue while it was open.
    const qk::RectT<int> at = panel->getRectInRoot();
    const qk::RectT<int> stage = view->parts().stage->getRectInRoot();
    ASSERT_GT(at.w, 10);
    ASSERT_GT(at.h, 10);
    EXPECT_GE(at.y, stage.y);
    EXPECT_LE(at.x + at.w, stage.x + stage.w);
    EXPECT_GT(at.x + at.w, stage.x + stage.w - 12) << "right-aligned within its margin";
    // With red in the low byte, #2040c0 becomes 0xFFC04020.
    const qk::Color blue(0xFFC04020u);
    EXPECT_GT(shareOf(at, blue), 0.4) << "the panel's fill behind its chips";

    view->setOverlayOpen(false);
    view->showOverlay(ZRAnalyzerView::kSpectrum, false, false);
    render();
    EXPECT_LT(shareOf(at, blue), 0.01);
}

} // namespace
} // namespace zr::test
