#pragma once

#include "qk/math/vec2.h"
#include "zr/input/input_types.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>

namespace zr {

class ZRWidget;

// The pointer as the platform reports it to one context: position, click
// counting and held buttons.
struct MouseState {
    qk::Vec2T<int> position;
    double lastClickTime = -1e300;
    qk::Vec2T<int> lastClickPos;
    WidgetSafePtrT<ZRWidget> lastClickRoot;
    int32_t clickCount = 1;
    qk::Vec2T<int> rightDownPos;
    WidgetSafePtrT<ZRWidget> rightDownRoot;
    bool buttonDown[kMouseButtonSlots] = {};
    uint8_t buttonsDown = 0;

    bool anyButtonDown() const { return buttonsDown > 0; }
    void clearButtons() {
        for (bool& b : buttonDown)
            b = false;
        buttonsDown = 0;
    }
};

// A two-finger touchpad gesture in progress.
struct TouchpadGestureState {
    static constexpr int kNone = 0, kPan = 1, kZoom = 2, kWheel = 3;
    int32_t mode = kNone;
    WidgetSafePtrT<ZRWidget> target;
    qk::Vec2T<int> zoomAnchor;
    qk::Vec2T<int> startPos;
    // Per axis: mouse drags that nothing handles may pan a scroller.
    uint8_t mousePan[2] = {0, 0};
};

// The widget-side pointer bookkeeping of one context.
struct PointerState {
    uint8_t capturedButton = 1;
    bool captureByTouch = false;
    bool cancelClick = false;
    // The hovered widget's hover styling is held back (touch or wheel hover).
    bool hoverPending = false;
    qk::Vec2T<int> mouseDownWidgetPos, mouseMoveWidgetPos;
    qk::Vec2T<int> mouseDownRootPos, mouseMoveRootPos;
    qk::Vec2T<int> movedRef;
    qk::Vec2T<int> maxMovedAbs;
    int32_t maxMovedDistSq = 0;
    qk::Vec2T<int> lastWheelPos;
    qk::Vec2T<double> wheelDelta;
};

} // namespace zr
