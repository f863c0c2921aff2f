/*
 * Fills a stretch of the roll with random notes drawn from a scale, and shifts note levels by
 * random amounts. randomizeApply clears the range, lets generate lay down notes on keys from
 * pitchPool, may glue them, then runs randomizeLevels over them and the eligible older notes.
 * Pattern and levels draw from separate streams, so a new seed for one leaves the other's draws
 * alone. The order of draws decides the result: adding or moving one changes what an existing seed
 * produces.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_random.h"
#include "zraudio/seq/roll_scales.h"
#include "zraudio/seq/roll_shaping_tools.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {
namespace {

// Keeps the level stream apart from the pattern stream of the same seed.
constexpr uint32_t kLevelSeedMix = 0x5BD1E995;
constexpr int kMaxStack = 8;

// The keys run from the key's pitch class in the chosen octave to the same class range octaves
// higher, both ends included: key 0, octave 4, range 3 spans 48 to 84, cut at the roll's top. An
// octave above the roll gives an empty pool.
std::vector<int> pitchPool(const RandomizeParams& p) {
    bool scaled = p.scale >= 0 && p.scale < numRollScales();
    uint16_t mask = scaled ? rollScaleMask(p.key, p.scale) : kAllPitchClasses;
    int low = ((p.key % 12) + 12) % 12 + 12 * p.octave;
    int high = std::min(low + 12 * std::max(p.range, 1), kRollKeyCount - 1);
    std::vector<int> pool;
    for (int k = std::max(low, 0); k <= high; ++k)
        if ((mask >> (k % 12)) & 1)
            pool.push_back(k);
    return pool;
}

// The cast drops the fraction, so length 4 gives 3 or 4 at variation -0.5, and 4 to 6 at 0.5.
// Without variation no number is drawn.
Tick stepsLong(const RandomizeParams& p, RollRandom& random) {
    Tick y = std::max(p.length, 1);
    if (p.variation < 0)
        return y - Tick(random.uniform() * double(-p.variation) * double(y));
    if (p.variation > 0)
        return y + Tick(random.uniform() * double(p.variation) * double(y) + 0.5);
    return y;
}

std::vector<RollNote> generate(PianoRollModel& model, const RandomizeParams& p, Tick grid, Tick rangeStart,
                               Tick rangeEnd, const RollNote& templateNote) {
    std::vector<RollNote> made;
    std::vector<int> pool = pitchPool(p);
    if (pool.empty())
        return made;
    RollRandom random(p.seed);
    const int stack = std::min(std::max(p.stack, 1), kMaxStack);
    for (Tick t = rangeStart; t < rangeEnd;) {
        // uniform() stays below 1, so a population of 1 starts notes at each step reached and 0 at
        // none.
        if (p.population <= random.uniform()) {
            t += grid;
            continue;
        }
        Tick len = std::min(grid * std::max(stepsLong(p, random), Tick(1)), rangeEnd - t);
        int drawn[kMaxStack];
        for (int i = 0; i < stack; ++i) {
            drawn[i] = pool[random.below(uint32_t(pool.size()))];
            // A key drawn twice is dropped, not drawn again, so a chord may hold fewer notes than
            // stack.
            if (std::find(drawn, drawn + i, drawn[i]) != drawn + i)
                continue;
            RollNote n = templateNote;
            n.id = model.nextId++;
            n.group = 0;
            n.setFlag(RollNote::Portamento | RollNote::Selected, false);
            n.pos = t;
            n.len = len;
            n.key = uint8_t(drawn[i]);
            if (p.randomPortamento && (random.next() & 0x100))
                n.setFlag(RollNote::Portamento, true);
            made.push_back(n);
        }
        // The next draw waits for these notes to end, which keeps made in order of start, as
        // glueSameKeys needs.
        t += len;
    }
    return made;
}

// Each note takes in the later ones of its key that start where it ends.
void glueSameKeys(std::vector<RollNote>& made) {
    for (size_t i = 0; i < made.size(); ++i) {
        if (made[i].len < 0)
            continue;
        for (size_t j = i + 1; j < made.size(); ++j) {
            if (made[j].len >= 0 && made[j].key == made[i].key && made[j].pos == made[i].end()) {
                // The growing end joins a whole chain in one pass: notes of one key at 0, 24 and
                // 48, each 24 long, become one of 72. Length -1 marks a note as taken until the
                // erase below.
                made[i].len += made[j].len;
                made[j].len = -1;
            }
        }
    }
    std::erase_if(made, [](const RollNote& n) { return n.len < 0; });
}

void randomizeLevels(RollNote& n, const RandomizeParams& p, RollRandom& random) {
    for (int prop = 0; prop < 6; ++prop) {
        NoteProp np = NoteProp(prop);
        const NotePropInfo& info = notePropInfo(np);
        if (p.resetFirst)
            setNoteProp(n, np, info.def);
        float amount = p.amounts[prop];
        // A zero amount draws nothing, so switching one property on changes the values the later
        // ones get.
        if (amount == 0)
            continue;
        double u = random.uniform();
        double v = p.bipolar ? 2 * u - 1 : u;
        // For a property spanning 0 to 128 and an amount of 0.25, u = 0.75 adds 24, or 16 when
        // bipolar.
        setNoteProp(n, np, getNoteProp(n, np) + int(std::lround(v * amount * (info.max - info.min))));
    }
}

} // namespace

// templateNote must not refer to an element of model.notes, as the erase can overwrite it before
// generate copies it.
void randomizeApply(PianoRollModel& model, const RandomizeParams& params, Tick grid, Tick rangeStart, Tick rangeEnd,
                    const RollNote& templateNote) {
    bool hadSelection = model.selectedCount > 0;
    size_t firstMade = model.notes.size();
    if (rangeStart < rangeEnd && grid > 0 && params.patternEnabled) {
        // Only the start counts: a note that begins before the range and reaches into it stays.
        std::erase_if(model.notes, [&](const RollNote& n) { return n.pos >= rangeStart && n.pos < rangeEnd; });
        std::vector<RollNote> made = generate(model, params, grid, rangeStart, rangeEnd, templateNote);
        if (params.glueSameNotes)
            glueSameKeys(made);
        // Set again after the erase, since it must be the index of the first new note.
        firstMade = model.notes.size();
        model.notes.insert(model.notes.end(), made.begin(), made.end());
    }
    if (params.levelsEnabled) {
        RollRandom random(params.levelsSeed ^ kLevelSeedMix);
        for (size_t i = 0; i < model.notes.size(); ++i) {
            RollNote& n = model.notes[i];
            // New notes get levels whatever the selection; older ones get them if selected, or if
            // nothing was selected at the start.
            if (i >= firstMade || !hadSelection || n.isSelected())
                randomizeLevels(n, params, random);
        }
    }
    model.commit();
}

void toolRandomize(PianoRollModel& model, const RandomizeParams& params, Tick grid, Tick rangeStart, Tick rangeEnd,
                   const RollNote& templateNote) {
    model.beginPreviewEdit("Randomize");
    randomizeApply(model, params, grid, rangeStart, rangeEnd, templateNote);
}

} // namespace zr::seq
