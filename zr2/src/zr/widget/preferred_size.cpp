/*
 * Lays explicit layout parameters over measured sizes and converts such parameters between design
 * units and pixels. The override runs per axis, then a consistency pass puts the results in order.
 * Both conversion directions share one per-field scaler and differ in which DPI is passed as the
 * source.
 */
#include "zr/widget/preferred_size.h"

#include <climits>

namespace zr {

namespace {

void overrideAxis(int& min, int& pref, int& max, int lpMin, int lpPref, int lpMax) {
    // The order preferred, maximum, minimum decides conflicts: the later field wins. With 20/50/80
    // measured, a maximum of 60 and a minimum of 100, the maximum gives 20/50/60 and the minimum
    // then lifts all three to 100.
    if (lpPref != LayoutParams::kUnset) {
        min = std::min(min, lpPref);
        pref = lpPref;
        max = std::max(max, lpPref);
    }
    if (lpMax != LayoutParams::kUnset) {
        max = lpMax;
        min = std::min(min, lpMax);
        pref = std::min(pref, lpMax);
    }
    if (lpMin != LayoutParams::kUnset) {
        min = lpMin;
        pref = std::max(pref, lpMin);
        max = std::max(max, lpMin);
    }
}

// value * to / from, rounded by adding half the divisor, truncated toward zero.
int convertField(int value, int from, int to) {
    // Unset fields must not be scaled, or they would no longer compare equal to kUnset; a zero
    // source DPI would divide by zero. Otherwise 7 from 96 to 144 gives (1008 + 48) / 96 = 11.
    if (value < LayoutParams::kUnset + 1 || value == 0 || from == 0) return value;
    // The product is taken in 64 bits, and a result too large for int is capped instead of
    // wrapping.
    const int64_t scaled = (int64_t(value) * to + from / 2) / from;
    return int(std::min<int64_t>(scaled, INT_MAX));
}

LayoutParams convertAll(const LayoutParams& p, int from, int to) {
    if (from == to) return p;
    LayoutParams r;
    r.minWidth = convertField(p.minWidth, from, to);
    r.prefWidth = convertField(p.prefWidth, from, to);
    r.maxWidth = convertField(p.maxWidth, from, to);
    r.minHeight = convertField(p.minHeight, from, to);
    r.prefHeight = convertField(p.prefHeight, from, to);
    r.maxHeight = convertField(p.maxHeight, from, to);
    return r;
}

} // namespace

void PreferredSize::applyLayoutParams(const LayoutParams& p) {
    overrideAxis(minWidth, prefWidth, maxWidth, p.minWidth, p.prefWidth, p.maxWidth);
    overrideAxis(minHeight, prefHeight, maxHeight, p.minHeight, p.prefHeight, p.maxHeight);
    makeConsistent();
}

LayoutParams layoutParamsDipToPx(const LayoutParams& params, qk::DimensionConverter conv) {
    return convertAll(params, conv.srcDpi, conv.dstDpi);
}

LayoutParams layoutParamsPxToDip(const LayoutParams& params, qk::DimensionConverter conv) {
    return convertAll(params, conv.dstDpi, conv.srcDpi);
}

LayoutParams layoutParamsFromPreferredSizePx(const PreferredSize& ps, qk::DimensionConverter conv) {
    LayoutParams px;
    px.minWidth = ps.minWidth;
    px.prefWidth = ps.prefWidth;
    px.maxWidth = ps.maxWidth;
    px.minHeight = ps.minHeight;
    px.prefHeight = ps.prefHeight;
    px.maxHeight = ps.maxHeight;
    return layoutParamsPxToDip(px, conv);
}

} // namespace zr
