#include "zraudio/seq/roll_generators.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <algorithm>
#include <cmath>

// The panel's preview: the kind's tool run with the fields' values.

namespace zr {

namespace {

using seq::Tick;

constexpr Tick kStepTicks = 0x0C000000, kFineTicks = 0x00800000;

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

seq::PatternScore score(const ZRPianoRoll& roll, int index) {
    Tick ticks = 0;
    const std::vector<seq::RollNote>& notes = roll.toolScore(index, &ticks);
    return {notes.data(), int32_t(notes.size()), ticks};
}

uint8_t flag(float v) {
    return v > 0.5f ? 1 : 0;
}
int whole(float v) {
    return int(std::lround(v));
}

} // namespace

int ZRPianoRollPanel::laneIndex() const {
    const int lane = roll->laneTarget - ZRPianoRoll::kLaneTargetAutomation;
    return lane >= 0 && lane < int(roll->model->lanes.size()) ? lane : -1;
}

void ZRPianoRollPanel::apply() {
    seq::PianoRollModel& m = *roll->model;
    const Tick u = roll->snapUnit(rangeStart);
    seq::RollNote pen = m.pen;
    if (pen.len <= 0) pen.len = u;
    const float* v = values;
    switch (kind) {
    case 0: {
        seq::QuantizeParams p;
        p.startStrength = v[0] / 100;
        p.sensitivity = v[1] / 100;
        p.durationStrength = v[2] / 100;
        p.mode = uint8_t(whole(v[3]));
        p.swing = v[4] / 100;
        p.levels = levelMix(v + 6);
        p.pattern = score(*roll, 0);
        seq::toolQuantize(m, p, u);
        break;
    }
    case 1: {
        seq::ChopParams p;
        p.timeShift = whole(v[0]) - 3;
        p.absolutePattern = flag(v[8]);
        p.groupNotes = flag(v[9]);
        p.levels = levelMix(v + 2);
        p.pattern = score(*roll, 1);
        seq::toolChop(m, p, u);
        break;
    }
    case 2: {
        seq::ArpParams p;
        p.pattern = uint8_t(whole(v[0]));
        p.timeShift = whole(v[1]) - 3;
        p.range = whole(v[2]);
        p.rangePattern = uint8_t(whole(v[3]));
        p.sync = uint8_t(whole(v[4]));
        p.gate = v[5] / 100;
        p.groupNotes = flag(v[13]);
        p.levels = levelMix(v + 7);
        p.score = score(*roll, 2);
        seq::toolArpeggiate(m, p, u);
        break;
    }
    case 3: {
        seq::StrumParams p;
        p.startEnabled = flag(v[1]);
        p.startStrength = v[2] / 100;
        p.startTension = v[3] / 100;
        p.velocityStrength = v[4] / 100;
        p.velocityTension = v[5] / 100;
        p.preserveEnd = flag(v[6]);
        p.triggerAhead = flag(v[7]);
        p.endEnabled = flag(v[9]);
        p.endStrength = v[10] / 100;
        p.endTension = v[11] / 100;
        p.chopChords = flag(v[13]);
        p.alternateDirection = flag(v[14]);
        seq::toolStrum(m, p, seq::kQuarterNoteTicks);
        break;
    }
    case 4: {
        seq::FlamParams p;
        p.time = v[1] / 100;
        p.absolute = flag(v[2]);
        p.before = flag(v[3]);
        p.velocity = v[4] / 100;
        p.groupNotes = flag(v[5]);
        p.count = std::max(whole(v[0]), 1);
        seq::toolFlam(m, p, kStepTicks, Tick(roll->tempo * double(seq::kQuarterNoteTicks) / 600));
        break;
    }
    case 5: {
        static constexpr int kPeriodN[] = {1, 1, 2, 4, 8}, kPeriodD[] = {2, 1, 1, 1, 1};
        static constexpr int kTrash[] = {2, 3, 4, 6, 8};
        const int period = std::clamp(whole(v[0]), 0, 4), trash = std::clamp(whole(v[1]), 0, 4);
        seq::ClawParams p;
        p.period = seq::kQuarterNoteTicks * kPeriodN[period] / kPeriodD[period];
        p.trashEvery = kTrash[trash];
        p.timeDist = v[2] / 100;
        p.removeShort = flag(v[3]);
        p.stretch = flag(v[4]);
        seq::toolClaw(m, p);
        break;
    }
    case 6: {
        seq::LimitParams p;
        p.key = whole(v[0]);
        p.scale = whole(v[1]) - 1;
        p.snap = uint8_t(whole(v[2]));
        p.wrapToBottom = flag(v[3]);
        p.rangeLow = whole(v[4]);
        p.rangeHigh = whole(v[5]);
        p.transpose = whole(v[6]);
        seq::toolLimit(m, p);
        break;
    }
    case 7: {
        seq::FlipParams p;
        p.horizontal = flag(v[0]);
        p.preserveStartTimes = flag(v[1]);
        p.vertical = flag(v[2]);
        seq::toolFlip(m, p);
        break;
    }
    case 8: {
        seq::RandomizeParams p;
        p.patternEnabled = flag(v[1]);
        p.octave = whole(v[2]);
        p.range = whole(v[3]);
        p.key = whole(v[4]);
        p.scale = whole(v[5]);
        p.length = whole(v[6]);
        p.variation = v[7] / 100;
        p.population = v[8] / 100;
        p.stack = whole(v[9]);
        p.randomPortamento = flag(v[10]);
        p.glueSameNotes = flag(v[11]);
        p.seed = uint32_t(whole(v[12]));
        p.levelsEnabled = flag(v[14]);
        for (int i = 0; i < 6; ++i)
            p.amounts[i] = v[15 + i] / 100;
        p.resetFirst = flag(v[21]);
        p.bipolar = flag(v[22]);
        p.levelsSeed = uint32_t(whole(v[23]));
        seq::toolRandomize(m, p, u, rangeStart, rangeEnd, pen);
        break;
    }
    case 9:
    case 10:
        applyLaneTool();
        break;
    case 11: {
        seq::ArticulateParams p;
        p.multiply = v[1] / 100;
        p.gap = Tick(double(v[2]) * double(kStepTicks) / 100);
        p.variation = v[3] / 100;
        p.seed = uint32_t(whole(v[4]));
        p.chopChords = flag(v[5]);
        p.useLengths = flag(v[6]);
        p.onlyWithSelection = flag(v[7]);
        seq::toolArticulate(m, p);
        break;
    }
    case 12: {
        seq::RiffParams p;
        p.progressionOn = flag(v[0]);
        p.random.octave = whole(v[1]);
        p.random.range = whole(v[2]);
        p.random.key = whole(v[3]);
        p.random.scale = whole(v[4]);
        p.random.population = v[5] / 100;
        p.random.length = whole(v[6]);
        p.random.seed = uint32_t(whole(v[7]));
        p.chordsOn = flag(v[8]);
        p.chordSize = whole(v[9]);
        p.arpOn = flag(v[10]);
        p.arp.pattern = uint8_t(whole(v[11]));
        p.arp.range = whole(v[12]);
        p.arp.gate = v[13] / 100;
        p.mirrorOn = flag(v[14]);
        p.flip.horizontal = flag(v[15]);
        p.flip.vertical = flag(v[16]);
        p.levelsOn = flag(v[17]);
        p.random.amounts[1] = v[18] / 100;
        p.random.amounts[0] = v[19] / 100;
        p.articulationOn = flag(v[20]);
        p.articulate.multiply = v[21] / 100;
        p.grooveOn = flag(v[22]);
        p.quantize.swing = v[23] / 100;
        p.fitOn = flag(v[24]);
        p.limit.rangeLow = whole(v[25]);
        p.limit.rangeHigh = whole(v[26]);
        p.previewUpToStep = whole(v[27]);
        p.workOnExisting = flag(v[28]);
        p.lengthBars = whole(v[29]);
        seq::toolRiff(m, p, u, pen);
        break;
    }
    case 13: {
        static constexpr int kHalves[] = {1, 2, 4};
        seq::ChordProgressionParams p;
        p.count = whole(v[0]);
        p.octave = whole(v[1]);
        p.chordLength = m.sigSpanAt(rangeStart).barTicks * kHalves[std::clamp(whole(v[2]), 0, 2)] / 2;
        p.key = whole(v[3]);
        p.scale = whole(v[4]);
        p.adventurous = v[5] / 100;
        p.bassNote = flag(v[6]);
        p.voicing = whole(v[7]);
        p.seed = uint32_t(whole(v[8]));
        seq::toolChordProgression(m, p, rangeStart, pen);
        break;
    }
    case 14:
        applyNoteProperties();
        break;
    default:
        break;
    }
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
    seq::toolLfo(m, p, lane, rangeStart, rangeEnd, std::max<Tick>(1, u / 4),
                 m.sigSpanAt(rangeStart).barTicks);
}

// Every selected note takes the fields' values; a single note also its time.
void ZRPianoRollPanel::applyNoteProperties() {
    seq::PianoRollModel& m = *roll->model;
    m.restoreBase();
    const float* v = values;
    const Tick bar0 = m.sigSpans.front().barTicks;
    for (seq::RollNote& n : m.notes) {
        if (!n.isSelected()) continue;
        n.pan = uint8_t(std::clamp(whole(v[0] / 100 * 64 + 64), 0, 128));
        n.vel = uint8_t(std::clamp(whole(v[1] / 100 * 128), 0, 128));
        n.release = uint8_t(std::clamp(whole(v[2] / 100 * 128), 0, 128));
        n.cutoff = uint8_t(std::clamp(whole(v[3] / 100 * 127 + 128), 0, 255));
        n.resonance = uint8_t(std::clamp(whole(v[4] / 100 * 127 + 128), 0, 255));
        n.fine = uint8_t(std::clamp(whole(v[5] / 10 + 120), 0, 240));
        n.color = uint8_t(std::clamp(whole(v[8]) - 1, 0, 15));
        n.flags = uint8_t((n.flags & ~3) | (flag(v[6]) ? seq::RollNote::Slide : 0) |
                          (flag(v[7]) ? seq::RollNote::Portamento : 0));
        if (!singleNote) continue;
        n.pos = (whole(v[10]) - 1) * bar0 + (whole(v[11]) - 1) * kStepTicks + whole(v[12]) * kFineTicks;
        n.len = whole(v[13]) * bar0 + whole(v[14]) * kStepTicks + whole(v[15]) * kFineTicks;
    }
    m.commit();
}

} // namespace zr
