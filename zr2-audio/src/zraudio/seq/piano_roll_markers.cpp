/*
 * Edits markers and the events of automation lanes. Each marker change calls beginEdit, then ends
 * in finishMarkerEdit, because the signature spans are built from the markers and would otherwise
 * go stale. Lane changes touch neither notes nor spans, so they just raise changeCount and
 * changed.
 */
#include "zraudio/seq/piano_roll_model.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {

void PianoRollModel::finishMarkerEdit() {
    rebuildSig();
    ++changeCount;
    changed = true;
}

int PianoRollModel::addMarker(const RollMarker& marker) {
    beginEdit("Add marker");
    RollMarker m = marker;
    m.pos = std::max(m.pos, Tick(0));
    // upper_bound puts the new marker behind others that compare equal. It needs the position
    // already clamped.
    int index = int(std::upper_bound(markers.begin(), markers.end(), m, markerPosLess) - markers.begin());
    markers.insert(markers.begin() + index, m);
    finishMarkerEdit();
    return index;
}

void PianoRollModel::removeMarker(int index) {
    if (!validMarker(index))
        return;
    beginEdit("Delete marker");
    markers.erase(markers.begin() + index);
    finishMarkerEdit();
}

void PianoRollModel::setMarker(int index, const RollMarker& marker) {
    if (!validMarker(index))
        return;
    beginEdit("Edit marker");
    markers[size_t(index)] = marker;
    // The new position may change the order, so index can refer to another marker afterwards.
    std::stable_sort(markers.begin(), markers.end(), markerPosLess);
    finishMarkerEdit();
}

void PianoRollModel::moveMarker(int index, Tick tick) {
    if (!validMarker(index))
        return;
    beginEdit("Move marker");
    markers[size_t(index)].pos = std::max(tick, Tick(0));
    finishMarkerEdit();
}

namespace {

// Both ends are included, so equal ticks erase the events at that tick.
void eraseEvents(std::vector<RollEvent>& events, Tick lo, Tick hi) {
    std::erase_if(events, [&](const RollEvent& e) { return e.pos >= lo && e.pos <= hi; });
}

} // namespace

void PianoRollModel::laneErase(int lane, Tick t0, Tick t1) {
    if (lane < 0 || lane >= int(lanes.size()))
        return;
    eraseEvents(lanes[size_t(lane)].events, std::min(t0, t1), std::max(t0, t1));
    ++changeCount;
    changed = true;
}

// Replaces the events between two ticks with evenly spaced points on a straight line, clamped to 0
// to 1.
void PianoRollModel::laneRamp(int lane, Tick t0, float value0, Tick t1, float value1, Tick step) {
    if (step < 1 || lane < 0 || lane >= int(lanes.size()))
        return;
    t0 = std::max(t0, Tick(0));
    t1 = std::max(t1, Tick(0));
    Tick lo = t0, hi = t1;
    float a = value0, b = value1;
    if (t1 < t0) {
        std::swap(lo, hi);
        // Values swap along with their ticks, so a right-to-left drag keeps its slope.
        std::swap(a, b);
    }
    std::vector<RollEvent>& events = lanes[size_t(lane)].events;
    eraseEvents(events, lo, hi);
    ++changeCount;
    changed = true;

    Tick span = hi - lo;
    // The far end gets a point only if step divides the span: 0 to 100 by 30 gives points at 0,
    // 30, 60 and 90, the last at 0.9 of the way.
    Tick count = span / step + 1;
    std::vector<RollEvent> ramp;
    ramp.reserve(size_t(count));
    for (Tick i = 0; i < count; ++i) {
        // A span of zero yields a single point with the first value and avoids dividing by zero.
        float f = span < 1 ? 0.f : float(double(i * step) / double(span));
        ramp.push_back({lo + i * step, std::clamp(std::fma(b - a, f, a), 0.f, 1.f)});
    }
    // The range was just emptied, so the ramp fits in one gap and sorted events stay sorted.
    auto at = std::lower_bound(events.begin(), events.end(), lo,
                               [](const RollEvent& e, Tick t) { return e.pos < t; });
    events.insert(at, ramp.begin(), ramp.end());
}

} // namespace zr::seq
