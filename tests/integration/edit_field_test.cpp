/*
 * Runs edit fields through injected X input and judges the results from outside. The fixture opens
 * one scene of three fields, fits it with fonts and colours, and keeps pointers to the first two.
 * Input helpers turn positions in a widget into window coordinates, send the events and then
 * settle, so a test can assert right after a call. Text, selection and menu helpers work on the
 * first field; the multi-line one is looked up by the tests that scroll it. Pixel counts depend on
 * the sheet giving each painted part its own colour.
 */
#include "child_process.h"
#include "glyph_ink.h"
#include "window_app.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/text/zr_edit_field.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

// Edit fields in a real window: XTest types, selects, drags and opens the
// context menu; the text, the selection and the clipboard are read back, and
// the pixels show the selection, the clear button and the placeholder.

namespace e2e {
namespace {

// Only the first field has a clear button and a placeholder. The second stays blank, which makes
// it the control for pixel counts as well as the place Tab goes to. The third is 60 pixels high,
// so the 40 lines the tests put in it overflow.
const char* const kScene = "ZREditField\n"
                           "\tid field\n"
                           "\tclear-button 1\n"
                           "\tplaceholder: \"Type here\"\n"
                           "\tlp\n\t\twidth 240\n\t\theight 28\n"
                           "ZREditField\n"
                           "\tid second\n"
                           "\tlp\n\t\twidth 240\n\t\theight 28\n"
                           "ZREditField\n"
                           "\tid notes\n"
                           "\tmultiline 1\n"
                           "\tlp\n\t\twidth 240\n\t\theight 60\n";

// These repeat colours of the sheet below: the selection background, the clear button and the
// root. A change on one side needs the same change on the other, or the counts look for a colour
// nobody paints.
constexpr uint32_t kSelectionColour = 0x3060C0, kClearColour = 0xFF0000, kBackground = 0xFFFFFF;

const char* const kSheet = "#root { background-color: #ffffff }"
                           "ZREditField { color: #000000; font-family: \"DejaVu Sans\"; font-size: 16px;"
                           " caret-color: #00a000; --edit-selection-bg: #3060c0 }"
                           ".clear-btn { background-color: #ff0000 }"
                           "ZRMenuWindow { background-color: #d0d0d0 }";

class EditFieldWindowConcurrent : public WindowApp {
protected:
    // The order matters: widget types are registered before the scene that names them is opened,
    // and the atlas is taken from vgContext only once opening has succeeded.
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::registerEditFieldWidgets();
        zr::registerMenuWidgets();
        fonts.start();
        open(400, 240, kScene, kSheet);
        // A fatal assertion inside open() returns from open() alone, so the flag has to be tested
        // here before the window's objects are used.
        if (HasFatalFailure()) return;
        fonts.useAtlasOf(vgContext);
        viewport->root->setOwnStyleContext(&styles);
        field = zr::typedCast<zr::ZREditField>(widget("field"));
        second = zr::typedCast<zr::ZREditField>(widget("second"));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(second, nullptr);
        zr::ZRWidget* clear = field->findClearButton();
        ASSERT_NE(clear, nullptr);
        // The sheet gives the button a colour but no size. At 16 by 16 it covers up to 256 pixels,
        // well over the 100 red ones a test asks for.
        zr::LayoutParams lp;
        lp.setWidth(16);
        lp.setHeight(16);
        clear->setLayoutParams(lp);
        settle();
    }
    void TearDown() override {
        // Undoes the style context set in SetUp while the root still exists, hence before the base
        // class tears down. The null checks cover a SetUp that was skipped or failed before there
        // was a viewport.
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        WindowApp::TearDown();
        fonts.stop();
    }

