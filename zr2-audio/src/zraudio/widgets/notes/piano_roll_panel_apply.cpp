/*
 * Turns the numbers in the panel's fields into a tool's parameters and runs that tool on the
 * roll's model. apply() looks the panel kind up in a function table and hands the chosen wrapper a
 * Preview; kinds 9 and 10 go to applyLaneTool, kind 14 to applyNoteProperties. Values are found by
 * position alone, so each index here must match the order of the field tables, in which a section
 * heading also takes up a slot. Afterwards the roll and the panel are both invalidated.
 */
#include "zraudio/seq/roll_generators.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <algorithm>
#include <cmath>

// The panel's preview: the kind's tool run with the fields' values.

namespace zr {

namespace {

using seq::Tick;

// A step holds exactly 24 fine ticks (0x0C000000 / 0x00800000), which is why the tick fields run
// from 0 to 23.
constexpr Tick kStepTicks = 0x0C000000, kFineTicks = 0x00800000;

// Reads six consecutive percentages, so the caller passes the address of the PAN slot and the
// order must stay PAN, VEL, REL, MOD X, MOD Y, PITCH. MOD X lands in cutoff and MOD Y in
// resonance; 30 becomes 0.3.
seq::LevelMix levelMix(const float* v) {
    seq::LevelMix m;
    m.pan = v[0] / 100;
    m.velocity = v[1] / 100;
    m.release = v[2] / 100;
    m.cutoff = v[3] / 100;
    m.resonance = v[4] / 100;
    m.finePitch = v[5] / 100;
    return m;
}

// The result points into the vector that toolScore returns, so it is good only while that vector
// is neither changed nor destroyed.
seq::PatternScore score(const ZRPianoRoll& roll, int index) {
    Tick ticks = 0;
    const std::vector<seq::RollNote>& notes = roll.toolScore(index, &ticks);
    return {notes.data(), int32_t(notes.size()), ticks};
}

uint8_t flag(float v) {
    return v > 0.5f ? 1 : 0;
}
// Rounds instead of truncating, so a choice stored as 2.9999 still selects entry 3. Halves go away
// from zero.
int whole(float v) {
    return int(std::lround(v));
}

// What every tool's preview reads: the model, the roll, the fields' values,
// the snap unit at the range's start, the pen and the range.
struct Preview {
    seq::PianoRollModel& m;
    const ZRPianoRoll& roll;
    const float* v;
    Tick u;
    // Refers to a local of apply(), so a tool must not keep it after it returns.
    const seq::RollNote& pen;
    Tick rangeStart, rangeEnd;
};

void quantize(const Preview& c) {
    seq::QuantizeParams p;
    p.startStrength = c.v[0] / 100;
    p.sensitivity = c.v[1] / 100;
    p.durationStrength = c.v[2] / 100;
    p.mode = uint8_t(whole(c.v[3]));
    p.swing = c.v[4] / 100;
    // Slot 5 is the "Levels" heading, hence the jump from 4 to 6.
    p.levels = levelMix(c.v + 6);
    p.pattern = score(c.roll, 0);
    seq::toolQuantize(c.m, p, c.u);
}

void chop(const Preview& c) {
    seq::ChopParams p;
    // Entry 3 of the list is "1x", so subtracting 3 makes it a shift of 0; "8x faster" gives -3
    // and "8x slower" gives 3.
    p.timeShift = whole(c.v[0]) - 3;
    p.absolutePattern = flag(c.v[8]);
    p.groupNotes = flag(c.v[9]);
    p.levels = levelMix(c.v + 2);
    p.pattern = score(c.roll, 1);
    seq::toolChop(c.m, p, c.u);
}

void arpeggiate(const Preview& c) {
    seq::ArpParams p;
    p.pattern = uint8_t(whole(c.v[0]));
    p.timeShift = whole(c.v[1]) - 3;
    p.range = whole(c.v[2]);
    p.rangePattern = uint8_t(whole(c.v[3]));
    p.sync = uint8_t(whole(c.v[4]));
    p.gate = c.v[5] / 100;
    p.groupNotes = flag(c.v[13]);
    p.levels = levelMix(c.v + 7);
    p.score = score(c.roll, 2);
    seq::toolArpeggiate(c.m, p, c.u);
}

void strum(const Preview& c) {
    seq::StrumParams p;
    p.startEnabled = flag(c.v[1]);
    p.startStrength = c.v[2] / 100;
    p.startTension = c.v[3] / 100;
    p.velocityStrength = c.v[4] / 100;
    p.velocityTension = c.v[5] / 100;
    p.preserveEnd = flag(c.v[6]);
    p.triggerAhead = flag(c.v[7]);
    p.endEnabled = flag(c.v[9]);
    p.endStrength = c.v[10] / 100;
    p.endTension = c.v[11] / 100;
    p.chopChords = flag(c.v[13]);
    p.alternateDirection = flag(c.v[14]);
    seq::toolStrum(c.m, p, seq::kQuarterNoteTicks);
}

void flam(const Preview& c) {
    seq::FlamParams p;
    p.time = c.v[1] / 100;
    p.absolute = flag(c.v[2]);
    p.before = flag(c.v[3]);
    p.velocity = c.v[4] / 100;
    p.groupNotes = flag(c.v[5]);
    // The option's index doubles as the count: Drag gives 2 and Ruff 3, while "(custom)" at index
    // 0 is raised to 1.
    p.count = std::max(whole(c.v[0]), 1);
    // With the tempo in quarter notes per minute, the last argument is a tenth of a second in
    // ticks: at 120 it is 0.2 of a quarter note.
    seq::toolFlam(c.m, p, kStepTicks, Tick(c.roll.tempo * double(seq::kQuarterNoteTicks) / 600));
}

void claw(const Preview& c) {
    static constexpr int kPeriodN[] = {1, 1, 2, 4, 8}, kPeriodD[] = {2, 1, 1, 1, 1};
    static constexpr int kTrash[] = {2, 3, 4, 6, 8};
    const int period = std::clamp(whole(c.v[0]), 0, 4), trash = std::clamp(whole(c.v[1]), 0, 4);
    seq::ClawParams p;
    // Multiplies before dividing because this is integer arithmetic: 1 / 2 on its own would be 0
    // and the half-beat period would vanish.
    p.period = seq::kQuarterNoteTicks * kPeriodN[period] / kPeriodD[period];
    p.trashEvery = kTrash[trash];
    p.timeDist = c.v[2] / 100;
    p.removeShort = flag(c.v[3]);
    p.stretch = flag(c.v[4]);
    seq::toolClaw(c.m, p);
}

void limit(const Preview& c) {
    seq::LimitParams p;
    p.key = whole(c.v[0]);
    // This list starts with "(none)", so index 0 becomes -1 and index 1 becomes scale 0. The other
    // tools use the list without that entry and pass the index unchanged.
    p.scale = whole(c.v[1]) - 1;
    p.snap = uint8_t(whole(c.v[2]));
    p.wrapToBottom = flag(c.v[3]);
    p.rangeLow = whole(c.v[4]);
    p.rangeHigh = whole(c.v[5]);
    p.transpose = whole(c.v[6]);
    seq::toolLimit(c.m, p);
}

void flip(const Preview& c) {
    seq::FlipParams p;
    p.horizontal = flag(c.v[0]);
    p.preserveStartTimes = flag(c.v[1]);
    p.vertical = flag(c.v[2]);
    seq::toolFlip(c.m, p);
}

void randomize(const Preview& c) {
    seq::RandomizeParams p;
    p.patternEnabled = flag(c.v[1]);
    p.octave = whole(c.v[2]);
    p.range = whole(c.v[3]);
    p.key = whole(c.v[4]);
    p.scale = whole(c.v[5]);
    p.length = whole(c.v[6]);
    p.variation = c.v[7] / 100;
    p.population = c.v[8] / 100;
    p.stack = whole(c.v[9]);
    p.randomPortamento = flag(c.v[10]);
    p.glueSameNotes = flag(c.v[11]);
    p.seed = uint32_t(whole(c.v[12]));
    p.levelsEnabled = flag(c.v[14]);
    for (int i = 0; i < 6; ++i)
        p.amounts[i] = c.v[15 + i] / 100;
    p.resetFirst = flag(c.v[21]);
    p.bipolar = flag(c.v[22]);
    p.levelsSeed = uint32_t(whole(c.v[23]));
    seq::toolRandomize(c.m, p, c.u, c.rangeStart, c.rangeEnd, c.pen);
}

void articulate(const Preview& c) {
    seq::ArticulateParams p;
    p.multiply = c.v[1] / 100;
    // The gap is a percentage of one step: 50 gives 12 fine ticks.
    p.gap = Tick(double(c.v[2]) * double(kStepTicks) / 100);
    p.variation = c.v[3] / 100;
    p.seed = uint32_t(whole(c.v[4]));
    p.chopChords = flag(c.v[5]);
    p.useLengths = flag(c.v[6]);
    p.onlyWithSelection = flag(c.v[7]);
    seq::toolArticulate(c.m, p);
}

void riff(const Preview& c) {
    seq::RiffParams p;
    p.progressionOn = flag(c.v[0]);
    p.random.octave = whole(c.v[1]);
    p.random.range = whole(c.v[2]);
    p.random.key = whole(c.v[3]);
    p.random.scale = whole(c.v[4]);
    p.random.population = c.v[5] / 100;
    p.random.length = whole(c.v[6]);
    p.random.seed = uint32_t(whole(c.v[7]));
    p.chordsOn = flag(c.v[8]);
    p.chordSize = whole(c.v[9]);
    p.arpOn = flag(c.v[10]);
    p.arp.pattern = uint8_t(whole(c.v[11]));
    p.arp.range = whole(c.v[12]);
    p.arp.gate = c.v[13] / 100;
    p.mirrorOn = flag(c.v[14]);
    p.flip.horizontal = flag(c.v[15]);
    p.flip.vertical = flag(c.v[16]);
    p.levelsOn = flag(c.v[17]);
    // The fields show VEL before PAN, but amounts keeps PAN at 0 and VEL at 1, as in randomize(),
    // so the two indexes cross here.
    p.random.amounts[1] = c.v[18] / 100;
    p.random.amounts[0] = c.v[19] / 100;
    p.articulationOn = flag(c.v[20]);
    p.articulate.multiply = c.v[21] / 100;
    p.grooveOn = flag(c.v[22]);
    p.quantize.swing = c.v[23] / 100;
    p.fitOn = flag(c.v[24]);
    p.limit.rangeLow = whole(c.v[25]);
    p.limit.rangeHigh = whole(c.v[26]);
    p.previewUpToStep = whole(c.v[27]);
    p.workOnExisting = flag(c.v[28]);
    p.lengthBars = whole(c.v[29]);
    seq::toolRiff(c.m, p, c.u, c.pen);
}

void chordProgression(const Preview& c) {
    static constexpr int kHalves[] = {1, 2, 4};
    seq::ChordProgressionParams p;
    p.count = whole(c.v[0]);
    p.octave = whole(c.v[1]);
    // Lengths are counted in half bars to stay in integers: "1/2 bar" is 1 / 2, "Bar" 2 / 2 and "2
    // bars" 4 / 2 of the bar in force at the range's start.
    p.chordLength = c.m.sigSpanAt(c.rangeStart).barTicks * kHalves[std::clamp(whole(c.v[2]), 0, 2)] / 2;
    p.key = whole(c.v[3]);
    p.scale = whole(c.v[4]);
    p.adventurous = c.v[5] / 100;
    p.bassNote = flag(c.v[6]);
    p.voicing = whole(c.v[7]);
    p.seed = uint32_t(whole(c.v[8]));
    seq::toolChordProgression(c.m, p, c.rangeStart, c.pen);
}

using Tool = void (*)(const Preview&);

// The note tools by panel kind; the lane tools, note properties and time
// signature are the panel's own.
constexpr Tool kTools[ZRPianoRollPanel::kKindCount] = {
    quantize,   chop, arpeggiate,       strum,   flam,   claw, limit, flip, randomize, nullptr, nullptr,
    articulate, riff, chordProgression, nullptr, nullptr};

} // namespace

// Gives -1 unless the roll's target is an automation lane that exists in the model, so callers
// must test the result before indexing lanes.
int ZRPianoRollPanel::laneIndex() const {
    const int lane = roll->laneTarget - ZRPianoRoll::kLaneTargetAutomation;
    return lane >= 0 && lane < int(roll->model->lanes.size()) ? lane : -1;
}

void ZRPianoRollPanel::apply() {
    seq::PianoRollModel& m = *roll->model;
    const Tick u = roll->snapUnit(rangeStart);
    seq::RollNote pen = m.pen;
    // Works on a copy of the pen, so the fallback length of one snap unit never reaches the
    // model's own pen.
    if (pen.len <= 0) pen.len = u;
    // kind indexes the table directly and must lie within 0 to kKindCount - 1. A null entry means
    // the kind is handled by the branches below or, for 15, not at all.
    if (kTools[kind] != nullptr)
        kTools[kind]({m, *roll, values, u, pen, rangeStart, rangeEnd});
    else if (kind == 9 || kind == 10)
        applyLaneTool();
    else if (kind == 14)
        applyNoteProperties();
    roll->invalidate();
    invalidate();
}

// Scale levels on a note property or an automation lane; the LFO on a lane.
void ZRPianoRollPanel::applyLaneTool() {
    seq::PianoRollModel& m = *roll->model;
    const int target = roll->laneTarget, lane = laneIndex();
    if (kind == 9) {
        seq::ScaleLevelsParams p;
        p.center = values[0] / 100;
        p.tension = values[1] / 100;
        p.multiply = values[2] / 100;
        p.offset = values[3] / 100;
        if (target >= 0 && target <= int(seq::NoteProp::Repeat)) {
            seq::toolScaleLevels(m, p, seq::NoteProp(target));
        } else if (lane >= 0) {
            // Puts the saved events back first, so that each preview starts from the same curve
            // and dragging a slider does not pile one result on another. The LFO branch does the
            // same.
            m.lanes[size_t(lane)].events = laneBase;
            const bool span = m.hasTimeSelection();
            seq::toolScaleLevelsLane(m, p, lane, span ? m.timeSelStart : 0, span ? m.timeSelEnd : 0);
        }
        return;
    }
    if (lane < 0) return;
    seq::LfoParams p;
    p.startValue = values[1] / 100;
    p.startRange = values[2] / 100;
    // Speeds are cycles per bar and go through undivided, unlike the percentages around them.
    p.startSpeed = values[3];
    p.endEnabled = flag(values[5]);
    p.endValue = values[6] / 100;
    p.endRange = values[7] / 100;
    p.endSpeed = values[8];
    p.logSpeed = flag(values[9]);
    p.shape = uint8_t(whole(values[11]));
    p.phase = values[12] / 100;
    m.lanes[size_t(lane)].events = laneBase;
    const Tick u = roll->snapUnit(rangeStart);
    // Points are spaced a quarter of the snap unit apart. The floor of 1 matters for units under 4
    // ticks, where the integer division gives 0.
    seq::toolLfo(m, p, lane, rangeStart, rangeEnd, std::max<Tick>(1, u / 4),
                 m.sigSpanAt(rangeStart).barTicks);
}

// Every selected note takes the fields' values; a single note also its time.
void ZRPianoRollPanel::applyNoteProperties() {
    seq::PianoRollModel& m = *roll->model;
    // Must come before the loop, as it would otherwise undo the edits; commit() follows once all
    // notes are written.
    m.restoreBase();
    const float* v = values;
    // Bars are measured by the first signature span, so sigSpans must not be empty.
    const Tick bar0 = m.sigSpans.front().barTicks;
    for (seq::RollNote& n : m.notes) {
        if (!n.isSelected()) continue;
        // Pan is centred on 64: -100 gives 0, 0 gives 64 and 100 gives 128.
        n.pan = uint8_t(std::clamp(whole(v[0] / 100 * 64 + 64), 0, 128));
        n.vel = uint8_t(std::clamp(whole(v[1] / 100 * 128), 0, 128));
        n.release = uint8_t(std::clamp(whole(v[2] / 100 * 128), 0, 128));
        // The modulation values are centred on 128, so -100 to 100 maps to 1 to 255.
        n.cutoff = uint8_t(std::clamp(whole(v[3] / 100 * 127 + 128), 0, 255));
        n.resonance = uint8_t(std::clamp(whole(v[4] / 100 * 127 + 128), 0, 255));
        // Stored in units of 10 cents around 120: 50 cents gives 125, and -1200 gives 0.
        n.fine = uint8_t(std::clamp(whole(v[5] / 10 + 120), 0, 240));
        n.color = uint8_t(std::clamp(whole(v[8]) - 1, 0, 15));
        // Clears just the two low bits before setting them again, so the note's other flags
        // survive.
        n.flags = uint8_t((n.flags & ~3) | (flag(v[6]) ? seq::RollNote::Slide : 0) |
                          (flag(v[7]) ? seq::RollNote::Portamento : 0));
        if (!singleNote) continue;
        // Bars and steps count from 1 but ticks from 0: bar 1, step 1, tick 0 is position 0, and
        // bar 2, step 3, tick 12 is one bar plus two and a half steps.
        n.pos = (whole(v[10]) - 1) * bar0 + (whole(v[11]) - 1) * kStepTicks + whole(v[12]) * kFineTicks;
        // Durations count from 0 in all three parts, so nothing is subtracted.
        n.len = whole(v[13]) * bar0 + whole(v[14]) * kStepTicks + whole(v[15]) * kFineTicks;
    }
    m.commit();
}

} // namespace zr
