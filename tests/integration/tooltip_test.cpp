#include "glyph_ink.h"
#include "tooltip_window_app.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/zr_tooltip.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

// A hovered widget's tooltip in a real window at UI scale 1 and 2: the
// popup is as large as its wrapped text plus the padding its sheet gives,
// so every line of the text is drawn inside the popup's background.

namespace e2e {
namespace {

// Long enough to wrap onto several lines at sixty average characters.
constexpr const char* kTip = "FILTER RANGE sets the cutoff of the filter: brightest with the cap at the top, "
                             "softest at the bottom, and the keyboard follows it when asked to";

std::string tipScene() {
    return std::string("ZRWidget\n"
                       "\tid target\n"
                       "\ttooltip: \"") +
           kTip +
           "\"\n"
           "\tlp\n"
           "\t\twidth 120\n"
           "\t\theight 40\n";
}

// Dark root, blue tooltip, white text: ink is whatever is bright in red.
constexpr uint32_t kTipFace = 0x3060C0;
constexpr int kPadX = 10, kPadY = 6;
const char* const kTipSheet = "#root { background-color: #202020 }"
                              "#target { background-color: #404040 }"
                              "ZRTooltip { background-color: #3060c0; color: #ffffff; padding: 6px 10px;"
                              " font-family: \"DejaVu Sans\"; font-size: 16px }";

// The scene in a window at a UI scale.
class TipSceneApp : public TooltipWindowApp {
protected:
    void openAt(int uiScale, bool popupWindows) {
        TooltipWindowApp::openAt(uiScale, popupWindows, tipScene(), kTipSheet);
    }
    // The pointer rests on the target past the show delay and the fade.
    zr::ZRTooltip* hoverTarget() {
        const qk::RectT<int> r = windowRect("target");
        return hoverAt(r.x + 10, r.y + 10, r.x + 12 * scale, r.y + 12 * scale);
    }
};

class TooltipFitConcurrent : public TipSceneApp, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openAt(GetParam(), false);
    }
};

// The words' ink as FreeType draws them by themselves: what the whole text
// shows wherever its lines break.
int expectedInk(const std::string& file, int pixelSize) {
    std::istringstream words(kTip);
    std::string word;
    int ink = 0;
    while (words >> word)
        ink += freeTypeLineInk(file, word, pixelSize, nullptr).count();
    return ink;
}

TEST_P(TooltipFitConcurrent, TheWholeTextLiesInsideThePopupsBackground) {
    const std::string file = fontFileOf("DejaVu Sans");
    ASSERT_FALSE(file.empty()) << "DejaVu Sans is missing (scripts/setup.sh installs it)";
    zr::ZRTooltip* tip = hoverTarget();
    ASSERT_NE(tip, nullptr) << "no tooltip after the delay";
    EXPECT_EQ(tip->getText().view(), kTip);
    const qk::RectT<int> box = tip->getRectInRoot();
    const Screenshot shot = capture();

    // The popup's corners are its background: it is where it says it is.
    for (const qk::Vec2T<int> corner : {qk::Vec2T<int>{box.x + 1, box.y + 1}, {box.x + box.w - 2, box.y + 1},
                                         {box.x + 1, box.y + box.h - 2}, {box.x + box.w - 2, box.y + box.h - 2}})
        EXPECT_TRUE(nearColour(shot.at(corner.x, corner.y), kTipFace, 8))
            << "corner " << corner.x << "," << corner.y << ": " << std::hex << shot.at(corner.x, corner.y);

    // Every bright pixel of the window lies inside the popup less its
    // padding (a pixel of anti-aliasing aside), and the ink of all words
    // is there: no line is cut off or hidden below the popup's edge.
    const InkMask drawn = inkWithin(shot.width, shot.height, [&](int x, int y) {
        return (shot.at(x, y) >> 16 & 0xFF) > 0x98;
    });
    ASSERT_GT(drawn.count(), 0) << "no text drawn";
    EXPECT_GE(drawn.left, box.x + kPadX * scale - 1);
    EXPECT_GE(drawn.top, box.y + kPadY * scale - 1);
    EXPECT_LE(drawn.left + drawn.width, box.x + box.w - kPadX * scale + 1);
    EXPECT_LE(drawn.top + drawn.height, box.y + box.h - kPadY * scale + 1);
    const int expected = expectedInk(file, 16 * scale);
    EXPECT_NEAR(drawn.count(), expected, expected / 8) << "of the words' " << expected << " ink pixels";
    // More than one line, and about sixty characters wide at most.
    EXPECT_GT(drawn.height, 2 * 16 * scale);
    EXPECT_LE(box.w, 60 * 8 * scale);
}

INSTANTIATE_TEST_SUITE_P(Scales, TooltipFitConcurrent, ::testing::Values(1, 2));

// Popups in X windows of their own. The tooltip's window has a root of its
// own, which the scene's sheet does not style, so the tooltip is fitted
// again there as the new window settles.
class TooltipOwnWindowConcurrent : public TipSceneApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openAt(1, true);
    }
};

// The refit moves the one window the tooltip has: no second window opens
// and stays on the screen after the tooltip went.
TEST_F(TooltipOwnWindowConcurrent, ATooltipRefittedInItsNewWindowKeepsThatWindowWhichGoesWithIt) {
    zr::ZRTooltip* tip = hoverTarget();
    ASSERT_NE(tip, nullptr) << "no tooltip after the delay";
    const std::vector<zr::Viewport*> popups = popupViewports();
    ASSERT_EQ(popups.size(), 1u) << "windows besides the main one";
    zr::Viewport* own = popups.front();
    EXPECT_EQ(zr::ViewportMgr::instance(context)->getContainingViewport(tip), own) << "the tooltip is in it";
    const uintptr_t window = native->xWindowOf(own);
    ASSERT_TRUE(viewable(window));
    // As large as the tooltip asks to be where it now lies.
    EXPECT_EQ(xWindowSize(window), tip->getAlignedRect(tip->anchorPoint).getSize());
    EXPECT_EQ(tip->getRect().getSize(), xWindowSize(window));

    zr::TooltipManager::current()->killTooltips();
    for (int i = 0; i < 6; ++i)
        step(0.05);
    settle();
    EXPECT_TRUE(popupViewports().empty());
    EXPECT_FALSE(viewable(window)) << "the tooltip's X window";
}

} // namespace
} // namespace e2e
