/*
 * Checks MidiEditModel's note fields, selection and clipboard on small hand-built note lists with
 * exact expected values. Each test loads spans of start, length, key and an optional selected
 * flag, calls the model, then reads the notes back by index. The undo depth serves as a second
 * result: an effective edit adds one step, while selecting, copying or an edit without effect adds
 * none. Loading starts a new history, so depths count from the latest load.
 */
#include "zraudio/seq/midi_edit_model.h"

#include "midi_test_notes.h"

#include <gtest/gtest.h>

#include <functional>

namespace zr::seq {
namespace {

using test::loadSpans;
using test::Span;
using test::spansOf;

TEST(MidiAttributes, SelectedNotesClampTheirFields) {
    MidiEditModel m;
    loadSpans(m, {{0, 10, 60, true}, {5, 10, 61}});
    // A velocity of 0 is raised to 1; in MIDI a note-on with velocity 0 means note-off.
    m.setVelocitySelected(0);
    m.addChanceSelected(-500);
    m.setVelRangeSelected(-200);
    m.setGroupSelected(40);
    m.setReleaseVelSelected(300);
    m.toggleMuteSelected();
    // This reference is used only until the next edit, since an edit may rebuild the vector; later
    // checks index the notes again.
    const EditNote& n = m.notes[0];
    EXPECT_EQ(n.vel, 1);
    EXPECT_EQ(n.chance, 0);
    EXPECT_EQ(n.velRange, -127);
    EXPECT_EQ(n.group, 16);
    EXPECT_EQ(n.releaseVel, 127);
    EXPECT_EQ(n.muted, 1);
    EXPECT_EQ(m.notes[1].vel, 100);
    // Six calls, one step each, even where the value was clamped.
    EXPECT_EQ(m.undoStack.size(), 6u);
    m.toggleMuteSelected();
    EXPECT_EQ(m.notes[0].muted, 0);
    m.addVelocitySelected(300);
    EXPECT_EQ(m.notes[0].vel, 127);

    // These edits need a selection: with none they touch no note and record nothing.
    m.clearSelection();
    size_t steps = m.undoStack.size();
    m.setVelocitySelected(50);
    m.groupSelected();
    EXPECT_EQ(m.undoStack.size(), steps);
}

TEST(MidiAttributes, GroupTakesTheLowestFreeNumber) {
    MidiEditModel m;
    loadSpans(m, {{0, 10, 60, true}, {5, 10, 61}, {9, 10, 62}});
    // Numbers 1 and 2 are taken by other notes, so the selected one gets 3. Group 0 means
    // ungrouped.
    m.notes[1].group = 1;
    m.notes[2].group = 2;
    m.groupSelected();
    EXPECT_EQ(m.notes[0].group, 3);
    m.ungroupSelected();
    EXPECT_EQ(m.notes[0].group, 0);

    // The rising starts, 100 to 1600, keep the new note last, so back() is the one just added.
    // Afterwards all sixteen numbers are in use, and grouping has none left to give.
    for (int g = 1; g <= 16; ++g)
        m.addNote(70, g * 100, 10, 100, false), m.notes.back().group = uint8_t(g);
    size_t steps = m.undoStack.size();
    m.groupSelected();
    EXPECT_EQ(m.undoStack.size(), steps);
}

TEST(MidiAttributes, RandomVariationHangsOnSeedStartAndKey) {
    MidiEditModel m;
    // The last two notes share start and key, so they must receive the same offset: both go from
    // 100 to 88. With nothing selected, every note is a target.
    loadSpans(m, {{0, 10, 60}, {480, 10, 62}, {480, 10, 62}});
    m.randomizeVelocity(20, 0);
    EXPECT_EQ(m.notes[0].vel, 95);
    EXPECT_EQ(m.notes[1].vel, 88);
    EXPECT_EQ(m.notes[2].vel, 88);
    loadSpans(m, {{0, 10, 60}});
    m.randomizeVelocity(20, 1);
    EXPECT_EQ(m.notes[0].vel, 102);
    m.randomizeVelocity(0, 1);
    // Only the seed 1 call counts: the load before it cleared the history, and an amount of 0
    // records nothing.
    EXPECT_EQ(m.undoStack.size(), 1u);

    loadSpans(m, {{1000, 10, 60}, {1000, 10, 62}});
    m.humanizeTiming(20, 0);
    // Equal starts but different keys drift apart, by -20 and +13, within the amount of 20.
    EXPECT_EQ(spansOf(m.notes), (std::vector<Span>{{980, 10, 60}, {1013, 10, 62}}));
    loadSpans(m, {{1000, 10, 60}});
    m.humanizeTiming(20, 1);
    EXPECT_EQ(m.notes[0].pos, 993);
}

TEST(MidiAttributes, RampRunsFromFirstToLastTarget) {
    MidiEditModel m;
    loadSpans(m, {{0, 10, 60}, {10, 10, 60}, {20, 10, 60}, {30, 10, 60}});
    // Three even gaps share the rise of 90, giving 10, 40, 70 and 100.
    m.rampVelocity(10, 100);
    EXPECT_EQ(m.notes[1].vel, 40);
    EXPECT_EQ(m.notes[2].vel, 70);
    EXPECT_EQ(m.notes[3].vel, 100);
    // A single target has no span to ramp over and takes the start value, here 0 raised to 1.
    m.notes[2].selected = 1;
    m.rampVelocity(0, 100);
    EXPECT_EQ(m.notes[2].vel, 1);
}

TEST(MidiSelection, TableOfSelections) {
    // Reversed bounds are accepted, as in the rect case with keys 62 to 60. Note ends are
    // exclusive: at tick 50, note [0] (0..100) is hit but [1] (0..50) is not. In cell mode, starts
    // 0, 0, 100, 250 and 260 fall in cells 0, 0, 1, 2 and 2, so every second cell picks [0], [1],
    // [3] and [4].
    struct Case {
        const char* what;
        std::function<void(MidiEditModel&)> op;
        // Indices in ascending order, since the loop below gathers them that way and compares
        // whole vectors.
        std::vector<int> selected;
    };
    // Notes: [0] 0..100 key 60 vel 100, [1] 0..50 key 64, [2] 100..150 key 60 muted,
    // [3] 250..260 key 62 vel 30, [4] 260..300 key 60; [1] starts selected.
    const std::vector<Case> cases = {
        {"all", [](MidiEditModel& m) { m.selectAll(); }, {0, 1, 2, 3, 4}},
        {"invert", [](MidiEditModel& m) { m.invertSelection(); }, {0, 2, 3, 4}},
        {"by id", [](MidiEditModel& m) { m.selectById(1, false); }, {0}},
        {"by unknown id clears", [](MidiEditModel& m) { m.selectById(99, false); }, {}},
        {"by id adding", [](MidiEditModel& m) { m.selectById(1, true); }, {0, 1}},
        {"deselect by id", [](MidiEditModel& m) { m.deselectById(2); }, {}},
        {"rect", [](MidiEditModel& m) { m.selectInRect(62, 60, 150, 90, false); }, {0, 2}},
        {"rect of no width", [](MidiEditModel& m) { m.selectInRect(0, 127, 50, 50, false); }, {0}},
        {"key track", [](MidiEditModel& m) { m.selectKeyTrack(60, false); }, {0, 2, 4}},
        {"key track all selected", [](MidiEditModel& m) { m.selectKeyTrack(64, true); }, {}},
        {"same pitch", [](MidiEditModel& m) {
             m.selectById(1, false);
             m.selectSamePitch();
         },
         {0, 2, 4}},
        {"muted", [](MidiEditModel& m) { m.selectMuted(); }, {2}},
        {"by velocity", [](MidiEditModel& m) { m.selectByVelocity(50, 10, false); }, {3}},
        {"by chance", [](MidiEditModel& m) { m.selectByChance(100, 100, true); }, {0, 1, 2, 3, 4}},
        {"by duration", [](MidiEditModel& m) { m.selectByDuration(40, 50, false); }, {1, 2, 4}},
        {"every second", [](MidiEditModel& m) { m.selectEveryNth(2, 1, false, 0, false); }, {1, 3}},
        {"every second cell", [](MidiEditModel& m) { m.selectEveryNth(2, 0, true, 100, false); }, {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MidiEditModel m;
        loadSpans(m, {{0, 100, 60}, {0, 50, 64, true}, {100, 50, 60}, {250, 10, 62}, {260, 40, 60}});
        // Written straight to the fields, so the changed flag and the undo stack stay clear for
        // the checks below.
        m.notes[2].muted = 1;
        m.notes[3].vel = 30;
        c.op(m);
        std::vector<int> selected;
        for (size_t i = 0; i < m.notes.size(); ++i)
            if (m.notes[i].selected)
                selected.push_back(int(i));
        EXPECT_EQ(selected, c.selected);
        EXPECT_FALSE(m.changed);
        EXPECT_TRUE(m.undoStack.empty());
    }
}

TEST(MidiClipboard, CopyCutAndPaste) {
    MidiEditModel m;
    loadSpans(m, {{300, 10, 61, true}, {500, 10, 60, true}, {600, 10, 62}});
    m.notes[1].expr = {{2, 1.f, 0}};
    m.copy();
    // The anchor is the earliest copied start, and pasting moves that point to the requested tick.
    EXPECT_EQ(m.clipboardAnchor, 300);
    EXPECT_EQ(m.clipboard[0].id, 0u);
    EXPECT_EQ(m.clipboard[1].expr.size(), 1u);
    EXPECT_TRUE(m.undoStack.empty());

    // The shift is 100 - 300 = -200, so the note from 500 lands on 300, ahead of the old note
    // there because key 60 sorts before 61. The selection passes to the pasted notes.
    m.pasteAt(100);
    EXPECT_EQ(spansOf(m.notes),
              (std::vector<Span>{{100, 10, 61, true}, {300, 10, 60, true}, {300, 10, 61}, {500, 10, 60}, {600, 10, 62}}));
    EXPECT_EQ(m.notes[1].expr.size(), 1u);
    // Each start is clamped separately: 300 and 500 would become -1000 and -800, and both end at
    // 0, losing their gap.
    m.pasteAt(-1000);
    EXPECT_EQ(m.notes[0].pos, 0);
    EXPECT_EQ(m.notes[1].pos, 0);
    EXPECT_EQ(m.undoStack.size(), 2u);

    m.clearSelection();
    // Cutting an empty selection still empties the clipboard, but records no step.
    m.cut();
    EXPECT_TRUE(m.clipboard.empty());
    EXPECT_EQ(m.undoStack.size(), 2u);
    m.selectById(m.notes.back().id, false);
    m.cut();
    EXPECT_EQ(m.clipboard.size(), 1u);
    EXPECT_EQ(m.undoStack.size(), 3u);
    // Loading nothing replaces the notes, yet the clipboard survives.
    m.load(nullptr, 0, 0, nullptr, 0);
    EXPECT_EQ(m.clipboard.size(), 1u);
}

} // namespace
} // namespace zr::seq
