/*
 * Builds a small scene per test, fills the areas with known ASCII text, performs a drag as
 * separate press, move and release steps with frames run in between, then compares selection
 * offsets and clipboard bytes. The fixture registers the text widgets before a test calls open,
 * because the scene strings name those types. Positions come from the laid-out window rectangles
 * and the measured line height, so the tests settle after setting text and before reading
 * geometry.
 */
#include "child_process.h"
#include "window_app.h"
#include "zr/text/text_widget_registrations.h"
#include "zr/text/zr_text_area.h"
#include "zr/text/zr_text_area_scroll.h"
#include "zr/text/zr_text_select_area.h"

#include <gtest/gtest.h>

#include <string>

#include <X11/keysym.h>

// Selections that run across text widgets in a real window: the user drags
// with XTest, copies with Ctrl+C, and another program reads the CLIPBOARD.

namespace e2e {
namespace {

// The areas get a width but no height, so their heights are left to the layout of their text. The
// 8px spacing provides the gaps which the first test asserts between neighbouring areas.
const char* const kThreeAreas = "ZRTextSelectArea\n"
                                "\tid area\n"
                                "\tlp\n\t\twidth 380\n\t\theight 280\n"
                                "\tZRBoxLayout\n"
                                "\t\tid column\n"
                                "\t\taxis y\n"
                                "\t\tspacing: \"8px\"\n"
                                "\t\tZRTextArea\n\t\t\tid t1\n\t\t\tlp\n\t\t\t\twidth 300\n"
                                "\t\tZRTextArea\n\t\t\tid t2\n\t\t\tlp\n\t\t\t\twidth 300\n"
                                "\t\tZRTextArea\n\t\t\tid t3\n\t\t\tlp\n\t\t\t\twidth 300\n";

// The fixed height of 100 is far less than 300 rows need, which gives the log a scroll range to
// test.
const char* const kLog = "ZRTextSelectArea\n"
                         "\tid area\n"
                         "\tlp\n\t\twidth 380\n\t\theight 280\n"
                         "\tZRTextAreaScroll\n"
                         "\t\tid log\n"
                         "\t\tlp\n\t\t\twidth 300\n\t\t\theight 100\n";

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRTextArea { color: #f0f0f0 }"
                           "ZRTextAreaRoot { color: #f0f0f0 }";

// The reader is a separate process asking the X server for UTF8_STRING, so the result shows what
// other programs receive and not just what the widget believes it copied.
std::string clipboardOfTheServer() {
    return detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
}

class TextSelectWindowConcurrent : public WindowApp {
protected:
    // A fatal assertion in the base SetUp returns from that function alone, so its outcome has to
    // be checked here before going on.
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::registerTextWidgets();
    }
    // ASSERT_NE cannot be used in a function that returns a value. A wrong id is therefore
    // reported by name as a non-fatal failure, and the null pointer is still returned.
    zr::ZRTextArea* textArea(const char* id) {
        auto* area = zr::typedCast<zr::ZRTextArea>(widget(id));
        EXPECT_NE(area, nullptr) << id;
        return area;
    }
    // Control stays down around the tap of C, and the frames afterwards give the window time to
    // handle the keys before the clipboard is read.
    void copyWithCtrlC() {
        holdKey(XK_Control_L, true);
        tapKey(XK_c);
        holdKey(XK_Control_L, false);
        settle(2);
    }
};

TEST_F(TextSelectWindowConcurrent, ADragAcrossThreeTextAreasCopiesOneText) {
    open(400, 300, kThreeAreas, kSheet);
    if (HasFatalFailure()) return;
    textArea("t1")->setText(qk::ImmutableString("first skipped\nfirst kept"));
    textArea("t2")->setText(qk::ImmutableString("second whole"));
    textArea("t3")->setText(qk::ImmutableString("third taken\nthird left"));
    settle();
    const int lineH = textArea("t1")->getLineHeightPixels();
    ASSERT_GT(lineH, 0);
    const qk::RectT<int> t1 = windowRect("t1"), t2 = windowRect("t2"), t3 = windowRect("t3");
    ASSERT_GE(t1.h, 2 * lineH) << saveLastFrame("three-areas");
    // These strict comparisons establish that the areas lie one below the other without touching,
    // which the downward drag relies on.
    ASSERT_LT(t1.y + t1.h, t2.y);
    ASSERT_LT(t2.y + t2.h, t3.y);

    // From the start of the first area's second line to the right of the
    // third area's first line.
    pointerTo(t1.x + 1, t1.y + lineH + lineH / 2);
    settle(2);
    button(1, true);
    settle(2);
    // The drag stops over the middle area on its way, so the selection is extended in stages and
    // not by one jump from the first area to the third.
    pointerTo(t2.x + t2.w / 2, t2.y + t2.h / 2);
    settle(2);
    pointerTo(t3.x + t3.w - 2, t3.y + lineH / 2);
    settle(2);
    button(1, false);
    settle(2);

    // "first skipped" fills offsets 0 to 12 and its newline is 13, so the second line starts at 14
    // and its ten characters end at 24. The end offset is exclusive.
    EXPECT_EQ(textArea("t1")->getSelectionRange(), (std::pair<int, int>{14, 24})) << saveLastFrame("three-areas");
    EXPECT_EQ(textArea("t2")->getSelectionRange(), (std::pair<int, int>{0, 12}));
    EXPECT_EQ(textArea("t3")->getSelectionRange(), (std::pair<int, int>{0, 11}));
    copyWithCtrlC();
    // The newlines between the pieces are not part of any selected range; they come from joining
    // the three areas.
    EXPECT_EQ(clipboardOfTheServer(), "first kept\nsecond whole\nthird taken");
}

TEST_F(TextSelectWindowConcurrent, DraggingPastTheBottomScrollsTheLogAndExtendsTheSelection) {
    open(400, 300, kLog, kSheet);
    if (HasFatalFailure()) return;
    auto* log = zr::typedCast<zr::ZRTextAreaScroll>(widget("log"));
    ASSERT_NE(log, nullptr);
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "row " + std::to_string(i) + "\n";
    log->setText(qk::ImmutableString(text));
    settle();
    zr::ZRTextAreaRoot& root = log->getTextArea();
    const int lineH = root.getLineHeightPixels();
    ASSERT_GT(lineH, 0);
    const qk::RectT<int> box = windowRect("log");
    ASSERT_GT(log->getScrollInfo().y.max, 0) << saveLastFrame("log");

    pointerTo(box.x + 1, box.y + lineH / 2);
    settle(2);
    button(1, true);
    settle(2);
    // Held below the log: the drag scrolls it frame by frame.
    pointerTo(box.x + 40, box.y + box.h + 20);
    settle(2);
    // Taken after the pointer has already been held below the log, so the comparison covers just
    // the twenty frames that follow.
    const int64_t first = log->getScrollInfo().y.position;
    for (int i = 0; i < 20; ++i)
        step(1.0 / 60);
    const int64_t later = log->getScrollInfo().y.position;
    EXPECT_GT(later, first) << saveLastFrame("log");
    EXPECT_LT(later, log->getScrollInfo().y.max) << "a few pixels a frame, not a jump to the end";
    button(1, false);
    settle(2);

    const auto [begin, end] = root.getSelectionRange();
    EXPECT_EQ(begin, 0);
    // The selection reaches the rows the scrolling brought into view.
    const int rowsShown = int((later + box.h) / lineH);
    // Two rows of slack allow for partly visible rows. With a line height of 20, a position of 60
    // and a box of 100, rowsShown is 8 and the selection must reach the start of row 6. The
    // newline in the search string keeps "row 6" from matching "row 60".
    EXPECT_GE(end, int(text.find("row " + std::to_string(rowsShown - 2) + "\n"))) << saveLastFrame("log");
    copyWithCtrlC();
    const std::string copied = clipboardOfTheServer();
    // The text is ASCII, so the selection's end offset can serve directly as a byte count for
    // substr.
    EXPECT_EQ(copied, text.substr(0, size_t(end)));
}

} // namespace
} // namespace e2e
