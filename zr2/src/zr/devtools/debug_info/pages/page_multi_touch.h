#pragma once

#include "qk/math/color.h"
#include "qk/math/vec2.h"
#include "zr/containers/zr_base_window.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zr {

// Draws a coloured trail for each finger (ten at most), one colour per
// touch id. Points are stored relative to the width so the trails rescale
// when the surface is resized. It also marks the pointer, and while hovered shows
// the pointer reached through three coordinate conversions, which meet
// when the conversions agree.
class MultiTouchPainter : public ZRWidget {
    ZR_TYPED_OBJECT(MultiTouchPainter, ZRWidget)

public:
    static constexpr uint32_t kMaxTouches = 10;

    struct Points {
        uint32_t touchId = 0;
        std::vector<qk::Vec2T<float>> points;
    };

    MultiTouchPainter();

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    ZRValue::Type getSyncType() const override { return ZRValue::Type(0); }

    void clearPaths();
    void drawPoints(DrawList* list, std::span<const qk::Vec2T<float>> points, qk::Color color);
    static void scalePoints(std::span<const qk::Vec2T<float>> points, std::vector<qk::Vec2T<float>>& out,
                            qk::Vec2T<float> offset, float scale);

    const std::vector<Points>& getFinished() const { return finished; }
    const std::vector<Points>& getActive() const { return active; }
    qk::Vec2T<int> getPointerPos() const { return pointerPos; }
    static qk::Color strokeColor(uint32_t touchId) { return kColors[touchId % kMaxTouches]; }

    bool drawLines = true;
    bool drawDots = true;

private:
    static const std::array<qk::Color, kMaxTouches> kColors;
    bool onTouch(const WidgetEvent& event);
    float widthScale() const;

    std::vector<Points> finished;
    std::vector<Points> active;
    qk::Vec2T<int> pointerPos{-9000, -9000};
};

// The "Multi-Touch" tab: the touch surface with a Clear button and
// switches for its lines and dots.
class PageMultiTouch : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageMultiTouch, ZRWindowPanel)

public:
    PageMultiTouch();
    ~PageMultiTouch() override;

    bool onEvent(const WidgetEvent& event) override;
    MultiTouchPainter& getPainter() { return painter; }

private:
    MultiTouchPainter painter;
};

} // namespace zr
