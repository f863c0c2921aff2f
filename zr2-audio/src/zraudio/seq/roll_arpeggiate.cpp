/*
 * Replaces held chords with arpeggiated notes. The starts and ends of the source notes cut time
 * into intervals with a constant chord; ArpWalk fills each one by stepping through the pattern's
 * pieces, or through one plain piece per grid step. Sources are pointers into model.notes, so
 * results collect in a separate array that replaces the notes only at the end. Undo is opened by
 * toolArpeggiate, not by arpApply.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_timing_tools.h"

#include <algorithm>

namespace zr::seq {
namespace {

// One pattern note with its times already scaled. keyOffset is relative to key 60, and source
// supplies the levels to mix in.
struct ArpPiece {
    Tick start;
    Tick len;
    int keyOffset;
    bool noOctave;
    bool fullLength;
    RollNote source;
};

// Step scale for timeShift -3..3, as num / den.
struct Scale {
    Tick num, den;
};
Scale arpScale(int timeShift) {
    static const Scale scales[] = {{1, 8}, {1, 4}, {1, 2}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
    if (timeShift < -3 || timeShift > 3)
        return {1, 1};
    return scales[timeShift + 3];
}
// Multiplies before dividing to keep precision; the rest is cut off, so 100 at 1/8 gives 12.
Tick scaled(Tick t, Scale s) { return t * s.num / s.den; }

// The pattern's pieces and the step they repeat on; one plain piece per
// grid step when there is no usable pattern. mixing tells which it was.
std::vector<ArpPiece> arpPieces(const ArpParams& params, const PianoRollModel& model, Tick& step, bool& mixing) {
    std::vector<ArpPiece> pieces;
    mixing = false;
    if (params.score.present()) {
        Scale f = arpScale(params.timeShift);
        Tick cycle = patternLength(params.score, model);
        for (const RollNote& n : params.score) {
            if (n.color == kPatternLengthColor)
                continue;
            // A pattern note on key 67 plays 7 above the chord note. One that starts at 0 and
            // lasts the whole cycle is full length; that test uses unscaled times on both sides.
            ArpPiece p{scaled(n.pos, f), scaled(n.len, f), n.key - 60, n.color == 8, n.pos == 0 && n.len >= cycle, n};
            // Scaling down can leave nothing: a length of 4 at 1/8 becomes 0.
            if (p.len > 0)
                pieces.push_back(p);
        }
        if (!pieces.empty() && scaled(cycle, f) > 0) {
            // Replaces the caller's grid step, which the plain piece below would otherwise use.
            step = scaled(cycle, f);
            mixing = true;
            return pieces;
        }
        pieces.clear();
    }
    pieces.push_back({0, step, 0, false, false, defaultToolNote()});
    return pieces;
}

struct ArpWalk {
    const ArpParams& params;
    PianoRollModel& model;
    const std::vector<ArpPiece>& pieces;
    Tick step;
    bool mixing;
    std::vector<RollNote>& out;

    void emit(const RollNote& from, int key, Tick pos, Tick len, uint16_t group, const ArpPiece* piece) {
        RollNote n = from;
        n.id = model.nextId++;
        n.key = uint8_t(key);
        n.pos = pos;
        n.len = len;
        // Group 0 means the result keeps its source's group.
        n.group = group ? group : from.group;
        if (piece && mixing)
            mixLevels(n, piece->source, params.levels);
        out.push_back(n);
    }

    void interval(const std::vector<const RollNote*>& chord, Tick u, Tick v, Tick anchor, uint16_t group) {
        // A full-length piece holds the whole chord across the interval at its own keys and takes
        // no part in the walk below.
        bool anyFull = std::any_of(pieces.begin(), pieces.end(), [](const ArpPiece& p) { return p.fullLength; });
        if (anyFull)
            for (const RollNote* n : chord)
                emit(*n, n->key, u, v - u, group, nullptr);

        const int count = int(pieces.size()), size = int(chord.size());
        const int range = std::clamp(params.range, 1, 8);
        const float gate = std::clamp(params.gate, 0.02f, 1.f);
        // Starts on the last step line at or before u, which needs anchor at or before u: with
        // anchor 0, step 96 and u 100 it is 96. Pieces that fall before u are skipped below.
        for (Tick g = u - (u - anchor) % step; g < v; g += step) {
            for (int i = 0; i < count; ++i) {
                const ArpPiece& p = pieces[size_t(i)];
                Tick at = g + p.start;
                if (p.fullLength || at < u || at >= v)
                    continue;
                // Counts pieces from the anchor, not from u, so the walk runs on across chord
                // changes unless the anchor moves. Skipped pieces use up their number too.
                Tick m = i + count * ((g - anchor) / step);
                Tick sweepLen = Tick(range) * size;
                // One sweep passes all chord notes in each octave. With 3 notes and range 2 a
                // sweep is 6 long, so m 11 is sweep 1, r 5, note 2, octave 1. If both patterns
                // alternate, the odd sweep turns that into note 0, octave 0.
                Tick sweep = m / sweepLen, r = m - sweep * sweepLen;
                int noteIndex = int(r % size), octave = int(r / size);
                bool odd = (sweep & 1) != 0;
                if (params.pattern == ArpParams::Flipped || (params.pattern == ArpParams::Alternate && odd))
                    noteIndex = size - 1 - noteIndex;
                if (params.rangePattern == ArpParams::Flipped || (params.rangePattern == ArpParams::Alternate && odd))
                    octave = range - 1 - octave;
                const RollNote& src = *chord[size_t(noteIndex)];
                int key = src.key + p.keyOffset + (p.noOctave ? 0 : 12 * octave);
                // Notes beyond the keyboard are left out, not moved, so the rhythm of the others
                // stays.
                if (key < 0 || key >= kRollKeyCount)
                    continue;
                // With gate 0.5 a piece of 96 sounds for 48, or for 30 when the interval ends 30
                // ticks later, and for at least 1.
                Tick len = std::max(std::min(Tick(double(gate) * double(p.len)), v - at), Tick(1));
                emit(src, key, at, len, group, &p);
            }
        }
    }
};

std::vector<const RollNote*> chordOver(const std::vector<const RollNote*>& sources, Tick u, Tick v) {
    std::vector<const RollNote*> chord;
    // Starts and ends of all sources are interval bounds, so a note covers an interval fully or
    // not at all.
    for (const RollNote* n : sources)
        if (n->pos <= u && n->end() >= v)
            chord.push_back(n);
    std::stable_sort(chord.begin(), chord.end(), keyLess);
    return chord;
}

} // namespace

void arpApply(PianoRollModel& model, const ArpParams& params, Tick grid) {
    std::vector<const RollNote*> sources;
    std::vector<RollNote> out;
    bool all = model.selectedCount == 0;
    for (const RollNote& n : model.notes) {
        // Unselected notes, slides and notes without length pass through unchanged.
        if ((all || n.isSelected()) && n.len >= 1 && !(n.flags & RollNote::Slide))
            sources.push_back(&n);
        else
            out.push_back(n);
    }
    Scale s = arpScale(std::clamp(params.timeShift, -3, 3));
    Tick step = scaled(grid, s);
    if (sources.empty() || step < 1) {
        model.commit();
        return;
    }
    bool mixing = false;
    std::vector<ArpPiece> pieces = arpPieces(params, model, step, mixing);

    std::vector<Tick> bounds;
    for (const RollNote* n : sources) {
        bounds.push_back(n->pos);
        bounds.push_back(n->end());
    }
    std::sort(bounds.begin(), bounds.end());
    // Without duplicates, no interval is empty.
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    ArpWalk walk{params, model, pieces, step, mixing, out};
    Tick anchor = sources.front()->pos;
    uint16_t group = 0;
    std::vector<const RollNote*> previous;
    bool hadChord = false;
    for (size_t b = 0; b + 1 < bounds.size(); ++b) {
        Tick u = bounds[b], v = bounds[b + 1];
        std::vector<const RollNote*> chord = chordOver(sources, u, v);
        if (chord.empty()) {
            hadChord = false;
            continue;
        }
        // After a silence a new run begins, with a fresh group if wanted. Only SyncTime keeps the
        // anchor at the first source's start; SyncChord also moves it when the chord changes
        // within a run.
        if (!hadChord) {
            group = params.groupNotes ? model.newGroup() : 0;
            if (params.sync != ArpParams::SyncTime)
                anchor = u;
        } else if (params.sync == ArpParams::SyncChord && chord != previous) {
            anchor = u;
        }
        walk.interval(chord, u, v, anchor, group);
        previous = std::move(chord);
        hadChord = true;
    }
    // From here the source and chord pointers are no longer valid. The results were not written in
    // start order, so commit has to sort them.
    model.notes = std::move(out);
    model.commit();
}

void toolArpeggiate(PianoRollModel& model, const ArpParams& params, Tick grid) {
    model.beginPreviewEdit("Arpeggiate");
    arpApply(model, params, grid);
}

} // namespace zr::seq
