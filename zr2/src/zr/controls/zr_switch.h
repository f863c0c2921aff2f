#pragma once

#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// An on/off switch: a track with a fill and a thumb. A click (or Enter and
// Space when focused) toggles it with a short thumb animation; dragging the
// thumb moves it freely and the release snaps to the nearer end. The value
// is the "active" state bit. UI thread only.
class ZRSwitch : public ZRWidget {
    ZR_TYPED_OBJECT(ZRSwitch, ZRWidget)

public:
    class Thumb : public ZRWidget {
        ZR_TYPED_OBJECT(Thumb, ZRWidget)

    public:
        void onCaptureChanged(bool captured) override;
    };

    static constexpr double kAnimationSeconds = 0.2;

    ZRSwitch();
    ~ZRSwitch() override;

    std::string_view cssTypeName() const override { return "ZRSwitch"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Bool; }

    // A change repaints, animates the thumb and reports Changed.
    void setValue(int v) override;
    int getValue() const override { return hasState(WidgetState::Active) ? 1 : 0; }
    bool isDragging() const { return getCapturedWidget() == &thumb; }
    // 0 at the off end, 1 at the on end.
    float getPosition() const { return position; }
    bool wasDragged() const { return dragged != 0; }

    void snapToNearestValue(bool animate);
    void updateThumbPosition(bool animate);
    void updateThumbRect();
    void updateFillRect();
    Thumb& getThumb() { return thumb; }
    ZRWidget& getFill() { return fill; }

    bool onEvent(const WidgetEvent& event) override;
    void onCaptureChanged(bool captured) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;

private:
    friend class Thumb;
    void thumbReleased();
    int thumbTravel();
    void setPositionNow(float p);

    ZRWidget fill;
    Thumb thumb;
    float position = 0.0f;
    uint8_t dragged = 0;
};

} // namespace zr
