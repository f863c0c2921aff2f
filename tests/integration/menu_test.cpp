/*
 * Drives menus, a sub-menu and a combo box with pointer, key and wheel input, and checks them both
 * by widget state and by pixels read back from the window. Two fixtures share one style sheet: the
 * first opens its scene in the plain harness, the second runs under a window manager and lets
 * popups have X windows of their own. A test sends input, lets the harness settle, and only then
 * reads the result. Menu pointers are looked up again after input that opens or closes a menu,
 * since a closed menu is reported as null.
 */
#include "managed_window_app.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/item_source.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>

// Menus, sub-menus and a combo box in a real window, driven through XTest.

namespace e2e {
namespace {

// The tests address rows by position, so the order of items matters: Open, Recent and Quit are
// rows 0 to 2, One and Two are rows 0 and 1 of the sub-menu, and Apple to Date are values 0 to 3
// of the combo box.
const char* const kScene = "ZRMenuBar\n"
                           "\tid bar\n"
                           "\tlp\n\t\theight 24\n"
                           "\tZRMenuButton\n"
                           "\t\tid file\n"
                           "\t\tlp\n\t\t\twidth 80\n\t\t\theight 24\n"
                           "\t\titems\n"
                           "\t\t\titem\n\t\t\t\tid open\n\t\t\t\ttext Open\n"
                           "\t\t\titem\n\t\t\t\tid recent\n\t\t\t\ttext Recent\n"
                           "\t\t\t\tsubmenu\n"
                           "\t\t\t\t\titem\n\t\t\t\t\t\tid one\n\t\t\t\t\t\ttext One\n"
                           "\t\t\t\t\titem\n\t\t\t\t\t\tid two\n\t\t\t\t\t\ttext Two\n"
                           "\t\t\titem\n\t\t\t\tid quit\n\t\t\t\ttext Quit\n"
                           "\tZRMenuButton\n"
                           "\t\tid edit\n"
                           "\t\tlp\n\t\t\twidth 80\n\t\t\theight 24\n"
                           "\t\titems\n"
                           "\t\t\titem\n\t\t\t\tid undo\n\t\t\t\ttext Undo\n"
                           "ZRComboBox\n"
                           "\tid combo\n"
                           "\tlp\n\t\twidth 120\n\t\theight 24\n"
                           "\titems\n"
                           "\t\titem\n\t\t\tid apple\n\t\t\ttext Apple\n"
                           "\t\titem\n\t\t\tid banana\n\t\t\ttext Banana\n"
                           "\t\titem\n\t\t\tid cherry\n\t\t\ttext Cherry\n"
                           "\t\titem\n\t\t\tid date\n\t\t\ttext Date\n";

// These must stay equal to the two colours in the sheet below, because the pixel checks compare
// the screen against them with a tolerance of 8.
constexpr uint32_t kMenuColour = 0x3060C0, kSelectedColour = 0xC03030;

// The root, menu and selected row get clearly different flat colours, so one pixel is enough to
// tell which of them was drawn.
const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRMenuWindow { background-color: #3060c0 }"
                           "ZRListRow:selected { background-color: #c03030 }";

// Holds the button, the combo box and the last chosen item's ID for tests whose popups are drawn
// in the main window.
class MenuWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        // The scene names menu widget types, so they are registered before it is opened.
        zr::registerMenuWidgets();
        open(320, 240, kScene, kSheet);
        if (HasFatalFailure()) return;
        // Popups live in the viewport's root, beside the styled box.
        viewport->root->setOwnStyleContext(&styles);
        settle();
        file = zr::typedCast<zr::ZRMenuButton>(widget("file"));
        combo = zr::typedCast<zr::ZRComboBox>(widget("combo"));
        ASSERT_NE(file, nullptr);
        ASSERT_NE(combo, nullptr);
        // Records which item was picked, so a test can check the choice after the menu that
        // offered it has closed. The index's source is read only once the index is known to be
        // valid.
        file->addEventHandler(
            [this](zr::ZRWidget*, const zr::WidgetEvent& e) {
                if (e.type == zr::EventType::Click && e.getItemIndex().isValid())
                    chosen = e.getItemIndex().source->getID(e.getItemIndex());
                return false;
            },
            1);
    }
    void TearDown() override {
        // The root was given a pointer to the fixture's styles, so it is taken back before the
        // base class tears down. Both null checks are needed because SetUp can return before a
        // viewport exists.
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        WindowApp::TearDown();
    }
    // Lets input arrive, then runs the clock past the popups' fade-in.
    void fadeIn() {
        settle();
        // Forty steps of a sixtieth of a second advance the clock by about 0.67 s, so pixel checks
        // see the final colours and not a blend.
        for (int i = 0; i < 40; ++i)
            step(1.0 / 60);
        settle();
    }
    // The centre of a widget in window pixels.
    qk::Vec2T<int> centre(zr::ZRWidget* w) {
        // Both rectangles are in root coordinates, so subtracting the content's origin gives a
        // position inside the window. With a widget at x 20 and 80 wide, and content starting at x
        // 10, the result is 20 - 10 + 40 = 50.
        const qk::RectT<int> r = w->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {r.x - content.x + r.w / 2, r.y - content.y + r.h / 2};
    }
    // Takes a fresh capture on each call, so the value belongs to the moment of the call and not
    // to an earlier frame.
    uint32_t pixelAt(zr::ZRWidget* w) {
        const qk::Vec2T<int> c = centre(w);
        return capture().at(c.x, c.y);
    }

