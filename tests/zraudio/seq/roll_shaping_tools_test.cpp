/*
 * Tests the tools that reshape notes and controller lanes: claw, limit, flip, articulate, glue,
 * rotate, trim, slice, randomize, level scaling and LFO. Most note tools run through tables of
 * before and after shapes, where checkEdit also undoes and redoes the edit. A row with an empty
 * step name expects the tool to record nothing. The random tools are checked through equal seeds,
 * bounds and values recomputed from the same generator, so a change in how many numbers are drawn,
 * or in what order, can break them.
 */
#include "zraudio/seq/roll_shaping_tools.h"

#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_random.h"
#include "zraudio/seq/roll_scales.h"

#include "roll_edit_check.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr::seq {
namespace {

using test::checkEdit;
using test::EditCase;
using test::loadNotes;
using test::note;
using test::Shape;
using test::shapes;

constexpr int S = RollNote::Selected;

TEST(RollRandom, SeedsAndStepsAreFixed) {
    // These values pin the generator itself; a different sequence would change the notes that a
    // given seed produces.
    RollRandom r(1);
    EXPECT_EQ(r.next(), 0xA27B8F0Bu);
    EXPECT_EQ(r.next(), 0xA0CA5E06u);
    RollRandom u(1);
    // uniform() uses the top 24 bits over 2^24, so it stays below 1. It consumes one draw, which
    // is why below() then works from the second value.
    EXPECT_DOUBLE_EQ(u.uniform(), double(0xA27B8F0Bu >> 8) / 16777216.0);
    EXPECT_EQ(u.below(10), 0xA0CA5E06u % 10);
    // A seed whose mix is 0 still runs.
    RollRandom zero(uint32_t(-0x9E3779B9LL * 0x144CBC89LL));
    EXPECT_NE(zero.next(), 0u);
}

// With a period of 400 and trashEvery 4, a slot is 100 ticks and one slot in four is cut. timeDist
// chooses which: -1 the first, 0 the third, 1 the last. What follows the cut moves earlier, so key
// 63 goes from 300 to 200. With stretch the three remaining slots fill 400 ticks again as 133, 133
// and 134, with the last one taking up the rounding.
ClawParams claw(int trashEvery, float timeDist, bool stretch = false) {
    ClawParams p;
    p.period = 400;
    p.trashEvery = trashEvery;
    p.timeDist = timeDist;
    p.removeShort = 0;
    p.stretch = stretch;
    return p;
}

// The bounds may come in either order. Notes outside them move by octaves: in 48 to 79, key 90
// becomes 78 and 30 becomes 54. If the range is narrower than an octave there may be no fit, and
// the low bound wins: in 60 to 65, key 67 stays, since 55 would be too low.
LimitParams limit(int scale, uint8_t snap, int low = 48, int high = 79) {
    LimitParams p;
    p.scale = scale;
    p.snap = snap;
    p.rangeLow = low;
    p.rangeHigh = high;
    return p;
}

TEST(RollShapingTools, TableOfNoteShaping) {
    const std::vector<Shape> quarters = {{0, 100, 60}, {100, 100, 61}, {200, 100, 62}, {300, 100, 63}};
    // Flipping in time mirrors each note's end into its start over the span 0 to 250, so the note
    // ending at 250 starts at 0 and the one ending at 100 starts at 150. Flipping starts instead
    // mirrors them over 0 to 200, and flipping keys swaps 60 and 62. In the alternate limit row,
    // 64 is on the scale and does not use up a turn: 61 goes up, 63 down, 66 up.
    const std::vector<EditCase> cases = {
        {"claw out the third slot", quarters, [](PianoRollModel& m) { toolClaw(m, claw(4, 0)); },
         {{0, 100, 60}, {100, 100, 61}, {200, 100, 63}}, "Claw machine"},
        {"claw out the first slot", quarters, [](PianoRollModel& m) { toolClaw(m, claw(4, -1)); },
         {{0, 100, 61}, {100, 100, 62}, {200, 100, 63}}, "Claw machine"},
        {"claw and stretch", quarters, [](PianoRollModel& m) { toolClaw(m, claw(4, 1, true)); },
         {{0, 133, 60}, {133, 133, 61}, {266, 134, 62}}, "Claw machine"},
        {"claw of every 1 halves", quarters, [](PianoRollModel& m) { toolClaw(m, claw(1, 0)); },
         {{0, 100, 60}, {100, 100, 61}}, "Claw machine"},
        {"claw drops short leftovers", {{0, 100, 60}},
         [](PianoRollModel& m) {
             // The note lies wholly in a slot that is kept, yet with removeShort on it is dropped
             // as too short. Emptying the model still counts as one step.
             ClawParams p = claw(4, 0);
             p.removeShort = 1;
             toolClaw(m, p);
         },
         {}, "Claw machine"},
        {"claw with no room for a slot", quarters,
         [](PianoRollModel& m) {
             // Three ticks cannot be split into four slots, so the notes stay as they are, but an
             // undo step is still recorded.
             ClawParams p = claw(4, 0);
             p.period = 3;
             toolClaw(m, p);
         },
         quarters, "Claw machine"},
        {"limit snaps up", {{0, 10, 61}}, [](PianoRollModel& m) { toolLimit(m, limit(0, LimitParams::Above)); },
         {{0, 10, 62}}, "Limit"},
        {"limit snaps down", {{0, 10, 61}}, [](PianoRollModel& m) { toolLimit(m, limit(0, LimitParams::Under)); },
         {{0, 10, 60}}, "Limit"},
        {"limit alternates only on off-scale notes", {{0, 10, 61}, {1, 10, 63}, {2, 10, 64}, {3, 10, 66}},
         [](PianoRollModel& m) { toolLimit(m, limit(0, LimitParams::Alternate)); },
         {{0, 10, 62}, {1, 10, 62}, {2, 10, 64}, {3, 10, 67}}, "Limit"},
        {"limit folds into the range", {{0, 10, 90}, {1, 10, 30}},
         [](PianoRollModel& m) { toolLimit(m, limit(-1, 0, 79, 48)); }, {{0, 10, 78}, {1, 10, 54}}, "Limit"},
        {"limit narrow range keeps the low bound", {{0, 10, 67}},
         [](PianoRollModel& m) { toolLimit(m, limit(-1, 0, 60, 65)); }, {{0, 10, 67}}, "Limit"},
        {"limit wraps to the bottom octave", {{0, 10, 70}},
         [](PianoRollModel& m) {
             // Transposing comes before wrapping: 70 + 2 = 72, a C, which lands on 48 in the
             // octave starting at the low bound.
             LimitParams p = limit(-1, 0);
             p.wrapToBottom = 1;
             p.transpose = 2;
             toolLimit(m, p);
         },
         {{0, 10, 48}}, "Limit"},
        {"flip in time", {{0, 100, 60}, {200, 50, 62}}, [](PianoRollModel& m) { toolFlip(m, FlipParams()); },
         {{0, 50, 62}, {150, 100, 60}}, "Flip"},
        {"flip starts and keys", {{0, 100, 60}, {200, 50, 62}},
         [](PianoRollModel& m) { toolFlip(m, {1, 1, 1}); }, {{0, 50, 60}, {200, 100, 62}}, "Flip"},
        {"flip of nothing", {}, [](PianoRollModel& m) { toolFlip(m, FlipParams()); }, {}, "Flip"},
    };
    for (const EditCase& c : cases)
        checkEdit(c);
}

TEST(RollShapingTools, TableOfLengthsAndSpans) {
    const std::vector<Shape> line = {{0, 50, 60}, {100, 50, 62}, {300, 50, 64}};
    // By default the distance to the next start is multiplied and the gap then taken off: 100 *
    // 0.5 - 10 = 40. The last note has no next start and uses its own length, 50 * 0.5 - 10 = 15.
    // With useLengths each note scales its own length. The result is held to at least 1 tick.
    auto articulate = [](float multiply, Tick gap, bool useLengths) {
        ArticulateParams p;
        p.multiply = multiply;
        p.gap = gap;
        p.useLengths = useLengths;
        return p;
    };
    // Glue joins notes of one key that touch or overlap, so 0 to 100, 50 to 150 and 150 to 160
    // become one note of 160; the gap before 200 keeps that note apart. Rotating by -100 wraps the
    // note at 0 to the end of the bar. Slicing at 50 with 30 ticks of space leaves 50 ticks in
    // place and puts the other half at 80, along with the note that started at 50.
    const std::vector<EditCase> cases = {
        {"articulate to the next start", line, [&](PianoRollModel& m) { toolArticulate(m, articulate(0.5f, 10, false)); },
         {{0, 40, 60}, {100, 90, 62}, {300, 15, 64}}, "Articulate"},
        {"articulate own lengths", line, [&](PianoRollModel& m) { toolArticulate(m, articulate(0.5f, 0, true)); },
         {{0, 25, 60}, {100, 25, 62}, {300, 25, 64}}, "Articulate"},
        {"articulate keeps at least a tick", line, [&](PianoRollModel& m) { toolArticulate(m, articulate(0.01f, 500, false)); },
         {{0, 1, 60}, {100, 1, 62}, {300, 1, 64}}, "Articulate"},
        {"glue touching and overlapping", {{0, 100, 60}, {50, 100, 60}, {150, 10, 60}, {200, 10, 60}, {0, 10, 62}},
         [](PianoRollModel& m) { toolGlue(m); }, {{0, 160, 60}, {0, 10, 62}, {200, 10, 60}}, "Glue"},
        {"rotate inside the bar", {{0, 100, 60}, {200, 100, 62}}, [](PianoRollModel& m) { toolRotate(m, -100); },
         {{100, 100, 62}, {kWholeNoteTicks - 100, 100, 60}}, "Rotate"},
        {"rotate by nothing", {{0, 100, 60}}, [](PianoRollModel& m) { toolRotate(m, 0); }, {{0, 100, 60}}, ""},
        {"trim to the selection", {{100, 10, 60, S}, {150, 10, 61}, {200, 10, 62, S}},
         [](PianoRollModel& m) { toolTrimSelection(m); }, {{0, 10, 60, S}, {100, 10, 62, S}}, "Trim selection"},
        {"trim without a selection", {{100, 10, 60}}, [](PianoRollModel& m) { toolTrimSelection(m); },
         {{100, 10, 60}}, ""},
        {"slice and insert space", {{0, 100, 60}, {50, 10, 62}},
         [](PianoRollModel& m) { toolSliceInsertSpace(m, 50, 30); }, {{0, 50, 60}, {80, 10, 62}, {80, 50, 60}},
         "Slice & insert space"},
        {"slice and insert no space", {{0, 100, 60}}, [](PianoRollModel& m) { toolSliceInsertSpace(m, 50, 0); },
         {{0, 100, 60}}, ""},
    };
    for (const EditCase& c : cases)
        checkEdit(c);
}

TEST(RollShapingTools, TrimMeasuresFromTheTimeSelection) {
    PianoRollModel m;
    loadNotes(m, {note(100, 10, 60), note(150, 10, 61)});
    m.setSelected(1, true);
    // The time selection's start becomes tick 0 in place of the first selected note, so 150 - 50 =
    // 100.
    m.setTimeSelection(50, 500);
    toolTrimSelection(m);
    EXPECT_EQ(shapes(m.notes), (std::vector<Shape>{{100, 10, 61, S}}));
}

TEST(RollShapingTools, SliceInsertSpaceInsideAGestureLeavesItOpen) {
    PianoRollModel m;
    loadNotes(m, {note(0, 100, 60)});
    m.beginGesture("Edit");
    toolSliceInsertSpace(m, 50, 30);
    // The tool must not close a gesture it did not open. No step exists until endGesture, and that
    // step carries the gesture's name.
    EXPECT_TRUE(m.inGesture);
    EXPECT_TRUE(m.undoStack.empty());
    m.endGesture();
    EXPECT_EQ(m.undoStack.size(), 1u);
    EXPECT_EQ(m.undoStack.back().name, "Edit");
}

RandomizeParams randomize(float population, uint32_t seed) {
    RandomizeParams p;
    p.population = population;
    p.seed = seed;
    return p;
}

TEST(RollRandomize, SameSeedSameNotesInsideThePool) {
    // The loaded notes lie before, inside and after the range 1000 to 17000. The one at 5000 must
    // be replaced while the outer two survive.
    auto run = [](const RandomizeParams& p) {
        PianoRollModel m;
        loadNotes(m, {note(0, 10, 30), note(5000, 10, 30), note(20000, 10, 30)});
        toolRandomize(m, p, 100, 1000, 17000, m.pen);
        return m.notes;
    };
    RandomizeParams p = randomize(0.5f, 77);
    p.stack = 3;
    p.variation = 0.5f;
    auto a = run(p), b = run(p);
    EXPECT_EQ(a, b);
    EXPECT_GT(a.size(), 10u);
    EXPECT_EQ(a.front().key, 30);
    EXPECT_EQ(a.back().pos, 20000);
    // The first and last notes are the survivors on key 30, so the checks for generated notes skip
    // them.
    for (size_t i = 1; i + 1 < a.size(); ++i) {
        const RollNote& n = a[i];
        EXPECT_GE(n.pos, 1000);
        EXPECT_LE(n.end(), 17000);
        EXPECT_GE(n.key, 48);
        EXPECT_LE(n.key, 84);
        EXPECT_TRUE((rollScaleMask(0, 0) >> (n.key % 12)) & 1) << int(n.key);
        EXPECT_EQ(n.group, 0);
        EXPECT_FALSE(n.isSelected());
        // Never one key twice on one onset.
        EXPECT_FALSE(a[i + 1].pos == n.pos && a[i + 1].key == n.key);
    }
    p.seed = 78;
    EXPECT_NE(run(p), a);
}

TEST(RollRandomize, EmptyPopulationOrPoolOnlyClearsTheRange) {
    // Two ways to generate nothing: a population of 0, and octave 11, whose keys would start at
    // 132, above the top. The range is cleared either way. Its end is exclusive, so the note at
    // 400 stays.
    for (RandomizeParams p : {randomize(0, 1), [] {
             RandomizeParams q = randomize(1, 1);
             q.octave = 11;
             return q;
         }()}) {
        PianoRollModel m;
        loadNotes(m, {note(0, 10, 30), note(150, 10, 30), note(400, 10, 30)});
        toolRandomize(m, p, 100, 100, 400, m.pen);
        EXPECT_EQ(shapes(m.notes), (std::vector<Shape>{{0, 10, 30}, {400, 10, 30}}));
    }
}

TEST(RollRandomize, StacksSkipRepeatsAndGlueJoinsThem) {
    // Octave 10 with key 11 leaves 131 as the one key in the pool. A stack of four then collapses
    // to one note per slot, as a key is not repeated on the same start.
    RandomizeParams p = randomize(1, 5);
    p.octave = 10;
    p.key = 11;
    p.scale = 99;
    p.stack = 4;
    PianoRollModel m;
    toolRandomize(m, p, 100, 0, 400, m.pen);
    EXPECT_EQ(shapes(m.notes), (std::vector<Shape>{{0, 100, 131}, {100, 100, 131}, {200, 100, 131}, {300, 100, 131}}));
    // With glue on, the four adjoining notes of 100 ticks merge into one of 400.
    p.glueSameNotes = 1;
    loadNotes(m, {});
    toolRandomize(m, p, 100, 0, 400, m.pen);
    EXPECT_EQ(shapes(m.notes), (std::vector<Shape>{{0, 400, 131}}));
}

TEST(RollRandomize, LevelPassTouchesTheTargetsOnly) {
    // With the pattern off no notes are made or cleared. The level pass alone runs, and just on
    // the selected note.
    RandomizeParams p = randomize(0, 1);
    p.patternEnabled = 0;
    p.levelsEnabled = 1;
    p.resetFirst = 1;
    p.amounts[1] = 1;
    PianoRollModel m;
    RollNote odd = note(0, 10, 60);
    odd.pan = 3;
    odd.vel = 1;
    loadNotes(m, {odd, odd});
    m.setSelected(1, true);
    toolRandomize(m, p, 100, 0, 0, m.pen);
    EXPECT_EQ(m.notes[0].pan, 3);
    EXPECT_EQ(m.notes[1].pan, 64);
    // The level pass draws from its own generator, seeded from the seed mixed with this constant,
    // so the expected velocity can be recomputed here. The reset first brings the velocity from 1
    // back to 102, and the random part is then added with a cap of 128.
    RollRandom r(1 ^ 0x5BD1E995u);
    EXPECT_EQ(m.notes[1].vel, std::min(128, 102 + int(std::lround(r.uniform() * 128))));
}

TEST(RollLevels, ScaleLevelCurve) {
    struct Case {
        ScaleLevelsParams p;
        float x, y;
    };
    // The third value scales around the middle: 1 at 0.5 becomes 0.5 + 0.5 * 0.5 = 0.75. The
    // fourth is added afterwards and the sum is clamped to 1. The second bends the distance from
    // the middle: at 0.75 that distance is half the way, and 0.5^0.5 * 0.5 + 0.5 = 0.853553.
    const Case cases[] = {
        {{}, 0.3f, 0.3f},
        {{0, 0, 0.5f, 0}, 1.f, 0.75f},
        {{0, 0, 1, 0.5f}, 0.7f, 1.f},
        {{-1, 0, 0, 0}, 0.7f, 0.f},
        {{0, 0.5f, 1, 0}, 0.75f, 0.853553f},
        {{0, -0.5f, 1, 0}, 0.25f, 0.375f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(scaleLevel(c.x, c.p), c.y, 1e-5f) << c.x;

    PianoRollModel m;
    loadNotes(m, {note(0, 10, 60), note(10, 10, 60)});
    m.notes[1].vel = 0;
    // A scale of 0 flattens every velocity to the middle of 0 to 128, whatever it was.
    toolScaleLevels(m, {0, 0, 0, 0}, NoteProp::Velocity);
    EXPECT_EQ(m.notes[0].vel, 64);
    EXPECT_EQ(m.notes[1].vel, 64);
    EXPECT_EQ(m.undoStack.back().name, "Scale levels");
}

TEST(RollLevels, LaneToolsWriteEventsAsOneStep) {
    PianoRollModel m;
    int lane = m.addLane(3, "Mod", 0.f, false);
    m.lanes[0].events = {{0, 0.2f}, {100, 1.f}, {200, 0.6f}};
    // The range end is exclusive: the event at 100 is scaled and the one at 200 keeps 0.6.
    toolScaleLevelsLane(m, {0, 0, 0.5f, 0}, lane, 50, 200);
    EXPECT_EQ(m.lanes[0].events, (std::vector<RollEvent>{{0, 0.2f}, {100, 0.75f}, {200, 0.6f}}));
    // An unknown lane is ignored and records no step.
    toolScaleLevelsLane(m, {0, 0, 0.5f, 0}, 5, 0, 0);
    EXPECT_EQ(m.undoStack.size(), 1u);
    m.undo();
    EXPECT_EQ(m.lanes[0].events[1].value, 1.f);

    LfoParams p;
    p.startRange = 1;
    p.shape = LfoParams::Square;
    m.lanes[0].events = {{0, 0.2f}, {150, 0.3f}, {400, 0.9f}};
    // One event is written per 100 ticks and the old ones in the range go, including 150. A cycle
    // lasts 400 ticks, so the square is high at 0 and 100 and low at 200 and 300. The event at 400
    // lies past the end and stays.
    toolLfo(m, p, lane, 0, 400, 100, 400);
    EXPECT_EQ(m.lanes[0].events,
              (std::vector<RollEvent>{{0, 1.f}, {100, 1.f}, {200, 0.f}, {300, 0.f}, {400, 0.9f}}));
    p.shape = LfoParams::Triangle;
    p.endEnabled = 1;
    p.endValue = 0.5f;
    p.endRange = 0;
    toolLfo(m, p, lane, 0, 400, 100, 400);
    // Tick 100 is a quarter of the way, where the triangle peaks and the range has faded from 1 to
    // 0.75: 0.5 + 0.75 * 0.5 = 0.875.
    EXPECT_EQ(m.lanes[0].events[1], (RollEvent{100, 0.875f}));
    EXPECT_EQ(m.undoStack.size(), 2u);

    auto events = m.lanes[0].events;
    // An empty range, a zero step, a missing lane and a zero cycle length each leave the lane and
    // the undo stack alone.
    toolLfo(m, p, lane, 400, 400, 100, 400);
    toolLfo(m, p, lane, 0, 400, 0, 400);
    toolLfo(m, p, -1, 0, 400, 100, 400);
    toolLfo(m, p, lane, 0, 400, 100, 0);
    EXPECT_EQ(m.lanes[0].events, events);
    EXPECT_EQ(m.undoStack.size(), 2u);
}

TEST(RollLevels, LfoShapes) {
    // Phase is counted in cycles and wraps, so 1.5 reads like 0.5, and a negative triangle phase
    // falls below 0. The square turns low exactly at 0.5.
    EXPECT_FLOAT_EQ(lfoShape(LfoParams::Sine, 0.25), 1.f);
    EXPECT_NEAR(lfoShape(LfoParams::Sine, 1.5), 0.f, 1e-6);
    EXPECT_FLOAT_EQ(lfoShape(LfoParams::Triangle, 0.125), 0.5f);
    EXPECT_FLOAT_EQ(lfoShape(LfoParams::Triangle, 0.5), 0.f);
    EXPECT_FLOAT_EQ(lfoShape(LfoParams::Triangle, -0.125), -0.5f);
    EXPECT_FLOAT_EQ(lfoShape(LfoParams::Square, 0.49), 1.f);
    EXPECT_FLOAT_EQ(lfoShape(LfoParams::Square, 0.5), -1.f);
}

} // namespace
} // namespace zr::seq
