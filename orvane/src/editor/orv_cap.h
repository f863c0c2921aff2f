#pragma once

#include "editor/part_paint.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace orvane {

// A push cap: a toggle flips its value on every press, a radio button sets
// the value it stands for. Values are the parameter's plain values; -1
// before the first one.
class OrvCap : public zr::ZRWidget {
    ZR_TYPED_OBJECT(OrvCap, zr::ZRWidget)

public:
    enum Kind : uint8_t { Radio = 0, Toggle = 1 };
    enum Shape : uint8_t { Round = 0, Square = 1, SquareRed = 2 };

    std::string_view cssTypeName() const override { return "OrvCap"; }
    zr::ZRValue::Type getSyncType() const override { return zr::ZRValue::Double; }
    void setValueDouble(double v) override;
    double getValueDouble() const override { return value; }
    int getValue() const override { return int(value); }
    bool onEvent(const zr::WidgetEvent& event) override;
    void onCaptureChanged(bool captured) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;
    // Lit by its value or its own press, never by the pointer's hover.
    bool paintsPointerState() const override { return false; }
    void onProcess(const zr::ProcessProps&) override { picture.poll(*this); }

    // Whether the cap shows lit: its value, or while it is held.
    bool isLit() const;
    bool isPressed() const { return pressed; }

    uint8_t kind = Toggle;
    int radioValue = 0;
    uint8_t shape = Round;

private:
    PictureWatch picture;
    double value = -1.0;
    bool pressed = false;
};

} // namespace orvane
