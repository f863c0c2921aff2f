/*
 * Opens a menu window over one shared item source and drives it with hover, clock steps, keys,
 * presses and the wheel. The checks cover the selected row, the open sub-menu, the focus and the
 * events that reach the target widget. Sub-menus opened by hover wait for the test clock, while
 * those opened by a key or a press are there at once. Closing a whole chain is checked after
 * advance(0), which delivers the pending messages. The last tests run in a child process and match
 * what the menu writes to stderr.
 */
#include "menu_fixture.h"
#include "zr/list/zr_list_view_virtual.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zr::test {
namespace {

// A target in the root and a menu of Open, Recent (One, Two), a separator
// and Quit opened below it.
class MenuWindowTest : public MenuFixture {
public:
    void SetUp() override {
        MenuFixture::SetUp();
        // Its lower edge is at 10 + 20 = 30, which is where a menu below it starts.
        target = add(new Recorder(), {10, 10, 60, 20});
        target->setIsFocusable(true);
        // Placed far down and to the right, clear of the menu, so that input aimed at it counts as
        // outside.
        other = add(new Recorder(), {300, 250, 60, 20});
        other->setIsFocusable(true);
        source.addMenuItem(new MenuItem("Open", makeZRID("open"), 0));
        // The returned index is the parent for the two sub-items. The top rows end up as Open 0,
        // Recent 1, separator 2 and Quit 3, the numbers used throughout the tests.
        const ItemIndex recent = source.addMenuItem(new MenuItem("Recent", makeZRID("recent"), 0));
        source.addItem(recent, new MenuItem("One", makeZRID("one"), 0), false);
        source.addItem(recent, new MenuItem("Two", makeZRID("two"), 0), false);
        source.addMenuItem(MenuItem::createSeparator());
        source.addMenuItem(new MenuItem("Quit", makeZRID("quit"), 0));
        ZRWidget::setFocusedWidget(target, 0);
    }
    ZRMenuWindow* open(int selectIndex = -1) {
        auto* menu = new ZRMenuWindow(target, makeZRID("menu"), 0);
        ShowMenuParams params;
        // The menu is given a pointer to the fixture's member. TearDown deletes the root before
        // that member is destroyed, so the source outlasts a menu left open in the root.
        params.source = &source;
        params.selectIndex = selectIndex;
        // The list takes the focus, so the keys sent by a test go to the menu and not to the
        // target.
        params.focusList = true;
        EXPECT_TRUE(menu->show(params));
        return menu;
    }
    ZRWidget* row(ZRMenuWindow* menu, int r) { return menu->getList().getRowWidget(r); }

    MenuItemSource source;
    Recorder* target = nullptr;
    Recorder* other = nullptr;
};

TEST_F(MenuWindowTest, ShowsTheRowsBelowTheTargetWithTheFocusInTheList) {
    ZRMenuWindow* menu = open();
    EXPECT_EQ(menu->getParent(), root);
    EXPECT_EQ(menu->getNumItems(), 4);
    EXPECT_EQ(menu->getRect().y, 30);
    EXPECT_GT(menu->getRect().h, 0);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), &menu->getList());
    EXPECT_EQ(menu->getSelectedRowIdx(), -1);
    ASSERT_NE(row(menu, 1), nullptr);
    EXPECT_GT(row(menu, 1)->getRect().y, row(menu, 0)->getRect().y);
}