    zr::ZRMenuButton* file = nullptr;
    zr::ZRComboBox* combo = nullptr;
    // Stays 0 until an item is picked.
    zr::ZRID chosen = 0;
};

TEST_F(MenuWindowConcurrent, AMenuButtonOpensByClickAndByReturn) {
    const qk::Vec2T<int> at = centre(file);
    click(at.x, at.y);
    fadeIn();
    zr::ZRMenuWindow* menu = file->findMenuWindow();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getSelectedRowIdx(), -1) << "a press opens with no row";
    EXPECT_TRUE(nearColour(pixelAt(menu), kMenuColour, 8)) << std::hex << pixelAt(menu);
    tapKey(XK_Escape);
    settle();
    EXPECT_EQ(file->findMenuWindow(), nullptr);
    EXPECT_EQ(file->getValue(), 0);

    // Focus is set directly, so the Return key reaches the button wherever closing the menu left
    // the focus.
    zr::ZRWidget::setFocusedWidget(file, 0);
    tapKey(XK_Return);
    fadeIn();
    menu = file->findMenuWindow();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getSelectedRowIdx(), 0) << "Return opens with the first row";
    EXPECT_TRUE(nearColour(pixelAt(menu->getList().getRowWidget(0)), kSelectedColour, 8)) << std::hex << pixelAt(menu->getList().getRowWidget(0));
}

TEST_F(MenuWindowConcurrent, ASubMenuOpensByHoverAndKeysChooseInIt) {
    const qk::Vec2T<int> at = centre(file);
    click(at.x, at.y);
    fadeIn();
    zr::ZRMenuWindow* menu = file->findMenuWindow();
    ASSERT_NE(menu, nullptr);
    // Row 1 is Recent, the only row of this menu with a sub-menu.
    const qk::Vec2T<int> recent = centre(menu->getList().getRowWidget(1));
    pointerTo(recent.x, recent.y);
    settle(2);
    EXPECT_EQ(menu->getSelectedRowIdx(), 1);
    // The two steps straddle the 0.3 s hover delay: after 0.2 s nothing may be open, and the
    // further 0.15 s brings the total to at least 0.35 s.
    step(0.2);
    EXPECT_EQ(menu->getSubMenuWindow(), nullptr) << "not before 0.3 s";
    step(0.15);
    fadeIn();
    zr::ZRMenuWindow* sub = menu->getSubMenuWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(nearColour(pixelAt(sub), kMenuColour, 8)) << std::hex << pixelAt(sub);

    // Left closes only the sub-menu. The parent menu stays open, which is what lets Right open the
    // sub-menu again, this time with its first row selected.
    tapKey(XK_Left);
    settle();
    EXPECT_EQ(menu->getSubMenuWindow(), nullptr);
    tapKey(XK_Right);
    settle();
    sub = menu->getSubMenuWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getSelectedRowIdx(), 0);
    // Down moves from One at row 0 to Two at row 1, and Return picks it. The choice then closes
    // the parent menu as well.
    tapKey(XK_Down);
    tapKey(XK_Return);
    settle();
    EXPECT_EQ(chosen, zr::makeZRID("two"));
    EXPECT_EQ(file->findMenuWindow(), nullptr);
}

