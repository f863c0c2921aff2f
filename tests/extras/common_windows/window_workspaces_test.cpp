/*
 * Drives a WindowWorkspaces widget against a window manager and checks that the widget's list, its
 * dialogs and the manager's saved sets agree. The fixture saves two sets before it creates the
 * widget, so each test starts from the same two rows. The list tests pick a row by name, call an
 * action on the widget, answer the dialogs it raises and read the rows back. One test formats a
 * layout tree apart from the list, and the last destroys the manager while the widget exists.
 */
#include "common_windows/window_workspaces.h"

#include "extras/window_manager/layouts_ui_fixture.h"
#include "zr/containers/message_dialog.h"
#include "zr/containers/tabs/tab_widget_registrations.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/list/list_widget_registrations.h"
#include "zr/list/zr_list_view.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/model/string_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

class WorkspacesWindow : public test::LayoutsUiFixture {
protected:
    void SetUp() override {
        LayoutsUiFixture::SetUp();
        registerDefaultWidgets();
        registerListWidgets();
        registerTabWidgets();
        registerMenuWidgets();
        registerCompoundWidgets();
        // The list keeps the order of saving, so the tests can count on Mixing as the first row
        // and Editing as the second.
        manager->saveCurrentWindowSet("Mixing");
        manager->saveCurrentWindowSet("Editing");
        window = new WindowWorkspaces(manager.get());
        vp->root->addChildRelative(window, WidgetZRel::Before, nullptr);
        window->invokeProcess();
    }
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        StringItemSource& items = window->getLayoutsList()->getItems();
        // Walks only the direct children of the root; with no rows the first index is invalid and
        // the result is empty.
        for (ItemIndex i = items.getIndexFirstChild(items.getRootIndex()); i.isValid(); i = items.getIndexNext(i))
            out.push_back(items.getValue(i, 0).getAsString().toString());
        return out;
    }
    // Works because a row's id is the makeZRID() of its set's name.
    void select(const char* name) { window->getLayoutsList()->selectItemWithID(makeZRID(name)); }

    WindowWorkspaces* window = nullptr;
};

TEST_F(WorkspacesWindow, ListsTheSetsAndFollowsTheManager) {
    ASSERT_NE(window->getLayoutsList(), nullptr);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Mixing", "Editing"}));
    // Nothing has been selected by the test yet: Editing is the current row because it was saved
    // last.
    EXPECT_EQ(window->getLayoutsList()->getSelectedID(), makeZRID("Editing"));
    select("Editing");
    window->moveSelectedLayout(true);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Editing", "Mixing"}));
    // Only the number of rows is compared, so the check holds for whatever order results.
    window->shuffleLayouts();
    EXPECT_EQ(listed().size(), 2u);
}

TEST_F(WorkspacesWindow, RenameAsksAndReplacesOnlyWhenConfirmed) {
    select("Mixing");
    window->renameSelectedLayout();
    EXPECT_EQ(dialogTitle(), "Raname Window Layout");
    answer(message_button::kOk, "Mixing"); // the same name: nothing
    EXPECT_EQ(shownDialog(), nullptr);
    // A name that another set already has raises a second question, and cancelling that one leaves
    // both sets as they were.
    window->renameSelectedLayout();
    answer(message_button::kOk, "Editing");
    EXPECT_EQ(dialogTitle(), "Replace Window Layout");
    answer(message_button::kCancel);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Mixing", "Editing"}));
    window->renameSelectedLayout();
    // A free name needs no second question, and the renamed set keeps its place in the list.
    answer(message_button::kOk, "Mastering");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Mastering", "Editing"}));
}

TEST_F(WorkspacesWindow, DeleteAsksFirst) {
    select("Mixing");
    window->deleteSelectedLayout();
    EXPECT_EQ(dialogTitle(), "Delete Window Layout");
    answer(message_button::kOk);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Editing"}));
    // The set must be gone from the manager too, not just from the rows shown.
    EXPECT_EQ(manager->getWindowSet(makeZRID("Mixing")), nullptr);
}

TEST_F(WorkspacesWindow, LayoutTreeRowsNameKindAxisAndGravity) {
    WindowSet set;
    // Each extra tab nests an item one level deeper, so the window Alpha sits inside the Layout,
    // which is its parentNode() below.
    ASSERT_TRUE(set.fromStringData("item DockContainer\n\titem DockContainerMain\n\t\titem Layout\n\t\t\titem Window\n"
                                   "\t\t\t\tid Alpha\n",
                                   manager->getRegistry()));
    StringItemSource rows;
    WindowWorkspaces::layoutToSource(rows, set);
    const ItemIndex root = rows.getIndexFirstChild(rows.getRootIndex());
    EXPECT_EQ(rows.getValue(root, 0).getAsString().toString(), "Root X - [] (all)   1.00");
    const WindowSetNode window = WindowSet::findNodeOfKind(set.rootNode(), WindowSetNodeKind::Window);
    EXPECT_EQ(WindowWorkspaces::rowText(window), "Window X - [(unavailable)] (all)   1.00");
    EXPECT_EQ(WindowWorkspaces::rowText(window.parentNode()), "Layout X - [] (all) Delete when 1 child  1.00");
    // 13 is binary 1101: three bits set give three letters, and no bits give an empty string.
    EXPECT_EQ(WindowWorkspaces::gravityToString(Gravity(13)), "ltb");
    EXPECT_EQ(WindowWorkspaces::gravityToString(Gravity::None), "");
}

TEST_F(WorkspacesWindow, GoesWithItsManager) {
    // The raw window pointer must not be used once the manager is gone, so a tracking pointer
    // taken beforehand tells whether the widget went too.
    WidgetSafePtrT<ZRWidget> alive(window);
    manager.reset();
    settle();
    EXPECT_EQ(alive.get(), nullptr);
}

} // namespace
} // namespace zr
