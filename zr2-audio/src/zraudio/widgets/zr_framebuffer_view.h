#pragma once

#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// Shows frames of 8-bit RGBA pixels that its owner produces, kept in one
// texture that grows but never shrinks, centred in the padding rectangle at
// a fixed display aspect, optionally with crisp whole-number scaling.
class ZRFramebufferView : public ZRWidget {
    ZR_TYPED_OBJECT(ZRFramebufferView, ZRWidget)

public:
    ZRFramebufferView();
    ~ZRFramebufferView() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRFramebufferView"; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onInflate(const InflateInfo& info) override;

    // Invalid frames are ignored and the previous one stays.
    void setFrame(const uint8_t* rgba, int width, int height, int strideBytes);
    void clearFrame();
    // Width over height of the shown picture; 0 (or a negative value) takes
    // the frame's own.
    void setDisplayAspect(float aspect);
    void setFilterNearest(bool on);
    bool filterNearest() const { return nearest; }
    void setIntegerScale(bool on);
    bool integerScale() const { return wholeScale; }
    qk::RectT<float> pictureRect() const;

    qk::Vec2T<int> textureCapacity() const { return capacity; }
    qk::Vec2T<int> frameSize() const { return frame; }
    uint16_t textureHandle() const { return texture; }

private:
    bool ensureTexture(int width, int height);

    uint16_t texture = 0xFFFF;
    qk::Vec2T<int> capacity;
    qk::Vec2T<int> frame;
    float displayAspect = 0.0f;
    bool wholeScale = false;
    bool nearest = true;
};

} // namespace zr
