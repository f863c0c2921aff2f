#pragma once

#include "qk/math/range.h"
#include "zr/resource/property/property_t.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// Picks a double within a range along one axis; its thumb sits where a
// power curve puts the value. Drags are
// relative (Ctrl, or Shift, 20 times finer) and may lock the pointer so they
// go on past the screen edge; a press on the track jumps the thumb there
// with a short animation; the keyboard changes the value only in key
// editing, entered and left with Enter. User changes arrive as Changed
// events marked in progress, closed by one final Changed. UI thread only.
class ZRSlider : public ZRWidget {
    ZR_TYPED_OBJECT(ZRSlider, ZRWidget)

public:
    // The part of the track from the low end to the thumb.
    class Range : public ZRWidget {
        ZR_TYPED_OBJECT(Range, ZRWidget)

    public:
        std::string_view cssTypeName() const override { return "ZRSliderRange"; }
    };
    class Thumb : public ZRWidget {
        ZR_TYPED_OBJECT(Thumb, ZRWidget)

    public:
        std::string_view cssTypeName() const override { return "ZRSliderThumb"; }
        void onCaptureChanged(bool captured) override;
    };

    static constexpr double kDragSpeed = 1.0, kFineDragSpeed = 0.05;
    static constexpr double kKeyStep = 0.01, kWheelStep = 0.01;

    ZRSlider();
    ~ZRSlider() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRSlider"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    void setAxis(LayoutAxis axis) override;
    LayoutAxis getAxis() const override { return axis; }
    void setRange(qk::RangeT<double> range);
    qk::RangeT<double> getRange() const { return {minimum, maximum}; }
    void setPower(double p) { power = p; }
    double getPower() const { return power; }
    void setValueDouble(double v) override { applyValue(v, false, true); }
    double getValueDouble() const override { return value; }
    void setValue(int v) override { setValueDouble(double(v)); }
    int getValue() const override { return int(value); }
    // As setValueDouble, with the Changed event marked in progress when asked.
    void internalSetValueDouble(double v, bool inProgress) { applyValue(v, inProgress, true); }

    void setDragFromAnywhere(bool on) { setBit(kDragAnywhereBit, on); }
    bool getDragFromAnywhere() const { return getBit(kDragAnywhereBit); }
    void setWheel(bool on) { setBit(kWheelBit, on); }
    bool getWheel() const { return getBit(kWheelBit); }
    void setLockMouse(bool on);
    bool lockMouse() const { return getBit(kMouseLockBit); }
    bool isChangePending() const { return getBit(kChangePendingBit); }

    double getSliderRatioFromValue() const;
    double scaleSliderRatioToValue(double ratio) const;
    // True when the value changed.
    bool onWheelEvent(qk::Vec2T<double> delta);

    void updateThumb();
    void animateThumbTo(const qk::RectT<int>& target);
    void thumbCaptureChanged(bool captured);
    Thumb& getThumb() { return thumb; }
    Range& getRangeWidget() { return range; }
    // Along the axis: the padding length less the thumb's.
    int getTravel() const;

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onFocusChanged(bool focused, FocusReason reason) override;
    void onMoved(qk::Vec2T<int> oldPosition) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;

private:
    static constexpr uint8_t kDragAnywhereBit = 0, kWheelBit = 1, kMouseLockBit = 2, kChangePendingBit = 3;
    bool getBit(uint8_t bit) const { return (sliderFlags >> bit) & 1; }
    void setBit(uint8_t bit, bool on) { sliderFlags = on ? sliderFlags | (1u << bit) : sliderFlags & ~(1u << bit); }

    // Stores a clamped value; false when it did not change.
    bool applyValue(double v, bool inProgress, bool notify);
    void sendChanged(bool inProgress);
    bool setRatio(double ratio, bool inProgress);
    bool thumbShown() const;
    bool handlePress(const WidgetEvent& event);
    bool handleDrag(const WidgetEvent& event);
    bool handleKey(const WidgetEvent& event);
    void applyAxisClass();
    void updatePointerLock(bool captured);

    Range range;
    Thumb thumb;
    double value = 0.0;
    double minimum = 0.0, maximum = 1.0;
    double power = 1.0;
    LayoutAxis axis = LayoutAxis::X;
    uint8_t sliderFlags = 0;
};

} // namespace zr
