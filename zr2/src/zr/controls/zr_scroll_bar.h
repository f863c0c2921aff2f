#pragma once

#include "zr/resource/property/enum_info.h"
#include "zr/runtime/message_handler.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// What a press on the track does: a page toward the press, repeated while
// held, or a jump that centres the thumb under it. Alt swaps the two.
enum class ScrollbarTrackClickMode : uint8_t { PageJump = 0, JumpToPosition = 1 };

template <> struct EnumInfoDef<ScrollbarTrackClickMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "page-jump"}, {0, 1, "jump-to-position"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 4;
};

// A track with a draggable thumb over a floating value in a range; the
// visible amount (the page) sets the thumb's length. Every change sends
// Changed, intermediate ones while the thumb is dragged.
class ZRScrollBar : public ZRWidget, public MessageHandler {
    ZR_TYPED_OBJECT(ZRScrollBar, ZRWidget)

public:
    // The thumb, the bar's only child; reports its capture to the bar.
    class Thumb : public ZRWidget {
        ZR_TYPED_OBJECT(Thumb, ZRWidget)

    public:
        std::string_view cssTypeName() const override { return "ZRScrollBarThumb"; }
        void onCaptureChanged(bool captured) override;
    };

    // Bits of the flag byte.
    enum Flag : uint8_t {
        kTrackClickModeMask = 3,
        kWheel = 1 << 2,
        kHideFullThumb = 1 << 3,
        kAnimate = 1 << 4,
        kFromDrag = 1 << 5,
        kRepeating = 1 << 6,
        kAnimating = 1 << 7,
    };

    // Thumb geometry of calculatePositions.
    struct Positions {
        double scale = 0;
        qk::RectT<int> thumbRect;
        int trackLength = 0;
        int thumbLength = 0;
    };

    explicit ZRScrollBar(LayoutAxis axis = LayoutAxis::X);
    ~ZRScrollBar() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRScrollBar"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    bool onEvent(const WidgetEvent& event) override;
    void onCaptureChanged(bool captured) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;
    void onMessageReceived(Message* message) override;
    // Without a style the bar is a fixed thickness across its axis.
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    void setAxis(LayoutAxis a) override;
    LayoutAxis getAxis() const override { return axis; }
    void setLimits(double minimum, double maximum, double visibleAmount);
    double getMinimum() const { return minimum; }
    double getMaximum() const { return maximum; }
    double getVisibleAmount() const { return visibleAmount; }
    void setValueDouble(double v) override { internalSetValueDouble(v, false); }
    double getValueDouble() const override { return value; }
    void setValue(int v) override { internalSetValueDouble(v, false); }
    int getValue() const override { return roundPx(value); }
    void animateToValue(double target, bool fromDrag);
    void internalSetValueDouble(double v, bool fromDrag);

    void updateThumb();
    void calculatePositions(double& scale, qk::RectT<int>& thumbRect, int& trackLength, int& thumbLength);
    Positions calculatePositions();
    double getValueToPixelScale() { return calculatePositions().scale; }
    double getValueFromTrackPos(const qk::Vec2T<int>& point);

    void setWheel(bool on) { setBit(kWheel, on); }
    bool getWheel() const { return hasBit(kWheel); }
    void setAnimate(bool on) { setBit(kAnimate, on); }
    bool getAnimate() const { return hasBit(kAnimate); }
    void setTrackClickMode(ScrollbarTrackClickMode mode) {
        barFlags = uint8_t((barFlags & ~kTrackClickModeMask) | (uint8_t(mode) & kTrackClickModeMask));
    }
    ScrollbarTrackClickMode getTrackClickMode() const { return ScrollbarTrackClickMode(barFlags & kTrackClickModeMask); }
    void setHideFullThumb(bool on);
    bool getHideFullThumb() const { return hasBit(kHideFullThumb); }
    // The names scroll containers used before.
    void setWheelEnabled(bool on) { setWheel(on); }
    bool getWheelEnabled() const { return getWheel(); }
    bool isRepeating() const { return hasBit(kRepeating); }
    bool isAnimating() const { return hasBit(kAnimating); }

    void thumbCaptureChanged(bool captured);
    Thumb& getThumb() { return thumb; }

private:
    bool hasBit(Flag bit) const { return (barFlags & bit) != 0; }
    void setBit(Flag bit, bool on) { barFlags = on ? uint8_t(barFlags | bit) : uint8_t(barFlags & ~bit); }
    double clampValue(double v) const { return v < minimum ? minimum : v > maximum ? maximum : v; }
    bool hasSize() const { return rect.w > 0 && rect.h > 0; }
    int along(qk::Vec2T<int> p) const { return axis == LayoutAxis::X ? p.x : p.y; }
    bool onTrackPress(const WidgetEvent& event);
    bool onWheel(const WidgetEvent& event);

    Thumb thumb;
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    double visibleAmount = 1.0;
    LayoutAxis axis = LayoutAxis::Y;
    uint8_t barFlags = 0;
};

} // namespace zr
