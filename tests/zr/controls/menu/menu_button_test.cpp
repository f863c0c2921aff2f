/*
 * Drives a bar of three menu buttons with presses, pointer moves and keys, and checks which menu
 * is open, which row it selects and where the focus ends up. A button's value mirrors its menu: 1
 * while open, 0 once closed. Closing and switching are checked after advance(0), which delivers
 * the messages already due without moving the clock. The choice of a row is seen through an event
 * handler on the button.
 */
#include "menu_fixture.h"
#include "zr/controls/menu/zr_menu_bar.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// A bar of three menu buttons, File, Edit and View, each with two rows,
// and a field that holds the focus first.
class MenuButtonTest : public MenuFixture {
public:
    void SetUp() override {
        MenuFixture::SetUp();
        field = add(new Recorder(), {10, 200, 100, 20});
        field->setIsFocusable(true);
        bar = add(new ZRMenuBar(), {0, 0, 400, 24});
        const char* names[] = {"File", "Edit", "View"};
        for (int i = 0; i < 3; ++i) {
            // Positions are relative to the bar: the buttons start at x 0, 60 and 120 and are 24
            // high, so a menu below them begins at y 24.
            buttons[i] = add(new ZRMenuButton(), {i * 60, 0, 60, 24}, bar);
            buttons[i]->setText(names[i]);
            buttons[i]->getItems().addMenuItem(new MenuItem("First", makeZRID("first"), 0));
            buttons[i]->getItems().addMenuItem(new MenuItem("Second", makeZRID("second"), 0));
        }
        // Set last, once all widgets exist, so every test starts with the focus outside the bar
        // and can tell whether it comes back.
        ZRWidget::setFocusedWidget(field, 0);
    }
    // Looked up afresh on each call; the result is null once the button's menu has closed, so
    // tests call it again after each change.
    ZRMenuWindow* menuOf(int i) const { return buttons[i]->findMenuWindow(); }

    Recorder* field = nullptr;
    ZRMenuBar* bar = nullptr;
    ZRMenuButton* buttons[3] = {};
};