    void typeText(std::string_view text) {
        // An ASCII letter's keysym equals its character code: 'h' is 0x68 as both. The step
        // through unsigned char keeps a byte above 127 from turning into a huge value by sign
        // extension.
        for (char c : text) tapKey(c == ' ' ? XK_space : (unsigned long)(unsigned char)c);
        settle(2);
    }
    // The modifier stays down across all the taps, so five Lefts under one Shift extend a single
    // selection. It is released before settling, so it can't colour the keys of a later call.
    void chord(unsigned long modifier, unsigned long keysym, int times = 1) {
        holdKey(modifier, true);
        for (int i = 0; i < times; ++i) tapKey(keysym);
        holdKey(modifier, false);
        settle(2);
    }
    // A point inside the field's text, x pixels from its left.
    qk::Vec2T<int> inField(int x) {
        const qk::RectT<int> r = windowRect("field");
        return {r.x + x, r.y + r.h / 2};
    }
    void clickIn(int x, int count = 1) {
        const qk::Vec2T<int> p = inField(x);
        // No settling between the clicks: they must follow closely to count as a double or triple
        // click.
        for (int i = 0; i < count; ++i) click(p.x, p.y);
        settle(2);
    }
    // Start and exclusive end, as offsets into the text. The tests take {-1, -1} as no selection.
    std::pair<int, int> selection() {
        int a = -1, b = -1;
        field->textSelectGet(a, b);
        return {a, b};
    }
    std::string text() { return field->getText().toString(); }
    // Pixels of a colour inside a widget's box.
    int countColour(const char* id, uint32_t colour, int tolerance = 24) {
        // Each call takes a fresh capture, so the count shows the window as it is now; the picture
        // stays in shot until the next count.
        shot = capture();
        const qk::RectT<int> r = windowRect(id);
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += nearColour(shot.at(x, y), colour, tolerance);
        return n;
    }
    // Counts whatever differs from white by more than the tolerance, not just glyphs: a caret, a
    // selection or the clear button adds to it too.
    int darkPixels(const char* id) {
        shot = capture();
        const qk::RectT<int> r = windowRect(id);
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += !nearColour(shot.at(x, y), kBackground, 40);
        return n;
    }
    zr::ZRMenuWindow* openMenu() {
        const qk::Vec2T<int> p = inField(20);
        pointerTo(p.x, p.y);
        button(3, true);
        button(3, false);
        settle();
        // Half a second of frames gives the menu time to come up before the search.
        for (int i = 0; i < 30; ++i) step(1.0 / 60);
        settle();
        zr::ZRMenuWindow* found = nullptr;
        // The search covers the whole tree from the root and matches on the menu's target. An
        // earlier menu for the same field may still be in the tree while it closes, so dying ones
        // are passed over.
        for (zr::ZRWidget* w = viewport->root; w != nullptr && found == nullptr; w = w->findNextDeep(nullptr, 0)) {
            auto* menu = zr::typedCast<zr::ZRMenuWindow>(w);
            if (menu != nullptr && menu->getTarget() == field && !menu->isDying()) found = menu;
        }
        return found;
    }
    void chooseRow(zr::ZRMenuWindow* menu, int row) {
        zr::ZRWidget* w = menu->getList().getRowWidget(row);
        ASSERT_NE(w, nullptr) << "row " << row;
        const qk::RectT<int> r = w->getRectInRoot();
        // Row rectangles are measured from the root, but click() counts from the content root, so
        // the content's corner is subtracted. With content at y 30, a row at y 50 and 20 high is
        // clicked at 30.
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        click(r.x - content.x + r.w / 2, r.y - content.y + r.h / 2);
        settle();
    }
    static std::string clipboardOfTheServer() {
        // xclip is a separate X client, so what it prints has come through the server from the
        // selection's owner, not from state inside the program.
        return detached::test::ChildProcess::capture({"xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"});
    }

    ApplicationFonts fonts;
    Screenshot shot;
    zr::ZREditField* field = nullptr;
    zr::ZREditField* second = nullptr;
};

TEST_F(EditFieldWindowConcurrent, TypingShiftArrowsAndMultipleClicks) {
    clickIn(10);
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), field);
    typeText("hello world");
    EXPECT_EQ(text(), "hello world");
    EXPECT_GT(darkPixels("field"), 40) << saveLastFrame("typed");

    // The caret stands at 11 after the typing; five steps left reach 6, which selects "world".
    chord(XK_Shift_L, XK_Left, 5);
    EXPECT_EQ(selection(), (std::pair<int, int>{6, 11}));
    EXPECT_GT(countColour("field", kSelectionColour), 50) << saveLastFrame("shift-selection");

    // A second passes between the groups of clicks, so that the next ones start a new count
    // instead of adding to the last.
    step(1.0);
    clickIn(12, 2);
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 5})) << "a double click takes the word";
    step(1.0);
    clickIn(12, 3);
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 11})) << "a triple click takes the line";
    step(1.0);
    clickIn(200);
    EXPECT_EQ(selection(), (std::pair<int, int>{-1, -1}));
    EXPECT_EQ(countColour("field", kSelectionColour), 0) << saveLastFrame("no-selection");
}

