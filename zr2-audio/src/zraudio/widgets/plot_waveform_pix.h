#pragma once

// The plotting functions' shared steps, in pixels.

#include "zraudio/widgets/plot_waveform.h"

#include <vector>

namespace zr {

// The half heights of a disc at whole horizontal distances from its centre.
struct CircleLUT {
    int count = 0;
    float radius = 0.0f;
    std::vector<float> table;

    void fill(float newRadius);
};

// The pixel y of a value: above the rectangle's top for values above the
// range; `held` keeps it within a tenth of the height outside.
float plotValueY(const qk::RectT<int>& rect, qk::RangeT<float> valueRange, float value, bool held);

// Draws per-column pixel spans (upper y, lower y) as fill and outlines.
void plotWaveformPix(DrawList* list, const qk::RectT<int>& rect, const qk::RangeT<float>* ranges, int count,
                     WavePlotParams const& params);
// The fill of a gradient that hangs from the curve (rampFollow above 0).
void plotRampMesh(DrawList* list, const qk::RectT<int>& rect, const qk::RangeT<float>* ranges, int count,
                  WavePlotParams const& params);
// The band of values grown by the disc of lut, as pixel spans into out.
void dilateBand(bool aroundCentre, const qk::RangeT<float>* values, int count, CircleLUT const& lut,
                qk::RangeT<float> valueRange, std::vector<qk::RangeT<float>>& out, float top, float height);
// Twice box-smoothed upper edges of values (radius in columns); both
// outputs hold count entries.
void plotSmoothCurve(const qk::RangeT<float>* values, int count, int radius, float* smoothTwice, float* smoothOnce);

} // namespace zr
