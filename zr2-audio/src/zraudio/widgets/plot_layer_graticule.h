#pragma once

#include "qk/math/color.h"
#include "qk/math/vec2.h"
#include "zr/graphics/font/font.h"
#include "zraudio/widgets/plot_layer.h"

#include <cstddef>
#include <cstdint>

namespace zr {

// The oscilloscope's grid: 10 by 8 divisions, ticks along the centre lines
// and the time and amplitude per division in the lower left corner. Painted
// directly, or rendered into a texture for the phosphor layer's screen stage.
class PlotLayerGraticule : public PlotLayer {
    ZR_TYPED_OBJECT(PlotLayerGraticule, PlotLayer)

public:
    static constexpr uint16_t kNone = 0xFFFF;

    ~PlotLayerGraticule() override;

    static void formatTimeDivision(double seconds, char* buf, size_t size);
    static void formatValueDivision(double value, char* buf, size_t size);

    // A colour with alpha replaces the style's colours; alpha 0 returns to them.
    void setIllumination(qk::Color colour);
    void resolveColors();
    void draw(DrawList* list, const qk::RectT<int>& rect);
    // The grid rendered at that size, redrawn only when it changed.
    uint16_t renderToTexture(int width, int height);

    void paintBackground(DrawList*, const qk::RectT<int>&) override {}
    void paintForeground(DrawList* list, const qk::RectT<int>& rect) override;
    void skinChanged() override { font = nullptr; }

    double timePerDiv = 0.0;
    double valuePerDiv = 0.0;
    bool split = false;
    float labelInset = 0.0f;
    uint16_t renderTarget = kNone;
    uint16_t drawList = kNone;
    bool drawnByPhosphor = false;
    FontPtr font;
    int64_t styleGeneration = -1;
    qk::Color minorColor, majorColor, textColor;
    qk::Color illumination = qk::Color(0x00FFFFFFu);

private:
    struct Key {
        int width = 0, height = 0;
        double timePerDiv = 0.0, valuePerDiv = 0.0;
        bool split = false;
        float labelInset = 0.0f;
        uint32_t colours[3] = {0, 0, 0};
        bool operator==(const Key&) const = default;
    };
    Key currentKey(int width, int height) const;

    Key cached;
};

// Draws the grid's axis-parallel lines, given as fractions of its rectangle.
struct GraticulePen {
    DrawList* list;
    qk::RectT<int> rect;
    int thickness;

    void line(qk::Vec2T<float> from, qk::Vec2T<float> to, qk::Color colour) const;
};

} // namespace zr