TEST_F(MenuWindowConcurrent, AComboBoxIsPickedByClickTypingAndTheWheel) {
    const qk::Vec2T<int> at = centre(combo);
    click(at.x, at.y);
    // No fade is awaited here, because this test reads only widget state and no pixels.
    settle();
    zr::ZRMenuWindow* menu = combo->getMenuIfOpen();
    ASSERT_NE(menu, nullptr);
    const qk::Vec2T<int> banana = centre(menu->getList().getRowWidget(1));
    click(banana.x, banana.y);
    settle();
    EXPECT_EQ(combo->getMenuIfOpen(), nullptr);
    EXPECT_EQ(combo->getValue(), 1);
    EXPECT_EQ(std::string(combo->getText().view()), "Banana");

    // Typing while the dropdown is open moves to the first match.
    click(at.x, at.y);
    settle();
    ASSERT_NE(combo->getMenuIfOpen(), nullptr);
    // The value goes from 1 to 2, as Cherry is the first item starting with that letter. It
    // changes while the list is still open, and the Return below closes the list without changing
    // it.
    tapKey(XK_c);
    settle();
    EXPECT_EQ(combo->getValue(), 2);
    tapKey(XK_Return);
    settle();
    EXPECT_EQ(combo->getMenuIfOpen(), nullptr);
    EXPECT_EQ(combo->getValue(), 2);
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), combo);

    pointerTo(at.x, at.y);
    settle();
    // A notch here is a tenth of a line: five reach the dropdown's half.
    const auto notches = [&](int buttonNumber, int count) {
        // X reports a wheel notch as a press and release of button 5 for down or 4 for up. The
        // value is checked after every notch but the last, whose effect the caller checks. The
        // expected values assume a start at 2 going down and at 3 going up, so the two calls below
        // depend on their order.
        for (int i = 0; i < count; ++i) {
            button(buttonNumber, true);
            button(buttonNumber, false);
            settle();
            if (i + 1 < count) {
                EXPECT_EQ(combo->getValue(), buttonNumber == 5 ? 2 : 3) << "below the sensitivity";
            }
        }
    };
    notches(5, 5);
    EXPECT_EQ(combo->getValue(), 3) << "down the list";
    notches(4, 5);
    EXPECT_EQ(combo->getValue(), 2) << "and back";
}


// A menu of forty rows below a button of a window 160 pixels high.
std::string tallScene() {
    std::string scene = "ZRMenuButton\n"
                        "\tid tall\n"
                        "\tlp\n\t\twidth 60\n\t\theight 24\n"
                        "\titems\n";
    // Forty rows would fit in 160 pixels only at 4 pixels each, so the menu cannot fit in its
    // window.
    for (int i = 0; i < 40; ++i)
        scene += "\t\titem\n\t\t\ttext Row" + std::to_string(i) + "\n";
    return scene;
}

// Under a window manager, with popups allowed X windows of their own.
class TallMenuWindowConcurrent : public ManagedWindowApp {
protected:
    void SetUp() override {
        ManagedWindowApp::SetUp();
        // A skip or failure in the base SetUp returns only from that function, so it has to be
        // tested again here.
        if (HasFatalFailure() || IsSkipped()) return;
        zr::registerMenuWidgets();
        // The temporary scene string lives until this call returns, which covers the opening of
        // the window.
        openWithPopupWindows(240, 160, tallScene().c_str(), kSheet);
        if (HasFatalFailure()) return;
        button = zr::typedCast<zr::ZRMenuButton>(widget("tall"));
        ASSERT_NE(button, nullptr);
    }
    // Inside this fixture the name hides the harness function that the wheel test calls to press a
    // pointer button.
    zr::ZRMenuButton* button = nullptr;
};

TEST_F(TallMenuWindowConcurrent, ATooTallMenuOpensAsItsOwnWindowAndAnOutsidePressClosesIt) {
    const qk::RectT<int> at = windowRect("tall");
    click(at.x + at.w / 2, at.y + at.h / 2);
    ASSERT_TRUE(stepUntil([&] { return button->findMenuWindow() != nullptr; })) << "the press opens the menu";
    for (int i = 0; i < 40; ++i)
        step(1.0 / 60);
    settle();
    zr::ZRMenuWindow* menu = button->findMenuWindow();
    ASSERT_NE(menu, nullptr);
    zr::Viewport* own = menu->getOwnedViewport();
    ASSERT_NE(own, nullptr) << "the menu stayed inside the window";
    EXPECT_NE(own, viewport);
    // Kept as a plain number, so it can still be queried at the end, when the menu and its
    // viewport may be gone.
    const uintptr_t popup = native->xWindowOf(own);
    ASSERT_TRUE(waitUntilViewable(popup)) << "no mapped X window for the menu";
    int height = 0;
    ASSERT_TRUE(viewable(popup, &height));
    EXPECT_GT(height, 160) << "taller than the window it came from";

    // A press in the main window, clear of the button and the menu.
    click(230, 150);
    EXPECT_TRUE(stepUntil([&] { return button->findMenuWindow() == nullptr; })) << "an outside press closes the menu";
    // Runs the clock on for half a second, so the checks below look at the settled state and not
    // at a menu still on its way out.
    step(0.5);
    settle();
    EXPECT_EQ(button->findMenuWindow(), nullptr);
    EXPECT_FALSE(viewable(popup, &height)) << "and its X window";
}

} // namespace
} // namespace e2e
