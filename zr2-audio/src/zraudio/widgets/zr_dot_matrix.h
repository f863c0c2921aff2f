#pragma once

#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <vector>

namespace zr {

// A small monochrome display of on and off dots that its owner fills: one
// texel per dot, on dots in the text colour and off dots in the CSS
// background colour, drawn as one textured quad scaled to fit with its
// aspect kept. Display only: input passes through it.
class ZRDotMatrix : public ZRWidget {
    ZR_TYPED_OBJECT(ZRDotMatrix, ZRWidget)

public:
    ZRDotMatrix();
    ~ZRDotMatrix() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRDotMatrix"; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onInflate(const InflateInfo& info) override;
    HitStatus getHitStatus(qk::Vec2T<int>, bool) const override { return HitStatus::None; }

    // Negative sizes count as 0; a new size turns every dot off.
    void setMatrixSize(int width, int height);
    int matrixWidth() const { return columns; }
    int matrixHeight() const { return rows; }
    // One byte per dot, row by row; not 0 is on. Call changed() after writing.
    uint8_t* pixels() { return dots.data(); }
    void changed();
    void upload();
    // The rectangle the matrix is drawn into inside the padding rectangle.
    qk::RectT<float> pictureRect() const;

    void setFilterNearest(bool on);
    bool filterNearest() const { return nearest; }
    void setIntegerScale(bool on);
    bool integerScale() const { return wholeScale; }

private:
    void destroyTexture();

    std::vector<uint8_t> dots;
    std::vector<uint8_t> uploadBuffer;
    uint16_t texture = 0xFFFF;
    qk::Color onColor, offColor;
    int columns = 0, rows = 0;
    bool dirty = true;
    bool wholeScale = false;
    bool nearest = true;
};

} // namespace zr
