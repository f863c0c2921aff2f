/*
 * Drives a live piano roll through whole gestures and compares the resulting notes, selection,
 * view and undo count with worked values. A typical test loads notes, which also empties the
 * history, then presses, moves and releases, and reads the model back. Each press lets a second
 * pass first, while time-dependent behaviour is run by an explicit hold. Notes are listed in start
 * order, so an index can name another note once something has moved. Tool, scroll position and
 * selection carry over between the steps of one test, and several tests build on that.
 */
#include "piano_roll_input_fixture.h"
#include "zr/file/zr_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The piano roll edited through the platform's pointer, wheel and key entry
// points, checked on its model: what each press and drag does to the notes,
// one undo step per gesture, cancelling, and the view gestures.

namespace zr::test {
namespace {

using Drag = PianoRollDrag;

class PianoRollInput : public PianoRollInputFixture {
protected:
    // Hands the event straight to the widget, so keyboard focus and key bindings play no part. The
    // command travels as the hashed id in the event's value; the result tells whether the widget
    // took it.
    bool send(EventType type, const char* id) {
        WidgetEvent e(type);
        e.value = int32_t(makeZRID(id));
        e.target = roll;
        return roll->onEvent(e);
    }
};

TEST_F(PianoRollInput, DrawClickAddsASnappedNoteAndADragMovesIt) {
    press(at(60, 2.6));
    ASSERT_EQ(notes(), (std::vector<Placed>{{60, 2, 1}})) << "floored to the step under the press";
    EXPECT_EQ(roll->gesture.drag, Drag::Move);
    EXPECT_EQ(undoSteps(), 1u) << "the addition is a step of its own";
    // The pointer travels exactly three steps and two keys, so the note goes from step 2 to 5
    // while keeping its offset from the pointer.
    moveTo(at(62, 5.6));
    release(at(62, 5.6));
    EXPECT_EQ(notes(), (std::vector<Placed>{{62, 5, 1}}));
    EXPECT_EQ(undoSteps(), 2u) << "and the move that followed another";
    EXPECT_EQ(selected(), 0) << "nothing was selected before, so the new note ends unselected";
    EXPECT_EQ(model().pen.key, 62) << "the held note becomes the pen";
    EXPECT_GE(changes, 1);
    // Undo runs backwards through the gesture: first the move, then the addition that the press
    // recorded.
    model().undo();
    EXPECT_EQ(notes(), (std::vector<Placed>{{60, 2, 1}}));
    model().undo();
    EXPECT_TRUE(notes().empty());

    // The two undos left an empty undo stack and two redo entries; a fresh edit discards those, so
    // the count is 1.
    press(at(64, 8.2));
    release(at(64, 8.2));
    EXPECT_EQ(undoSteps(), 1u) << "a plain click: one step (the redo history was dropped)";
    EXPECT_EQ(notes(), (std::vector<Placed>{{64, 8, 1}}));
}

TEST_F(PianoRollInput, APressOnANoteActsByZone) {
    struct Case {
        const char* what;
        double pressAt; // steps into a note of four steps at step 4
        bool resizeFromLeft;
        double pos, len; // after dragging two steps right
        Drag kind;
    };
    // The note covers steps 4 to 8. A right-edge drag goes from 7.9 to 9.9, which puts the end at
    // 10 and the length at 6. A left-edge drag goes from 4.1 to 6.1, which puts the start at 6 and
    // leaves the end at 8, hence length 2.
    const Case cases[] = {
        {"body moves", 2.0, false, 6, 4, Drag::Move},
        {"right edge resizes", 3.9, false, 4, 6, Drag::ResizeRight},
        {"left edge is body while left resizing is off", 0.1, false, 6, 4, Drag::Move},
        {"left edge resizes with left resizing on", 0.1, true, 6, 2, Drag::ResizeLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loading afresh resets both the note and the history, so the step count below belongs to
        // this case alone.
        put({note(60, 4, 4)});
        roll->allowResizeFromLeft = c.resizeFromLeft;
        press(at(60, 4 + c.pressAt));
        EXPECT_EQ(roll->gesture.drag, c.kind);
        moveTo(at(60, 6 + c.pressAt));
        release(at(60, 6 + c.pressAt));
        EXPECT_EQ(notes(), (std::vector<Placed>{{60, c.pos, c.len}}));
        EXPECT_EQ(undoSteps(), 1u) << "one gesture, one step";
        model().undo();
        EXPECT_EQ(notes(), (std::vector<Placed>{{60, 4, 4}}));
    }
}

TEST_F(PianoRollInput, EdgeZonesOfNarrowNotesAndTheRightEdgeFirst) {
    // A note 12 pixels wide has zones of 4 pixels; 24 pixels wide, of 6.
    struct Case {
        double lengthSteps;
        int offset;
        bool fromLeft;
        int edge;
    };
    // The zone limits are inclusive on both sides: on 12 pixels, offset 4 is still the left edge
    // and 8 = 12 - 4 is already the right one. On 24 pixels the limits are 6 and 18. With left
    // resizing off, offset 0 counts as body.
    const Case cases[] = {
        {0.5, 0, true, -1}, {0.5, 4, true, -1},  {0.5, 5, true, 0}, {0.5, 7, true, 0}, {0.5, 8, true, 1},
        {0.5, 0, false, 0}, {0.5, 11, false, 1}, {1, 6, true, -1},  {1, 7, true, 0},   {1, 18, false, 1},
    };
    for (const Case& c : cases) {
        put({note(60, 4, c.lengthSteps)});
        roll->allowResizeFromLeft = c.fromLeft;
        const int x0 = int(roll->tickToX(4.0 * double(kStep)));
        // Asks the hit test directly, with the note's index and a pixel position: -1 is the left
        // edge, 0 the body and 1 the right edge.
        EXPECT_EQ(roll->noteEdge(0, x0 + c.offset), c.edge) << c.lengthSteps << " steps, +" << c.offset;
    }
}

TEST_F(PianoRollInput, AnUnselectedNoteIsDraggedAloneAndTheSelectionComesBack) {
    put({note(60, 0), note(62, 2), note(64, 4)});
    model().setSelected(0, true);
    model().setSelected(2, true);
    // The pressed note is outside the selection, so the two selected notes must neither move nor
    // lose their marks when the drag ends.
    drag(at(62, 2.5), at(62, 3.5));
    EXPECT_EQ(notes(), (std::vector<Placed>{{60, 0, 1}, {62, 3, 1}, {64, 4, 1}}));
    EXPECT_TRUE(model().notes[0].isSelected());
    EXPECT_FALSE(model().notes[1].isSelected());
    EXPECT_TRUE(model().notes[2].isSelected());
    // This drag relies on the selection having survived the one before: key 64 follows by one step
    // and one key, while the unselected 62 stays at step 3.
    drag(at(60, 0.5), at(61, 1.5));
    EXPECT_EQ(notes(), (std::vector<Placed>{{61, 1, 1}, {62, 3, 1}, {65, 5, 1}}))
        << "a selected note takes its company";
}

TEST_F(PianoRollInput, ShiftDragOnABodyClonesAndKeepsTheSource) {
    put({note(60, 0)});
    // The copy is what travels, three steps from 0.5 to 3.5. Cloning and moving share one history
    // entry, so a single undo would take both back.
    drag(at(60, 0.5), at(60, 3.5), MouseButton::Left, modifier::kShift);
    EXPECT_EQ(notes(), (std::vector<Placed>{{60, 0, 1}, {60, 3, 1}}));
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(PianoRollInput, ErasingStrokesTakeEveryNoteOnTheirPath) {
    struct Case {
        const char* what;
        MouseButton button;
        uint8_t tool;
    };
    const Case cases[] = {{"right button with the Draw tool", MouseButton::Right, ZRPianoRoll::Draw},
                          {"left button with the Delete tool", MouseButton::Left, ZRPianoRoll::Delete}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put({note(60, 0), note(60, 3), note(60, 6), note(62, 3)});
        roll->setTool(c.tool);
        press(at(60, 0.5), c.button);
        // One jump from step 0.5 to 6.5 with no pointer event in between. The note at step 3 goes
        // only if the stroke covers the path between two positions, not just the positions
        // themselves. The note on key 62 starts at the same step but lies off the row and must
        // survive.
        moveTo(at(60, 6.5));
        release(at(60, 6.5), c.button);
        EXPECT_EQ(notes(), (std::vector<Placed>{{62, 3, 1}}));
        EXPECT_EQ(undoSteps(), 1u) << "the whole stroke is one step";
        model().undo();
        EXPECT_EQ(notes().size(), 4u);
        roll->setTool(ZRPianoRoll::Draw);
    }
}

TEST_F(PianoRollInput, ARightClickOnEmptyGridDeselects) {
    put({note(60, 0)});
    model().selectAll();
    // With the Draw tool a right press starts an erasing stroke. Here it meets no note, so its one
    // effect is on the selection and the history must stay empty.
    press(at(50, 10), MouseButton::Right);
    release(at(50, 10), MouseButton::Right);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(undoSteps(), 0u) << "nothing erased, no step";
}

TEST_F(PianoRollInput, MarqueeSelectsAndShiftClickToggles) {
    put({note(60, 0), note(62, 2), note(70, 4)});
    struct Case {
        const char* what;
        uint8_t tool;
        ModifierKeys mods;
    };
    const Case cases[] = {
        {"Select tool", ZRPianoRoll::Select, 0},
        {"Super with the Draw tool (physical Ctrl on Linux)", ZRPianoRoll::Draw, modifier::kSuper}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The notes are loaded once for both cases, so the selection left by the previous one has
        // to go first.
        model().clearSelection();
        roll->setTool(c.tool);
        // The rectangle is pulled from its lower-right content corner of time, step 8, back to the
        // grid's left border and spans keys 59 to 63. It takes in 60 and 62 and misses 70. It
        // starts on an empty cell.
        drag(at(63, 8), {roll->gridRect.x + 2, at(59, 0).y}, MouseButton::Left, c.mods);
        EXPECT_EQ(selected(), 2);
        EXPECT_TRUE(model().notes[0].isSelected() && model().notes[1].isSelected());
    }
    // Continues with the two notes the last marquee selected; the counts below run 2, 3, 2, 0 on
    // that basis.
    roll->setTool(ZRPianoRoll::Select);
    press(at(70, 4.5), MouseButton::Left, modifier::kShift);
    release(at(70, 4.5), MouseButton::Left, modifier::kShift);
    EXPECT_EQ(selected(), 3) << "Shift-click adds";
    press(at(60, 0.5), MouseButton::Left, modifier::kShift);
    release(at(60, 0.5), MouseButton::Left, modifier::kShift);
    EXPECT_EQ(selected(), 2) << "and takes away";
    EXPECT_FALSE(model().notes[0].isSelected());
    press(at(50, 12));
    release(at(50, 12));
    EXPECT_EQ(selected(), 0) << "a plain click on empty grid clears";
    EXPECT_EQ(undoSteps(), 0u) << "selection is outside the history";
}

TEST_F(PianoRollInput, EscapeCancelsARunningGestureAndRestoresItsBase) {
    put({note(60, 4, 2)});
    press(at(60, 4.5));
    moveTo(at(65, 9.5));
    // The model follows the pointer during the drag, five keys up and five steps right, so
    // cancelling has to put real changes back.
    EXPECT_EQ(notes(), (std::vector<Placed>{{65, 9, 2}}));
    tap(Key::Esc);
    EXPECT_EQ(roll->gesture.drag, Drag::None);
    EXPECT_EQ(notes(), (std::vector<Placed>{{60, 4, 2}}));
    // The left button is still down after Escape. The rest of its travel must neither restart the
    // drag nor leave a history entry.
    moveTo(at(67, 12));
    release(at(67, 12));
    EXPECT_EQ(notes(), (std::vector<Placed>{{60, 4, 2}})) << "the release after a cancel changes nothing";
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(model().inGesture);
}

TEST_F(PianoRollInput, ARightPressWhileTheMiddleIsHeldCancelsAndOpensTheToolSelector) {
    std::vector<int> menus;
    roll->onMenu = [&menus](int menu, qk::Vec2T<int>) {
        menus.push_back(menu);
        return true;
    };
    put({note(60, 4)});
    press(at(60, 4.5));
    moveTo(at(60, 8.5));
    press(at(60, 8.5), MouseButton::Middle);
    // Three buttons are down now: left drags the note, middle is held, and right turns the
    // combination into a cancel. The notes are checked before any release, so the rollback belongs
    // to this press.
    press(at(60, 8.5), MouseButton::Right);
    EXPECT_EQ(notes(), (std::vector<Placed>{{60, 4, 1}})) << "the drag is rolled back";
    release(at(60, 8.5), MouseButton::Right);
    EXPECT_EQ(menus, (std::vector<int>{14}));
    // The remaining buttons come up in a different order than they went down; neither release may
    // commit the cancelled drag.
    release(at(60, 8.5), MouseButton::Middle);
    release(at(60, 8.5));
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(PianoRollInput, MiddleDragPansAndAMiddleClickZoomsOutFar) {
    const double tick = roll->scrollTick + 40 * double(kStep), y = roll->scrollY + 300;
    roll->scrollTick = tick;
    roll->scrollY = y;
    // The content follows the pointer: 48 pixels to the left raise the scroll time by 48 / 24 = 2
    // steps, and 28 pixels up raise the vertical scroll by 28.
    drag({400, 300}, {352, 272}, MouseButton::Middle);
    EXPECT_DOUBLE_EQ(roll->scrollTick, tick + 2 * double(kStep)) << "48 pixels are two steps";
    EXPECT_DOUBLE_EQ(roll->scrollY, y + 28);
    // At 24 pixels a step, 64 steps need 1536 pixels, more than the 800-pixel widget has, so
    // fitting the pattern has to lower the zoom.
    put({note(60, 0, 64)});
    const double zoom = roll->pxPerTick;
    press({400, 300}, MouseButton::Middle);
    // One pixel of travel still counts as a click rather than a pan.
    release({401, 300}, MouseButton::Middle);
    EXPECT_LT(roll->pxPerTick, zoom) << "the whole pattern fits";
}

TEST_F(PianoRollInput, TheWheelScrollsZoomsAndCyclesTools) {
    const double y = roll->scrollY, tick = roll->scrollTick + 100 * double(kStep);
    roll->scrollTick = tick;
    wheel({400, 300}, 1);
    EXPECT_DOUBLE_EQ(roll->scrollY, y + 3 * roll->rowHeight) << "over the grid: three rows";
    wheel({400, roll->rulerRect.y + 5}, 1);
    EXPECT_DOUBLE_EQ(roll->scrollTick, tick + 2 * double(kStep)) << "over the ruler: 48 pixels across";
    const double zoom = roll->pxPerTick;
    // The same wheel over the same spot zooms instead of scrolling once Super is held; a negative
    // turn magnifies, by a quarter per notch.
    wheel({400, 300}, -1, modifier::kSuper);
    EXPECT_DOUBLE_EQ(roll->pxPerTick, zoom * 1.25);

    std::vector<std::string> hints;
    roll->onHint = [&hints](const char* text) { hints.emplace_back(text); };
    // While the right button is held the wheel changes tools instead of scrolling. From Draw, one
    // notch back wraps to Playback, and two forward pass Draw again and end on Paint.
    press({400, 300}, MouseButton::Right);
    wheel({400, 300}, -1);
    EXPECT_EQ(roll->tool, ZRPianoRoll::Playback) << "back from Draw wraps to the last tool";
    wheel({400, 300}, 1);
    wheel({400, 300}, 1);
    EXPECT_EQ(roll->tool, ZRPianoRoll::Paint);
    release({400, 300}, MouseButton::Right);
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Play selected"), hints.end()) << "each tool shows its command name";
    EXPECT_NE(std::find(hints.begin(), hints.end(), "Paint"), hints.end());
}

TEST_F(PianoRollInput, AltWheelOnAnUnselectedNoteChangesOnlyIt) {
    put({note(60, 0), note(62, 0)});
    roll->setLaneTarget(int(seq::NoteProp::Velocity));
    const int before = model().notes[1].vel;
    wheel(at(62, 0.5), -1, modifier::kAlt);
    // The velocity range is 128, so one notch is 128 / 32 = 4. Both notes start with the same
    // default value, which lets one reading serve as the reference for both.
    EXPECT_EQ(model().notes[1].vel, before + 4) << "a 32nd of the range";
    EXPECT_EQ(model().notes[0].vel, before);
    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_EQ(model().undoStack.back().name, "Note velocity");
}

TEST_F(PianoRollInput, RulerPressesMoveThePlayheadAndSelectTime) {
    std::vector<Tick> seeks;
    roll->onSeek = [&seeks](Tick t) { seeks.push_back(t); };
    const int y = roll->rulerRect.y + roll->rulerRect.h - 4;
    press({at(0, 6.2).x, y});
    moveTo({at(0, 9.8).x, y});
    release({at(0, 9.8).x, y});
    // Ruler positions round to the nearest step, 6.2 to 6 and 9.8 to 10, whereas a drawn note is
    // floored. The release at the last position adds no third seek.
    EXPECT_EQ(seeks, (std::vector<Tick>{6 * kStep, 10 * kStep}));
    EXPECT_EQ(roll->playheadTick, 10 * kStep);

    put({note(60, 2), note(61, 5), note(62, 9)});
    // The ends snap from 1.9 to 2 and from 8.1 to 8. The notes at steps 2 and 5 fall inside, the
    // one at 9 does not.
    drag({at(0, 1.9).x, y}, {at(0, 8.1).x, y}, MouseButton::Left, modifier::kSuper);
    EXPECT_EQ(model().timeSelStart, 2 * kStep);
    EXPECT_EQ(model().timeSelEnd, 8 * kStep);
    EXPECT_EQ(selected(), 2) << "the notes starting inside";
}

TEST_F(PianoRollInput, KeysShiftTransposeScrollAndToggleSnap) {
    put({note(60, 4), note(64, 8)});
    model().setSelected(0, true);
    // Key events go to the focused widget, and no press has come before to bring the focus here.
    ZRWidget::setFocusedWidget(roll, 0);
    tap(Key::Up, modifier::kAlt);
    tap(Key::Right, modifier::kAlt);
    EXPECT_EQ(model().notes[0].key, 61);
    // A pixel's worth of ticks is truncated and then raised by one, so the nudge is at least one
    // tick at any zoom and ignores the snap grid.
    EXPECT_EQ(model().notes[0].pos, 4 * kStep + Tick(1 / roll->pxPerTick) + 1) << "one pixel later";
    EXPECT_EQ(model().notes[1].key, 64);
    const double y = roll->scrollY;
    tap(Key::Down);
    EXPECT_DOUBLE_EQ(roll->scrollY, y + 2 * roll->rowHeight);
    tap(Key::Backspace);
    EXPECT_EQ(roll->snap, ZRPianoRoll::SnapNone);
    // The toggle does not return to the step snap the fixture began with: leaving SnapNone leads
    // to SnapLine.
    tap(Key::Backspace);
    EXPECT_EQ(roll->snap, ZRPianoRoll::SnapLine);
    tap(Key::Backspace, modifier::kCtrl);
    EXPECT_EQ(roll->snap, ZRPianoRoll::SnapNone) << "Ctrl does not change what a key means";
}

TEST_F(PianoRollInput, ShortcutsReachTheModel) {
    put({note(60, 0), note(62, 4)});
    EXPECT_TRUE(send(EventType::Shortcut, "selectall"));
    EXPECT_EQ(selected(), 2);
    EXPECT_TRUE(send(EventType::Shortcut, "copy"));
    // The playhead is moved between copy and paste, away from the two source notes at steps 0 and
    // 4.
    roll->playheadTick = 16 * kStep;
    EXPECT_TRUE(send(EventType::Shortcut, "paste"));
    EXPECT_EQ(notes().size(), 4u);
    EXPECT_TRUE(send(EventType::Shortcut, "undo"));
    EXPECT_EQ(notes().size(), 2u);
    EXPECT_TRUE(send(EventType::Shortcut, "redo"));
    EXPECT_EQ(notes().size(), 4u);
    // A command the widget does not handle is reported as not taken.
    EXPECT_FALSE(send(EventType::Shortcut, "find"));
}

TEST_F(PianoRollInput, AKeyboardPressAuditionsAndGlides) {
    const int x = roll->keysRect.x + roll->keysRect.w - 4;
    press({x, at(60, 0).y});
    moveTo({x, at(62, 0).y});
    release({x, at(62, 0).y});
    // A stopped key is logged as -1 - key, so -61 ends key 60 and -63 ends key 62. Gliding stops
    // the old key before it sounds the next, and the release stops the last one.
    EXPECT_EQ(previews, (std::vector<int>{60, -61, 62, -63}));
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(PianoRollInput, HoldingANewNoteStepsItsSlideAndPortamento) {
    press(at(60, 2.5));
    const double delay = roll->holdDelay;
    // The delay is read from the widget and passed by a small margin. Every further wait of that
    // length advances the state once more, so the timer must restart after each change: slide,
    // portamento, then neither.
    hold(delay + 0.01);
    EXPECT_EQ(model().notes[0].flags & 3, seq::RollNote::Slide);
    hold(delay + 0.01);
    EXPECT_EQ(model().notes[0].flags & 3, seq::RollNote::Portamento);
    hold(delay + 0.01);
    EXPECT_EQ(model().notes[0].flags & 3, 0);
    release(at(60, 2.5));
}

TEST_F(PianoRollInput, HoldingAnEdgeThatTouchesANeighbourGluesThem) {
    put({note(60, 0, 2), note(60, 2, 2)});
    // Step 1.95 is about one pixel inside the first note's right edge, where the second note
    // begins.
    press(at(60, 1.95));
    ASSERT_EQ(roll->gesture.drag, Drag::ResizeRight);
    hold(roll->holdDelay + 0.01);
    // Gluing ends the drag although the button is still down, and the release that follows must
    // not add a second undo step.
    EXPECT_EQ(roll->gesture.drag, Drag::None);
    EXPECT_EQ(notes(), (std::vector<Placed>{{60, 0, 4}}));
    release(at(60, 1.95));
    EXPECT_EQ(undoSteps(), 1u);
    model().undo();
    EXPECT_EQ(notes().size(), 2u);
}

TEST_F(PianoRollInput, PaintStrokesFillCellsAsOneStep) {
    roll->setTool(ZRPianoRoll::Paint);
    press(at(60, 0.5));
    // Cells 1 and 2 get no pointer event of their own; the stroke has to fill them in between.
    moveTo(at(60, 3.5));
    moveTo(at(64, 3.5)); // a stroke keeps its first key
    release(at(64, 3.5));
    EXPECT_EQ(notes(), (std::vector<Placed>{{60, 0, 1}, {60, 1, 1}, {60, 2, 1}, {60, 3, 1}}));
    EXPECT_EQ(undoSteps(), 1u);
    press(at(60, 5.5));
    moveTo(at(60, 0.5));
    release(at(60, 0.5));
    // The way back from step 5 to 0 finds cells 0 to 3 taken and adds 5 and 4: 4 + 2 = 6.
    EXPECT_EQ(notes().size(), 6u) << "a stroke back over painted cells adds only the new ones";
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(PianoRollInput, ASliceLineCutsEachCrossedKeyAtItsCentre) {
    put({note(60, 0, 8), note(61, 0, 8)});
    roll->setTool(ZRPianoRoll::Slice);
    // Upward from key 60's bottom edge to key 61's top: the centres are crossed at steps 2 and 6.
    const qk::Vec2T<int> from{int(roll->tickToX(0)), int(roll->rowTop(60)) + roll->rowHeight};
    const qk::Vec2T<int> to{int(roll->tickToX(8.0 * double(kStep))), int(roll->rowTop(61))};
    drag(from, to);
    // The line rises two rows over eight steps, so the centres lie at a quarter and three quarters
    // of its way. The pieces of each key still add up to 8 steps; start order interleaves the two
    // keys.
    EXPECT_EQ(notes(), (std::vector<Placed>{{60, 0, 2}, {61, 0, 6}, {60, 2, 6}, {61, 6, 2}}));
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(PianoRollInput, LaneStrokesSetTheNotesProperty) {
    put({note(60, 0), note(62, 2), note(64, 4)});
    roll->setLaneTarget(int(seq::NoteProp::Velocity));
    // Both heights lie a few pixels inside the lane, yet they must give the full extremes, 128 and
    // 0.
    const int top = roll->laneRect.y + 4, bottom = roll->laneRect.y + roll->laneRect.h - 3;
    auto x = [this](double steps) { return int(roll->tickToX(steps * double(kStep))); };
    auto velocities = [this] {
        std::vector<int> out;
        for (const seq::RollNote& n : model().notes)
            out.push_back(n.vel);
        return out;
    };
    drag({x(0), top}, {x(4), top});
    EXPECT_EQ(velocities(), (std::vector<int>{128, 128, 128})) << "a left stroke draws the value under it";
    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_EQ(model().undoStack.back().name, "Note velocity");
    // The line climbs from 0 at step 0 to 128 at step 4, so the note at step 2, halfway along,
    // gets 64.
    drag({x(0), bottom}, {x(4), top}, MouseButton::Right);
    EXPECT_EQ(velocities(), (std::vector<int>{0, 64, 128})) << "a right drag draws a line";
    EXPECT_EQ(undoSteps(), 2u);
}

TEST_F(PianoRollInput, MenuPicksAndContextMenusGoThroughTheWidget) {
    std::vector<int> menus;
    roll->onMenu = [&menus](int menu, qk::Vec2T<int>) {
        menus.push_back(menu);
        return true;
    };
    put({note(60, 0), note(62, 2)});
    ZRWidget menuWindow;
    WidgetEvent pick(EventType::Click);
    // The click comes from another widget, so the roll has to recognise its own command rows by
    // value and turn down the rest.
    pick.target = &menuWindow;
    pick.value = int32_t(0x5A000000 + 97);
    EXPECT_TRUE(roll->onEvent(pick)) << "a command row: Select all";
    EXPECT_EQ(selected(), 2);
    pick.value = int32_t(0x12000000);
    EXPECT_FALSE(roll->onEvent(pick)) << "not one of the piano roll's rows";

    WidgetEvent keys = WidgetEvent::at(EventType::ContextMenu, roll->keysRect.x + 10, at(65, 0).y, 0);
    keys.target = roll;
    EXPECT_TRUE(roll->onEvent(keys));
    EXPECT_EQ(roll->contextKey, 65);
    WidgetEvent grid = WidgetEvent::at(EventType::ContextMenu, 400, 300, 0);
    grid.target = roll;
    EXPECT_TRUE(roll->onEvent(grid)) << "the grid's right button acts on press, without a menu";
    // The grid's event was taken but opened nothing, so the list holds just the menu of the
    // keyboard strip.
    EXPECT_EQ(menus, (std::vector<int>{12}));
}

TEST_F(PianoRollInput, DraggingPastTheRightEdgeScrollsAndKeepsTheNoteUnderThePointer) {
    put({note(60, 2)});
    // Two pixels inside the grid's right border, within the 12-pixel band that scrolls.
    const qk::Vec2T<int> edge{roll->gridRect.x + roll->gridRect.w - 2, at(60, 0).y};
    press(at(60, 2.5));
    moveTo(edge);
    const double before = roll->scrollTick;
    // No time passes, but the per-frame work runs once: the pointer is 12 - 2 = 10 pixels into the
    // band, which scrolls by 10 * 0.35 = 3.5 pixels, converted to ticks.
    hold(0);
    const double overshoot = edge.x - (roll->gridRect.x + roll->gridRect.w - 12);
    EXPECT_DOUBLE_EQ(roll->scrollTick, before + overshoot * 0.35 / roll->pxPerTick);
    // The pointer has not moved, but the time under it has. The note's start must be worked out
    // anew from the scrolled view, less the distance at which the note was grabbed.
    const Tick under = roll->snapTick(roll->xToTick(edge.x) - roll->gesture.grabOffset, false, false);
    EXPECT_EQ(model().notes[0].pos, under);
    release(edge);
}

} // namespace
} // namespace zr::test
