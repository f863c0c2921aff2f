#pragma once

#include "qk/math/color.h"
#include "qk/math/gradient.h"
#include "qk/math/range.h"
#include "qk/math/rect.h"

namespace zr {

class DrawList;

// How one channel of display values is drawn.
struct WavePlotParams {
    qk::Color fillColorTop;    // at each column's maximum
    qk::Color fillColorBottom; // at each column's minimum
    qk::Color lineColorTop;    // outline along the maxima; alpha 0 draws none
    qk::Color lineColorBottom; // outline along the minima
    float lineWidth = 1.0f;
    bool drawLines = true;
    bool drawFill = true;
    // The plot root overwrites the four colours from its style.
    bool useSkinColors = true;
    bool useGradient = false;
    qk::Gradient gradient;
    // At most 0: the gradient spans the rectangle; above (up to 1): it hangs
    // from the curve by this weight.
    float rampFollow = 0.0f;
    // Height of a hanging ramp, a fraction of the rectangle's height.
    float rampDepth = 0.25f;
    // 0 keeps that height, 1 stretches the ramp over each column's band.
    float rampStretch = 1.0f;
    // How much the curve the ramp hangs from is smoothed, and the smoothing
    // radius in columns per column at full smoothing.
    float rampEven = 0.0f;
    float rampEvenScale = 0.04f;
};

// Display values (min, max per column) as a band across rect; values a
// tenth of the height beyond the range are held there. Nothing is drawn
// without columns, room or a proper range.
void plotWaveform(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange,
                  const qk::RangeT<float>* values, int count, WavePlotParams const& params);
// The band swept by a disc of that thickness along it.
void plotWaveformDilate(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange,
                        const qk::RangeT<float>* values, int count, float thickness, WavePlotParams const& params);
// Each column's band, widened to at least a disc of that thickness around
// its centre: a thin trace gets the thickness, a tall band keeps its extent.
void plotWaveformDilateMin(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange,
                           const qk::RangeT<float>* values, int count, float thickness,
                           WavePlotParams const& params);
// One polyline across rect through at most one value per pixel column, the
// first value at the left edge and the last at the right.
void plotWaveformStroke(DrawList* list, const qk::RectT<int>& rect, qk::RangeT<float> valueRange,
                        const float* values, int count, qk::Color color, float width);

} // namespace zr