TEST_F(EditFieldWindowConcurrent, DragSelectionScrollsPastTheRightEdge) {
    field->setText("the quick brown fox jumps over the lazy dog and keeps on running far away");
    settle();
    const qk::RectT<int> r = windowRect("field");
    pointerTo(r.x + 3, r.y + r.h / 2);
    settle(1);
    button(1, true);
    settle(1);
    // The caret offset right after the press is the fixed end of the selection; it must still be
    // its start after all the scrolling.
    const int anchor = field->engine().caretGetGlobalOfs();
    pointerTo(r.x + r.w + 80, r.y + r.h / 2);
    settle(2);
    const int64_t first = field->getScrollInfo().x.position;
    const int firstEnd = selection().second;
    // The pointer rests during these frames, so further scrolling can only come from the passing
    // of time, not from motion events.
    for (int i = 0; i < 20; ++i) step(1.0 / 60);
    settle(1);
    const int64_t later = field->getScrollInfo().x.position;
    EXPECT_GT(later, first) << "the text keeps scrolling while the pointer stays outside";
    EXPECT_GT(selection().second, firstEnd) << "and the selection follows";
    button(1, false);
    settle(2);
    for (int i = 0; i < 10; ++i) step(1.0 / 60);
    EXPECT_EQ(field->getScrollInfo().x.position, later) << "released: no more scrolling";
    EXPECT_EQ(selection().first, anchor);
}

TEST_F(EditFieldWindowConcurrent, ContextMenuCutCopyPasteAndUndo) {
    field->setText("alpha beta");
    settle();
    clickIn(12, 2);
    ASSERT_EQ(selection(), (std::pair<int, int>{0, 5}));
    // Rows of a writable field: cut, copy, paste, delete, separator, select all.
    zr::ZRMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr) << saveLastFrame("no-menu");
    EXPECT_EQ(menu->getNumItems(), 6);
    chooseRow(menu, 1);
    EXPECT_EQ(clipboardOfTheServer(), "alpha");
    EXPECT_EQ(text(), "alpha beta");

    // Copy left the selection in place, and the right press of openMenu() must not disturb it
    // either: cut still finds "alpha" and leaves " beta".
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    chooseRow(menu, 0);
    EXPECT_EQ(text(), " beta");
    EXPECT_EQ(clipboardOfTheServer(), "alpha");

    // Moves the caret behind " beta" so that the paste appends. The right press that opens the
    // menu has to leave it there.
    tapKey(XK_End);
    settle(2);
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    chooseRow(menu, 2);
    EXPECT_EQ(text(), " betaalpha");

    chord(XK_Control_L, XK_z);
    EXPECT_EQ(text(), " beta") << "Ctrl+Z takes the paste back";

    field->setReadOnly(true);
    settle();
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNumItems(), 3) << "read-only: copy, separator, select all";
}

TEST_F(EditFieldWindowConcurrent, TabLeavesTheField) {
    clickIn(10);
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), field);
    typeText("ab");
    tapKey(XK_Tab);
    settle(2);
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), second);
    EXPECT_EQ(text(), "ab") << "Tab typed nothing";
}

