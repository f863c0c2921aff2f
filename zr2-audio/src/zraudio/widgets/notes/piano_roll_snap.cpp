/*
 * Maps raw ticks to grid lines, note edges or markers, and raw keys to scale keys. The effective
 * snap mode picks the path: fixed note values take their unit from the signature span at the tick,
 * events and markers search for a near edge, and the remaining modes use a grid that follows the
 * horizontal zoom. Grid lines are counted from the start of the signature span, so they restart at
 * each signature change.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include "zraudio/seq/roll_scales.h"

#include <algorithm>
#include <cstdlib>

// How the piano roll turns raw ticks and keys into edited ones.

namespace zr {

namespace {

using Tick = seq::Tick;

// Relies on the enumerators from SnapSixthStep to SnapBar being contiguous and all note values;
// one added between them without a case in fixedUnit would count as a bar.
bool isFixedSnap(int s) { return s >= ZRPianoRoll::SnapSixthStep && s <= ZRPianoRoll::SnapBar; }

// The unit of a fixed note-value snap in the signature span in force.
Tick fixedUnit(int s, const seq::RollSigSpan& span) {
    // Integer division can reach 0 for short beats: 16 / 24 gives 0. Callers handle that in their
    // own ways.
    const Tick beat = span.beatTicks;
    switch (s) {
    case ZRPianoRoll::SnapSixthStep: return beat / 24;
    case ZRPianoRoll::SnapQuarterStep: return beat / 16;
    case ZRPianoRoll::SnapThirdStep: return beat / 12;
    case ZRPianoRoll::SnapHalfStep: return beat / 8;
    case ZRPianoRoll::SnapStep:
    case ZRPianoRoll::SnapQuarterBeat: return beat / 4;
    case ZRPianoRoll::SnapSixthBeat: return beat / 6;
    case ZRPianoRoll::SnapThirdBeat: return beat / 3;
    case ZRPianoRoll::SnapHalfBeat: return beat / 2;
    case ZRPianoRoll::SnapBeat: return beat;
    default: return span.barTicks;
    }
}

// A candidate edge replaces the best one when strictly closer.
struct NearestEdge {
    Tick tick;
    Tick best;
    Tick result;

    void offerNote(const seq::RollNote& n) {
        const Tick ds = std::llabs(n.pos - tick), de = std::llabs(n.end() - tick);
        // The end wins when strictly nearer than the start, so a tie goes to the start. With tick
        // 100, best 20 and a note from 90 to 108, the distances are 10 and 8 and the result
        // becomes 108.
        if (de < std::min(ds, best)) {
            result = n.end();
            best = de;
        } else if (ds < best) {
            result = n.pos;
            best = ds;
        }
    }
};

} // namespace

// Finds a spacing of at least 9 units on screen by doubling. The cap of 64 bars ends the loops
// even at a zoom where that width is never reached.
Tick ZRPianoRoll::gridTicksAt(Tick tick) const {
    const int s = effectiveSnap();
    const seq::RollSigSpan& span = model->sigSpanAt(tick);
    const double least = units(9);
    const Tick most = 64 * span.barTicks;
    Tick u = 0;
    if (isFixedSnap(s)) {
        u = fixedUnit(s, span);
        if (u >= 1) {
            // Doubling keeps each coarser line on a line of the chosen value. At 0.1 pixels per
            // tick and a least width of 9, a unit of 24 grows to 48, then 96.
            while (double(u) * pxPerTick < least && u < most)
                u *= 2;
            return u;
        }
    }
    u = std::max<Tick>(1, span.beatTicks / 64);
    while (double(u) * pxPerTick < least && u < span.beatTicks)
        u *= 2;
    if (double(u) * pxPerTick >= least) return u;
    // Starts again from the bar, since a bar need not be a power of two beats: with three beats,
    // doubled beats would miss the bar lines.
    u = std::max<Tick>(1, span.barTicks);
    while (double(u) * pxPerTick < least && u < most)
        u *= 2;
    return u;
}

// SnapMain defers to the roll's main setting. Unlike snapUnit, this reports no snap as 0.
Tick ZRPianoRoll::resolveSnapTicks(int value, Tick tick) const {
    const int s = value == SnapMain ? mainSnap : value;
    if (s == SnapNone) return 0;
    if (isFixedSnap(s)) return fixedUnit(s, model->sigSpanAt(tick));
    return gridTicksAt(tick);
}

// No snap and units that truncate to 0 both become kFineTicks.
Tick ZRPianoRoll::snapUnit(Tick tick) const {
    const int s = effectiveSnap();
    const Tick u = s == SnapNone ? kFineTicks : isFixedSnap(s) ? fixedUnit(s, model->sigSpanAt(tick)) : gridTicksAt(tick);
    return u < 1 ? kFineTicks : u;
}

Tick ZRPianoRoll::snapTick(Tick tick, bool floor, bool bypass) const {
    const int s = effectiveSnap();
    // Negative ticks become 0 even when snapping is bypassed.
    const Tick t = std::max<Tick>(tick, 0);
    if (bypass || s == SnapNone) return t;
    if (s == SnapEvents || s == SnapMarkers) {
        const Tick e = pxPerTick > 0 ? Tick(units(8) / pxPerTick) : 0;
        // Starting at e + 1 accepts an edge exactly e ticks away; with no edge in reach, t comes
        // back unchanged.
        NearestEdge near{t, e + 1, t};
        if (s == SnapMarkers) {
            for (const seq::RollMarker& m : model->markers)
                if (std::llabs(m.pos - t) < near.best) {
                    near.result = m.pos;
                    near.best = std::llabs(m.pos - t);
                }
            return near.result;
        }
        int first = 0, last = 0;
        model->rangeFor(t - e, t + e + 1, first, last);
        // During a drag, selected notes are left out so that they do not catch on their own edges.
        const bool skipSelected = gesture.drag != PianoRollDrag::None;
        for (int i = first; i < last; ++i) {
            const seq::RollNote& n = model->notes[size_t(i)];
            if (!(skipSelected && n.isSelected())) near.offerNote(n);
        }
        for (const seq::RollGhostChannel& ghost : model->ghosts)
            for (const seq::RollNote& n : ghost.notes) {
                // Needs ghost notes sorted by position: once one starts out of reach, the rest are
                // skipped.
                if (n.pos > t + e) break;
                near.offerNote(n);
            }
        return near.result;
    }
    const Tick u = isFixedSnap(s) ? fixedUnit(s, model->sigSpanAt(t)) : gridTicksAt(t);
    // A zero unit would divide by zero below.
    if (u <= 0) return t;
    const Tick b = model->sigSpanAt(t).start;
    Tick q = (t - b) / u;
    // Rounds to the nearest line, halves upward, except that floor and SnapCell stay on the line
    // before. With b 0 and u 24, tick 35 gives 24 and tick 36 gives 48.
    if (!floor && s != SnapCell && 2 * ((t - b) % u) >= u) ++q;
    return b + q * u;
}

// A scale marker at the tick wins over the roll's own scale. The detected scale steps in when
// neither is set and scaleHighlight is 2.
uint16_t ZRPianoRoll::scaleMaskAt(Tick tick, int* rootOut) const {
    int root = scaleRoot, scale = scaleIndex;
    const int marker = model->scaleMarkerAt(tick);
    if (marker >= 0) {
        root = model->markers[size_t(marker)].root;
        scale = model->markers[size_t(marker)].scale;
    } else if (scale < 0 && scaleHighlight == 2 && detectedScale >= 0) {
        root = detectedRoot;
        scale = detectedScale;
    }
    if (rootOut != nullptr) *rootOut = root;
    return seq::rollScaleMask(root, scale);
}

// Uses the roll's own scale, not the markers or the detected scale that scaleMaskAt considers.
int ZRPianoRoll::snapKey(int key, int direction) const {
    if (!snapToScale) return key;
    return seq::snapKeyToScale(key, seq::rollScaleMask(scaleRoot, scaleIndex), direction);
}

int ZRPianoRoll::snapIncoming(int key) const {
    if (!snapIncomingMidi || scaleIndex < 0) return key;
    return seq::snapKeyToScale(key, seq::rollScaleMask(scaleRoot, scaleIndex), 1);
}

// Gives the first bar line at or after the left edge of the view. With bars of 384 ticks, a scroll
// of 400 gives 768, while 384 stays.
Tick ZRPianoRoll::pasteTick() const {
    const Tick v = Tick(scrollTick);
    const Tick bar = model->barStart(v);
    return bar == v ? v : model->nextBar(v);
}

} // namespace zr
