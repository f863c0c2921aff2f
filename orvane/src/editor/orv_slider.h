#pragma once

#include "editor/part_paint.h"
#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zra {
struct ParamDef;
}

namespace orvane {

// Cap colours of the instrument's sliders.
inline constexpr qk::Color kCapRed{0xA3, 0x3F, 0x45};
inline constexpr qk::Color kCapBlue{0x2F, 0x8F, 0xD0};
inline constexpr qk::Color kCapYellow{0xD3, 0xAF, 0x3C};
inline constexpr qk::Color kCapBlack{0x1B, 0x1B, 0x1D};

// A slider cap on a printed track. It is dragged with a hidden, locked
// pointer (500 pixels for the whole travel, 2000 with Shift), reset by a
// double click or a Super+click, and shows its value beside the cap while
// held. Values run 0..1; -1 before the first one.
class OrvSlider : public zr::ZRWidget {
    ZR_TYPED_OBJECT(OrvSlider, zr::ZRWidget)

public:
    static constexpr double kTravelPixels = 500, kFineTravelPixels = 2000;
    // Pixels the pointer must move from the press, along the track, before
    // the press becomes a drag.
    static constexpr int kDragThreshold = 2;

    OrvSlider() = default;
    ~OrvSlider() override;

    std::string_view cssTypeName() const override { return "OrvSlider"; }
    zr::ZRValue::Type getSyncType() const override { return zr::ZRValue::Double; }
    void setValueDouble(double v) override;
    double getValueDouble() const override { return value; }
    // Truncated, as the framework's double-valued controls answer it.
    int getValue() const override { return int(value); }

    bool onEvent(const zr::WidgetEvent& event) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;
    // The cap shows the value alone, whatever the pointer does over it.
    bool paintsPointerState() const override { return false; }
    void onProcess(const zr::ProcessProps&) override { picture.poll(*this); }
    void onCaptureChanged(bool captured) override;

    // The cap's box in the widget, for the current value.
    qk::RectT<float> capBox() const;
    bool isPressed() const { return pressed; }
    bool isDragging() const { return dragging; }
    bool isMouseLocked() const { return mouseLocked; }

    // ---- Set by the slot factory ------------------------------------------------
    uint8_t readoutSide = 2; // 1 above, 2 below
    bool horizontal = false;
    // The cap centre along the slot, as a fraction of its length, at 1 and 0.
    double travelMax = 1.0, travelMin = 0.0;
    qk::Color capColor = kCapRed;
    bool black = false;
    bool volume = false;
    const zra::ParamDef* param = nullptr;
    double defaultValue = 0.0;

private:
    PictureWatch picture;
    void press(const zr::WidgetEvent& e);
    void dragMove(const zr::WidgetEvent& e);
    void release();
    void showReadout();
    void hideReadout();
    void sendChanged();
    double length() const;
    // Pixels along the track for the whole travel, with or without Shift,
    // at the widget's density.
    double travelPixels(bool fine) const;

    double value = -1.0;
    // The value at the press, and the pixels along the track moved since
    // then without Shift and with it: whole pixels, so that their sums do
    // not depend on how the motions were grouped.
    double dragFrom = 0;
    int dragPixels = 0, finePixels = 0;
    int pressCross = 0;
    bool mouseLocked = false;
    bool firstMoveSeen = false;
    bool pressed = false;
    bool dragging = false;
    bool resetOnRelease = false;
};

} // namespace orvane
