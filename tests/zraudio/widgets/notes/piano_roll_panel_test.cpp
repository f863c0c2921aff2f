/*
 * The tests open a tool panel by its kind number, then set fields, click, drag or send keys. The
 * panel edits the bound model live inside a gesture, so the preview is read straight from the
 * model's notes. Enter or the Accept button turns a real change into one undo step, while Esc,
 * another panel or another model puts the old notes back. Field and button indices depend on the
 * kind that is open.
 */
#include "piano_roll_input_fixture.h"
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// The piano roll's tool panel driven through the platform's pointer, wheel
// and key entry points: its live preview, commit as one undo step, cancel
// restoring exactly, and its fields' stepping rules.

namespace zr::test {
namespace {

// Panel rectangles are local to the panel, while pointer events are sent in the roll's
// coordinates, so points taken from them go through inPanel first.
class PianoRollPanelTest : public PianoRollInputFixture {
protected:
    ZRPianoRollPanel* open(int kind) {
        roll->openPanel(kind);
        frame();
        return roll->panel;
    }
    ZRPianoRollPanel* panel() { return roll->panel; }
    // A point of the panel in the roll's coordinates.
    qk::Vec2T<int> inPanel(qk::Vec2T<int> local) {
        const qk::RectT<int> r = panel()->getRect();
        return {r.x + local.x, r.y + local.y};
    }
    qk::Vec2T<int> centreOf(const qk::RectT<int>& r) { return inPanel({r.x + r.w / 2, r.y + r.h / 2}); }
    // A click on a field's value box: its left or right end.
    void stepField(int field, bool right, ModifierKeys mods = 0) {
        const qk::RectT<int> r = panel()->fieldRect(field);
        // The value box takes the right part of the field: its left end is hit 8 pixels past the
        // field's middle and its right end 4 pixels inside the edge. The right end steps up, the
        // left end down.
        const qk::Vec2T<int> p = inPanel({right ? r.x + r.w - 4 : r.x + r.w / 2 + 8, r.y + r.h / 2});
        press(p, MouseButton::Left, mods);
        release(p, MouseButton::Left, mods);
    }
    void clickButton(int button) {
        const qk::Vec2T<int> p = centreOf(panel()->buttonRect(button));
        press(p);
        release(p);
    }
    float value(int field) { return panel()->values[field]; }
    std::vector<Tick> starts() {
        std::vector<Tick> out;
        for (const seq::RollNote& n : model().notes)
            out.push_back(n.pos);
        return out;
    }
    // Notes off the sixteenth grid.
    void offGrid() {
        // In steps the starts are 1.25 and 2.75, which full quantizing moves to 1 and 3. One goes
        // back and one forward, so rounding in a single direction would not pass.
        put({note(60, 1.25), note(62, 2.75, 0.6)});
        roll->snap = ZRPianoRoll::SnapStep;
    }
};

TEST_F(PianoRollPanelTest, OpeningPreviewsAndEscapeRestoresExactly) {
    offGrid();
    const std::vector<seq::RollNote> before = model().notes;
    ASSERT_NE(open(0), nullptr);
    EXPECT_EQ(value(0), 100);
    EXPECT_EQ(value(1), 100);
    EXPECT_EQ(value(2), 100);
    EXPECT_EQ(value(3), 1) << "Quantize end time";
    EXPECT_EQ(starts(), (std::vector<Tick>{kStep, 3 * kStep})) << "the preview shows at once";
    EXPECT_EQ(ZRWidget::getFocusedWidget(), panel());
    tap(Key::Esc);
    EXPECT_FALSE(roll->isPanelOpen());
    EXPECT_EQ(model().notes, before);
    EXPECT_EQ(undoSteps(), 0u);
    EXPECT_FALSE(model().inGesture);
}

TEST_F(PianoRollPanelTest, AcceptCommitsOneUndoStepAndChangesReplayTheTool) {
    offGrid();
    const std::vector<seq::RollNote> before = model().notes;
    open(0);
    ZRPianoRollPanel* p = panel();
    ASSERT_NE(p, nullptr);
    // The start-time slider dragged to its left end: no quantizing left.
    const qk::RectT<int> r = p->fieldRect(0);
    // The drag from the middle to the left end may pass through partial strengths. If each were
    // applied to the last preview, the notes would stay displaced at 0; replaying from the base
    // gives 1.25 and 2.75 again.
    press(inPanel({r.x + r.w / 2, r.y + r.h / 2}));
    moveTo(inPanel({r.x + 2, r.y + r.h / 2}));
    release(inPanel({r.x + 2, r.y + r.h / 2}));
    EXPECT_EQ(value(0), 0);
    EXPECT_EQ(starts(), (std::vector<Tick>{before[0].pos, before[1].pos}))
        << "each change starts from the base";
    // The slider reaches its end before the field does, so a click 40 pixels from the right edge
    // already gives 100.
    const qk::Vec2T<int> right = inPanel({r.x + r.w - 40, r.y + r.h / 2});
    press(right);
    release(right);
    EXPECT_EQ(value(0), 100);
    clickButton(1);
    EXPECT_FALSE(roll->isPanelOpen());
    EXPECT_EQ(starts(), (std::vector<Tick>{kStep, 3 * kStep}));
    ASSERT_EQ(undoSteps(), 1u);
    EXPECT_EQ(model().undoStack.back().name, "Quantizer");
    // Checked before the undo, so that only the drag, the click and Accept are behind this count.
    EXPECT_EQ(changes, 1);
    model().undo();
    EXPECT_EQ(model().notes, before);
    EXPECT_TRUE(roll->deadWidgets.empty()) << "the closed panel is deleted by the next frame";
}

// A field set on the panel reaches its tool's parameter.
TEST_F(PianoRollPanelTest, FieldsReachTheirTools) {
    struct Case {
        const char* what;
        int kind, field;
        float value;
        std::vector<Placed> after;
    };
    // A field of -1 keeps the panel's defaults. Results are key, start and length in steps, from
    // one-step notes 60 at 0 and 64 at 2. The flipper mirrors the span 0..3, so 64 at 2..3 lands
    // on 0..1 and 60 on 2..3. Legato stretches 60 to the start of 64, while 64 has no follower and
    // keeps its length.
    const Case cases[] = {
        {"Transpose of the limiter", 6, 6, 12, {{72, 0, 1}, {76, 2, 1}}},
        {"the flipper mirrors in time by default", 7, -1, 0, {{64, 0, 1}, {60, 2, 1}}},
        {"the chopper two times faster",
         1,
         0,
         2,
         {{60, 0, 0.5}, {60, 0.5, 0.5}, {64, 2, 0.5}, {64, 2.5, 0.5}}},
        {"legato from the articulator", 11, -1, 0, {{60, 0, 2}, {64, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put({note(60, 0), note(64, 2)});
        open(c.kind);
        if (c.field >= 0) panel()->setFieldValue(c.field, c.value);
        EXPECT_EQ(notes(), c.after);
        tap(Key::Esc);
    }
}

TEST_F(PianoRollPanelTest, AcceptWithoutAChangeAddsNoStep) {
    // Both notes already lie on whole steps, so quantizing changes nothing and Enter has nothing
    // to record.
    put({note(60, 1), note(62, 3)});
    open(0);
    tap(Key::Enter);
    EXPECT_FALSE(roll->isPanelOpen());
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(PianoRollPanelTest, PresetsFillTheirFieldsAndEditsFallBackToCustom) {
    put({note(60, 0), note(64, 0)});
    open(4);
    // Two clicks reach preset 2, and choosing it also writes the fields checked below.
    stepField(0, true);
    stepField(0, true);
    EXPECT_EQ(value(0), 2) << "Drag";
    EXPECT_EQ(value(1), 15);
    EXPECT_EQ(value(3), 1);
    EXPECT_EQ(value(4), 50);
    open(11);
    EXPECT_EQ(value(0), 1) << "Legato by default";
    stepField(0, true);
    stepField(0, true);
    EXPECT_EQ(value(0), 3) << "Staccato";
    EXPECT_EQ(value(1), 25);
    EXPECT_EQ(value(2), 0);
    // Editing a field that the preset filled sets the choice back to index 0, since the values no
    // longer match the preset's name.
    panel()->setFieldValue(2, 10);
    EXPECT_EQ(value(0), 0) << "(custom)";
    panel()->setFieldValue(4, 7);
    EXPECT_EQ(value(0), 0) << "the seed keeps the options";
}

TEST_F(PianoRollPanelTest, ChoicesWrapAndIntegersStopAtTheirEnds) {
    open(15);
    EXPECT_EQ(value(1), 1) << "the denominator in force";
    // The choices are the powers of two from 2 to 32, so index 1 means 4 and three steps up reach
    // index 4.
    stepField(1, true);
    stepField(1, true);
    stepField(1, true);
    EXPECT_EQ(value(1), 4) << "32";
    stepField(1, true);
    EXPECT_EQ(value(1), 0) << "wraps to 2";
    stepField(1, false);
    EXPECT_EQ(value(1), 4) << "and back";
    open(6);
    // With Shift a step is ten, so 125 would become 135 and stops at 131. In the key's name the
    // octave is the key divided by 12: 131 is 10 * 12 + 11, hence B10, and 60 is 5 * 12, hence C5.
    panel()->setFieldValue(4, 125);
    stepField(4, true, modifier::kShift);
    EXPECT_EQ(value(4), 131) << "ten up, clamped";
    stepField(4, true);
    EXPECT_EQ(value(4), 131);
    char text[16];
    panel()->formatValue(4, text, int(sizeof text));
    EXPECT_STREQ(text, "B10");
    panel()->setFieldValue(4, 60);
    panel()->formatValue(4, text, int(sizeof text));
    EXPECT_STREQ(text, "C5");
}

TEST_F(PianoRollPanelTest, ATimeSignatureChangeOverASelectionRestoresTheMeterAfterIt) {
    const Tick bar = model().sigSpans.front().barTicks;
    // The selection covers the second and third bars. Accepting puts a 3/4 marker at its start and
    // a 4/4 marker at its end, so the later bars keep their meter, and both markers belong to one
    // undo step.
    model().setTimeSelection(bar, 3 * bar);
    open(15);
    panel()->setFieldValue(0, 3);
    tap(Key::Enter);
    ASSERT_EQ(model().markers.size(), 2u);
    EXPECT_EQ(model().markers[0].pos, bar);
    EXPECT_EQ(model().markers[0].num, 3);
    EXPECT_EQ(model().markers[0].den, 4);
    EXPECT_EQ(model().markers[1].pos, 3 * bar);
    EXPECT_EQ(model().markers[1].num, 4);
    EXPECT_EQ(undoSteps(), 1u);

    // With an empty selection the panel takes the roll's context tick: 5 1/3 steps snap to 5.
    // There is no range end at which to restore a meter, so a single marker joins the two already
    // there.
    model().setTimeSelection(0, 0);
    roll->contextTick = 5 * kStep + kStep / 3;
    open(15);
    EXPECT_EQ(panel()->rangeStart, 5 * kStep) << "the snapped context tick";
    tap(Key::Enter);
    EXPECT_EQ(model().markers.size(), 3u) << "one marker without a selection";
}

TEST_F(PianoRollPanelTest, NotePropertiesMoveASingleNoteAndHideTimeForMany) {
    const Tick bar = model().sigSpans.front().barTicks;
    put({note(60, 1), note(64, 6)});
    model().setSelected(0, true);
    model().setSelected(1, true);
    open(14);
    EXPECT_FALSE(panel()->singleNote);
    // The field is a percentage of 128, so 50 is stored as velocity 64.
    panel()->setFieldValue(1, 50);
    EXPECT_EQ(model().notes[0].vel, 64);
    EXPECT_EQ(model().notes[1].vel, 64) << "every selected note";
    tap(Key::Esc);
    model().setSelected(1, false);
    open(14);
    ASSERT_TRUE(panel()->singleNote);
    EXPECT_EQ(value(11), 2) << "the second step";
    // Bars and steps count from 1 in the fields. Bar 3 therefore starts at two bars, and the note
    // keeps its offset of one step.
    panel()->setFieldValue(10, 3);
    // The move carries the note past the one at step 6, so its index may change; the id still
    // finds it.
    const int moved = model().findById(int32_t(panel()->noteId));
    ASSERT_GE(moved, 0);
    EXPECT_EQ(model().notes[size_t(moved)].pos, 2 * bar + kStep);
    // The colour field counts from 1 and the model from 0, so 4 is stored as 3. Move and colour
    // share one undo step because the panel stays open between them.
    panel()->setFieldValue(8, 4);
    tap(Key::Enter);
    EXPECT_EQ(model().pen.color, 3) << "the pen takes the edited note";
    EXPECT_EQ(undoSteps(), 1u);
}

TEST_F(PianoRollPanelTest, TheTitleDragStopsAtTheRollsEdgesAndTheWheelSteps) {
    put({note(60, 0)});
    open(3);
    const qk::Vec2T<int> grab = inPanel({10, 8});
    press(grab);
    // Far right and up at once, to reach both limits in one drag.
    moveTo({grab.x + 2000, grab.y - 500});
    release({grab.x + 2000, grab.y - 500});
    const qk::RectT<int> r = panel()->getRect();
    EXPECT_EQ(r.x + r.w, roll->getRect().w);
    EXPECT_EQ(r.y, 0);
    const float before = value(2);
    const qk::Vec2T<int> slider = centreOf(panel()->fieldRect(2));
    // A negative wheel step raises the value; the range is 200 wide, so a fiftieth of it is 4.
    wheel(slider, -1);
    EXPECT_FLOAT_EQ(value(2), before + 4) << "a fiftieth of -100..100 a notch";
    wheel(slider, 1);
    EXPECT_FLOAT_EQ(value(2), before);
}

TEST_F(PianoRollPanelTest, OpeningAnotherPanelCancelsTheFirstAndTheSeedButtonWraps) {
    offGrid();
    const std::vector<seq::RollNote> before = model().notes;
    open(0);
    // No Esc comes in between: this opening must itself end the first preview, or the quantized
    // notes would become the base of the second.
    open(8);
    EXPECT_EQ(panel()->kind, 8);
    EXPECT_EQ(undoSteps(), 0u);
    // 9999 is the highest seed, and the one after it is 1, not 0.
    panel()->setFieldValue(12, 9999);
    clickButton(3);
    EXPECT_EQ(value(12), 1) << "the seed wraps";
    tap(Key::Esc);
    EXPECT_EQ(model().notes, before);
    EXPECT_EQ(undoSteps(), 0u);
}

TEST_F(PianoRollPanelTest, BindingAnotherModelCancelsThePanelsPreview) {
    offGrid();
    const std::vector<seq::RollNote> before = model().notes;
    seq::PianoRollModel& first = model();
    open(0);
    seq::PianoRollModel other;
    roll->setModel(&other);
    EXPECT_FALSE(roll->isPanelOpen());
    EXPECT_FALSE(first.inGesture);
    EXPECT_EQ(first.notes, before);
    // The local model is destroyed at the end of this body, before the fixture's roll, so the roll
    // has to let go of it here.
    roll->setModel(nullptr);
}

} // namespace
} // namespace zr::test
