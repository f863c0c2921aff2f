/*
 * Shows a label, a button and a group of three radio buttons, and checks them by pixels and by
 * input. The text test runs at UI scales 1 and 2 and compares the dark pixels of each text with a
 * line that FreeType draws at the same size. The input test runs at scale 1 and reads click
 * counts, values, focus and mark colours. Pixel checks read the member shot, taken at the end of
 * SetUp, so a test that changes the window must capture again first.
 */
#include "glyph_ink.h"
#include "window_app.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_check_box.h"
#include "zr/controls/zr_label.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

// Labels, buttons and radio buttons in a real window: text drawn through
// FreeType and the GL glyph pipeline against FreeType's own rendering, and
// the controls driven by XTest.

namespace e2e {
namespace {

// These two texts must stay equal to the ones in the scene below, as the expected ink is drawn
// from them.
constexpr const char* kLabelText = "Hello Orvane";
constexpr const char* kButtonText = "Press me";

const char* const kControls = "ZRLabel\n"
                              "\tid label\n"
                              "\ttext: \"Hello Orvane\"\n"
                              "\tlp\n"
                              "\t\twidth 300\n"
                              "\t\theight 40\n"
                              "ZRButton\n"
                              "\tid button\n"
                              "\ttext: \"Press me\"\n"
                              "\tlp\n"
                              "\t\twidth 200\n"
                              "\t\theight 40\n"
                              "ZRBoxLayout\n"
                              "\tid radios\n"
                              "\taxis y\n"
                              "\tis-group-root true\n"
                              "\tlp\n"
                              "\t\twidth 200\n"
                              "\t\theight 90\n"
                              "\tZRRadioButton\n\t\tid one\n\t\ttext One\n\t\tlp\n\t\t\twidth 200\n\t\t\theight 30\n"
                              "\tZRRadioButton\n\t\tid two\n\t\ttext Two\n\t\tlp\n\t\t\twidth 200\n\t\t\theight 30\n"
                              "\tZRRadioButton\n\t\tid three\n\t\ttext Three\n\t\tlp\n\t\t\twidth 200\n\t\t\theight 30\n";

// The colours serve the pixel checks. Black text on white, also on the button, leaves the text as
// the dark ink; the off mark's grey (0xA0) is too light to count, and red tells a checked mark
// from it.
const char* const kControlsSheet = "#root { background-color: #ffffff }"
                                   "ZRLabel { color: #000000; font-family: \"DejaVu Sans\"; font-size: 16px }"
                                   "ZRButton { background-color: #ffffff }"
                                   "ZRCheckmark { width: 12px; height: 12px; background-color: #a0a0a0 }"
                                   "ZRCheckmark:checked { background-color: #ff0000 }";

// Size at scale 1; at scale 2 the window opens at 640 by 480.
constexpr int kWidth = 320, kHeight = 240;

// The controls window at a UI scale (the user's Xft.dpi).
class ControlsWindow : public WindowApp {
protected:
    // SetUp calls this, not the constructor, so the override of a derived fixture is reached.
    virtual int windowScale() const { return 1; }
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        scale = windowScale();
        // 96 dpi stands for scale 1, so scale 2 sets 192. It is set before open, so that the
        // window starts at this scale.
        setXftDpi(96 * scale);
        fonts.start();
        open(kWidth * scale, kHeight * scale, kControls, kControlsSheet);
        if (HasFatalFailure()) return;
        fonts.useAtlasOf(vgContext);
        settle();
        shot = capture();
    }
    void TearDown() override {
        WindowApp::TearDown();
        fonts.stop();
        setXftDpi(0);
    }
    // The dark pixels inside a widget's box.
    InkMask inkOf(const char* id) {
        const qk::RectT<int> r = windowRect(id);
        // Takes the green byte of an 0xRRGGBB pixel and counts it as ink below 0x80. Coordinates
        // are relative to the widget's box, so the mask's left edge is the distance from the box's
        // own edge.
        return inkWithin(r.w, r.h, [&](int x, int y) { return (shot.at(r.x + x, r.y + y) >> 8 & 0xFF) < 0x80; });
    }
    // The drawn text against FreeType's own line: the same bounds within a
    // pixel or two, nearly the same pixels, and the ink of every glyph in
    // its cell.
    void expectTextLike(const char* id, const std::string& text) {
        SCOPED_TRACE(id);
        const std::string file = fontFileOf("DejaVu Sans");
        // A failed ASSERT leaves only this method, so the test still goes on to its next text.
        ASSERT_FALSE(file.empty()) << "DejaVu Sans is missing (scripts/setup.sh installs it)";
        std::vector<int> cells;
        // 16 is the font size in the sheet, so scale 2 compares at 32 pixels. The call also fills
        // cells with the column borders of the glyphs.
        const InkMask expected = freeTypeLineInk(file, text, 16 * scale, &cells);
        const InkMask drawn = inkOf(id);
        ASSERT_GT(expected.count(), 0);
        ASSERT_GT(drawn.count(), 0) << "nothing drawn";
        EXPECT_NEAR(drawn.width, expected.width, 2);
        EXPECT_NEAR(drawn.height, expected.height, 2);
        // Pen positions may round a pixel apart at larger sizes.
        EXPECT_LT(unmatchedPixels(drawn, expected, 1), expected.count() / 10) << "of " << expected.count();
        // Each glyph lies between two neighbouring borders, hence i + 1. Written this way the loop
        // also ends at once for an empty list, where size() - 1 would wrap around. One byte of
        // text stands for one glyph, so the texts must be ASCII.
        for (size_t i = 0; i + 1 < cells.size(); ++i) {
            // A space has no ink and would fail the check for a missing glyph.
            if (text[i] == ' ') continue;
            const int want = expected.countColumns(cells[i], cells[i + 1]);
            const int got = drawn.countColumns(cells[i], cells[i + 1]);
            EXPECT_GT(got, 0) << "glyph '" << text[i] << "' is missing";
            // Allows a quarter of the glyph's ink, but at least 4 pixels for small glyphs: 60
            // expected pixels may differ by 15, 8 pixels by 4 instead of 2.
            EXPECT_NEAR(got, want, std::max(4, want / 4)) << "glyph '" << text[i] << "'";
        }
    }

