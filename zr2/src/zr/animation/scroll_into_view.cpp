/*
 * Works out how far to scroll so that a rectangle lands where an alignment asks, with integer
 * arithmetic and no state. The two-axis function widens the target by a margin first, then runs
 * the one-axis function once for x and once for y. A positive result means scrolling towards
 * larger coordinates.
 */
#include "zr/animation/scroll_into_view.h"

#include <algorithm>
#include <cstdlib>

namespace zr {

int internalCalculateScrollToDelta(ScrollIntoViewAlign align, bool yAxis, const qk::RectT<int>& target,
                                   const qk::RectT<int>& view) {
    const int start = yAxis ? target.y : target.x;
    const int size = yAxis ? target.h : target.w;
    const int viewStart = yAxis ? view.y : view.x;
    const int viewSize = yAxis ? view.h : view.w;
    const int end = start + size;
    const int viewEnd = viewStart + viewSize;
    const int endOverflow = end > viewEnd ? end - viewEnd : 0;

    // Bring the end in, unless that would push the start out of view.
    auto alignStart = [&] { return start < viewStart + endOverflow ? start - viewStart : endOverflow; };
    // Unlike alignStart, this lets the start leave the view: with a view of 0 to 100 and a target
    // of 50 to 200 it gives 100, where alignStart stops at 50.
    auto alignEnd = [&] {
        if (end > viewEnd)
            return end - viewEnd;
        return start < viewStart ? start - viewStart : 0;
    };

    switch (align) {
    case ScrollIntoViewAlign::Start:
        return alignStart();
    case ScrollIntoViewAlign::End:
        return alignEnd();
    case ScrollIntoViewAlign::Nearest: {
        if (end >= viewEnd && start <= viewStart)
            return 0; // already covers the whole view
        int toStart = alignStart();
        int toEnd = alignEnd();
        // A tie goes to the end alignment.
        return std::abs(toStart) < std::abs(toEnd) ? toStart : toEnd;
    }
    case ScrollIntoViewAlign::Center:
        return start + (size - viewSize) / 2 - viewStart;
    case ScrollIntoViewAlign::None:
        break;
    }
    return 0;
}

int scrollIntoViewMargin(int dpi) {
    constexpr int kMarginUnits = 15;
    constexpr int kBaseDpi = 96;
    if (dpi == kBaseDpi)
        return kMarginUnits;
    // Half the divisor is added first, so the division rounds to nearest: 144 dpi gives (48 +
    // 2160) / 96 = 23.
    return (kBaseDpi / 2 + dpi * kMarginUnits) / kBaseDpi;
}

qk::Vec2T<int> calculateScrollToDeltaInView(qk::RectT<int> target, const qk::RectT<int>& view, int margin,
                                            ScrollIntoViewAlign alignX, ScrollIntoViewAlign alignY) {
    // std::clamp needs its upper bound at or above 0, so a negative margin counts as none. A
    // target larger than the view clamps to 0 as well and gets no margin.
    const int room = std::max(margin, 0);
    const int growX = std::clamp(view.w - target.w, 0, room);
    const int growY = std::clamp(view.h - target.h, 0, room);
    target.x -= growX;
    target.w += 2 * growX;
    target.y -= growY;
    target.h += 2 * growY;
    return {internalCalculateScrollToDelta(alignX, false, target, view),
            internalCalculateScrollToDelta(alignY, true, target, view)};
}

} // namespace zr
