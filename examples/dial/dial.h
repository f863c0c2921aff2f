#pragma once

// A widget class of one's own: a round control of a value between two ends,
// turned by dragging up and down, by the wheel and by the keys, that sends
// Changed as it turns. docs/custom-widgets.md walks through it.

#include "zr/widget/zr_widget.h"

#include <string_view>

namespace dial {

class Dial : public zr::ZRWidget {
    // The class's own type for typedCast and findWidget<Dial>, and its name
    // "Dial", under which it is registered for resource text and which the
    // GUI driver shows.
    ZR_TYPED_OBJECT(Dial, zr::ZRWidget)

public:
    // Vertical pixels (in the framework's units) of a drag over the range.
    static constexpr int kDragUnits = 200;
    // The share of the range an arrow key or a wheel step turns, and a page key.
    static constexpr double kKeyStep = 0.01, kPageStep = 0.1;

    Dial();

    // Style sheets select it as "Dial".
    std::string_view cssTypeName() const override { return "Dial"; }

    void setRange(double low, double high);
    double getMinimum() const { return minimum; }
    double getMaximum() const { return maximum; }
    // The value, kept within the range. Set by code it sends no event.
    void setValueDouble(double newValue) override;
    double getValueDouble() const override { return value; }
    void setValue(int newValue) override { setValueDouble(double(newValue)); }
    int getValue() const override;
    // Its value is a double to the GUI driver and to value connections.
    zr::ZRValue::Type getSyncType() const override { return zr::ZRValue::Double; }

    bool onEvent(const zr::WidgetEvent& event) override;
    void onCaptureChanged(bool captured) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;
    // The keyword "range" (min, max) of its own, then every widget's.
    void onInflate(const zr::InflateInfo& info) override;

private:
    bool drag(const zr::WidgetEvent& event);
    bool key(const zr::WidgetEvent& event);
    // Moves the value and sends Changed; false when it stayed.
    bool turnTo(double newValue, bool inProgress);
    void sendChanged(bool inProgress);
    double ratio() const;

    double minimum = 0.0, maximum = 100.0, value = 0.0;
    // A drag: where the press was and the value then; moved once it turned.
    bool dragging = false, dragMoved = false;
    int pressY = 0;
    double pressValue = 0.0;
};

} // namespace dial
