/*
 * Edits a step grid by strokes, drags, rubber bands, keys, shortcuts and menu clicks, and checks
 * the cells, selection and undo steps left in its model. The pointer helpers of the fixture work
 * in cell centres, and cells() returns the pattern sorted, so the order of insertion does not
 * matter. What a press starts depends on the draw mode, on whether the cell is filled and on the
 * modifiers held. The send helper skips the platform and hands shortcuts and menu clicks straight
 * to the grid.
 */
#include "step_grid_fixture.h"
#include "zr/model/menu_item.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The step grid edited through the platform's pointer and key entry points.

namespace zr::test {
namespace {

class StepGridInput : public StepGridFixture {
protected:
    void SetUp() override {
        StepGridFixture::SetUp();
        grid->onEdited = [this] { ++edits; };
    }
    void key(Key k, bool down, ModifierKeys mods = 0) {
        io().invokeKey(vp, k, false, mods, down, 0, 0, k);
        frame();
    }
    int selected() const { return model.numSelected(); }
    bool send(EventType type, const char* id, ZRWidget* target = nullptr) {
        WidgetEvent e(type);
        e.value = int32_t(makeZRID(id));
        // The target tells the grid where an event comes from; menu clicks are sent with another
        // widget here.
        e.target = target != nullptr ? target : grid;
        return grid->onEvent(e);
    }

