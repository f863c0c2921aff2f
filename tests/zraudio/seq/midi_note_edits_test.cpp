/*
 * Runs note edits over tables of small clips, each row giving the spans before and after one edit.
 * The checker loads a row, applies its edit, compares the result, and then takes an edit that left
 * a step through undo and redo. Edits that change nothing must leave neither a step nor the
 * changed flag. The tests after the tables cover what spans can't show: expression points and the
 * limit of 1,024 notes.
 */
#include "zraudio/seq/midi_edit_model.h"

#include "midi_test_notes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zr::seq {
namespace {

using test::loadSpans;
using test::Span;
using test::spansOf;

struct MidiCase {
    std::string what;
    // Has to be in load order, by start and then key, because loadSpans sets the selection by
    // index after the notes are sorted.
    std::vector<Span> before;
    std::function<void(MidiEditModel&)> edit;
    std::vector<Span> after;
    // True if the edit must leave exactly one undo step and set the changed flag; false if it must
    // leave both untouched.
    bool step;
};

// Applies the edit and checks the notes, then undo and redo.
void checkMidiEdit(const MidiCase& c) {
    SCOPED_TRACE(c.what);
    MidiEditModel m;
    loadSpans(m, c.before);
    // Whole notes are kept here, as the spans in a row hold no ids, velocities or points.
    auto start = m.notes;
    long long length = m.lengthTicks;
    c.edit(m);
    EXPECT_EQ(spansOf(m.notes), c.after);
    EXPECT_EQ(m.changed, c.step);
    ASSERT_EQ(m.undoStack.size(), c.step ? 1u : 0u);
    // Without a step there is nothing to undo.
    if (!c.step)
        return;
    auto done = m.notes;
    long long doneLength = m.lengthTicks;
    m.undo();
    EXPECT_EQ(m.notes, start);
    EXPECT_EQ(m.lengthTicks, length);
    m.redo();
    EXPECT_EQ(m.notes, done);
    EXPECT_EQ(m.lengthTicks, doneLength);
}

using M = MidiEditModel;

// Edits of time, length and selection. Deleting needs a selection, while setLengthSelected falls
// back to all notes if none is selected. On one key the edited note wins: an added note at 40 to
// 100 cuts {0, 100} to 40 ticks, removes {50, 10} and moves the start of {80, 100} to 100.
TEST(MidiNoteEdits, TableOfNoteEdits) {
    // Duplicating a selection shifts the copies by its span, here 0 to 30, so 0 and 20 become 30
    // and 50 and the selection passes to the copies. Inserting time moves notes that start at or
    // after the point; the one at 99 crosses it and stays whole. Deleting 100 to 150 cuts the note
    // at 90 to 10 ticks, drops the one at 120 and pulls 150 back to 100.
    const std::vector<MidiCase> cases = {
        {"add clamps", {}, [](M& m) { EXPECT_EQ(m.addNote(-3, -5, 0, 0, true), 1u); }, {{0, 1, 0, true}}, true},
        {"add trims what it covers", {{0, 100, 60}, {50, 10, 60}, {80, 100, 60}},
         [](M& m) { m.addNote(60, 40, 60, 200, false); }, {{0, 40, 60}, {40, 60, 60}, {100, 80, 60}}, true},
        {"delete selected", {{0, 10, 60, true}, {5, 10, 61}}, [](M& m) { m.deleteSelected(); }, {{5, 10, 61}},
         true},
        {"delete without a selection", {{0, 10, 60}}, [](M& m) { m.deleteSelected(); }, {{0, 10, 60}}, false},
        {"delete by id", {{0, 10, 60}, {5, 10, 61}}, [](M& m) { m.deleteById(2); }, {{0, 10, 60}}, true},
        {"delete an unknown id", {{0, 10, 60}}, [](M& m) { m.deleteById(9); }, {{0, 10, 60}}, false},
        {"move by nothing", {{0, 10, 60, true}}, [](M& m) { m.moveSelected(0, 0); }, {{0, 10, 60, true}}, false},
        {"transpose by nothing", {{0, 10, 60, true}}, [](M& m) { m.transposeSelected(0); }, {{0, 10, 60, true}},
         false},
        {"nudge stops at 0", {{40, 10, 60, true}}, [](M& m) { m.nudgeSelected(-100); }, {{0, 10, 60, true}}, true},
        {"move wins over the note it lands on", {{0, 10, 60, true}, {20, 10, 72}},
         [](M& m) { m.moveSelected(12, 15); }, {{15, 10, 72, true}, {25, 5, 72}}, true},
        {"resize the start", {{40, 10, 60, true}}, [](M& m) { m.resizeSelected(100, true); }, {{0, 50, 60, true}},
         true},
        {"resize by nothing", {{40, 10, 60, true}}, [](M& m) { m.resizeSelected(0, false); }, {{40, 10, 60, true}},
         false},
        {"length of all", {{0, 10, 60}, {5, 10, 61}}, [](M& m) { m.setLengthSelected(0); },
         {{0, 1, 60}, {5, 1, 61}}, true},
        {"duplicate the selection", {{0, 10, 60, true}, {20, 10, 62, true}, {40, 5, 63}},
         [](M& m) { m.duplicateSelected(); },
         {{0, 10, 60}, {20, 10, 62}, {30, 10, 60, true}, {40, 5, 63}, {50, 10, 62, true}}, true},
        {"duplicate the loop", {{0, 10, 60, true}}, [](M& m) { m.duplicateLoop(); },
         {{0, 10, 60, true}, {M::kDefaultLength, 10, 60}}, true},
        {"duplicate an empty loop", {}, [](M& m) {
             // The length doubles even with no notes to copy, which is why this row still expects
             // a step.
             m.duplicateLoop();
             EXPECT_EQ(m.lengthTicks, 2 * M::kDefaultLength);
         },
         {}, true},
        {"insert time", {{99, 10, 60}, {100, 10, 61}}, [](M& m) { m.insertTime(100, 50); },
         {{99, 10, 60}, {150, 10, 61}}, true},
        {"delete time", {{90, 110, 60}, {120, 10, 61}, {150, 10, 62}}, [](M& m) { m.deleteTime(100, 50); },
         {{90, 10, 60}, {100, 10, 62}}, true},
        {"delete no time", {{90, 110, 60}}, [](M& m) { m.deleteTime(100, 0); }, {{90, 110, 60}}, false},
        {"duplicate time", {{0, 10, 60}, {100, 10, 61}, {160, 10, 62}}, [](M& m) { m.duplicateTime(100, 50); },
         {{0, 10, 60}, {100, 10, 61}, {150, 10, 61}, {210, 10, 62}}, true},
    };
    for (const MidiCase& c : cases)
        checkMidiEdit(c);
}

// Transforms of pitch and rhythm, with no selection in most rows, so that they work on the whole
// clip. Inverting mirrors keys between the lowest and highest: 60 + 67 - 64 gives 63. Reversing
// mirrors the span 0 to 40, so a note ending at 10 starts at 30. Stretching holds the earliest
// start: 100 + (200 - 100) * 3 / 2 is 250.
TEST(MidiNoteEdits, TableOfTransforms) {
    const std::vector<Span> three = {{0, 10, 60}, {0, 10, 64}, {0, 10, 67}};
    // Quantizing rounds halves up, so 150 goes to 200, and a strength of 0.5 covers half the way,
    // 140 to 120. A key midway between two scale keys takes the lower one. Three hits over eight
    // steps fall on steps 0, 3 and 6; a rotation of -1 moves them to 7, 2 and 5. The fill replaces
    // key 36 only within its 800 ticks, so the note at 900 stays. Strumming delays notes that
    // share a start, and a note alone at its start is left as it is.
    const std::vector<MidiCase> cases = {
        {"invert", three, [](M& m) { m.invertPitch(); }, {{0, 10, 60}, {0, 10, 63}, {0, 10, 67}}, true},
        {"reverse", {{0, 10, 60}, {30, 10, 61}}, [](M& m) { m.reverse(); }, {{0, 10, 61}, {30, 10, 60}}, true},
        {"stretch", {{100, 10, 60}, {200, 10, 61}}, [](M& m) { m.stretchSelected(3, 2); },
         {{100, 15, 60}, {250, 15, 61}}, true},
        {"stretch by nothing", {{100, 10, 60}}, [](M& m) { m.stretchSelected(0, 2); }, {{100, 10, 60}}, false},
        {"add an interval", {{0, 10, 60}, {5, 10, 127}}, [](M& m) { m.addInterval(7); },
         {{0, 10, 60}, {0, 10, 67, true}, {5, 10, 127}, {5, 10, 127, true}}, true},
        {"legato", {{0, 10, 60}, {0, 10, 64}, {100, 500, 62}}, [](M& m) { m.legato(300); },
         {{0, 100, 60}, {0, 100, 64}, {100, 200, 62}}, true},
        {"quantize", {{149, 1, 60}, {150, 1, 61}, {250, 1, 62}}, [](M& m) { m.quantize(100, 1); },
         {{100, 1, 60}, {200, 1, 61}, {300, 1, 62}}, true},
        {"quantize half way", {{140, 1, 60}, {160, 1, 61}}, [](M& m) { m.quantize(100, 0.5f); },
         {{120, 1, 60}, {180, 1, 61}}, true},
        {"quantize without a grid", {{140, 1, 60}}, [](M& m) { m.quantize(0, 1); }, {{140, 1, 60}}, false},
        {"fit to C major", {{0, 10, 61}, {5, 10, 66}}, [](M& m) { m.fitToScale(0xAB5); },
         {{0, 10, 60}, {5, 10, 65}}, true},
        {"euclid", {{0, 10, 36}, {900, 10, 36}, {0, 10, 40}}, [](M& m) { m.fillEuclid(3, 8, 36, 100, 100, 0); },
         {{0, 100, 36}, {0, 10, 40}, {300, 100, 36}, {600, 100, 36}, {900, 10, 36}}, true},
        {"euclid rotated back", {}, [](M& m) { m.fillEuclid(3, 8, 36, 100, 100, -1); },
         {{200, 100, 36}, {500, 100, 36}, {700, 100, 36}}, true},
        {"euclid of no hits clears", {{0, 10, 36}}, [](M& m) { m.fillEuclid(0, 8, 36, 100, 100, 0); }, {}, true},
        {"arpeggio", {{1000, 10, 64}, {1000, 10, 60}, {1000, 10, 67}}, [](M& m) { m.arpeggiate(50, false); },
         {{1000, 50, 60}, {1050, 50, 64}, {1100, 50, 67}}, true},
        {"arpeggio down", {{1000, 10, 60}, {1000, 10, 64}}, [](M& m) { m.arpeggiate(50, true); },
         {{1000, 50, 64}, {1050, 50, 60}}, true},
        {"arpeggio of one", {{1000, 10, 60}}, [](M& m) { m.arpeggiate(50, false); }, {{1000, 10, 60}}, false},
        {"strum each chord", {{0, 100, 60}, {0, 100, 64}, {50, 10, 70}, {200, 100, 60}, {200, 100, 67}},
         [](M& m) { m.strum(5, false); },
         {{0, 100, 60}, {5, 100, 64}, {50, 10, 70}, {200, 100, 60}, {205, 100, 67}}, true},
        {"split", {{0, 100, 60}, {50, 100, 62}}, [](M& m) { m.splitAt(80); },
         {{0, 80, 60}, {50, 30, 62}, {80, 20, 60}, {80, 70, 62}}, true},
        {"split at an edge", {{0, 100, 60}}, [](M& m) { m.splitAt(100); }, {{0, 100, 60}}, false},
        {"chop", {{50, 270, 60}}, [](M& m) { m.chopOnGrid(100); },
         {{50, 50, 60}, {100, 100, 60}, {200, 100, 60}, {300, 20, 60}}, true},
        {"chop inside one cell", {{10, 20, 60}}, [](M& m) { m.chopOnGrid(100); }, {{10, 20, 60}}, false},
        {"join", {{0, 10, 60, true}, {50, 10, 60}, {100, 10, 60, true}, {100, 10, 61, true}},
         [](M& m) { m.joinSelected(); }, {{0, 110, 60, true}, {50, 10, 60}, {100, 10, 61, true}}, true},
        {"join across keys", {{0, 10, 60, true}, {100, 10, 61, true}}, [](M& m) { m.joinSelected(); },
         {{0, 10, 60, true}, {100, 10, 61, true}}, false},
    };
    for (const MidiCase& c : cases)
        checkMidiEdit(c);
}

// A glide bends each note from the key before it: the first point is the old key minus the new
// one, and the last returns to 0. The first note has no predecessor, so it only loses its points
// of kind 0.
TEST(MidiNoteEdits, GlideWritesPitchPointsFromTheNoteBefore) {
    MidiEditModel m;
    loadSpans(m, {{0, 100, 60}, {100, 30, 67}, {200, 100, 55}, {300, 100, 127}});
    m.notes[0].expr = {{5, 1.f, 0}, {5, 1.f, 1}};
    m.glide(50);
    EXPECT_EQ(m.notes[0].expr, (std::vector<ExprPt>{{5, 1.f, 1}}));
    // The note is 30 ticks long, so the glide of 50 ends with it at 30.
    EXPECT_EQ(m.notes[1].expr, (std::vector<ExprPt>{{0, -7.f, 0}, {30, 0.f, 0}}));
    EXPECT_EQ(m.notes[2].expr, (std::vector<ExprPt>{{0, 12.f, 0}, {50, 0.f, 0}}));
    // 55 - 127 is -72, limited to a bend of -48.
    EXPECT_EQ(m.notes[3].expr[0].value, -48.f);
}

TEST(MidiNoteEdits, SplitAndChopCarryTheirPoints) {
    MidiEditModel m;
    loadSpans(m, {{0, 100, 60}});
    // Point positions count from the note's start, so a cut has to rebase them: 90 becomes 40 in
    // the part that starts at 50.
    m.notes[0].expr = {{10, 1.f, 0}, {90, 2.f, 0}};
    m.splitAt(50);
    EXPECT_EQ(m.notes[0].expr, (std::vector<ExprPt>{{10, 1.f, 0}}));
    EXPECT_EQ(m.notes[1].expr, (std::vector<ExprPt>{{40, 2.f, 0}}));

    loadSpans(m, {{50, 270, 60}});
    // The second point sits at tick 50 + 160 = 210. That is in the third piece, which starts at
    // 200, so it is stored there as 10.
    m.notes[0].expr = {{10, 1.f, 0}, {160, 2.f, 0}};
    m.chopOnGrid(100);
    EXPECT_EQ(m.notes[0].expr, (std::vector<ExprPt>{{10, 1.f, 0}}));
    EXPECT_TRUE(m.notes[1].expr.empty());
    EXPECT_EQ(m.notes[2].expr, (std::vector<ExprPt>{{10, 2.f, 0}}));
}

TEST(MidiNoteEdits, AFullClipAddsNothingAndLosesNothing) {
    MidiEditModel m;
    std::vector<Span> full;
    // Starts are 10 apart, so tick 5 lies in the first note alone.
    for (int i = 0; i < 1024; ++i)
        full.push_back({i * 10, 100, i % 2 ? 60 : 64});
    loadSpans(m, full);
    // An id of 0 reports that no note was added; ids of real notes start at 1.
    EXPECT_EQ(m.addNote(70, 0, 10, 100, false), 0u);
    EXPECT_TRUE(m.undoStack.empty());
    m.splitAt(5);
    EXPECT_EQ(m.notes.size(), 1024u);
    // The split has no room for its right part, so the left part must not be shortened either, or
    // the tail would be lost.
    EXPECT_EQ(m.notes[0].len, 100);
    m.duplicateLoop();
    EXPECT_EQ(m.notes.size(), 1024u);
}

} // namespace
} // namespace zr::seq
