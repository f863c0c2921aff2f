/*
 * Checks which notes the selection calls of PianoRollModel pick, and that selectedCount agrees
 * with the flags. The fixture loads four notes whose ends, keys, colour and mute flag are placed
 * so that boundary cases differ, and selected() turns the flags into ascending indices for
 * comparison. A table covers the simple calls, running its rows on one shared model; random picks,
 * groups, overlaps and off-beat notes need special note layouts and get separate tests.
 */
#include "zraudio/seq/piano_roll_model.h"

#include "roll_test_notes.h"

#include <gtest/gtest.h>

#include <functional>

namespace zr::seq {
namespace {

using test::loadNotes;
using test::marker;
using test::note;

// The indices of the selected notes.
std::vector<int> selected(const PianoRollModel& m) {
    std::vector<int> out;
    for (size_t i = 0; i < m.notes.size(); ++i)
        if (m.notes[i].isSelected())
            out.push_back(int(i));
    return out;
}

// Notes 0 and 1 touch at 50 on the same key, and note 2 starts at 100, so ranges ending or
// starting on these values show which edges are inclusive.
class PianoRollSelection : public ::testing::Test {
protected:
    void SetUp() override {
        // [0] 0..50 key 60, [1] 50..150 key 60, [2] 100..110 key 62 colour 3,
        // [3] 200..250 key 64 muted
        RollNote c = note(100, 10, 62);
        c.color = 3;
        loadNotes(m, {note(0, 50, 60), note(50, 100, 60), c, note(200, 50, 64, RollNote::Muted)});
    }
    // Goes through setSelected and not the flags, which keeps selectedCount right without a
    // recount().
    void select(std::initializer_list<int> indices) {
        m.clearSelection();
        for (int i : indices)
            m.setSelected(i, true);
    }