TEST_F(EditFieldWindowConcurrent, ClearButtonAndPlaceholder) {
    EXPECT_EQ(countColour("field", kClearColour, 8), 0) << saveLastFrame("clear-shown-when-empty");
    const int placeholderInk = darkPixels("field");
    EXPECT_GT(placeholderInk, 20) << saveLastFrame("no-placeholder");
    // The blank field shows that the ink counted above is the placeholder's and not a border or
    // background.
    EXPECT_EQ(darkPixels("second"), 0) << "no placeholder: nothing painted";

    clickIn(10);
    EXPECT_GT(darkPixels("field"), 20) << "the placeholder stays in a focused empty field";
    typeText("x");
    EXPECT_GT(countColour("field", kClearColour, 8), 100) << saveLastFrame("no-clear-button");

    // Measured only after the typing, once the button is showing. The same change from root to
    // content coordinates as in chooseRow().
    const qk::RectT<int> b = field->findClearButton()->getRectInRoot();
    const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
    click(b.x - content.x + b.w / 2, b.y - content.y + b.h / 2);
    settle(2);
    EXPECT_EQ(text(), "");
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), field);
    EXPECT_EQ(countColour("field", kClearColour, 8), 0) << saveLastFrame("clear-after-click");
    EXPECT_GT(darkPixels("field"), 20) << "the placeholder is back";
}

TEST_F(EditFieldWindowConcurrent, DraggingBelowAMultiLineFieldScrollsFasterFurtherOut) {
    auto* notes = zr::typedCast<zr::ZREditField>(widget("notes"));
    ASSERT_NE(notes, nullptr);
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\n";
    notes->setText(lines.c_str());
    settle();
    EXPECT_EQ(notes->verticalScrollbar().getVisibility(), zr::Visibility::Visible);
    const qk::RectT<int> r = windowRect("notes");
    // Pressed on the first line, then held some way below the field.
    const auto dragFor = [&](int below) {
        pointerTo(r.x + 10, r.y + 5);
        settle(1);
        button(1, true);
        settle(1);
        pointerTo(r.x + 10, r.y + r.h + below);
        settle(1);
        // Taken after the pointer has gone outside and settled, so only the ten frames that follow
        // are measured.
        const int64_t start = notes->getScrollInfo().y.position;
        for (int i = 0; i < 10; ++i) step(1.0 / 60);
        settle(1);
        const int64_t moved = notes->getScrollInfo().y.position - start;
        button(1, false);
        settle(1);
        // Back to the top, so that the next drag presses on the first line again and both
        // distances start alike.
        notes->scrollTo({0, 0}, true);
        settle(1);
        return moved;
    };
    const int64_t near = dragFor(10), far = dragFor(40);
    EXPECT_GT(near, 0) << "at least a pixel a frame" << saveLastFrame("near");
    // Speed in proportion to distance would give exactly four times: 10 pixels near against 40
    // far. The test demands more than that.
    EXPECT_GT(far, 4 * near) << "four times the distance, much more than four times the speed";
    int a = -1, b = -1;
    notes->textSelectGet(a, b);
    EXPECT_LE(a, 2) << "from the press on the first line";
    EXPECT_GT(b, 10) << "the selection reaches the scrolled-in lines";
}

TEST_F(EditFieldWindowConcurrent, TheWheelScrollsAMultiLineFieldWithinItsText) {
    auto* notes = zr::typedCast<zr::ZREditField>(widget("notes"));
    ASSERT_NE(notes, nullptr);
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\n";
    notes->setText(lines.c_str());
    settle();
    const qk::RectT<int> r = windowRect("notes");
    pointerTo(r.x + 20, r.y + r.h / 2);
    settle(1);
    // A notch scrolls smoothly: frames of a sixtieth of a second until the
    // scroll has come to rest.
    const auto notch = [&](int number) {
        // X reports the wheel as buttons: 4 is a notch up, 5 a notch down, each a press and a
        // release.
        button(number, true);
        button(number, false);
        for (int i = 0; i < 60; ++i) step(1.0 / 60);
        return notes->getScrollInfo().y.position;
    };
    const int64_t down = notch(5);
    EXPECT_GT(down, 0) << "a notch down scrolls the text";
    EXPECT_DOUBLE_EQ(notes->verticalScrollbar().getValueDouble(), double(down)) << "the scrollbar follows";
    EXPECT_EQ(notch(4), 0) << "and up again";
    // Already at the top, so another notch up must leave the position at 0 and not take it
    // negative.
    EXPECT_EQ(notch(4), 0) << "never above the first line";
}

} // namespace
} // namespace e2e
