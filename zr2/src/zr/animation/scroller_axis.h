#pragma once

#include "zr/animation/elastic_overscroll_processor.h"
#include "zr/animation/fling_curve_processor.h"
#include "zr/animation/panning_deltas.h"
#include "zr/animation/scroll_wheel_filter.h"

#include <cstdint>

namespace zr {

// One axis of a scrollable target as the scroller sees it.
struct ScrollAxisInfo {
    int64_t min = 0;
    int64_t max = 0;
    int64_t pos = 0;

    // How far the position stands beyond the content's edges (negative
    // before min), 0 inside.
    int64_t visualOverscroll() const;
};

// Motion state of one scroller axis: pan history, fling, bounce-back and
// wheel smoothing.
struct ScrollerAxis {
    PanningDeltas deltas;
    FlingCurveProcessor fling;
    ElasticOverscrollProcessor bounce;
    ScrollWheelFilter wheelFilter;
    double wheelTarget = 0;
    int64_t lastPos = 0;
    // Raw pan distance beyond the edge, before resistance.
    int32_t overscroll = 0;
    // Sub-unit part of the fling not yet applied to the content.
    double fraction = 0;
    uint32_t panSource = 0;
    bool inOverscroll = false;
    bool targetFollowsContent = false;

    void reset() { *this = ScrollerAxis{}; }

    // Applies the part d of a pan movement that the content could not take
    // and returns the new position: past an edge the content follows the
    // rubber band of a view of the given size. With noOverscroll the content
    // stays where it is.
    int64_t onPanMovedAxis(int d, double size, const ScrollAxisInfo& info, bool noOverscroll);
};

} // namespace zr
