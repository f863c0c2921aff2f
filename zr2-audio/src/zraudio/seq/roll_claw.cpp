/*
 * Removes one slot from every period of time and closes the gap, like cutting a beat out of each
 * bar. toolClaw derives the cycle from the target bounds and parameters, drops target notes that
 * start in the hole, and maps both ends of the others through ClawCycle.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_shaping_tools.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {
namespace {

// Notes left shorter than a 128th are dropped when asked.
constexpr Tick kShortestKept = 0x1800000;

// With period 400, slot 100 and hole 200, offset 250 falls in the hole and maps to 200, while 350
// maps to 250. An offset of 750 is one kept length of 300 plus 250, so 550 before the stretch
// factor.
struct ClawCycle {
    Tick period, slot, kept, hole;
    double factor;

    // A cycle offset with the removed slot closed up.
    Tick map(Tick x) const {
        if (x <= hole)
            return x;
        return x < hole + slot ? hole : x - slot;
    }
    Tick place(Tick rel) const { return Tick(factor * double(map(rel % period) + rel / period * kept)); }
};

} // namespace

void toolClaw(PianoRollModel& model, const ClawParams& params) {
    model.beginPreviewEdit("Claw machine");
    int slots = params.trashEvery < 3 ? 2 : params.trashEvery;
    Tick slot = params.period / slots;
    Tick first, last;
    int lowKey, highKey;
    // A slot below 1 also covers a zero period, which would divide by zero below.
    if (slot < 1 || !model.targetBounds(first, last, lowKey, highKey)) {
        model.commit();
        return;
    }
    ClawCycle cycle{params.period, slot, params.period - slot, 0, 1};
    if (params.stretch)
        cycle.factor = double(params.period) / double(cycle.kept);
    // A timeDist of -1 picks the first slot and 1 the last.
    cycle.hole = slot * Tick(std::lround((double(params.timeDist) + 1) * 0.5 * (slots - 1)));
    Tick origin = params.period * (first / params.period);

    bool all = model.selectedCount == 0;
    size_t write = 0;
    for (size_t i = 0; i < model.notes.size(); ++i) {
        RollNote n = model.notes[i];
        if (all || n.isSelected()) {
            Tick m = n.pos - origin, e = m + n.len;
            Tick phase = m % params.period;
            if (phase >= cycle.hole && phase < cycle.hole + slot)
                continue;
            Tick w = cycle.place(m);
            n.len = std::max(cycle.place(e) - w, Tick(0));
            n.pos = origin + w;
            if (params.removeShort && n.len < kShortestKept)
                continue;
        }
        model.notes[write++] = n;
    }
    model.notes.resize(write);
    model.commit();
}

} // namespace zr::seq
