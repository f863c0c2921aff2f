/*
 * Finds the value a lane holds at a tick by binary search, which relies on events sorted by
 * position.
 */
#include "zraudio/seq/roll_lane.h"

#include <algorithm>

namespace zr::seq {

float RollEventLane::valueAt(Tick tick) const {
    auto after = std::upper_bound(events.begin(), events.end(), tick,
                                  [](Tick t, const RollEvent& e) { return t < e.pos; });
    return after == events.begin() ? defaultValue : std::prev(after)->value;
}

} // namespace zr::seq