TEST_F(MenuWindowTest, AShownMenuTakesTheHoverFromWhatLiesBehindIt) {
    // A child of the target, needed because the target and its parts are treated differently while
    // the menu is open.
    auto* part = add(new Recorder(), {0, 0, 10, 10}, target);
    hover(other);
    ASSERT_EQ(ZRWidget::getHoveredWidget(), other);
    ZRMenuWindow* menu = open();
    EXPECT_EQ(ZRWidget::getHoveredWidget(), nullptr) << "showing clears the hover behind it";
    struct Case {
        const char* what;
        ZRWidget* widget;
        bool keepsHover;
    };
    const Case cases[] = {
        {"a widget behind the menu", other, false},
        {"the target itself", target, false},
        {"a part of the target", part, true},
        {"a row of the menu", row(menu, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the hover left by the case before, so that an expected null or widget can only
        // come from the call that follows.
        hover(nullptr);
        hover(c.widget);
        EXPECT_EQ(ZRWidget::getHoveredWidget(), c.keepsHover ? c.widget : nullptr);
    }
    menu->close();
    // The closed window must be done with before the next hover is tried.
    advance(0);
    hover(other);
    EXPECT_EQ(ZRWidget::getHoveredWidget(), other) << "a closed menu takes nothing";
}

TEST_F(MenuWindowTest, HoverOpensASubMenuAfterTheDelayAndClosesItAfterLeaving) {
    ZRMenuWindow* menu = open();
    // The row is selected at once; only the sub-menu waits.
    hover(row(menu, 1));
    EXPECT_EQ(menu->getSelectedRowIdx(), 1);
    advance(0.29);
    EXPECT_EQ(menu->getSubMenuWindow(), nullptr) << "not before 0.3 s";
    // 0.29 + 0.02 = 0.31 s, just past the delay of 0.3 s.
    advance(0.02);
    ZRMenuWindow* sub = menu->getSubMenuWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getNumItems(), 2);
    EXPECT_EQ(sub->getSelectedRowIdx(), -1) << "hover opens without selecting";
    EXPECT_EQ(sub->getRect().x, menu->getRect().x + menu->getRect().w - 1) << "overlapping the row's right edge";
    // Compared in root coordinates, since the two rows live in different windows and their own
    // positions are relative to different parents.
    EXPECT_EQ(sub->getList().getRowWidget(0)->getRectInRoot().y, row(menu, 1)->getRectInRoot().y)
        << "its first row lines up with the row that opened it";

    // Onto a plain row and back within 0.17 s: the sub-menu stays.
    hover(row(menu, 0));
    advance(0.1);
    hover(row(menu, 1));
    // By now 0.2 s have passed since the pointer left Recent, more than the 0.17 s limit. The
    // sub-menu is still there only because coming back called off its closing.
    advance(0.1);
    EXPECT_EQ(menu->getSubMenuWindow(), sub);
    EXPECT_FALSE(sub->isDying());

    hover(row(menu, 3));
    advance(0.16);
    EXPECT_EQ(menu->getSubMenuWindow(), sub) << "not before 0.17 s";
    // 0.16 + 0.02 = 0.18 s, just past the limit, this time without a return to the row.
    advance(0.02);
    EXPECT_EQ(menu->getSubMenuWindow(), nullptr);
    EXPECT_EQ(openMenus().size(), 1u);
}

TEST_F(MenuWindowTest, KeysMoveOverChoosableRowsAndNeverOpenSubMenusByThemselves) {
    ZRMenuWindow* menu = open();
    struct Step {
        Key key;
        int row;
    };
    // The separator (row 2) is skipped; Down and Up cycle.
    const Step steps[] = {{Key::Down, 0}, {Key::Down, 1}, {Key::Down, 3}, {Key::Down, 0}, {Key::Up, 3},
                          {Key::Up, 1},   {Key::End, 3},  {Key::Home, 0}, {Key::PageDown, 3}, {Key::PageUp, 0}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(menu->getSelectedRowIdx(), s.row) << "after key " << int(s.key);
    }
    // The steps ended on row 0, so this reaches Recent, the row with a sub-menu.
    key(Key::Down);
    ASSERT_EQ(menu->getSelectedRowIdx(), 1);
    // Far longer than the 0.3 s that would open the sub-menu under a hovering pointer.
    advance(1.0);
    EXPECT_EQ(menu->getSubMenuWindow(), nullptr) << "keyboard moves start no hover timer";

    key(Key::Right);
    ZRMenuWindow* sub = menu->getSubMenuWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getSelectedRowIdx(), 0) << "Right opens with the first row";
    EXPECT_EQ(ZRWidget::getFocusedWidget(), &sub->getList());
    key(Key::Down);
    EXPECT_EQ(sub->getSelectedRowIdx(), 1);
    EXPECT_EQ(menu->getSelectedRowIdx(), 1) << "the parent keeps the row of the open sub-menu";

    key(Key::Left);
    EXPECT_EQ(menu->getSubMenuWindow(), nullptr);
    EXPECT_FALSE(menu->isDying()) << "Left closes only the sub-menu";
    EXPECT_EQ(ZRWidget::getFocusedWidget(), &menu->getList());

    // Recent is still selected after Left, so the same row opens again, and again with its first
    // row selected.
    key(Key::Enter);
    ASSERT_NE(menu->getSubMenuWindow(), nullptr) << "Return opens the sub-menu";
    EXPECT_EQ(menu->getSubMenuWindow()->getSelectedRowIdx(), 0);
}