    int edits = 0;
};

TEST_F(StepGridInput, AStrokeDrawsARunAndIsRedrawnFromItsStart) {
    const size_t undo = model.undoStack.size();
    press(cell(2, 1));
    moveTo(cell(6, 1));
    EXPECT_EQ(cells(), (Cells{{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
    EXPECT_EQ(selected(), 5);
    // The run is built again from the pressed cell on a move, so steps 4 to 6 have to disappear
    // when the pointer returns to 3.
    moveTo(cell(3, 1));
    EXPECT_EQ(cells(), (Cells{{2, 1}, {3, 1}})) << "dragging back takes the cells away again";
    release(cell(3, 1));
    EXPECT_EQ(model.cells[0].velocity, 127);
    EXPECT_EQ(model.undoStack.size(), undo + 1) << "one stroke, one undo step";
    EXPECT_GE(edits, 1);
    EXPECT_EQ(grid->highlightRow, 1);
    model.selectAll();
    press(cell(12, 3));
    release(cell(12, 3));
    EXPECT_EQ(selected(), 1) << "a new stroke selects only what it draws";
}

TEST_F(StepGridInput, VerticalDistanceSpacesOrRatchets) {
    press(cell(0, 0));
    // The run stays on the row where it began; the pointer's row only sets its shape. Two rows
    // down gives a spacing of 2, so steps 0, 2, 4 and 6. Three rows up keeps all the steps and
    // gives them ratchet 3.
    moveTo(cell(6, 2));
    release(cell(6, 2));
    EXPECT_EQ(cells(), (Cells{{0, 0}, {2, 0}, {4, 0}, {6, 0}})) << "two rows down: every second step";
    press(cell(8, 3));
    moveTo(cell(10, 0));
    release(cell(10, 0));
    for (int s = 8; s <= 10; ++s)
        EXPECT_EQ(model.cells[size_t(model.indexAt(s, 3))].ratchet, 3) << "three rows up: ratchet 3";
}

TEST_F(StepGridInput, ShiftKeepsTheCellsAlreadyInTheSpan) {
    put(3, 1);
    press(cell(2, 1));
    // Two rows down draws steps 2, 4 and 6, and Shift lets the old cell at 3 stay among them.
    moveTo({6 * 24 + 12, 3 * 16 + 8}, modifier::kShift);
    EXPECT_EQ(cells(), (Cells{{2, 1}, {3, 1}, {4, 1}, {6, 1}})) << "additive";
    // The key alone redraws the stroke, without a pointer move. The cell at 3 has to be remembered
    // while it is gone, since pressing Shift again brings it back.
    key(Key::LeftShift, false);
    EXPECT_EQ(cells(), (Cells{{2, 1}, {4, 1}, {6, 1}})) << "letting Shift go replaces the span";
    key(Key::LeftShift, true, modifier::kShift);
    EXPECT_EQ(cells(), (Cells{{2, 1}, {3, 1}, {4, 1}, {6, 1}}));
    release({6 * 24 + 12, 3 * 16 + 8});
}

TEST_F(StepGridInput, AFastEraseTakesTheWholePath) {
    for (int i = 0; i < 4; ++i)
        put(i, i);
    put(3, 0);
    press(cell(0, 0));
    // The pointer jumps from corner to corner in a single move, so the cells between have to be
    // found along the line. The one at (3, 0) lies off that line and stays.
    moveTo(cell(3, 3));
    release(cell(3, 3));
    EXPECT_EQ(cells(), (Cells{{3, 0}}));
}

TEST_F(StepGridInput, MovingAndCopyingOutsideDrawMode) {
    grid->drawMode = false;
    put(1, 1);
    press(cell(1, 1));
    moveTo(cell(4, 1), modifier::kAlt);
    // The pointer is on row 3, but Shift holds the copy to row 1, so it lands at (5, 1). The
    // earlier stop at (4, 1) leaves no cell behind.
    moveTo(cell(5, 3), modifier::kAlt | modifier::kShift);
    release(cell(5, 3));
    EXPECT_EQ(cells(), (Cells{{1, 1}, {5, 1}})) << "Alt copies; Shift keeps the row";
    press(cell(8, 0));
    moveTo(cell(12, 3));
    release(cell(12, 3));
    EXPECT_EQ(selected(), 0) << "a plain press on empty cells opens a rubber band";
}

TEST_F(StepGridInput, RubberBandsReplaceAddAndToggle) {
    for (int s : {1, 2, 3, 9})
        put(s, 0);
    // Shift held at the press opens a band even on a filled cell in draw mode. Pressed later,
    // during a stroke, it makes the stroke additive instead.
    press(cell(1, 0), modifier::kShift);
    moveTo(cell(2, 1), modifier::kShift);
    release(cell(2, 1), modifier::kShift);
    EXPECT_EQ(selected(), 2);
    press(cell(9, 0), modifier::kShift);
    release(cell(9, 0), modifier::kShift);
    EXPECT_EQ(selected(), 3) << "Shift adds";
    // Steps 1, 2 and 9 are selected before this band over 2 and 3, and 1, 3 and 9 after it. The
    // count stays at 3, so the two cells are checked one by one.
    press(cell(2, 0), modifier::kSuper);
    moveTo(cell(3, 0), modifier::kSuper);
    release(cell(3, 0), modifier::kSuper);
    EXPECT_EQ(selected(), 3) << "Super toggles: 2 off, 3 on";
    EXPECT_FALSE(model.cells[size_t(model.indexAt(2, 0))].selected);
    EXPECT_TRUE(model.cells[size_t(model.indexAt(3, 0))].selected);
}

TEST_F(StepGridInput, ArrowsNudgeAndSkipHiddenRows) {
    put(2, 1);
    press(cell(0, 3), modifier::kShift); // takes the focus, selects nothing
    release(cell(0, 3), modifier::kShift);
    model.selectAt(2, 1, false);
    key(Key::Right, true);
    key(Key::Right, false);
    EXPECT_EQ(cells(), (Cells{{3, 1}}));
    // One bit stands for one row, counted from bit 0, so rows 0, 1 and 3 stay visible.
    grid->setVisibleRows(0b1011);
    key(Key::Down, true);
    key(Key::Down, false);
    EXPECT_EQ(cells(), (Cells{{3, 3}})) << "row 2 is hidden";
    key(Key::Delete, true);
    EXPECT_TRUE(cells().empty());
}

TEST_F(StepGridInput, ClipboardTextAndShortcuts) {
    put(1, 0);
    put(2, 2);
    model.selectAll();
    EXPECT_TRUE(send(EventType::Shortcut, "copy"));
    const std::string text(ZRSystem::getClipboardText().data(), ZRSystem::getClipboardText().size());
    EXPECT_EQ(text.rfind("ZRSTEPCELLS", 0), 0u) << text;
    model.clearAll();
    EXPECT_TRUE(send(EventType::Shortcut, "paste"));
    // The copied block is moved so that its first step and top row land at 0: (1, 0) becomes (0,
    // 0) and (2, 2) becomes (1, 2).
    EXPECT_EQ(cells(), (Cells{{0, 0}, {1, 2}})) << "pasted at step 0, row 0";
    EXPECT_TRUE(send(EventType::Shortcut, "undo"));
    // Undo takes back the paste only; clearing the pattern before it was a step of its own.
    EXPECT_TRUE(cells().empty());
    // Foreign text leaves the pattern alone, though the model still holds
    // the cells copied before.
    ZRSystem::setClipboardText("not step cells");
    EXPECT_TRUE(send(EventType::Shortcut, "paste"));
    EXPECT_TRUE(cells().empty());
    EXPECT_FALSE(send(EventType::Shortcut, "find"));
}

TEST_F(StepGridInput, EditMenuRowsFollowThePattern) {
    // The system clipboard outlives a test, and step cells left in it would enable Paste.
    ZRSystem::setClipboardText("");
    MenuItemSource* source = grid->editMenuSource();
    ASSERT_NE(source, nullptr);
    auto disabled = [source](const char* id) {
        const MenuItem& root = source->getRootItem();
        for (int i = 0; i < root.children.getCount(); ++i) {
            const MenuItem* item = root.children.get(i);
            if (item != nullptr && item->id == makeZRID(id)) return item->isDisabled();
        }
        // An id missing from the menu fails the test here, so a renamed row cannot pass as an
        // enabled one.
        ADD_FAILURE() << id;
        return false;
    };
    for (const char* id : {"cut", "copy", "paste", "delete", "selectall", "reverse", "clear"})
        EXPECT_TRUE(disabled(id)) << "an empty pattern: " << id;
    put(4, 2);
    // Called for its effect: it brings the rows of the source held above up to date with the
    // pattern.
    grid->editMenuSource();
    EXPECT_FALSE(disabled("selectall"));
    EXPECT_TRUE(disabled("copy")) << "nothing selected";
    // A chosen row comes back as a Click from the menu window.
    ZRWidget menu;
    menu.setID(makeZRID("stepmenu"));
    EXPECT_TRUE(send(EventType::Click, "selectall", &menu));
    EXPECT_TRUE(send(EventType::Click, "copy", &menu));
    grid->editMenuSource();
    EXPECT_FALSE(disabled("paste")) << "the system clipboard holds step cells";
    // Works on the cell selected through the menu before, moving it from step 4 to 5.
    EXPECT_TRUE(send(EventType::Click, "shiftr", &menu));
    EXPECT_EQ(cells(), (Cells{{5, 2}}));
    EXPECT_TRUE(send(EventType::Click, "clear", &menu));
    EXPECT_TRUE(cells().empty());
    // The same id with the grid itself as target is not taken as a menu choice.
    EXPECT_FALSE(send(EventType::Click, "clear")) << "a click from elsewhere";
}

} // namespace
} // namespace zr::test
