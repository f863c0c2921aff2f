#pragma once

#include "qk/math/rect.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>

namespace zr {

class ZRWidget;

// The side of its anchor a popup opens on. Top and bottom are the vertical
// alignments, every other value a horizontal one.
enum class Align : int32_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// Where a popup lives: 0 takes the context's default, 1 a platform window
// only when needed, 2 always one when the platform has them, 3 never.
enum class PopupWindowMode : uint8_t { Default = 0, Auto = 1, Platform = 2, InViewport = 3 };

// How a popup sits against its anchor. Values in pixels.
struct PopupAlignment {
    static constexpr int kUnset = -5555;

    struct Padding {
        int16_t left = 0, top = 0, right = 0, bottom = 0;
    };

    explicit PopupAlignment(Align align = Align::Bottom) : align(align) {}
    PopupAlignment(qk::Vec2T<int> position, Align align) : position(position), align(align) {}
    PopupAlignment(qk::Vec2T<int> position, qk::Vec2T<int> size)
        : position(position), size(size), align(Align::Bottom) {}

    bool isVertical() const { return align == Align::Top || align == Align::Bottom; }
    bool hasPosition() const { return position.x != kUnset && position.y != kUnset; }

    // The popup's rectangle in the space of an area of boundsSize at
    // boundsOffset from the root: next to the anchor, flipped to the other
    // side when it does not fit, and kept inside the area.
    qk::RectT<int> getAlignedRect(ZRWidget* popup, ZRWidget* givenTarget, qk::Vec2T<int> boundsSize,
                                  qk::Vec2T<int> boundsOffset) const;
    // Over the whole root of the anchor.
    qk::RectT<int> getAlignedRect(ZRWidget* popup, ZRWidget* givenTarget) const;
    // Scales the pixel values from one DPI to another; padding stays.
    void rescaleDpi(uint16_t newDpi, uint16_t oldDpi);

    Padding targetPadding;
    qk::Vec2T<int> position{kUnset, kUnset};
    qk::Vec2T<int> size{0, 0};
    int32_t axisInset = 0;
    Align align;
    bool atLeastTargetWidth = true;
    int32_t offset = 0;
    int32_t crossOffset = 0;
    int32_t maxWidth = -1;
    PopupWindowMode mode = PopupWindowMode::Default;
    // Anchors the popup instead of its own target; limits the area.
    WidgetSafePtrT<ZRWidget> target;
    WidgetSafePtrT<ZRWidget> bounds;
};

} // namespace zr
