/*
 * Covers scale masks, key snapping, scale detection, stamps, automatic chords and chord naming. A
 * scale is a 12-bit mask with one bit per pitch class, and the mask built for a root and scale
 * feeds both snapping and stamping. The detection and naming tests load notes and read them back,
 * whereas the stamp tests start from an empty model and also check grouping and undo. Many rows
 * sit at the edges: keys near 0 or 131, bad scale numbers and tiny buffers.
 */
#include "zraudio/seq/roll_scales.h"

#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_stamps.h"

#include "roll_test_notes.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::seq {
namespace {

using test::loadNotes;
using test::note;

constexpr Tick kQ = kQuarterNoteTicks;

TEST(RollScales, MasksRotateToTheirRoot) {
    EXPECT_EQ(numRollScales(), 20);
    // Rotating wraps past bit 11: the major seventh over root 2 is 13, which lands on bit 1. The
    // set bits 1, 2, 4, 6, 7, 9 and 11 make 0xAD6.
    EXPECT_EQ(rollScaleMask(2, 0), 0xAD6);
    // Roots wrap by twelve, so -1 means 11 and 12 means 0. A scale number outside the table gives
    // the full mask instead.
    EXPECT_EQ(rollScaleMask(-1, 0), rollScaleMask(11, 0));
    EXPECT_EQ(rollScaleMask(12, 5), rollScale(5).mask);
    EXPECT_EQ(rollScaleMask(0, 20), 0xFFF);
    EXPECT_EQ(rollScaleMask(0, -1), 0xFFF);
    EXPECT_STREQ(rollScale(99).name, "Chromatic");
    int intervals[12];
    ASSERT_EQ(scaleIntervals(rollScale(16).mask, intervals), 6);
    EXPECT_EQ(intervals[3], 6);
}

TEST(RollScales, SnapFindsTheNearestScaleKey) {
    const uint16_t cMajor = rollScaleMask(0, 0);
    struct Case {
        int key;
        uint16_t mask;
        int direction;
        int snapped;
    };
    // The direction only settles ties: 61 lies midway between 60 and 62, but 66 goes down to 61
    // although up is asked, because 73 is farther. Keys outside 0 to 131 are not candidates, so
    // 131 with only C allowed falls to 120, and 0 with only B rises to 11. An empty mask returns
    // the key unchanged.
    const Case cases[] = {
        {61, cMajor, 1, 62}, {61, cMajor, -1, 60}, {60, cMajor, -1, 60}, {131, 0x001, 0, 120},
        {0, 0x800, 0, 11},   {70, 0, 1, 70},       {66, 0x002, 1, 61},   {130, 0x800, 1, 131},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapKeyToScale(c.key, c.mask, c.direction), c.snapped) << c.key << " " << c.mask;
}

TEST(RollScales, DetectionOverPitchSets) {
    struct Case {
        std::vector<int> keys;
        bool found;
        int root;
        int scale;
    };
    // The root reported belongs to the matching scale and need not be the lowest key: 57, 60, 64
    // give root 0. The last row has just two pitch classes, 0 and 7, and finds nothing.
    const std::vector<Case> cases = {
        {{60, 62, 64, 65, 67, 69, 71}, true, 0, 0},
        {{60, 64, 67}, true, 0, 3},
        {{57, 60, 64}, true, 0, 3},
        {{60, 62, 63, 65, 67, 68, 70}, true, 3, 0},
        {{62, 65, 69, 72, 76}, true, 0, 2},
        {{60, 67, 72}, false, -1, -1},
    };
    for (const Case& c : cases) {
        PianoRollModel m;
        std::vector<RollNote> notes;
        for (int k : c.keys)
            notes.push_back(note(0, kQ, k));
        loadNotes(m, notes);
        // Starting from -1 shows that a failed detection leaves both outputs as they were.
        int root = -1, scale = -1;
        EXPECT_EQ(detectScale(m, root, scale), c.found);
        EXPECT_EQ(root, c.root) << c.keys.size();
        EXPECT_EQ(scale, c.scale) << c.keys.size();
    }
}

TEST(RollScales, DetectionSkipsSlidesAndFollowsTheSelection) {
    PianoRollModel m;
    loadNotes(m, {note(0, kQ, 60), note(0, kQ, 64), note(0, kQ, 67, RollNote::Slide), note(0, kQ, 70)});
    int root = -1, scale = -1;
    EXPECT_TRUE(detectScale(m, root, scale));
    // Of the three selected notes one is a slide and is skipped. That leaves 60 and 70, too few to
    // name a scale, though the unselected run above succeeded with 60, 64 and 70.
    m.setSelected(0, true);
    m.setSelected(2, true);
    m.setSelected(3, true);
    root = scale = -1;
    EXPECT_FALSE(detectScale(m, root, scale));
    EXPECT_EQ(root, -1);
}

TEST(RollStamps, TableHoldsChordsRhythmsSlidesAndScaleRuns) {
    // The scale runs begin at index 42 and follow the scale table, so 42 + 20 scales = 62.
    EXPECT_EQ(numRollStamps(), 62);
    EXPECT_STREQ(rollStamp(0).name, "Major");
    EXPECT_STREQ(rollStamp(41).name, "Slide up a fifth");
    const RollStamp& run = rollStamp(42);
    EXPECT_STREQ(run.name, "Major (Ionian)");
    EXPECT_EQ(run.kind, RollStamp::Scale);
    EXPECT_EQ(run.count, 7);
    EXPECT_EQ(run.semitones[6], 11);
    EXPECT_EQ(run.steps[6], 6);
    // Indexes outside the table are clamped to its ends: 99 reads the last stamp and -3 the first.
    EXPECT_EQ(rollStamp(99).count, 12);
    EXPECT_STREQ(rollStamp(-3).name, "Major");
}

// The note fields compared against a stamp's expected result; group is checked apart from them.
struct Placed {
    Tick pos;
    Tick len;
    int key;
    int flags;
    bool operator==(const Placed&) const = default;
};

std::vector<Placed> placed(const PianoRollModel& m) {
    std::vector<Placed> out;
    for (const RollNote& n : m.notes)
        out.push_back({n.pos, n.len, n.key, n.flags});
    return out;
}

TEST(RollStamps, ApplyPlacesOneGroupedStep) {
    struct Case {
        const char* what;
        int stamp;
        int key;
        Tick len, step;
        uint16_t mask;
        std::vector<Placed> notes;
    };
    const uint16_t cMajor = rollScaleMask(0, 0);
    constexpr int Sl = RollNote::Slide;
    // Notes above the top key are dropped, so major on 129 loses 133 and 136. Step spaces the
    // notes while len sets how long each sounds: the backbeat falls on steps 4 and 12 yet lasts 10
    // ticks. A mask of 0 leaves key 38 where it is.
    const std::vector<Case> cases = {
        {"major near the top keeps the root", 0, 129, kQ, kQ, 0xFFF, {{0, kQ, 129, 0}}},
        {"slide up", 39, 60, kQ, kQ, 0xFFF, {{0, kQ, 60, 0}, {kQ / 2, kQ / 2, 72, Sl}}},
        {"major snapped to C major", 0, 61, kQ, kQ, cMajor, {{0, kQ, 62, 0}, {0, kQ, 65, 0}, {0, kQ, 69, 0}}},
        {"backbeat", 32, 38, 10, kQ, 0, {{4 * kQ, 10, 38, 0}, {12 * kQ, 10, 38, 0}}},
        {"scale run", 42, 60, 5, 100, 0xFFF,
         {{0, 5, 60, 0}, {100, 5, 62, 0}, {200, 5, 64, 0}, {300, 5, 65, 0}, {400, 5, 67, 0}, {500, 5, 69, 0},
          {600, 5, 71, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PianoRollModel m;
        RollNote pen = m.pen;
        // These pen flags must not leak into the result: plain stamp notes are expected with flags
        // 0.
        pen.flags = RollNote::Slide | RollNote::Selected;
        EXPECT_EQ(applyStamp(m, c.stamp, c.key, 0, c.len, c.step, pen, c.mask, true), int(c.notes.size()));
        EXPECT_EQ(placed(m), c.notes);
        ASSERT_EQ(m.undoStack.size(), 1u);
        EXPECT_EQ(m.undoStack.back().name, "Stamp");
        for (const RollNote& n : m.notes)
            EXPECT_EQ(n.group, 1);
        m.undo();
        EXPECT_TRUE(m.notes.empty());
    }
}

TEST(RollStamps, StampPreviewRestartsFromTheBase) {
    PianoRollModel m;
    m.beginGesture("Stamp");
    applyStamp(m, 0, 60, 0, kQ, kQ, m.pen, 0xFFF, false);
    applyStamp(m, 1, 62, 0, kQ, kQ, m.pen, 0xFFF, false);
    // The second stamp replaces the first within the gesture, leaving three notes instead of six.
    EXPECT_EQ(m.notes.size(), 3u);
    EXPECT_EQ(m.notes[0].group, 0);
    m.endGesture();
    EXPECT_EQ(m.undoStack.size(), 1u);
}

TEST(RollStamps, AutoChordStacksThirdsOfTheScale) {
    struct Case {
        int key, root, scale;
        bool topDown;
        std::vector<int> keys;
    };
    // Each step skips one scale note, upwards or, with topDown, downwards. An off-scale key first
    // snaps in the direction of stacking, so 61 becomes 62 going up and 60 going down. Notes
    // beyond either end are left out: below 2 the next would be -1.
    const std::vector<Case> cases = {
        {60, 0, 0, false, {60, 64, 67}},  {60, 0, 0, true, {60, 57, 53}},  {61, 0, 0, false, {62, 65, 69}},
        {61, 0, 0, true, {60, 57, 53}},   {57, 9, 8, false, {57, 60, 64}}, {62, 0, 99, false, {62, 65, 69}},
        {2, 0, 0, true, {2}},             {130, 0, 0, false, {131}},
    };
    for (const Case& c : cases) {
        PianoRollModel m;
        int added = applyAutoChord(m, c.key, 10, 20, m.pen, c.root, c.scale, c.topDown);
        std::vector<int> keys;
        for (const RollNote& n : m.notes)
            keys.push_back(n.key);
        EXPECT_EQ(added, int(c.keys.size()));
        EXPECT_EQ(keys, c.keys) << c.key << (c.topDown ? " down" : " up");
    }
}

TEST(RollChords, NamesTheSelectedChord) {
    struct Case {
        std::vector<int> keys;
        const char* name;
    };
    // A slash names the lowest key when it is not the root, as with 64, 67, 72. Two different
    // pitch classes give an empty name, while two keys an octave apart do have one.
    const std::vector<Case> cases = {
        {{60, 64, 67}, "C Major"},      {{64, 67, 72}, "C Major / E"}, {{60, 64, 67, 71}, "C Major 7"},
        {{48, 60}, "C Octave"},         {{60, 62}, ""},                {{60}, ""},
        {{57, 60, 64}, "A Minor"},      {{62, 66, 69, 72}, "D Dominant 7"},
        {{55, 60, 64, 69}, "A Minor 7 / G"},
    };
    for (const Case& c : cases) {
        PianoRollModel m;
        std::vector<RollNote> notes;
        for (int k : c.keys)
            notes.push_back(note(0, kQ, k));
        loadNotes(m, notes);
        m.selectAll();
        // The filler shows that an empty name still writes a terminator.
        char buf[64] = "junk";
        int length = describeChord(m, buf, sizeof buf);
        EXPECT_STREQ(buf, c.name);
        EXPECT_EQ(length, int(std::string(c.name).size()));
    }
    PianoRollModel m;
    loadNotes(m, {note(0, kQ, 60), note(0, kQ, 64), note(0, kQ, 67)});
    m.selectAll();
    char small[4] = "abc";
    // Size 0 must leave the buffer untouched; size 4 leaves room for three characters and the
    // terminator.
    EXPECT_EQ(describeChord(m, small, 0), 0);
    EXPECT_STREQ(small, "abc");
    describeChord(m, small, 4);
    EXPECT_STREQ(small, "C M");
}

} // namespace
} // namespace zr::seq
