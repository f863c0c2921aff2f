#pragma once

#include "qk/math/dimension_converter.h"
#include "zr/resource/property/property_value_types.h"

#include <algorithm>
#include <cstdint>

namespace zr {

// Sizes a parent offers a child to measure against; kNone on an axis means
// unconstrained.
struct SizeConstraints {
    static constexpr int kNone = 30000;
    uint16_t width = kNone;
    uint16_t height = kNone;

    bool operator==(const SizeConstraints&) const = default;

    // The constraint a child with layout-parameter minimum and maximum sees.
    static int constrainByLPMax(int constraint, int min, int max) {
        const bool minSet = min != LayoutParams::kUnset;
        const bool maxSet = max != LayoutParams::kUnset;
        const int base = minSet && min >= constraint ? min : constraint;
        if (constraint == kNone) return maxSet ? max : kNone;
        return maxSet && max < base ? max : base;
    }
};

// The measured size range of a widget in pixels. dependency tells which
// constraints the answer depends on: bit 0 the height, bit 1 the width.
struct PreferredSize {
    int minWidth = 0, prefWidth = 0, maxWidth = 10000;
    int minHeight = 0, prefHeight = 0, maxHeight = 10000;
    uint32_t dependency = 0;

    bool operator==(const PreferredSize&) const = default;

    void add(const PreferredSize& o) {
        minWidth = std::max(minWidth, o.minWidth);
        prefWidth = std::max(prefWidth, o.prefWidth);
        maxWidth = std::max(maxWidth, o.maxWidth);
        minHeight = std::max(minHeight, o.minHeight);
        prefHeight = std::max(prefHeight, o.prefHeight);
        maxHeight = std::max(maxHeight, o.maxHeight);
        dependency |= o.dependency;
    }
    // Max at least min, preferred within min..max, on both axes.
    void makeConsistent() {
        maxWidth = std::max(minWidth, maxWidth);
        prefWidth = std::clamp(prefWidth, minWidth, maxWidth);
        maxHeight = std::max(minHeight, maxHeight);
        prefHeight = std::clamp(prefHeight, minHeight, maxHeight);
    }
    // Applies the set fields of params (pixels) over the measured sizes.
    void applyLayoutParams(const LayoutParams& params);
};

// Layout parameters between design units and pixels; unset fields and zeros
// pass unchanged.
LayoutParams layoutParamsDipToPx(const LayoutParams& params, qk::DimensionConverter conv);
LayoutParams layoutParamsPxToDip(const LayoutParams& params, qk::DimensionConverter conv);
// The six sizes of ps, in design units.
LayoutParams layoutParamsFromPreferredSizePx(const PreferredSize& ps, qk::DimensionConverter conv);

} // namespace zr
