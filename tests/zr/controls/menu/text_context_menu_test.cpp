/*
 * Opens a text area's context menu by sending it a ContextMenu event, then reads the menu's rows
 * from its item source or presses a row widget. The fixture registers the menu widgets and fills
 * the text area with 11 characters. Each showing must find no earlier menu open, because openMenu
 * expects exactly one afterwards. Its failed checks do not end the test, so callers test the
 * returned pointer themselves.
 */
#include "menu_fixture.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/text_context_menu_window.h"
#include "zr/model/item_source.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_text_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

// A text area's context menu: its rows, their states before each showing,
// and the choices carried back to the text area.
class TextContextMenuTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        registerMenuWidgets();
        text = add(new ZRTextArea(), {10, 10, 200, 40});
        text->setText(qk::ImmutableString("hello world"));
    }
    ZRMenuWindow* openMenu() {
        WidgetEvent e = WidgetEvent::at(EventType::ContextMenu, 30, 12, 0);
        EXPECT_TRUE(text->invokeEvent(e));
        const std::vector<ZRMenuWindow*> menus = openMenus();
        EXPECT_EQ(menus.size(), 1u);
        return menus.empty() ? nullptr : menus.back();
    }
    // Row id and whether it is disabled, in order.
    std::vector<std::pair<ZRID, bool>> rows(ZRMenuWindow* menu) {
        std::vector<std::pair<ZRID, bool>> out;
        ItemSource* source = menu->getSource();
        // Walks the siblings under the root until the index turns invalid, so separators are
        // listed too; they show up with id 0.
        for (ItemIndex i = source->getIndexFirstChild(source->getRootIndex()); i.isValid(); i = source->getIndexNext(i))
            out.emplace_back(source->getID(i), (source->getFlags(i) & 0x20) != 0);
        return out;
    }
    void choose(ZRMenuWindow* menu, int row) {
        ZRWidget* rowWidget = menu->getList().getRowWidget(row);
        // A fatal assertion returns from this helper alone; the calling test carries on with its
        // next line.
        ASSERT_NE(rowWidget, nullptr);
        press(rowWidget);
        advance(0.01);
    }

    ZRTextArea* text = nullptr;
};

const ZRID kCopy = makeZRID("copy"), kSelectAll = makeZRID("selectall");

TEST_F(TextContextMenuTest, RowStatesAreRecomputedBeforeEveryShowing) {
    ZRMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTarget(), text);
    EXPECT_EQ(rows(menu), (std::vector<std::pair<ZRID, bool>>{{kCopy, true}, {0, false}, {kSelectAll, false}}))
        << "nothing to copy yet";
    // The old menu has to be gone before the next openMenu, which counts the open ones.
    menu->close();
    advance(0.01);

    text->setSelection(0, 5);
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rows(menu), (std::vector<std::pair<ZRID, bool>>{{kCopy, false}, {0, false}, {kSelectAll, false}}));
    menu->close();
    advance(0.01);

    text->setText(qk::ImmutableString());
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rows(menu), (std::vector<std::pair<ZRID, bool>>{{kCopy, true}, {0, false}, {kSelectAll, true}}));
}

TEST_F(TextContextMenuTest, ChoicesReachTheTextArea) {
    ZRMenuWindow* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // The separator counts as row 1, so select all is row 2.
    choose(menu, 2);
    EXPECT_EQ(text->getSelectionRange(), (std::pair<int, int>{0, 11})) << "select all";
    EXPECT_TRUE(openMenus().empty()) << "the menu closed";

    // Emptied first, so the text found later can only come from the copy below, which takes the
    // selection left by select all.
    ZRSystem::setClipboardText("");
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    choose(menu, 0);
    EXPECT_EQ(ZRSystem::getClipboardText().view(), "hello world");
}

TEST_F(TextContextMenuTest, AnUnselectableTextAreaOpensNoMenu) {
    text->setTextSelectable(false);
    WidgetEvent e = WidgetEvent::at(EventType::ContextMenu, 30, 12, 0);
    // openMenu is no use here, since it expects a menu to appear.
    text->invokeEvent(e);
    EXPECT_TRUE(openMenus().empty());
}

} // namespace
} // namespace zr::test
