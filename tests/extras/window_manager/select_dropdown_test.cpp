/*
 * Checks that the window set dropdown and its WindowManager stay in step in both directions.
 * Saving, moving, deleting or loading a set on the manager must show up in the rows and the
 * selection, and choosing a row must apply that set. The tests send the dropdown the events a menu
 * would send, then read the result from the manager, or the other way round. Where windows open or
 * close, settle() runs before the state is read.
 */
#include "window_manager/zr_select_dropdown_window_set.h"

#include "common_windows/window_workspaces.h"
#include "extras/window_manager/layouts_ui_fixture.h"
#include "zr/containers/message_dialog.h"
#include "zr/model/string_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

class WindowSetDropdown : public test::LayoutsUiFixture {
protected:
    void SetUp() override {
        LayoutsUiFixture::SetUp();
        dropdown = new ZRWindowSetSelectDropdown();
        panel->addChildRelative(dropdown, WidgetZRel::Before, nullptr);
    }
    // Walks the top-level items and reads column 0, so separators appear as "-" and order counts
    // in the comparisons.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        StringItemSource& items = dropdown->getItems();
        for (ItemIndex i = items.getIndexFirstChild(items.getRootIndex()); i.isValid(); i = items.getIndexNext(i))
            out.push_back(items.getValue(i, 0).getAsString().toString());
        return out;
    }
    // Sends only the change event, carrying the set's id and not its row; the dropdown's own
    // selection is not touched first.
    void pick(ZRID id) {
        WidgetEvent changed(EventType::Changed);
        changed.target = dropdown;
        changed.value = int32_t(id);
        dropdown->invokeEvent(changed);
    }

    ZRWindowSetSelectDropdown* dropdown = nullptr;
};

TEST_F(WindowSetDropdown, ListsTheManagersSetsAboveTheFixedEntries) {
    // Without a manager a single blank row stands where the sets would be.
    EXPECT_EQ(rows(), (std::vector<std::string>{"", "-", "Save Window Layout...", "Edit Layouts..."}));
    dropdown->setWindowManager(manager.get());
    manager->saveCurrentWindowSet("Mixing");
    manager->saveCurrentWindowSet("Editing");
    // No refresh is called in between: the dropdown follows the manager's changes by itself, in
    // the order of saving.
    EXPECT_EQ(rows(), (std::vector<std::string>{"Mixing", "Editing", "-", "Save Window Layout...", "Edit Layouts..."}));
    EXPECT_EQ(dropdown->getSelectedID(), makeZRID("Editing")); // the last saved
    manager->moveWindowSet(makeZRID("Editing"), true);
    EXPECT_EQ(rows()[0], "Editing");
    manager->deleteWindowSet(makeZRID("Editing"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"Mixing", "-", "Save Window Layout...", "Edit Layouts..."}));
    // Deleting the selected set leaves nothing selected; the selection does not slip to Mixing.
    EXPECT_EQ(dropdown->getSelectedRow(), -1);
}

TEST_F(WindowSetDropdown, PickingAppliesAndLoadingSelectsWithoutReapplying) {
    dropdown->setWindowManager(manager.get());
    manager->saveCurrentWindowSet("Mixing");
    // Opened between the two saves, so the presence of Alpha tells which of the sets has been
    // applied.
    manager->showWindow(makeZRID("Alpha"));
    manager->saveCurrentWindowSet("Editing"); // with Alpha open
    manager->loadWindowSet(makeZRID("Mixing"));
    settle();
    EXPECT_EQ(dropdown->getSelectedID(), makeZRID("Mixing"));
    EXPECT_EQ(manager->getOpenWindow(makeZRID("Alpha")), nullptr); // Mixing has no Alpha
    pick(makeZRID("Editing"));
    settle();
    EXPECT_NE(manager->getOpenWindow(makeZRID("Alpha")), nullptr);
    EXPECT_EQ(manager->getLastWindowSetId(), makeZRID("Editing"));
}

