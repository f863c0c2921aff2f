/*
 * Generates notes: a riff built by running the tools' passes in sequence, and a seeded chord
 * progression. Degrees is the shared base, turning scale degrees into keys and back so that chords
 * can be stacked in scale steps. Each riff stage works on the notes the earlier ones left, so
 * their order shapes the result. The progression adds its chords to the notes already in the
 * model.
 */
#include "zraudio/seq/roll_generators.h"

#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_random.h"
#include "zraudio/seq/roll_scales.h"

#include <algorithm>

namespace zr::seq {
namespace {

constexpr int kMaxChordNotesAdded = 4;
constexpr int kMaxProgression = 64;

// Stock walks of scale degrees; the seed picks one.
const int kWalks[8][4] = {{0, 4, 5, 3}, {0, 5, 3, 4}, {5, 3, 0, 4}, {0, 3, 4, 3},
                          {1, 4, 0, 0}, {0, 2, 3, 4}, {0, 3, 1, 4}, {5, 4, 3, 4}};

// Rounds towards minus infinity for a positive b, so keys below the base land in the octave
// beneath: floorDiv(-1, 7) is -1 where plain division gives 0.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Degrees of one scale above a base key, counted across octaves.
struct Degrees {
    int steps[12];
    int count;
    int base;

    Degrees(int scale, int baseKey) : base(baseKey) {
        count = scaleIntervals(rollScale(std::clamp(scale, 0, numRollScales() - 1)).mask, steps);
    }
    // In a seven-step major scale, degree 8 is one octave plus step 1, so base + 14, and degree -1
    // is base - 1. An empty scale yields the base instead of dividing by zero.
    int key(int degree) const {
        if (count == 0)
            return base;
        int octave = floorDiv(degree, count);
        return base + 12 * octave + steps[degree - octave * count];
    }
    // The degree of key, false when its pitch class is not in the scale.
    bool degreeOf(int key, int& degree) const {
        int u = key - base, octave = floorDiv(u, 12);
        const int* at = std::find(steps, steps + count, u - 12 * octave);
        if (at == steps + count)
            return false;
        degree = int(at - steps) + count * octave;
        return true;
    }
};

bool validKey(int key) { return key >= 0 && key < kRollKeyCount; }

void addChords(PianoRollModel& model, const RiffParams& params) {
    Degrees degrees(params.random.scale, ((params.random.key % 12) + 12) % 12);
    // The count is taken before anything is appended, so added chord tones do not grow chords of
    // their own. Notes are reached by index because push_back can move the storage.
    size_t count = model.notes.size();
    for (size_t i = 0; i < count; ++i) {
        int degree;
        if (!degrees.degreeOf(model.notes[i].key, degree))
            continue;
        for (int k = 1; k < params.chordSize && k <= kMaxChordNotesAdded; ++k) {
            // Two scale steps make a third. The degree advances even when the key is past the top
            // and gets skipped.
            degree += 2;
            int key = degrees.key(degree);
            if (key >= kRollKeyCount)
                continue;
            RollNote n = model.notes[i];
            n.id = model.nextId++;
            n.key = uint8_t(key);
            model.notes.push_back(n);
        }
    }
    model.commit();
}

} // namespace

void toolRiff(PianoRollModel& model, const RiffParams& params, Tick grid, const RollNote& templateNote) {
    model.beginPreviewEdit("Riff machine");
    const Tick length = model.sigSpans.front().barTicks * std::max(params.lengthBars, 1);
    // A stage needs both its flag and a high enough preview step: with previewUpToStep 3, stages 4
    // to 8 are skipped.
    auto on = [&](uint8_t flag, int stage) { return flag && params.previewUpToStep >= stage; };
    if (on(params.progressionOn, 1) && !params.workOnExisting) {
        model.notes.clear();
        model.commit();
        RandomizeParams pattern = params.random;
        pattern.patternEnabled = 1;
        pattern.levelsEnabled = 0;
        randomizeApply(model, pattern, grid, 0, length, templateNote);
    }
    if (on(params.chordsOn, 2))
        addChords(model, params);
    if (on(params.arpOn, 3))
        arpApply(model, params.arp, grid);
    if (on(params.mirrorOn, 4))
        flipApply(model, params.flip);
    // Stage 1 ran with levels switched off and this one runs with the pattern switched off, so the
    // two halves of the same random settings can be previewed apart.
    if (on(params.levelsOn, 5)) {
        RandomizeParams levels = params.random;
        levels.patternEnabled = 0;
        levels.levelsEnabled = 1;
        randomizeApply(model, levels, grid, 0, length, templateNote);
    }
    if (on(params.articulationOn, 6))
        articulateApply(model, params.articulate);
    if (on(params.grooveOn, 7))
        quantizeApply(model, params.quantize, grid);
    if (on(params.fitOn, 8))
        limitApply(model, params.limit);
    model.commit();
}

void toolChordProgression(PianoRollModel& model, const ChordProgressionParams& params, Tick start,
                          const RollNote& templateNote) {
    model.beginPreviewEdit("Chord progression");
    // The key is reduced to a pitch class first, so key -1 counts as 11; octave 4 then puts pitch
    // class 0 at key 48.
    Degrees degrees(params.scale, ((params.key % 12) + 12) % 12 + 12 * params.octave);
    const uint32_t choices = uint32_t(std::max(degrees.count, 1));
    RollRandom random(params.seed);
    const int* walk = kWalks[random.next() & 7];
    const int chords = std::clamp(params.count, 1, kMaxProgression);
    for (int i = 0; i < chords; ++i) {
        // The modulo keeps the stock degree inside short scales: degree 5 in a five-step scale
        // becomes 0. Having at least one choice avoids a modulo by zero.
        int degree = walk[i % 4] % int(choices);
        bool seventh = false;
        // The draws follow a fixed order, so adding or moving one changes the progressions that
        // existing seeds produce. Leaving the walk also sets the threshold for a seventh, 0.625
        // when adventurous is 0.25.
        if (params.adventurous > random.uniform()) {
            degree = int(random.below(choices));
            seventh = random.uniform() < 0.5 + 0.5 * double(params.adventurous);
        }
        // The root must stay at index 0 and the third at index 1, as the voicings below address
        // them by position. Open turns offsets 0, 4, 7 into 0, 16, 7.
        std::vector<int> tones = {degrees.key(degree), degrees.key(degree + 2), degrees.key(degree + 4)};
        if (seventh || params.voicing == ChordProgressionParams::Stacked)
            tones.push_back(degrees.key(degree + 6));
        if (params.voicing == ChordProgressionParams::Octave)
            tones.push_back(tones[0] + 12);
        if (params.voicing == ChordProgressionParams::Open)
            tones[1] += 12;
        if (params.bassNote)
            tones.push_back(tones[0] - 12);

        uint16_t group = model.newGroup();
        for (int key : tones) {
            // Octave and bass settings can push a tone off the keyboard, and the cast to uint8_t
            // would wrap it to a wrong key.
            if (!validKey(key))
                continue;
            RollNote n = templateNote;
            n.pos = start + i * params.chordLength;
            n.len = params.chordLength;
            n.id = model.nextId++;
            n.group = group;
            n.key = uint8_t(key);
            n.setFlag(RollNote::Selected, false);
            model.notes.push_back(n);
        }
    }
    model.commit();
}

} // namespace zr::seq
