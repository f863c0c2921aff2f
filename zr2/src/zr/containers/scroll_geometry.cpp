/*
 * Does the arithmetic of a scrolled axis: fitting preferred sizes to the content, setting the
 * range after a size change, sizing the thumb, and carrying a position over to a new range.
 * updateLimits changes the axis it is given, while the two keep functions return a position that
 * is not clamped.
 */
#include "zr/containers/scroll_geometry.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

struct AxisSizes {
    int& min;
    int& pref;
    int& max;
};

AxisSizes sizesOf(PreferredSize& s, ScrollGeometry::Axis axis) {
    if (axis == ScrollGeometry::Axis::X) return {s.minWidth, s.prefWidth, s.maxWidth};
    return {s.minHeight, s.prefHeight, s.maxHeight};
}

} // namespace

void ScrollGeometry::adaptPreferredSizeToContent(PreferredSize& result, const PreferredSize& content,
                                                 AdaptToContent mode, Axis axis) {
    PreferredSize contentCopy = content;
    AxisSizes r = sizesOf(result, axis);
    const AxisSizes c = sizesOf(contentCopy, axis);
    // Sizes not taken from the content move just far enough to keep min <= pref <= max: in case 1,
    // a result of 10/50/100 with a content min of 80 becomes 80/80/100.
    switch (static_cast<unsigned>(mode) & 7u) {
    case 1: // min
        r.min = c.min;
        r.pref = std::max(r.pref, c.min);
        r.max = std::max(r.max, c.min);
        break;
    case 2: // pref
        r.min = std::min(r.min, c.pref);
        r.pref = c.pref;
        r.max = std::max(r.max, c.pref);
        break;
    case 3: // min and pref
        r.min = c.min;
        r.pref = c.pref;
        r.max = std::max(r.max, c.pref);
        break;
    case 4: // max
        r.min = std::min(r.min, c.max);
        r.pref = std::min(r.pref, c.max);
        r.max = c.max;
        break;
    case 5: // min and max
        r.min = c.min;
        r.pref = r.pref > c.max ? c.max : std::max(r.pref, c.min);
        r.max = c.max;
        break;
    case 6: // pref and max
        r.min = std::min(r.min, c.pref);
        r.pref = c.pref;
        r.max = c.max;
        break;
    case 7:
        r.min = c.min;
        r.pref = c.pref;
        r.max = c.max;
        break;
    default:
        break;
    }
}

void ScrollGeometry::updateLimits(ScrollInfo::Axis& axis, int64_t content, int64_t page) {
    const int64_t newMax = std::max<int64_t>(0, content - page);
    int64_t low = axis.min;
    int64_t high = newMax;
    // Overscroll survives the new limits: at 110 with a max of 100, a new max of 60 gives 70. It
    // must be measured before axis.max is overwritten.
    if (axis.position < axis.min) low -= axis.min - axis.position;
    if (axis.position > axis.max) high += axis.position - axis.max;
    axis.max = newMax;
    axis.position = std::clamp(axis.position, low, std::max(low, high));
}

ScrollGeometry::Thumb ScrollGeometry::thumb(const ScrollInfo::Axis& axis, int64_t page) {
    const int64_t a = axis.min;
    const int64_t b = axis.max;
    const int64_t p = axis.position;
    const int64_t value = std::clamp(p, a, std::max(a, b + page));
    Thumb t;
    t.value = static_cast<double>(value);
    // Overscroll shortens the visible part at either end: for 0 to 100 with a page of 50,
    // positions -20 and 120 both leave 30.
    t.visible = p > b ? b + page - value : std::max(a, p + page) - value;
    return t;
}

int64_t ScrollGeometry::keepRelativePosition(const ScrollInfo::Axis& before, const ScrollInfo::Axis& after) {
    const int64_t oldRange = before.max - before.min;
    // An empty old range has no fraction to keep, so the result is after.min.
    const double fraction = oldRange > 0 ? double(before.position - before.min) / double(oldRange) : 0.0;
    return after.min + roundHalfAway(fraction * double(after.max - after.min));
}

int64_t ScrollGeometry::keepAnchorAcrossZoom(const ScrollInfo::Axis& before, int64_t newMax, int pageOrigin,
                                             int oldPage, int newPage, int anchor) {
    const double s = oldPage < 2 ? 1.0 : double(oldPage);
    const double offset = double(anchor - pageOrigin);
    // The anchor keeps its fraction of the content: position 100, offset 50, max 300 and pages of
    // 100 put it at 150 of 400; a new max of 700 makes that 300 of 800, so the position is 250.
    const double contentPoint = double(before.position) + offset;
    const double oldExtent = std::max(double(before.max) + s, 1.0);
    return roundHalfAway((double(newMax) + newPage) * contentPoint / oldExtent - double(newPage) * offset / s);
}

int64_t ScrollGeometry::roundHalfAway(double v) { return static_cast<int64_t>(std::round(v)); }

} // namespace zr
