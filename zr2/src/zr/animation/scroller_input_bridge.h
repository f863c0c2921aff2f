#pragma once

#include "zr/input/widget_scroller_i.h"

namespace zr {

// What pointer and touch handling ask of the kinetic scrollers, answered
// from the current context's scroller manager. The manager installs one in
// its context's input state.
class ScrollerInputBridge : public WidgetScrollerI {
public:
    int startedState(ZRWidget* widget) override;
    bool stopAnimation(ZRWidget* widget) override;
    void freeScroller(ZRWidget* widget) override;
    bool panMove(ZRWidget* widget, qk::Vec2T<int> step, PanningSource source) override;
    void panRelease(ZRWidget* widget, float friction) override;
    ZRWidget* findZoomable(ZRWidget* widget) override;
    bool startPinchZoom(ZRWidget* widget, qk::Vec2T<int> anchor) override;
    bool pinchZoomMove(ZRWidget* widget, double factor, qk::Vec2T<int> centre) override;
    bool pinchZoomRelease(ZRWidget* widget, double bounceTimeScale) override;
    void scrollIntoView(ZRWidget* widget) override;
};

} // namespace zr
