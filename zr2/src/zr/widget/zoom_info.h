#pragma once

#include <algorithm>
#include <cmath>

namespace zr {

// The zoom range and value of a zoomable widget. An axis zooms when its
// minimum is below its maximum; the defaults make a widget not zoomable.
struct ZoomInfo {
    struct Axis {
        double min = 1.0, max = 1.0, current = 1.0;

        bool isZoomable() const { return min < max; }
        // Logarithmic: 0 gives min, 1 gives max.
        double sliderToZoom(double t) const {
            if (!(min > 0 && max > min)) return min;
            return min * std::exp2(std::log2(max / min) * t);
        }
        double zoomToSlider(double zoom) const {
            if (!(min > 0 && max > min)) return 0;
            return std::log2(std::clamp(zoom, min, max) / min) / std::log2(max / min);
        }
        // Slider distance of one doubling.
        double wheelToSliderScale() const {
            if (!(min > 0 && max > min)) return 1;
            return 1 / std::log2(max / min);
        }
    };

    Axis x;
    Axis y;
    bool uniform = true;

    void reset() { *this = ZoomInfo(); }
};

} // namespace zr