TEST_F(MenuButtonTest, APressOpensWithoutARowAndReturnWithTheFirst) {
    press(buttons[0]);
    ZRMenuWindow* menu = menuOf(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(buttons[0]->getValue(), 1);
    EXPECT_EQ(menu->getSelectedRowIdx(), -1);
    EXPECT_EQ(menu->getRect().y, 24) << "below the button";

    press(buttons[0]);
    // One press is a down and an up. Delivering the pending messages would bring out a menu that
    // the second half had opened again.
    advance(0);
    EXPECT_EQ(menuOf(0), nullptr) << "a second press closes it and does not open it again";
    EXPECT_EQ(buttons[0]->getValue(), 0);

    ZRWidget::setFocusedWidget(buttons[1], 0);
    key(Key::Enter);
    ASSERT_NE(menuOf(1), nullptr);
    EXPECT_EQ(menuOf(1)->getSelectedRowIdx(), 0);
}

TEST_F(MenuButtonTest, AnEmptySourceOpensNothingAndAKeyResetsTheButton) {
    buttons[2]->getItems().deleteAllItems();
    ZRWidget::setFocusedWidget(buttons[2], 0);
    key(Key::Enter);
    EXPECT_EQ(menuOf(2), nullptr);
    // The value is checked along with the window, since a button left at 1 would claim an open
    // menu that does not exist.
    EXPECT_EQ(buttons[2]->getValue(), 0);
}

TEST_F(MenuButtonTest, LeftAndRightInAnOpenMenuSwitchToTheNeighbouringButtons) {
    ZRWidget::setFocusedWidget(buttons[0], 0);
    key(Key::Enter);
    ASSERT_NE(menuOf(0), nullptr);
    key(Key::Right);
    advance(0);
    EXPECT_EQ(menuOf(0), nullptr);
    ASSERT_NE(menuOf(1), nullptr);
    EXPECT_EQ(menuOf(1)->getSelectedRowIdx(), 0);
    EXPECT_EQ(buttons[1]->getValue(), 1);
    EXPECT_EQ(buttons[0]->getValue(), 0);
    key(Key::Left);
    advance(0);
    ASSERT_NE(menuOf(0), nullptr);
    key(Key::Left);
    advance(0);
    EXPECT_NE(menuOf(2), nullptr) << "Left wraps to the last button";
    // Switching three times must leave just the newest menu, with none of the earlier ones still
    // open behind it.
    EXPECT_EQ(openMenus().size(), 1u);
}

TEST_F(MenuButtonTest, ThePointerOverAnotherButtonOfTheGroupSwitchesMenus) {
    press(buttons[0]);
    ASSERT_NE(menuOf(0), nullptr);
    // The point 30, 12 is the middle of a button of 60 by 24.
    const qk::Vec2T<int> over = buttons[2]->convertToRoot(qk::Vec2T<int>{30, 12});
    ZRWidget::invokeMouseMove(root, over, 0, false);
    advance(0);
    EXPECT_EQ(menuOf(0), nullptr);
    ASSERT_NE(menuOf(2), nullptr);
    EXPECT_EQ(buttons[2]->getValue(), 1);
    EXPECT_EQ(openMenus().size(), 1u);
}

TEST_F(MenuButtonTest, PressingDraggingOntoARowAndReleasingChoosesIt) {
    // Holds the chosen row plus one, so that 0 can mean no choice: the second row, index 1, gives
    // 2.
    int chosen = 0;
    buttons[0]->addEventHandler(
        [&chosen](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Click && e.getItemIndex().isValid()) chosen = int(e.getItemIndex().row) + 1;
            return false;
        },
        1);
    const qk::Vec2T<int> down = buttons[0]->convertToRoot(qk::Vec2T<int>{30, 12});
    // The press helper would release at once; here the button stays down so that the pointer can
    // travel to the row first.
    ZRWidget::invokeMouseDown(root, down, buttons[0], MouseButton::Left, 1, 0, false);
    ZRMenuWindow* menu = menuOf(0);
    ASSERT_NE(menu, nullptr);
    ZRWidget* second = menu->getList().getRowWidget(1);
    const qk::Vec2T<int> over = second->convertToRoot(qk::Vec2T<int>{20, second->getRect().h / 2});
    ZRWidget::invokeMouseMove(root, over, 0, false);
    // Moving over the row only selects it. The choice is made by the release below.
    EXPECT_EQ(menu->getSelectedRowIdx(), 1);
    ZRWidget::invokeMouseUp(root, over, MouseButton::Left, 0, false);
    advance(0);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(menuOf(0), nullptr);
}

TEST_F(MenuButtonTest, ChoosingGivesTheFocusBackToTheFieldThatHadIt) {
    press(buttons[1]);
    ZRMenuWindow* menu = menuOf(1);
    ASSERT_NE(menu, nullptr);
    // A press opens the menu with no row selected, so Down goes to row 0 and Enter chooses that
    // one.
    key(Key::Down);
    key(Key::Enter);
    advance(0);
    EXPECT_EQ(menuOf(1), nullptr);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field);
}

TEST_F(MenuButtonTest, TheBarMovesTheFocusWithLeftAndRight) {
    struct Case {
        bool restricted;
        int from;
        Key key;
        int to;
    };
    // Unrestricted moves wrap around: Right from 2 gives 0 and Left from 0 gives 2. Restricted
    // ones stop at the ends but still move inside the bar, as 1 to 0 shows.
    const Case cases[] = {{false, 0, Key::Right, 1}, {false, 2, Key::Right, 0}, {false, 0, Key::Left, 2},
                          {true, 2, Key::Right, 2},  {true, 0, Key::Left, 0},   {true, 1, Key::Left, 0}};
    for (const Case& c : cases) {
        // The options are shared, so each case sets the value it needs and does not rely on the
        // case before.
        ZRSystem::getOptions().menuKeyboardRestricted = c.restricted;
        ZRWidget::setFocusedWidget(buttons[c.from], 0);
        key(c.key);
        EXPECT_EQ(ZRWidget::getFocusedWidget(), buttons[c.to])
            << "from " << c.from << " key " << int(c.key) << " restricted " << c.restricted;
    }
    EXPECT_EQ(bar->getNextMenuButton(buttons[2], false), nullptr);
    // The last case left the option restricted, yet passing true still wraps from the first button
    // to the last: the argument decides here, not the option.
    EXPECT_EQ(bar->getPrevMenuButton(buttons[0], true), buttons[2]);
}

} // namespace
} // namespace zr::test
