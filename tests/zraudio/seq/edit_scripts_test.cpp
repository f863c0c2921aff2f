// Long random edit scripts on each model: every step that makes an undo
// step undoes to the state before it and redoes to the state after it, and
// at the end undoing everything and redoing everything lands where it should.

#include "zraudio/seq/midi_edit_model.h"
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_shaping_tools.h"
#include "zraudio/seq/roll_timing_tools.h"
#include "zraudio/seq/step_edit_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace zr::seq {
namespace {

// A fixed generator, so a failing script replays the same way everywhere.
struct Dice {
    // The generator's state moves on with each draw, so adding, dropping or reordering draws
    // changes what the rest of a script does for the same seed.
    std::mt19937 gen;
    explicit Dice(unsigned seed) : gen(seed) {}
    // Both ends are included: dice(0, 1) is a coin flip, and dice(0, size - 1) can reach the last
    // entry of a table. The distribution requires that lo is not above hi.
    int operator()(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
};

// Works for any model that has undo(), redo() and a redoStack, while the two callbacks supply what
// differs. State must be default constructible and comparable with ==, and it alone decides what
// counts as restored: a member that the state callback leaves out is not compared. The steps
// callback must return the current undo depth, because the script recognises a recorded edit by
// that number growing by one.
template <class Model, class State> struct ScriptRun {
    std::function<State(const Model&)> state;
    std::function<size_t(const Model&)> steps;

    // Plays length random ops on m, checking each recorded one by a single undo and redo, then
    // unwinds and replays the whole history. Each op may add one undo step at most. A failed
    // ASSERT returns from this function only, so the calling test still goes on to its next seed.
    void run(Model& m, const std::vector<std::function<void(Model&, Dice&)>>& ops, Dice& dice, int length) {
        bool any = false, trimmed = false;
        State first{};
        // The state and the depth are both taken before the op, since afterwards the model offers
        // no other way to tell what undo should bring back.
        for (int i = 0; i < length; ++i) {
            State before = state(m);
            size_t count = steps(m);
            int op = dice(0, int(ops.size()) - 1);
            ops[size_t(op)](m, dice);
            if (steps(m) < count) {
                // The history dropped its oldest steps to stay under its
                // memory cap; the state at its start is gone with them.
                trimmed = true;
                // The undo and redo check is skipped for this op, but the script plays on from the
                // state it left.
                continue;
            }
            // An op that changes nothing may leave the depth as it was, which passes and moves on.
            // A growth of two or more fails here and names the op by its index in the table.
            if (steps(m) != count + 1) {
                EXPECT_EQ(steps(m), count) << "op " << op << " at " << i;
                continue;
            }
            // The starting point is the state just before the first recorded step, not the state
            // on entry. Whatever earlier ops altered without recording a step lies outside the
            // history, so undoing everything could not bring it back.
            if (!any) {
                first = before;
                any = true;
            }
            // Must be read before the undo, as it is what the redo is held against. The redo also
            // puts the step back, so the next op builds on the edited state and the history keeps
            // growing.
            State after = state(m);
            m.undo();
            ASSERT_EQ(state(m), before) << "step " << i;
            m.redo();
            ASSERT_EQ(state(m), after) << "step " << i;
        }
        // Saved before the unwinding below, which leaves the model at the far end of its history.
        State last = state(m);
        while (steps(m) > 0)
            m.undo();
        // With no recorded step, first is still an empty default. After a trim, the oldest state
        // that undo can reach is later than first. Neither case can be compared.
        if (any && !trimmed) {
            EXPECT_EQ(state(m), first);
        }
        // The limit lies far above the 250 ops of the longest script, so it matters only if redo
        // stops emptying its stack; the loop then ends in the comparison below instead of hanging.
        for (size_t guard = 0; guard < 10000 && !m.redoStack.empty(); ++guard)
            m.redo();
        EXPECT_EQ(state(m), last);
    }
};

using RollState = std::tuple<std::vector<RollNote>, std::vector<RollMarker>, std::vector<RollEvent>>;
using RollOp = std::function<void(PianoRollModel&, Dice&)>;

TEST(EditScripts, PianoRoll) {
    // The position in this table is the op number in failure messages, and also what the dice
    // picks, so inserting or moving an entry changes every script. Some ranges go past sensible
    // input, such as index -1 or a length of -5; a call that does nothing with these may leave the
    // undo depth alone.
    const std::vector<RollOp> ops = {
        [](PianoRollModel& m, Dice& d) { m.addNote(RollNote{d(0, 4000), d(0, 800), 0, 0, uint8_t(d(0, 131))}, d(0, 1)); },
        [](PianoRollModel& m, Dice& d) { m.deleteAt(d(-1, 40)); },
        [](PianoRollModel& m, Dice& d) { m.setSelected(d(0, 40), d(0, 1)); },
        [](PianoRollModel& m, Dice&) { m.clearSelection(); },
        [](PianoRollModel& m, Dice& d) { m.transpose(d(-20, 20)); },
        [](PianoRollModel& m, Dice& d) { m.shiftTime(d(-500, 500)); },
        [](PianoRollModel& m, Dice& d) { m.legato(d(0, 50)); },
        [](PianoRollModel& m, Dice& d) { m.sliceLine(d(0, 4000), d(0, 131), d(0, 4000), d(0, 131), d(0, 200), d(0, 1)); },
        [](PianoRollModel& m, Dice& d) { m.duplicate(d(0, 2000), d(0, 4000)); },
        [](PianoRollModel& m, Dice& d) { m.deleteSpace(d(0, 3000), d(-5, 500)); },
        [](PianoRollModel& m, Dice& d) { m.insertSpace(d(0, 3000), d(-5, 500)); },
        [](PianoRollModel& m, Dice& d) {
            // Copy and paste form one op, so together they may add one step at most; if both
            // recorded one, the depth would grow by two and fail.
            m.copy();
            m.paste(d(-500, 3000));
        },
        [](PianoRollModel& m, Dice& d) { m.addMarker(RollMarker{d(-10, 3000), uint8_t(d(0, 2)), 3, 4}); },
        [](PianoRollModel& m, Dice& d) { m.laneRamp(0, d(0, 3000), 0.f, d(0, 3000), 1.f, d(20, 300)); },
        [](PianoRollModel& m, Dice& d) {
            // Three drags inside one gesture have to collapse into a single step or none. If each
            // drag recorded its own, the depth would grow by three.
            m.beginGesture("Move");
            for (int i = 0; i < 3; ++i)
                m.dragMove(d(-5, 5), d(-300, 300), d(0, 1));
            if (d(0, 1))
                m.endGesture();
            else
                m.cancelGesture();
        },
        [](PianoRollModel& m, Dice& d) { toolQuantize(m, QuantizeParams(), d(0, 300)); },
        [](PianoRollModel& m, Dice& d) {
            ChopParams p;
            p.timeShift = d(-1, 1);
            toolChop(m, p, d(200, 400));
        },
        [](PianoRollModel& m, Dice& d) { toolArpeggiate(m, ArpParams(), d(200, 400)); },
        [](PianoRollModel& m, Dice& d) { toolStrum(m, StrumParams(), d(0, 400)); },
        [](PianoRollModel& m, Dice& d) { toolFlam(m, FlamParams(), d(0, 400), 300); },
        [](PianoRollModel& m, Dice& d) { toolClaw(m, ClawParams{d(0, 2000), d(0, 8), 0, 0, 0}); },
        [](PianoRollModel& m, Dice&) { toolGlue(m); },
        [](PianoRollModel& m, Dice& d) { toolRotate(m, d(-500, 500)); },
        [](PianoRollModel& m, Dice& d) { toolSliceInsertSpace(m, d(0, 3000), d(-5, 300)); },
    };
    // The piano roll has no note limit and its tools multiply notes; a script
    // that grows too large starts over, which is an undoable edit too.
    std::vector<RollOp> bounded;
    // Each wrapper keeps its op's index, so op numbers still refer to the table above. The size is
    // tested before the op runs: at 400 notes the op still goes ahead and may overshoot, and the
    // next op, whichever was drawn, becomes deleteAll.
    for (const RollOp& op : ops)
        bounded.push_back([op](PianoRollModel& m, Dice& d) {
            if (m.notes.size() > 400)
                m.deleteAll();
            else
                op(m, d);
        });
    // The callbacks are given in the order of ScriptRun's fields, state first and then steps. Only
    // lane 0 is part of the compared state.
    ScriptRun<PianoRollModel, RollState> script{
        [](const PianoRollModel& m) { return RollState{m.notes, m.markers, m.lanes[0].events}; },
        [](const PianoRollModel& m) { return m.undoStack.size(); }};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        PianoRollModel m;
        // The state callback reads lanes[0] without a check and laneRamp draws into lane 0, so a
        // lane has to exist before the script starts.
        m.addLane(1, "Mod", 0.f, false);
        Dice dice(seed);
        script.run(m, bounded, dice, 250);
    }
}

using StepState = std::tuple<std::vector<EditStep>, std::vector<EditStep>, int, bool>;
using StepOp = std::function<void(StepEditModel&, Dice&)>;

TEST(EditScripts, StepModel) {
    const std::vector<StepOp> ops = {
        [](StepEditModel& m, Dice& d) { m.addStep(d(-1, 32), d(0, 130), d(0, 127), d(0, 1)); },
        [](StepEditModel& m, Dice& d) { m.toggleStep(d(0, 31), d(0, 20), 100); },
        [](StepEditModel& m, Dice& d) { m.clearRow(d(0, 20)); },
        [](StepEditModel& m, Dice& d) { m.setNumSteps(d(0, 64)); },
        [](StepEditModel& m, Dice& d) { m.setBase(StepBase(d(0, 6))); },
        [](StepEditModel& m, Dice& d) { m.setMono(d(0, 1)); },
        [](StepEditModel& m, Dice& d) { m.selectInRect(d(0, 31), d(0, 31), d(0, 20), d(0, 20), StepEditModel::SelectMode(d(0, 2))); },
        [](StepEditModel& m, Dice& d) { m.nudgeSelection(d(-3, 3), d(-3, 3)); },
        [](StepEditModel& m, Dice& d) {
            // The optional copy drag, the move and the velocity scaling must end up as one step at
            // most. The scale runs from 0.0 to 2.0 in tenths, so it covers silence, no change and
            // doubling.
            m.beginGesture();
            if (d(0, 1))
                m.startCopyDrag();
            m.dragMoveFromBase(d(-4, 4), d(-4, 4));
            m.scaleVelocityFromBase(float(d(0, 20)) / 10.f);
            m.endGesture();
        },
        [](StepEditModel& m, Dice& d) { m.shiftSteps(d(-5, 5)); },
        [](StepEditModel& m, Dice&) { m.reverse(); },
        [](StepEditModel& m, Dice& d) { m.transposeRows(d(-5, 5)); },
        [](StepEditModel& m, Dice&) { m.duplicateSelected(); },
        [](StepEditModel& m, Dice&) { m.flattenSelection(); },
        [](StepEditModel& m, Dice& d) { m.fillEuclid(d(0, 9), d(0, 40), d(0, 20), 90, d(-5, 5)); },
        [](StepEditModel& m, Dice& d) { m.randomizeVelocity(d(0, 30), unsigned(d(0, 99))); },
        [](StepEditModel& m, Dice& d) {
            m.copy();
            m.pasteAt(d(0, 31), d(0, 20));
        },
    };
    // Another undoable member of the model has to be added to StepState and to this tuple before
    // the script can notice that undo misses it.
    ScriptRun<StepEditModel, StepState> script{
        [](const StepEditModel& m) { return StepState{m.cells, m.buried, m.numSteps, m.mono}; },
        [](const StepEditModel& m) { return m.undoStack.size(); }};
    // Every seed gets a fresh model and its own dice, so one failing seed can be replayed without
    // the others.
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        StepEditModel m;
        Dice dice(seed);
        script.run(m, ops, dice, 200);
    }
}

