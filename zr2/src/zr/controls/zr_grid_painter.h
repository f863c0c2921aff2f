#pragma once

#include "qk/math/color.h"
#include "qk/math/dimension_converter.h"
#include "qk/math/rect.h"
#include "qk/math/vec4.h"

#include <cstdint>

namespace zr {

class DrawList;

// The background grid of a zoomable view: vertical and horizontal lines at
// power-of-two steps of the values shown, the finest at least `spacing`
// design units apart, in three levels (every line, every 4th, every 16th)
// each with its own colour and width. UI thread (draw lists).
struct Grid {
    struct Level {
        qk::Color color;
        float width = 1.0f; // design units
    };
    static constexpr int kLevels = 3;
    static constexpr int32_t kUnset = -5555;

    Level levels[kLevels] = {{qk::Color(0, 0, 255, 64), 1.0f},
                             {qk::Color(0, 0, 255, 192), 1.0f},
                             {qk::Color(255, 0, 255, 255), 1.0f}};
    int32_t spacing = 12; // design units; kUnset or below: unset

    // range: x minimum, y minimum, x maximum, y maximum in value units,
    // shown by rect (pixels).
    void paintGrid(DrawList& list, const qk::Vec4T<double>& range, const qk::RectT<int>& rect,
                   qk::DimensionConverter converter) const;
    // The smallest power of two, in value units, whose lines over `span`
    // values in `pixels` lie at least `spacingPx` apart.
    static double getGridStep(double& step, int& exponent, double span, double pixels, double spacingPx);
};

} // namespace zr