    PianoRollModel m;
};

TEST_F(PianoRollSelection, TableOfSelections) {
    struct Case {
        const char* what;
        std::vector<int> start;
        std::function<void(PianoRollModel&)> op;
        std::vector<int> result;
    };
    // The last bool adds to the selection when true and replaces it when false. selectRect(50,
    // 100, 60, 62) leaves out note 0, which ends at 50, but takes note 2, which starts at 100 on
    // key 62; its corners may come in either order. selectTimeRange(0, 100) treats its end as
    // exclusive and leaves note 2 out. selectRandom draws from the selection if there is one,
    // otherwise from the whole roll, so 100 percent of {1, 2} stays {1, 2}.
    const std::vector<Case> cases = {
        {"all", {}, [](PianoRollModel& p) { p.selectAll(); }, {0, 1, 2, 3}},
        {"invert", {1, 3}, [](PianoRollModel& p) { p.invertSelection(); }, {0, 2}},
        {"only", {0, 1}, [](PianoRollModel& p) { p.selectOnly(2); }, {2}},
        {"only a bad index clears", {0}, [](PianoRollModel& p) { p.selectOnly(9); }, {}},
        {"rect, left edge at a note end", {}, [](PianoRollModel& p) { p.selectRect(50, 100, 60, 62, false); },
         {1, 2}},
        {"rect reversed", {}, [](PianoRollModel& p) { p.selectRect(100, 50, 62, 60, false); }, {1, 2}},
        {"rect adds", {3}, [](PianoRollModel& p) { p.selectRect(0, 10, 0, 131, true); }, {0, 3}},
        {"time range leaves a note at its end", {}, [](PianoRollModel& p) { p.selectTimeRange(0, 100, false); },
         {0, 1}},
        {"key replaces", {2, 3}, [](PianoRollModel& p) { p.selectKey(60, false); }, {0, 1}},
        {"colour adds", {0}, [](PianoRollModel& p) { p.selectColor(3, true); }, {0, 2}},
        {"muted", {}, [](PianoRollModel& p) { p.selectMuted(false); }, {3}},
        {"random 100 keeps the selection", {1, 2}, [](PianoRollModel& p) { p.selectRandom(100, 7); }, {1, 2}},
        {"random 100 takes all", {}, [](PianoRollModel& p) { p.selectRandom(100, 7); }, {0, 1, 2, 3}},
        {"random 0 clears", {1}, [](PianoRollModel& p) { p.selectRandom(0, 7); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row left behind. The row's start is a vector, which select()
        // cannot take as an initializer_list, hence the loop.
        select({});
        for (int i : c.start)
            m.setSelected(i, true);
        c.op(m);
        EXPECT_EQ(selected(m), c.result);
        EXPECT_EQ(m.selectedCount, int(c.result.size()));
    }
    // Checked after the whole table: selecting neither marks the song changed nor adds an undo
    // step.
    EXPECT_FALSE(m.changed);
    EXPECT_TRUE(m.undoStack.empty());
}

TEST_F(PianoRollSelection, SetSelectedCountsOnlyRealChanges) {
    int count = m.changeCount;
    // Note 0 is already deselected, and -1 and 4 lie just outside the four notes, so none of the
    // three may raise changeCount.
    m.setSelected(0, false);
    m.setSelected(-1, true);
    m.setSelected(4, true);
    EXPECT_EQ(m.changeCount, count);
    m.setSelected(0, true);
    EXPECT_EQ(m.selectedCount, 1);
    EXPECT_EQ(m.changeCount, count + 1);
}

TEST_F(PianoRollSelection, RandomPicksDependOnlyOnTheSeed) {
    PianoRollModel a, b;
    std::vector<RollNote> many;
    for (int i = 0; i < 64; ++i)
        many.push_back(note(i * 10, 5, 60));
    loadNotes(a, many);
    loadNotes(b, many);
    a.selectRandom(50, 1234);
    b.selectRandom(50, 1234);
    EXPECT_EQ(selected(a), selected(b));
    // Half of 64 is 32; the wide bounds only rule out a draw that takes almost nothing or almost
    // everything.
    EXPECT_GT(a.selectedCount, 10);
    EXPECT_LT(a.selectedCount, 54);
    // A fixed stream: state = seed * 0x9E3779B1 + 1, then LCG steps.
    uint32_t state = 1234u * 0x9E3779B1u + 1u;
    state = state * 1664525u + 1013904223u;
    // Pins the stream itself, not just its repeatability. Seed 1234 gives state 754447094 after
    // one step; shifted by 8 that is 2947058, and 58 is not below 50, so note 0 is not picked. The
    // shift drops the low bits, which repeat with short periods in a power-of-two LCG.
    EXPECT_EQ(a.notes[0].isSelected(), (state >> 8) % 100 < 50);
    // b still holds its first picks, so this draw thins those out and does not start again from 64
    // notes.
    b.selectRandom(50, 99);
    EXPECT_NE(selected(a), selected(b));
}

TEST_F(PianoRollSelection, GroupsExpandFromTheSelection) {
    m.notes[0].group = 2;
    m.notes[3].group = 2;
    m.notes[1].group = 5;
    select({0});
    m.expandSelectionToGroups();
    EXPECT_EQ(selected(m), (std::vector<int>{0, 3}));
    select({2});
    // Taken after select(), which raises the counter itself. Note 2 shares its group with no other
    // note, so expanding must leave the counter alone.
    int count = m.changeCount;
    m.expandSelectionToGroups();
    EXPECT_EQ(m.changeCount, count);
}

TEST(PianoRollSelectionOverlap, StacksAndClusters) {
    PianoRollModel m;
    loadNotes(m, {note(0, 10, 60), note(0, 10, 60), note(0, 10, 60)});
    // Of three identical notes the first stays unselected, so deleting the selection leaves one.
    m.selectOverlapping(true);
    EXPECT_EQ(m.selectedCount, 2);
    EXPECT_FALSE(m.notes[0].isSelected());

    loadNotes(m, {note(0, 100, 60), note(50, 10, 60), note(90, 110, 60), note(150, 10, 61), note(300, 5, 60)});
    // Note 2 starts at 90, after note 1 has ended at 60 but before note 0 ends at 100, so overlap
    // is measured against the furthest end so far. The note at 150 is on another key. With true,
    // nothing is picked below, as no two starts are equal.
    m.selectOverlapping(false);
    EXPECT_EQ(selected(m), (std::vector<int>{1, 2}));
    m.clearSelection();
    m.selectOverlapping(true);
    EXPECT_EQ(m.selectedCount, 0);
}

TEST(PianoRollSelectionOdd, OffBeatNotesCountFromTheirSpan) {
    PianoRollModel m;
    loadNotes(m, {note(0x18000000, 5, 60), note(0x30000000, 5, 60)});
    m.selectOdd();
    EXPECT_EQ(selected(m), (std::vector<int>{0}));

    // 3/4 changes in the middle of a 4/4 beat; beats count from the change.
    constexpr Tick kChange = 0x18000000;
    // Loading sorts these to kChange + 5, 0x30000000 and 0x48000000. Counted from the change at
    // 0x18000000, the second is half a beat in and the third exactly one beat, so only the first
    // two are off the beat.
    loadNotes(m, {note(kChange + 0x30000000, 5, 60), note(0x30000000, 5, 60), note(kChange + 5, 5, 61)},
              {marker(kChange, RollMarker::TimeSignature, 3, 4)});
    m.selectOdd();
    EXPECT_EQ(selected(m), (std::vector<int>{0, 1}));
    // With a selection, on-beat notes leave it.
    m.selectAll();
    m.selectOdd();
    EXPECT_EQ(selected(m), (std::vector<int>{0, 1}));
}

} // namespace
} // namespace zr::seq