// Applying a set, by the manager or by choosing its row as the menu does,
// leaves its row selected, also when it is the set shown already; a set the
// list does not hold selects none.
TEST_F(WindowSetDropdown, TheAppliedSetStaysSelected) {
    dropdown->setWindowManager(manager.get());
    manager->saveCurrentWindowSet("Mixing");
    manager->saveCurrentWindowSet("Editing");
    // Rows follow the order of saving, Mixing 0 and Editing 1; the row numbers in the steps rest
    // on this.
    ASSERT_EQ(dropdown->getSelectedRow(), 1);
    const ZRID mixing = makeZRID("Mixing"), editing = makeZRID("Editing");
    const struct {
        const char* what;
        bool byChoosing;
        ZRID id;
        int row;
    } steps[] = {
        {"apply the shown set", false, editing, 1},
        {"and once more", false, editing, 1},
        {"choose the other", true, mixing, 0},
        {"apply that again", false, mixing, 0},
        {"choose the first", true, editing, 1},
        {"apply the other", false, mixing, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Both routes must end in the same state, so the checks after settle() do not ask which
        // one was taken.
        if (step.byChoosing) dropdown->selectIndex(step.row, false);
        else manager->loadWindowSet(step.id);
        settle();
        EXPECT_EQ(dropdown->getSelectedRow(), step.row);
        EXPECT_EQ(dropdown->getSelectedID(), step.id);
        EXPECT_EQ(manager->getLastWindowSetId(), step.id);
    }

    // Built from the open windows but never saved with the manager, so no row carries its id.
    WindowSet elsewhere;
    manager->buildWindowSetFromCurrent(elsewhere, "Elsewhere", true);
    manager->applyWindowSet(elsewhere);
    // Emitted by hand to make the dropdown look up the applied set again.
    manager->windowSetsLoaded.emit();
    EXPECT_EQ(dropdown->getSelectedRow(), -1);
}

TEST_F(WindowSetDropdown, SaveEntryAsksForANameAndEditOpensTheEditor) {
    dropdown->setWindowManager(manager.get());
    // The fixed entries arrive as Click, whereas a chosen set arrives as Changed.
    WidgetEvent save(EventType::Click);
    save.target = dropdown;
    save.value = int32_t(ZRWindowSetSelectDropdown::kSaveLayoutId);
    dropdown->invokeEvent(save);
    EXPECT_EQ(dialogTitle(), "Save Window Layout");
    answer(message_button::kOk, ""); // empty: the proposed name
    ASSERT_EQ(manager->getWindowSetCount(), 1);
    EXPECT_EQ(manager->getWindowSetAt(0)->getName().toString(), "Window Set 1");

    // The same event again, now answered with a name already taken. That brings up a second
    // question, and Yes overwrites the set, so the count stays at 1.
    dropdown->invokeEvent(save);
    answer(message_button::kOk, "Window Set 1");
    EXPECT_EQ(dialogTitle(), "Replace Window Layout");
    answer(message_button::kYes);
    EXPECT_EQ(manager->getWindowSetCount(), 1);

    WidgetEvent edit(EventType::Click);
    edit.target = dropdown;
    edit.value = int32_t(ZRWindowSetSelectDropdown::kEditLayoutId);
    dropdown->invokeEvent(edit);
    WindowWorkspaces* editor = nullptr;
    // The dropdown hands out no pointer to the window it opens, so it is searched for among the
    // root's children.
    for (ZRWidget* c = vp->root->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (auto* w = typedCast<WindowWorkspaces>(c)) editor = w;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->getWindowManager(), manager.get());
}

TEST_F(WindowSetDropdown, AManagerThatGoesLeavesTheDropdownInert) {
    dropdown->setWindowManager(manager.get());
    manager->saveCurrentWindowSet("Mixing");
    // Destroys the manager while the dropdown is still attached to it. The reset in TearDown then
    // finds an empty pointer and does nothing.
    manager.reset();
    EXPECT_EQ(dropdown->getWindowManager(), nullptr);
    pick(makeZRID("Mixing")); // nothing to apply, nothing breaks
    dropdown->updateWindowLayoutDropdown();
    EXPECT_EQ(rows(), (std::vector<std::string>{"", "-", "Save Window Layout...", "Edit Layouts..."}));
}

} // namespace
} // namespace zr