    int scale = 1;
    ApplicationFonts fonts;
    Screenshot shot;
};

// The text at UI scale 1 and 2.
class ControlsTextConcurrent : public ControlsWindow, public ::testing::WithParamInterface<int> {
protected:
    int windowScale() const override { return GetParam(); }
};

using ControlsInputConcurrent = ControlsWindow;

TEST_P(ControlsTextConcurrent, LabelAndButtonTextMatchFreeType) {
    expectTextLike("label", kLabelText);
    expectTextLike("button", kButtonText);
    // The button centres its text; the label starts at its left edge.
    const qk::RectT<int> button = windowRect("button");
    const InkMask buttonInk = inkOf("button");
    // Compares the middle of the ink with the middle of the box: at scale 1 the button is 200
    // wide, so about 100 is expected, give or take 2.
    EXPECT_NEAR(buttonInk.left + buttonInk.width / 2, button.w / 2, 2 * scale);
    EXPECT_LE(inkOf("label").left, 2 * scale);
}

TEST_F(ControlsInputConcurrent, ButtonClickAndRadioButtonsBySpace) {
    int clicks = 0;
    widget("button")->addEventHandler(
        [&clicks](zr::ZRWidget*, const zr::WidgetEvent& e) {
            // The comparison adds 1 for a click and 0 for other events.
            clicks += e.type == zr::EventType::Click;
            return false;
        },
        1);
    const qk::RectT<int> button = windowRect("button");
    click(button.x + button.w / 2, button.y + button.h / 2);
    settle(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(widget("button")->getValue(), 0) << "a plain button keeps no value";

    auto* one = zr::typedCast<zr::ZRRadioButton>(widget("one"));
    auto* two = zr::typedCast<zr::ZRRadioButton>(widget("two"));
    auto* three = zr::typedCast<zr::ZRRadioButton>(widget("three"));
    // Stops here if a widget is missing or of another type, before the pointers are used.
    ASSERT_TRUE(one && two && three);
    // A click on the first one's text selects it and focuses its mark.
    const qk::RectT<int> first = windowRect("one");
    // 60 pixels in is well right of the 12 pixel mark, so the press lands beside the mark and the
    // row has to pass it on.
    click(first.x + 60, first.y + first.h / 2);
    settle(2);
    EXPECT_EQ(one->getValue(), 1);
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), &one->getCheckmark());
    tapKey(XK_Tab);
    settle(2);
    // An ASSERT, since the Space below goes to whichever widget has the focus.
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), &two->getCheckmark());
    tapKey(XK_space);
    settle(2);
    EXPECT_EQ(two->getValue(), 1);
    EXPECT_EQ(one->getValue(), 0) << "the group keeps one on";
    tapKey(XK_space);
    settle(2);
    EXPECT_EQ(two->getValue(), 1) << "Space never switches a radio button off";
    EXPECT_EQ(three->getValue(), 0);
    // The picture from SetUp shows the marks before any input.
    shot = capture();
    const qk::RectT<int> mark = two->getCheckmark().getRectInRoot();
    EXPECT_TRUE(nearColour(shot.at(mark.x + mark.w / 2, mark.y + mark.h / 2), 0xFF0000, 8))
        << std::hex << shot.at(mark.x + mark.w / 2, mark.y + mark.h / 2);
    const qk::RectT<int> offMark = one->getCheckmark().getRectInRoot();
    EXPECT_TRUE(nearColour(shot.at(offMark.x + offMark.w / 2, offMark.y + offMark.h / 2), 0xA0A0A0, 8));
}

// Each value is one run of the text test, handed to windowScale through GetParam.
INSTANTIATE_TEST_SUITE_P(Scales, ControlsTextConcurrent, ::testing::Values(1, 2));

} // namespace
} // namespace e2e
