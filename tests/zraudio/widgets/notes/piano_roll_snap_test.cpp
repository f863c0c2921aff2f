/*
 * Calls the roll's snapping and scale functions on a bare widget, without rendering a frame. Tests
 * write the snap mode, zoom or gesture state as plain fields, and the next call works from them.
 * Grid modes round a tick on a grid counted from the time signature in force, which widens when
 * its lines would crowd at the current zoom. The event and marker modes instead pull a tick to a
 * close enough edge or marker and otherwise leave it. Two free colour functions are checked last.
 */
#include "zraudio/seq/roll_scales.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <gtest/gtest.h>

#include <string>

// Snapping of ticks and keys at the piano roll's zoom, and the colours it
// computes itself.

namespace zr::test {
namespace {

using seq::Tick;
constexpr Tick kQ = seq::kQuarterNoteTicks, kBar = seq::kWholeNoteTicks, k32nd = seq::kQuarterNoteTicks / 8;

class PianoRollSnap : public ::testing::Test {
protected:
    void SetUp() override { roll.setRect(0, 0, 800, 600); }
    seq::RollNote note(int key, Tick pos, Tick len) {
        seq::RollNote n = seq::defaultRollNote();
        n.key = uint8_t(key);
        n.pos = pos;
        n.len = len;
        return n;
    }
    int scaleNamed(const char* name) {
        for (int i = 0; i < seq::numRollScales(); ++i)
            if (std::string(seq::rollScale(i).name) == name) return i;
        // setScale takes -1 as no scale, so the caller asserts that the name was found before
        // using the index.
        return -1;
    }

