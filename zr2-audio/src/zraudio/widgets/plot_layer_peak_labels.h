#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "zr/graphics/font/font.h"
#include "zraudio/widgets/plot_layer.h"

#include <optional>
#include <vector>

namespace zr {

// Labels the most prominent peaks of the spectrum analyzer's curve with
// frequency and note, in boxes beside the peaks that never overlap: a box
// that finds no room on either side climbs above the boxes in its way.
class PlotLayerPeakLabels : public PlotLayer {
    ZR_TYPED_OBJECT(PlotLayerPeakLabels, PlotLayer)

public:
    // Distances of the placement, in pixels.
    struct Spacing {
        int margin = 4;  // from the plot's edges
        int offset = 8;  // from the peak to the box
        int rise = 18;   // of the box above the peak
        int gap = 3;     // between boxes
    };

    void paintBackground(DrawList*, const qk::RectT<int>&) override {}
    void paintForeground(DrawList* list, const qk::RectT<int>& rect) override;
    void skinChanged() override { font = nullptr; }

    // Where a w by h box for the peak at (x, y) goes among the placed boxes:
    // right, left, then climbing on the right, then on the left; none when
    // there is no room.
    static std::optional<qk::RectT<int>> placeLabel(const std::vector<qk::RectT<int>>& placed, int x, float y,
                                                     int w, int h, const qk::RectT<int>& rect, const Spacing& s);

    FontPtr font;
    int maxLabels = 5;
    double sampleRate = 44100.0;
    int64_t styleGeneration = -1;
    qk::Color fillColor, textColor, lineColor;
    std::vector<int> peaks;
    std::vector<qk::RectT<int>> boxes;

private:
    void resolveColors();
    double peakFrequency(int x) const;
};

} // namespace zr
