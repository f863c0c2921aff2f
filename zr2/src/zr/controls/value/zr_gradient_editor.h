#pragma once

#include "qk/math/gradient.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class DrawList;

// Same stops (colour, position, midpoint) and the same type.
bool sameGradient(const qk::Gradient& a, const qk::Gradient& b);

// Paints a gradient as a horizontal strip over a checkerboard.
void paintGradientStrip(DrawList* list, const ZRWidget& widget, const qk::RectT<int>& rect,
                        const qk::Gradient& gradient);

// The read-only preview strip of a gradient.
class ZRGradientSwatch : public ZRWidget {
    ZR_TYPED_OBJECT(ZRGradientSwatch, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRGradientSwatch"; }
    // Repaints when the gradient differs; no event.
    void setGradient(const qk::Gradient& g);
    const qk::Gradient& getGradient() const { return gradient; }

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    qk::Gradient gradient;
};

// Edits a gradient on a strip: stops are round handles on its centre line,
// midpoints short ticks. Stops and midpoints are dragged, a double click
// adds a stop, Delete or Backspace removes the selected one. Every change
// is a Changed event; during a drag it carries the in-progress flag.
class ZRGradientEditor : public ZRWidget {
    ZR_TYPED_OBJECT(ZRGradientEditor, ZRWidget)

public:
    enum DragMode : int32_t { None = 0, Stop = 1, Midpoint = 2 };

    ZRGradientEditor();

    std::string_view cssTypeName() const override { return "ZRGradientEditor"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    void setGradient(const qk::Gradient& g);
    const qk::Gradient& getGradient() const { return gradient; }
    void setSelectedIndex(int index);
    int getSelectedIndex() const { return selectedIndex; }
    void setType(qk::GradientType type);
    void setStopColor(int index, qk::Color color);
    void setStopPosition(int index, float position);
    void setStopMidpoint(int index, float midpoint);
    void reverse();
    int addStop(float position);
    void removeSelected();
    void emitChange();
    bool isDragging() const { return dragging; }

    float handleRadius(bool selected) const;
    float positionFromX(int x) const;
    int xFromPosition(float p) const;
    int hitTestStop(qk::Vec2T<int> point) const;
    int hitTestMidpoint(qk::Vec2T<int> point) const;

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onCaptureChanged(bool captured) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    void notify();
    void sendChanged(bool inProgress);
    int centreY() const;
    int midpointX(int i) const;
    float units(double designUnits) const;
    bool handlePress(const WidgetEvent& event);
    bool handleMove(const WidgetEvent& event);

    qk::Gradient gradient;
    int32_t selectedIndex = 0;
    int32_t dragMode = None;
    int32_t dragIndex = -1;
    bool dragging = false;
};

} // namespace zr
