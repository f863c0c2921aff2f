/*
 * Pulls note starts, and optionally ends or lengths, towards a swung grid or a repeating pattern.
 * makeGrid collects the pattern's slots, quantizeNote finds the target for one note and adjusts
 * it, and quantizeApply filters the model's notes in place. A pattern can also silence notes or
 * lend them its levels. QuantizeGrid holds pointers into the pattern, so the parameters must
 * outlive it.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_timing_tools.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {
namespace {

Tick roundTicks(double v) { return Tick(std::llround(v)); }

// The straight grid line nearest t; odd lines are delayed by the swing.
Tick nearestGridLine(Tick t, Tick grid, float swing) {
    Tick k = floorDivTicks(t, grid);
    Tick swingTicks = Tick(double(grid) * 0.5 * double(swing));
    auto line = [&](Tick j) { return j * grid + ((j & 1) ? swingTicks : 0); };
    Tick best = line(k);
    if (k > 0 && std::llabs(line(k - 1) - t) <= std::llabs(best - t))
        best = line(k - 1);
    if (std::llabs(line(k + 1) - t) < std::llabs(best - t))
        best = line(k + 1);
    return best;
}

// The pattern point nearest t, the pattern repeating every cycle ticks.
Tick nearestPatternPoint(Tick t, const std::vector<Tick>& points, Tick cycle) {
    Tick base = cycle * floorDivTicks(t, cycle);
    Tick best = 0;
    bool found = false;
    // The neighbouring cycles are tried because the nearest point may lie across a boundary: with
    // a point at 90 and cycle 100, tick 105 goes back to 90, not on to 190.
    for (Tick shift : {-cycle, Tick(0), cycle}) {
        for (Tick p : points) {
            Tick candidate = base + p + shift;
            if (!found || std::llabs(candidate - t) < std::llabs(best - t)) {
                best = candidate;
                found = true;
            }
        }
    }
    return std::max(best, Tick(0));
}

// The pattern's slots: every note but the length markers.
struct QuantizeGrid {
    std::vector<Tick> starts, ends;
    std::vector<const RollNote*> slots;
    Tick cycle = 0;
    Tick grid = 0;
    float swing = 0;

    // A pattern holding nothing but length markers has no slots and falls back to the grid. With
    // slots but no usable cycle, times stay as they are.
    Tick target(Tick t, const std::vector<Tick>& points) const {
        if (slots.empty())
            return nearestGridLine(t, grid, swing);
        return cycle >= 1 ? nearestPatternPoint(t, points, cycle) : t;
    }

    // Compares positions within the cycle; when several slots share a start, the last one in the
    // pattern wins.
    const RollNote* slotAt(Tick start) const {
        if (cycle < 1)
            return nullptr;
        Tick phase = ((start % cycle) + cycle) % cycle;
        const RollNote* found = nullptr;
        for (const RollNote* s : slots)
            if (((s->pos % cycle) + cycle) % cycle == phase)
                found = s;
        return found;
    }
};

QuantizeGrid makeGrid(const QuantizeParams& params, const PianoRollModel& model, Tick grid) {
    QuantizeGrid g;
    g.grid = grid;
    g.swing = params.swing;
    if (!params.pattern.present())
        return g;
    for (const RollNote& n : params.pattern) {
        if (n.color == kPatternLengthColor)
            continue;
        g.slots.push_back(&n);
        g.starts.push_back(n.pos);
        g.ends.push_back(n.end());
    }
    g.cycle = patternLength(params.pattern, model);
    return g;
}

// Moves one target note; false when a silent pattern slot drops it.
bool quantizeNote(RollNote& n, const QuantizeParams& params, const QuantizeGrid& g, Tick window) {
    Tick s = n.pos, e = n.end();
    Tick target = g.target(s, g.starts);
    if (!g.slots.empty()) {
        // The slot comes from the full target, before strength or sensitivity apply, so a note too
        // far away to be moved can still be dropped or take the slot's levels.
        if (const RollNote* slot = g.slotAt(target)) {
            if (slot->vel == 0)
                return false;
            mixLevels(n, *slot, params.levels);
        }
    }
    Tick start = s;
    // Half strength moves a start at 90 with target 100 to 95.
    if (params.sensitivity >= 1 || std::llabs(target - s) <= window)
        start = s + roundTicks(double(target - s) * double(params.startStrength));
    n.pos = start;
    switch (params.mode) {
    case QuantizeParams::LeaveEnd:
        // When the new start reaches the old end there is no length left to keep, so the note
        // retains its old one.
        if (start < e)
            n.len = e - start;
        break;
    case QuantizeParams::QuantizeEnd: {
        Tick endTarget = g.target(e, g.ends);
        Tick end = e + roundTicks(double(endTarget - e) * double(params.durationStrength));
        if (end > start)
            n.len = end - start;
        else if (n.len < g.grid)
            n.len = g.grid;
        break;
    }
    case QuantizeParams::QuantizeDuration: {
        // Rounds to the nearest grid multiple, at least one step. For length 130 and grid 100 that
        // is 100, and half strength leaves 115.
        Tick d = std::max(g.grid * floorDivTicks(n.len + g.grid / 2, g.grid), g.grid);
        n.len += roundTicks(double(params.durationStrength) * double(d - n.len));
        break;
    }
    default:
        break;
    }
    return true;
}

} // namespace

void quantizeApply(PianoRollModel& model, const QuantizeParams& params, Tick grid) {
    if (grid <= 0)
        return;
    QuantizeGrid g = makeGrid(params, model, grid);
    // Sensitivity scales half a grid step: with grid 100 and sensitivity 0.5, starts up to 26
    // ticks from their target are moved.
    Tick window = Tick(double(grid / 2) * std::max(double(params.sensitivity), 0.0)) + 1;
    bool all = model.selectedCount == 0;
    size_t write = 0;
    for (size_t i = 0; i < model.notes.size(); ++i) {
        RollNote n = model.notes[i];
        if ((all || n.isSelected()) && !quantizeNote(n, params, g, window))
            continue;
        model.notes[write++] = n;
    }
    model.notes.resize(write);
    model.commit();
}

void toolQuantize(PianoRollModel& model, const QuantizeParams& params, Tick grid) {
    // Checked before the edit opens, because quantizeApply returns without a commit for such a
    // grid.
    if (grid <= 0)
        return;
    model.beginPreviewEdit("Quantize");
    quantizeApply(model, params, grid);
}

} // namespace zr::seq
