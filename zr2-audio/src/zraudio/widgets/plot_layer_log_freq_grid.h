#pragma once

#include "qk/math/color.h"
#include "zr/graphics/font/font.h"
#include "zraudio/widgets/plot_layer.h"
#include "zraudio/widgets/spectrum_grid_renderer.h"

#include <cstddef>
#include <cstdint>

namespace zr {

// The spectrum analyzer's grid: frequency and dB lines with their labels
// behind the curve, and in front of it a crosshair under the mouse with
// frequency, note and level read-outs.
class PlotLayerLogFreqGrid : public PlotLayer {
    ZR_TYPED_OBJECT(PlotLayerLogFreqGrid, PlotLayer)

public:
    PlotLayerLogFreqGrid();

    void paintBackground(DrawList* list, const qk::RectT<int>& rect) override;
    void paintForeground(DrawList* list, const qk::RectT<int>& rect) override;
    void skinChanged() override { font = nullptr; }

    // 10^digits · floor(value / 10^digits).
    static double roundToDigits(double value, int digits);
    // "440.0 Hz / A4" above 0 Hz (with cents between notes), else "0.0 Hz".
    static void formatCrosshairFreqLabel(double freq, char* out, size_t size);

    FontPtr font;
    double sampleRate = 44100.0; // the analyzer's, kept for its labels
    SpectrumGridRenderer freqGrid;
    SpectrumDbGridRenderer dbGrid;
    int64_t gridGeneration = -1;
    qk::Color majorColor, majorDbColor, minorColor, textColor;
    int64_t crosshairGeneration = -1;
    qk::Color crosshairColor, crosshairTextColor, labelBackground;

private:
    void resolveGridColors();
    void resolveCrosshairColors();
    bool ensureFont();
    void paintFrequencyLines(DrawList* list, const qk::RectT<int>& rect, int lineWidth, int pad);
    void paintDbLines(DrawList* list, const qk::RectT<int>& rect, int lineWidth, int pad);
    bool mouseInRoot(const qk::RectT<int>& rect, qk::Vec2T<int>& mouse) const;
};

} // namespace zr