using MidiState = std::tuple<std::vector<EditNote>, long long>;
using MidiOp = std::function<void(MidiEditModel&, Dice&)>;

TEST(EditScripts, MidiModel) {
    // Some arguments leave the MIDI range, such as keys of -2 and 130 or velocities up to 200, and
    // lengths can be 0. Whatever the model makes of them has to survive undo and redo unchanged.
    const std::vector<MidiOp> ops = {
        [](MidiEditModel& m, Dice& d) { m.addNote(d(-2, 130), d(-10, 4000), d(0, 500), uint8_t(d(0, 200)), d(0, 1)); },
        [](MidiEditModel& m, Dice& d) { m.selectInRect(d(0, 127), d(0, 127), d(0, 4000), d(0, 4000), d(0, 1)); },
        [](MidiEditModel& m, Dice& d) { m.moveSelected(d(-3, 3), d(-200, 200)); },
        [](MidiEditModel& m, Dice& d) { m.resizeSelected(d(-200, 200), d(0, 1)); },
        [](MidiEditModel& m, Dice&) { m.duplicateSelected(); },
        [](MidiEditModel& m, Dice& d) { m.deleteTime(d(0, 3000), d(0, 300)); },
        [](MidiEditModel& m, Dice& d) { m.duplicateTime(d(0, 3000), d(0, 300)); },
        [](MidiEditModel& m, Dice&) { m.reverse(); },
        [](MidiEditModel& m, Dice& d) { m.quantize(d(0, 200), float(d(0, 10)) / 10.f); },
        [](MidiEditModel& m, Dice& d) { m.fillEuclid(d(0, 8), d(0, 16), d(30, 90), d(1, 200), 100, d(-3, 3)); },
        [](MidiEditModel& m, Dice& d) { m.arpeggiate(d(0, 100), d(0, 1)); },
        [](MidiEditModel& m, Dice& d) { m.glide(d(0, 100)); },
        [](MidiEditModel& m, Dice& d) { m.splitAt(d(0, 4000)); },
        [](MidiEditModel& m, Dice& d) { m.chopOnGrid(d(0, 400)); },
        [](MidiEditModel& m, Dice&) { m.joinSelected(); },
        [](MidiEditModel& m, Dice& d) { m.humanizeTiming(d(0, 50), unsigned(d(0, 9))); },
        [](MidiEditModel& m, Dice& d) { m.addExprPoint(uint32_t(d(1, 60)), uint8_t(d(0, 3)), d(0, 300), 1.f, 5); },
        [](MidiEditModel& m, Dice& d) {
            m.copy();
            m.pasteAt(d(-100, 4000));
        },
        [](MidiEditModel& m, Dice& d) {
            // Move and stretch share one gesture and so one step at most. The stretch factor runs
            // from 0.0 to 3.0, which includes collapsing to nothing.
            m.beginGesture();
            if (d(0, 1))
                m.startCopyDrag();
            m.dragMoveFromBase(d(-5, 5), d(-300, 300));
            m.stretchSelectedFromBase(d(0, 1000), double(d(0, 30)) / 10.0);
            m.endGesture();
        },
    };
    // The length is compared along with the notes, so an edit that alters it has to restore both.
    ScriptRun<MidiEditModel, MidiState> script{[](const MidiEditModel& m) { return MidiState{m.notes, m.lengthTicks}; },
                                               [](const MidiEditModel& m) { return m.undoStack.size(); }};
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        MidiEditModel m;
        Dice dice(seed);
        script.run(m, ops, dice, 200);
    }
}

} // namespace
} // namespace zr::seq