    ZRPianoRoll roll;
};

TEST_F(PianoRollSnap, GridFollowsTheZoom) {
    struct Case {
        const char* what;
        int snap;
        double pxPerBar;
        Tick grid;
    };
    // The default zoom is 384 pixels a bar; lines stay at least 9 apart.
    const Case cases[] = {
        {"Line: a 32nd is 12 pixels", ZRPianoRoll::SnapLine, 384, k32nd},
        {"Cell as Line", ZRPianoRoll::SnapCell, 384, k32nd},
        {"Beat is wide enough", ZRPianoRoll::SnapBeat, 384, kQ},
        {"1/6 step doubles to 1/6 beat", ZRPianoRoll::SnapSixthStep, 384, kQ / 6},
        {"Main uses the main snap", ZRPianoRoll::SnapMain, 384, k32nd},
        {"bars narrower than 9 pixels", ZRPianoRoll::SnapLine, 2, 8 * kBar},
        {"never coarser than 64 bars", ZRPianoRoll::SnapLine, 0.001, 64 * kBar},
        {"a fixed snap zoomed out", ZRPianoRoll::SnapStep, 0.001, 64 * kBar},
    };
    for (const Case& c : cases) {
        roll.snap = uint8_t(c.snap);
        // The field holds pixels per tick, so the width of a bar is divided by its ticks.
        roll.pxPerTick = c.pxPerBar / double(kBar);
        EXPECT_EQ(roll.gridTicksAt(0), c.grid) << c.what;
    }
}

TEST_F(PianoRollSnap, RoundingAtHalfwayPoints) {
    struct Case {
        int snap;
        Tick tick;
        bool floor;
        Tick snapped;
    };
    // Exactly half a grid unit rounds up and one tick less rounds down, unless the floor flag is
    // set. Cell rounds down even without the flag, so one tick before the next line still gives 0.
    // Snapping off returns the tick as it is, and a negative tick ends at 0.
    const Case cases[] = {
        {ZRPianoRoll::SnapLine, k32nd / 2, false, k32nd},
        {ZRPianoRoll::SnapLine, k32nd / 2 - 1, false, 0},
        {ZRPianoRoll::SnapLine, k32nd / 2, true, 0},
        {ZRPianoRoll::SnapCell, k32nd - 1, false, 0},
        {ZRPianoRoll::SnapBeat, kQ / 2, false, kQ},
        {ZRPianoRoll::SnapBeat, kQ + kQ / 2 - 1, false, kQ},
        {ZRPianoRoll::SnapStep, kQ / 8, false, kQ / 4},
        {ZRPianoRoll::SnapBar, kBar / 2, false, kBar},
        {ZRPianoRoll::SnapThirdBeat, kQ / 6, false, kQ / 3},
        {ZRPianoRoll::SnapNone, 12345, false, 12345},
        {ZRPianoRoll::SnapBeat, -5 * kQ, false, 0},
    };
    for (const Case& c : cases) {
        roll.snap = uint8_t(c.snap);
        EXPECT_EQ(roll.snapTick(c.tick, c.floor, false), c.snapped) << "snap " << c.snap << " tick " << c.tick;
    }
    roll.snap = ZRPianoRoll::SnapBeat;
    // The third argument switches snapping off for one call, whatever the mode.
    EXPECT_EQ(roll.snapTick(kQ / 2, false, true), kQ / 2) << "bypassed";
}

TEST_F(PianoRollSnap, BeatsCountFromATimeSignatureChange) {
    seq::RollMarker m;
    m.kind = seq::RollMarker::TimeSignature;
    m.num = 3;
    m.den = 4;
    // A quarter of a beat past the bar line, so beats counted from 0 and from the change never
    // coincide.
    const Tick change = kBar + kQ / 4;
    m.pos = change;
    roll.model->addMarker(m);
    roll.snap = ZRPianoRoll::SnapBeat;
    // From 0 the nearest beat would be kBar + kQ.
    EXPECT_EQ(roll.snapTick(change + kQ * 6 / 10, false, false), change + kQ);
    roll.snap = ZRPianoRoll::SnapBar;
    // A 3/4 bar is three beats long, so two beats in is past its middle and rounds up to the
    // third.
    EXPECT_EQ(roll.snapTick(change + kQ * 2, false, false), change + 3 * kQ) << "3/4 bars";
}

TEST_F(PianoRollSnap, EventsSnapToNoteEdgesButNotToADraggedSelection) {
    roll.snap = ZRPianoRoll::SnapEvents;
    // The reach is 8 pixels turned into ticks, so it grows as the view zooms out. At the default
    // 384 pixels a bar it is a 48th of a bar.
    const Tick e = Tick(8 / roll.pxPerTick);
    // The first note is 2 * e long, which puts its middle exactly e from both edges and makes the
    // tie below.
    const seq::RollNote notes[] = {note(60, kQ, 2 * e), note(64, 4 * kQ, kQ)};
    roll.model->load(notes, 2, nullptr, 0);
    EXPECT_EQ(roll.snapTick(kQ + e, false, false), kQ) << "start and end equally close: the start";
    EXPECT_EQ(roll.snapTick(kQ + 2 * e - 3, false, false), kQ + 2 * e) << "the nearer end";
    EXPECT_EQ(roll.snapTick(4 * kQ - e, false, false), 4 * kQ) << "at the tolerance";
    EXPECT_EQ(roll.snapTick(4 * kQ - e - 2, false, false), 4 * kQ - e - 2) << "beyond it";
    roll.model->setSelected(1, true);
    // During a move the selected notes are left out of the targets. The same tick snaps again once
    // the drag is over, although the note is still selected.
    roll.gesture.drag = PianoRollDrag::Move;
    EXPECT_EQ(roll.snapTick(4 * kQ - 5, false, false), 4 * kQ - 5) << "the dragged note does not attract itself";
    roll.gesture.drag = PianoRollDrag::None;
    EXPECT_EQ(roll.snapTick(4 * kQ - 5, false, false), 4 * kQ);
    seq::RollNote ghost = note(50, 6 * kQ, kQ);
    roll.model->addGhost("bass", &ghost, 1, 2, false);
    EXPECT_EQ(roll.snapTick(6 * kQ + 7, false, false), 6 * kQ) << "ghost notes attract too";
}

TEST_F(PianoRollSnap, MarkersSnapToTheNearestMarker) {
    roll.snap = ZRPianoRoll::SnapMarkers;
    EXPECT_EQ(roll.snapTick(777, false, false), 777) << "no markers";
    // Finding no marker leaves a tick alone, but a negative one is still raised to 0.
    EXPECT_EQ(roll.snapTick(-777, false, false), 0);
    const Tick e = Tick(8 / roll.pxPerTick);
    // The two markers are e apart, so the probes one tick either side of e / 2 choose different
    // ones. The last probe is 2 * e from the nearer marker, twice the reach.
    for (Tick pos : {kBar, kBar + e}) {
        seq::RollMarker m;
        m.pos = pos;
        roll.model->addMarker(m);
    }
    EXPECT_EQ(roll.snapTick(kBar + e / 2 - 1, false, false), kBar);
    EXPECT_EQ(roll.snapTick(kBar + e / 2 + 1, false, false), kBar + e);
    EXPECT_EQ(roll.snapTick(kBar + 3 * e, false, false), kBar + 3 * e) << "out of reach";
}

TEST_F(PianoRollSnap, UnitsForNudging) {
    roll.snap = ZRPianoRoll::SnapNone;
    // With snapping off the resolved grid is 0, and a nudge by that would move nothing, so the
    // unit falls back to a fine step.
    EXPECT_EQ(roll.snapUnit(0), ZRPianoRoll::kFineTicks) << "never zero";
    EXPECT_EQ(roll.resolveSnapTicks(ZRPianoRoll::SnapNone, 0), 0);
    roll.snap = ZRPianoRoll::SnapQuarterBeat;
    EXPECT_EQ(roll.snapUnit(0), kQ / 4);
    roll.snap = ZRPianoRoll::SnapMain;
    // SnapMain has no size of its own and takes that of mainSnap.
    roll.mainSnap = ZRPianoRoll::SnapBar;
    EXPECT_EQ(roll.snapUnit(0), kBar);
    EXPECT_EQ(roll.resolveSnapTicks(ZRPianoRoll::SnapMain, 0), kBar);
}

TEST_F(PianoRollSnap, KeysAndScales) {
    const int major = scaleNamed("Major (Ionian)");
    ASSERT_GE(major, 0);
    EXPECT_EQ(roll.snapKey(61, 1), 61) << "scale snapping off";
    roll.setScale(0, major);
    roll.snapToScale = 1;
    // 61 is C#, outside C major. The second argument gives the direction: up to D at 62 or down to
    // C at 60.
    EXPECT_EQ(roll.snapKey(61, 1), 62);
    EXPECT_EQ(roll.snapKey(61, -1), 60);
    EXPECT_EQ(roll.snapIncoming(61), 61) << "incoming notes are snapped only on request";
    // Incoming notes need this switch as well as snapToScale; 61 then goes up to 62.
    roll.snapIncomingMidi = 1;
    EXPECT_EQ(roll.snapIncoming(61), 62);
    // A key marker wins over the widget's scale from its tick on.
    seq::RollMarker m;
    m.kind = seq::RollMarker::KeyScale;
    m.pos = kBar;
    m.root = 2;
    m.scale = int16_t(major);
    roll.model->addMarker(m);
    int root = -1;
    EXPECT_EQ(roll.scaleMaskAt(0, &root), seq::rollScaleMask(0, major));
    EXPECT_EQ(root, 0);
    EXPECT_EQ(roll.scaleMaskAt(kBar, &root), seq::rollScaleMask(2, major));
    EXPECT_EQ(root, 2);
    // The detected scale applies once the widget's own is cleared and scaleHighlight is 2. These
    // checks ask at tick 0, ahead of the key marker, which would win from kBar on.
    roll.setScale(0, -1);
    roll.scaleHighlight = 2;
    roll.detectedRoot = 7;
    roll.detectedScale = major;
    EXPECT_EQ(roll.scaleMaskAt(0, &root), seq::rollScaleMask(7, major)) << "the detected scale";
    roll.scaleHighlight = 0;
    EXPECT_EQ(roll.scaleMaskAt(0), seq::kAllPitchClasses);
}

TEST_F(PianoRollSnap, PasteLandsOnTheFirstBarLineInView) {
    roll.scrollTick = double(kBar);
    EXPECT_EQ(roll.pasteTick(), kBar);
    // One tick past the bar line that bar's start is out of view, so the paste moves on to the
    // next bar.
    roll.scrollTick = double(kBar + 1);
    EXPECT_EQ(roll.pasteTick(), 2 * kBar);
}

TEST(PianoRollColors, MixingAndDefaultNoteColours) {
    // Halves are cut off, so 127.5 becomes 127. The alpha of 7 is not mixed in, which would give
    // 131; the result is opaque.
    EXPECT_EQ(mixColor(qk::Color(0, 100, 255, 7), qk::Color(255, 0, 0), 0.5), qk::Color(127, 50, 127, 255));
    const qk::Color green = defaultNoteColor(0, false), blue = defaultNoteColor(1, false);
    EXPECT_GT(green.g(), green.r());
    EXPECT_GT(green.g(), green.b());
    EXPECT_GT(blue.b(), blue.r());
    EXPECT_GT(blue.b(), blue.g());
    for (int i = 0; i < 16; ++i) {
        const qk::Color light = defaultNoteColor(i, false), dark = defaultNoteColor(i, true);
        // The flag set to true gives the brighter colour, compared here by the sum of the
        // channels.
        EXPECT_GT(dark.r() + dark.g() + dark.b(), light.r() + light.g() + light.b()) << "colour " << i;
    }
    EXPECT_EQ(defaultNoteColor(16, false), defaultNoteColor(0, false)) << "the hue wheel turns round after 16";
}

} // namespace
} // namespace zr::test
