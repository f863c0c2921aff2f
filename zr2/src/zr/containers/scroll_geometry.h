#pragma once

#include "zr/containers/scroll_axis_options.h"
#include "zr/widget/preferred_size.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// The arithmetic of scroll containers, kept apart from the widgets so that
// each rule can be checked on its own. All functions work on one axis.
struct ScrollGeometry {
    enum class Axis { X, Y };

    // What a scroll bar shows for one axis: its value and the length of its
    // thumb. Past either end the thumb shrinks by the overscroll.
    struct Thumb {
        double value = 0;
        int64_t visible = 0;
        bool operator==(const Thumb&) const = default;
    };

    // Lets the container's own sizes on one axis follow the content's.
    static void adaptPreferredSizeToContent(PreferredSize& result, const PreferredSize& content,
                                            AdaptToContent mode, Axis axis);

    // New maximum for a content and page extent; a position beyond the old
    // limits keeps its overscroll distance, any other is clamped.
    static void updateLimits(ScrollInfo::Axis& axis, int64_t content, int64_t page);

    static Thumb thumb(const ScrollInfo::Axis& axis, int64_t page);

    // The position that keeps the same fraction of the range after the
    // range changed (an empty old range counts as the start).
    static int64_t keepRelativePosition(const ScrollInfo::Axis& before, const ScrollInfo::Axis& after);

    // The position that keeps the content point under the anchor in place
    // across a zoom. The old and new page extents and the anchor are in
    // container pixels; pageOrigin is where the page starts.
    static int64_t keepAnchorAcrossZoom(const ScrollInfo::Axis& before, int64_t newMax, int pageOrigin,
                                        int oldPage, int newPage, int anchor);

    // Rounds half away from zero, as positions taken from bars are.
    static int64_t roundHalfAway(double v);
};

} // namespace zr