TEST_F(MenuWindowTest, ReturnChoosesARowTheTargetHearsOfAndTheChainCloses) {
    ZRMenuWindow* menu = open();
    // Two Downs reach Recent, Right opens its sub-menu on One, and a third Down reaches Two, which
    // Enter then chooses.
    key(Key::Down);
    key(Key::Down);
    key(Key::Right);
    ZRMenuWindow* sub = menu->getSubMenuWindow();
    ASSERT_NE(sub, nullptr);
    key(Key::Down);
    key(Key::Enter);
    // The row was chosen in the sub-menu, yet the event arrives at the target of the first menu.
    // The pointer leads into the target's event vector, so it is used up before more messages are
    // delivered.
    const WidgetEvent* click = target->lastOf(EventType::Click);
    ASSERT_NE(click, nullptr);
    ASSERT_TRUE(click->getItemIndex().isValid());
    // The item index refers to the shared source, so it resolves there even for a row of a
    // sub-menu.
    EXPECT_EQ(source.getID(click->getItemIndex()), makeZRID("two"));
    advance(0);
    EXPECT_TRUE(openMenus().empty()) << "the whole chain closed";
    EXPECT_EQ(ZRWidget::getFocusedWidget(), target) << "the focus went back";
}

TEST_F(MenuWindowTest, ClosesOnAltEscapeAndOutsidePressesAndSwallowsOutsideWheels) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and receive the test and the
        // menu as arguments.
        void (*act)(MenuWindowTest&, ZRMenuWindow*);
        bool closes;
        // Looked at only when the case closes the menu. The press outside leaves it false, so that
        // case says nothing about where the focus goes.
        bool focusBack = false;
    };
    const Case cases[] = {
        {"Escape", [](MenuWindowTest& t, ZRMenuWindow*) { t.key(Key::Esc); }, true, true},
        {"Alt", [](MenuWindowTest& t, ZRMenuWindow*) { t.key(Key::LeftAlt); }, true, true},
        {"press outside", [](MenuWindowTest& t, ZRMenuWindow*) { t.press(t.other); }, true},
        {"wheel outside",
         [](MenuWindowTest& t, ZRMenuWindow*) {
             // The point 320, 260 lies inside the other widget, which covers 300 to 360 by 250 to
             // 270. It would record the wheel if the menu let it through.
             ZRWidget::invokeMouseWheel(t.root, {320, 260}, {0, 1}, 0);
         },
         false},
        {"press in the menu",
         [](MenuWindowTest& t, ZRMenuWindow* m) { ZRWidget::invokeMouseDown(t.root, m->getRect().getPosition(), m->getList().getRowWidget(2), MouseButton::Left, 1, 0, false); ZRWidget::invokeMouseUp(t.root, m->getRect().getPosition(), MouseButton::Left, 0, false); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events and focus are reset for each case, since the press outside has already sent
        // events to this widget.
        other->events.clear();
        ZRWidget::setFocusedWidget(target, 0);
        ZRMenuWindow* menu = open();
        c.act(*this, menu);
        advance(0);
        EXPECT_EQ(openMenus().empty(), c.closes);
        if (!c.closes) {
            EXPECT_EQ(other->count(EventType::Wheel), 0) << "swallowed";
            // The menu is still open here and would otherwise count as open in the next case.
            menu->close();
        } else if (c.focusBack) {
            EXPECT_EQ(ZRWidget::getFocusedWidget(), target);
        }
    }
}

TEST_F(MenuWindowTest, ClickOnARowChoosesItAndClickOnASubMenuRowOpensIt) {
    ZRMenuWindow* menu = open();
    // Opening by a click selects the first row of the sub-menu, where opening by hover selects
    // none.
    press(row(menu, 1));
    ASSERT_NE(menu->getSubMenuWindow(), nullptr);
    EXPECT_EQ(menu->getSubMenuWindow()->getSelectedRowIdx(), 0);
    EXPECT_FALSE(menu->isDying());
    // A press on a row of the parent while the sub-menu is open still chooses that row and closes
    // both windows.
    press(row(menu, 3));
    advance(0);
    EXPECT_TRUE(openMenus().empty());
    const WidgetEvent* click = target->lastOf(EventType::Click);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(source.getID(click->getItemIndex()), makeZRID("quit"));
}

TEST_F(MenuWindowTest, TheMenuGrowsToItsWidestRowButNeverShrinksWhileOpen) {
    ZRMenuWindow* menu = open();
    menu->updateFitContentWidth();
    // Measured with the long rows in place, before they are exchanged for the single short one.
    const int width = menu->getList().getPreferredSize({}).prefWidth;
    source.deleteAllItems();
    source.addMenuItem(new MenuItem("x", ZRID(0), 0u));
    menu->updateFitContentWidth();
    const LayoutParams* lp = menu->getList().getLayoutParams();
    ASSERT_NE(lp, nullptr);
    // The layout keeps its minimum in unscaled units, so the measured width is converted first;
    // the 1 allows for rounding. An open menu thus keeps the width of rows that are gone.
    EXPECT_GE(lp->minWidth, menu->dimConv().unscaleInt(width) - 1);
}

// Padding around a list as tall as its rows widens every bound of the
// menu's size: a maximum left at the list's own height capped the menu
// there once any layout limit applied, and the last rows went under its
// edge.
TEST_F(MenuWindowTest, APaddedMenuKeepsRoomForEveryRow) {
    // Built here and not with open(), because the padding has to be set before the menu is shown
    // and takes its size.
    auto* menu = new ZRMenuWindow(target, makeZRID("menu"), 0);
    menu->setPadding({6, 6, 6, 6});
    ShowMenuParams params;
    params.source = &source;
    ASSERT_TRUE(menu->show(params));
    const PreferredSize rows = menu->getList().getPreferredSize({});
    const PreferredSize size = menu->getPreferredSize({});
    // The padding adds 6 above and 6 below, 12 in all, to the height of the rows.
    EXPECT_EQ(size.prefHeight, rows.prefHeight + 12);
    EXPECT_GE(size.maxHeight, size.prefHeight);
    EXPECT_GE(size.maxWidth, size.prefWidth);
    // The window as shown must have that height too, not just the size it asks for.
    EXPECT_EQ(menu->getRect().h, rows.prefHeight + 12);
}

TEST_F(MenuWindowTest, TracesTheWidthItGrowsTo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Only output after the "--" mark is matched, which leaves out whatever opening the menu
    // prints. The width is updated twice but a single line is expected up to the end: the first
    // call grows it from 0, the second changes nothing and stays silent.
    EXPECT_EXIT(
        {
            setenv("ZR2_MENU_TRACE", "", 1);
            ZRMenuWindow* menu = open();
            std::fflush(stderr);
            std::fprintf(stderr, "--\n");
            menu->updateFitContentWidth();
            menu->updateFitContentWidth();
            std::fflush(stderr);
            delete menu;
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "--\n\\[menu-trace\\] menu 0x[0-9a-f]+ fit width 0 -> [1-9][0-9]* \\(rect [0-9]+x[0-9]+\\)\n$");
}

TEST_F(MenuWindowTest, TracesTheClickedItem) {
    // A fresh process reads the switch.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Down selects row 0 before the mark, so the matched part starts with what Enter causes. The
    // pattern has no end anchor, so further output after the click line is allowed.
    EXPECT_EXIT(
        {
            setenv("ZR2_MENU_TRACE", "", 1);
            ZRMenuWindow* menu = open();
            key(Key::Down);
            std::fflush(stderr);
            std::fprintf(stderr, "--\n");
            key(Key::Enter);
            std::fflush(stderr);
            delete menu;
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "--\n\\[menu-trace\\] menu 0x[0-9a-f]+ ITEM CLICKED\n");
}

} // namespace
} // namespace zr::test
