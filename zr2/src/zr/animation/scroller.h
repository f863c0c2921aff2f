#pragma once

#include "zr/animation/scroll_into_view.h"
#include "zr/animation/scroller_axis.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include "qk/math/rect.h"
#include "qk/math/vec2.h"

#include <cstdint>

namespace zr {

enum class ScrollerState : uint32_t {
    Idle = 0,
    Panning = 1,
    // Also the bounce-back and the zero-velocity settle after a release.
    Flinging = 2,
    // Wheel steps, scroll-to and scroll-into-view.
    SmoothScrolling = 3,
    PinchZooming = 4,
    WheelZooming = 5,
};

// Moves one scrollable or zoomable widget (its target) with physics: pans
// with a rubber band past the content's edges, flings after release, bounces
// back from past an edge, smooths wheel and programmatic scrolls, follows a
// descendant until it is in view, and smooths wheel and pinch zoom. The
// scroller manager steps it once per frame while it animates and takes it
// back once it is idle. UI thread of its context only.
class Scroller {
public:
    Scroller() = default;
    Scroller(const Scroller&) = delete;
    Scroller& operator=(const Scroller&) = delete;
    ~Scroller();

    // Back to the initial state; with a target, takes it on (marking it as
    // having a scroller and reading its wheel sensitivity).
    void reset(ZRWidget* newTarget);
    // Back to idle; the target and its options stay.
    void stop();
    // Forgets the target and clears its has-scroller mark.
    void removeFromTarget();

    // One frame of the current animation; true while it goes on.
    bool update(double dt);

    // ---- Panning ----------------------------------------------------------
    void startPan();
    // One pan movement in the target's content units.
    bool onPanMove(qk::Vec2T<int> delta, PanningSource source);
    // The pan ends: a fling, a bounce back to the edge, or a settle.
    void onPanReleased(double bounceTimeScale);

    // ---- Smooth scrolling --------------------------------------------------
    void startWheelSmooth();
    // Scrolls by delta times the wheel sensitivity; with addToTarget
    // successive steps add up. The speeds do not change the smoothing.
    void onScrollBy(int64_t dx, int64_t dy, bool addToTarget, double speedX = 0, double speedY = 0);
    void onScrollTo(int64_t x, int64_t y);
    // Keeps scrolling until descendant stands still in view; duration + 2
    // seconds after the start it jumps the rest of the way and stops.
    void scrollIntoView(ZRWidget* descendant, ScrollIntoViewAlign alignX, ScrollIntoViewAlign alignY,
                        double duration);

    // ---- Zoom ---------------------------------------------------------------
    void startWheelZoom(qk::Vec2T<int> anchor);
    void onWheelZoomBy(qk::Vec2T<double> wheel, qk::Vec2T<int> anchor);
    void onSmoothZoomTo(const qk::Vec2T<double>& zoom, qk::Vec2T<int> anchor);
    void startPinchZoom(qk::Vec2T<int> anchor);
    // factor (uniform zoom) or factors (per axis) are relative to the
    // previous move; the content follows the fingers' centre.
    bool onPinchZoomMove(double factor, const qk::Vec2T<double>& factors, qk::Vec2T<int> anchor);
    void onPinchZoomReleased(double bounceTimeScale) { onPanReleased(bounceTimeScale); }

    // ---- Flinging -----------------------------------------------------------
    // Flings from the current position with these velocities.
    void scroll(double vx, double vy);
    void adjustToSnappingAndScroll(double vx, double vy) { scroll(vx, vy); }
    // A zero-velocity fling: the next update only bounces back or stops.
    void stopOrSnapScroll();
    // Stops, except that a bounce back from past an edge runs to its end.
    void stopAnimated();

    // ---- Queries --------------------------------------------------------------
    ScrollerState getState() const { return state; }
    ZRWidget* getTarget() const { return target.get(); }
    bool isScrolling() const { return state == ScrollerState::Flinging; }
    bool isAnimating() const {
        return state == ScrollerState::Flinging || state == ScrollerState::SmoothScrolling ||
               state == ScrollerState::WheelZooming;
    }
    qk::Vec2T<int64_t> getTargetScrollPos() const;
    const ScrollerAxis& getAxis(bool y) const { return y ? axisY : axisX; }
    const qk::Vec2T<double>& getZoomTarget() const { return zoomTarget; }

    // The scroll that brings descendant into view inside scrollWidget's
    // scroll root, with a margin of 15 units where there is room.
    static qk::Vec2T<int> calculateScrollToDelta(ZRWidget* scrollWidget, ZRWidget* descendant,
                                                 ScrollIntoViewAlign alignX, ScrollIntoViewAlign alignY);
    // The tracked descendant's rectangle in the scroll root, without the
    // root's child translation; empty when none is tracked.
    qk::RectT<int> getScrollToRectInViewRect() const;
    // Starts the bounce-back of an axis whose content moved by `moved` into
    // an edge, as a fling does; the threshold is at least half a unit. The
    // unnamed arguments are unused. True when a bounce started.
    static bool checkOverscrollTransition(ScrollerAxis& axis, const ScrollInfo::Axis& info, int, int moved,
                                          double, double velocity, double threshold);

    // One frame of each animation kind; true while it goes on.
    bool processFling(double dt);
    bool processWheelSmooth(double dt);
    bool processWheelZoom(double dt);

private:
    ScrollInfo readInfo() const { return target->getScrollInfo(); }
    ScrollOptions readOptions() const { return target->getScrollOptions(); }
    bool noOverscroll() const { return (readOptions().optionFlags & ScrollOptions::kNoOverscroll) != 0; }
    // Pixel scale of the target: its dpi rounded to whole dots, over 96.
    double pixelScale() const;
    qk::Vec2T<double> targetSize() const;
    void enterSmoothScrolling();
    void enterWheelZooming();
    void resetMotion();

    ScrollerAxis axisX, axisY;
    WidgetSafePtrT<ZRWidget> intoViewWidget;
    qk::RectT<int> intoViewLastRect;
    double intoViewStartTime = 0;
    double intoViewDuration = 1.0;
    ScrollIntoViewAlign intoViewAlignX = ScrollIntoViewAlign::Start;
    ScrollIntoViewAlign intoViewAlignY = ScrollIntoViewAlign::Start;
    // Weak: a scroller whose widget is deleted stops and is released.
    WidgetSafePtrT<ZRWidget> target;
    ScrollerState state = ScrollerState::Idle;
    uint8_t lockedAxis = 0;
    double lastMoveTime = 0;
    qk::Vec2T<double> zoomTarget{1, 1};
    qk::Vec2T<int> zoomAnchor;
    double wheelSensitivity = 1.0;
};

// The scroller's view of one axis of a widget's scroll info.
inline ScrollAxisInfo toAxisInfo(const ScrollInfo::Axis& axis) {
    return {axis.min, axis.max, axis.position};
}

} // namespace zr
