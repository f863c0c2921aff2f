#pragma once

#include "qk/math/vec2.h"
#include "zr/runtime/zr_system.h"

namespace zr {

class ZRWidget;

// What pointer and touch handling need of the kinetic scrollers of widgets.
// The scroller manager installs an implementation in the input state; without
// one no widget has a scroller, so nothing pans and nothing is stopped.
class WidgetScrollerI {
public:
    // Scroller states as the input code tells them apart.
    static constexpr int kNone = 0, kPanning = 1, kAnimating = 2;

    virtual ~WidgetScrollerI() = default;
    // The state of the widget's own started scroller; kNone when it has none
    // or it is not started.
    virtual int startedState(ZRWidget* widget) = 0;
    // Stops the scroller's animation; true when that stopped it.
    virtual bool stopAnimation(ZRWidget* widget) = 0;
    virtual void freeScroller(ZRWidget* widget) = 0;
    // A pan step on the widget's ready scroller (made when needed); false
    // when it has none or it did not move.
    virtual bool panMove(ZRWidget* widget, qk::Vec2T<int> step, PanningSource source) = 0;
    virtual void panRelease(ZRWidget* widget, float friction) = 0;

    // Pinch zoom. The defaults make no widget zoomable.
    // The nearest widget from here up that zooms.
    virtual ZRWidget* findZoomable(ZRWidget* widget) {
        (void)widget;
        return nullptr;
    }
    // Starts a pinch at anchor (widget coordinates) on the widget's scroller,
    // made when needed; false when it gets none.
    virtual bool startPinchZoom(ZRWidget* widget, qk::Vec2T<int> anchor) {
        (void)widget, (void)anchor;
        return false;
    }
    // One pinch step by factor around centre (widget coordinates); false
    // when the widget has no scroller.
    virtual bool pinchZoomMove(ZRWidget* widget, double factor, qk::Vec2T<int> centre) {
        (void)widget, (void)factor, (void)centre;
        return false;
    }
    // Ends the pinch; false when the widget has no scroller.
    virtual bool pinchZoomRelease(ZRWidget* widget, double bounceTimeScale) {
        (void)widget, (void)bounceTimeScale;
        return false;
    }
    // Scrolls every scrollable ancestor so that the widget shows.
    virtual void scrollIntoView(ZRWidget* widget) { (void)widget; }
};

} // namespace zr
