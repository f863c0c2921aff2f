#include "input_fixture.h"
#include "zraudio/widgets/notes/zr_note_grid.h"

#include <gtest/gtest.h>

// The note grid edited through the platform's pointer and key entry
// points: 24 pixels a sixteenth, rows of 12 with key 60 at y 120..131.

namespace zr::test {
namespace {

using Tick = long long;
constexpr Tick k16th = 0x0C000000LL;

class NoteGrid : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        grid = new ZRNoteGrid();
        grid->model = &model;
        grid->setRect(0, 0, 384, 240);
        grid->pixelsPerTick = 24.0 / double(k16th);
        grid->scrollY = 67 * 12 - 120;
        panel->addChildRelative(grid, WidgetZRel::Before, nullptr);
        grid->onPreview = [this](int key, int) { previews.push_back(key); };
    }
    // The middle of a sixteenth's cell on a key.
    static qk::Vec2T<int> at(int sixteenth, int key, int dx = 12) { return {sixteenth * 24 + dx, 120 + (60 - key) * 12 + 6}; }
    // Each gesture a second after the last, so that no two presses make a
    // double click.
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> to, ModifierKeys mods = 0) {
        advance(1.0);
        io().invokeMouseButton(vp, from, MouseButton::Left, true, mods);
        frame();
        if (to != from) {
            io().invokeMouseMove(vp, to, mods);
            frame();
        }
        io().invokeMouseButton(vp, to, MouseButton::Left, false, mods);
        frame();
    }
    void click(qk::Vec2T<int> p, ModifierKeys mods = 0) { drag(p, p, mods); }
    void keyDown(Key k, ModifierKeys mods = 0) {
        io().invokeKey(vp, k, false, mods, true, 0, 0, k);
        io().invokeKey(vp, k, false, mods, false, 0, 0, k);
        frame();
    }
    const seq::EditNote& only() const {
        EXPECT_EQ(model.notes.size(), 1u);
        return model.notes.front();
    }

    seq::MidiEditModel model;
    ZRNoteGrid* grid = nullptr;
    std::vector<int> previews;
};

TEST_F(NoteGrid, RefitCentresMiddleC) {
    ZRNoteGrid fitted;
    fitted.fitTicks = 0xC0000000LL;
    fitted.setRect(0, 0, 480, 288);
    EXPECT_EQ(fitted.rowHeight, 12);
    EXPECT_EQ(fitted.scrollY, 660);
    EXPECT_EQ(fitted.yToCell(int(fitted.keyY(127))), 127) << "key 127 is the top row";
    EXPECT_EQ(fitted.yToCell(100000), 0);
}

TEST_F(NoteGrid, DrawnNotesSnapDownUnlessSuperIsHeld) {
    click(at(2, 60, 20));
    ASSERT_EQ(model.notes.size(), 1u);
    EXPECT_EQ(only().pos, 2 * k16th);
    EXPECT_EQ(only().len, k16th);
    EXPECT_EQ(only().key, 60);
    EXPECT_EQ(previews, std::vector<int>{60});
    click(at(6, 62, 12), modifier::kSuper);
    ASSERT_EQ(model.notes.size(), 2u);
    EXPECT_EQ(model.notes[1].pos, 6 * k16th + k16th / 2) << "exactly at the pointer";
    model.notes.clear();
    drag(at(0, 64), at(3, 58), modifier::kAlt);
    ASSERT_EQ(model.notes.size(), 2u) << "the press and the one move each add a note";
    for (const seq::EditNote& n : model.notes)
        EXPECT_EQ(n.key, 64) << "Alt keeps the first key";
}

TEST_F(NoteGrid, AClickSelectsWithoutAnUndoStepAndADragMakesOne) {
    grid->drawMode = false;
    model.addNote(60, 4 * k16th, 2 * k16th, 90, false);
    const size_t undo = model.undoStack.size();
    click(at(4, 60, 20));
    EXPECT_TRUE(only().selected);
    EXPECT_EQ(model.undoStack.size(), undo);
    EXPECT_EQ(previews, std::vector<int>{60});
    drag(at(4, 60, 20), at(6, 62, 20));
    EXPECT_EQ(only().pos, 6 * k16th);
    EXPECT_EQ(only().key, 62);
    EXPECT_EQ(model.undoStack.size(), undo + 1);
    drag(at(6, 62, 20), at(9, 62, 20), modifier::kAlt);
    EXPECT_EQ(model.notes.size(), 2u) << "Alt moves a copy";
    click(at(1, 70));
    EXPECT_EQ(model.numSelected(), 0) << "a rubber band at its press point selects nothing";
    drag(at(0, 63), at(11, 61));
    EXPECT_EQ(model.numSelected(), 2);
}

TEST_F(NoteGrid, KeysAndMenuCommands) {
    grid->drawMode = false;
    model.addNote(60, 4 * k16th, k16th, 90, true);
    click(at(0, 55), modifier::kShift); // focus; Shift keeps the selection
    keyDown(Key::Up);
    EXPECT_EQ(only().key, 61);
    keyDown(Key::Down, modifier::kShift);
    EXPECT_EQ(only().key, 49);
    keyDown(Key::Right);
    EXPECT_EQ(only().pos, 5 * k16th);
    keyDown(Key::End);
    EXPECT_EQ(grid->cursorTick, grid->clipLength);
    ZRWidget menu;
    menu.setID(makeZRID("midimenu"));
    WidgetEvent click(EventType::Click);
    click.target = &menu;
    click.value = int32_t(makeZRID("instime"));
    EXPECT_TRUE(grid->onEvent(click));
    EXPECT_EQ(only().pos, 6 * k16th) << "one grid step inserted at the note's start";
    click.value = int32_t(makeZRID("nonsense"));
    EXPECT_FALSE(grid->onEvent(click));
    keyDown(Key::Delete);
    EXPECT_TRUE(model.notes.empty());
}

} // namespace
} // namespace zr::test
