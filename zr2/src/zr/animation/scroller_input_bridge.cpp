/*
 * Answers pointer and touch handling by looking up a widget's scroller, forwarding the call and
 * reducing the outcome to a state number or a boolean. Starting a pinch goes through
 * getOrCreateScroller, whereas pinch moves and releases rely on the scroller found then. Where no
 * scroller is available, calls with a result report false or kNone.
 */
#include "zr/animation/scroller_input_bridge.h"

#include "zr/animation/widget_scrolling.h"

namespace zr {

int ScrollerInputBridge::startedState(ZRWidget* widget) {
    const Scroller* scroller = getScroller(widget);
    if (scroller == nullptr) return kNone;
    switch (scroller->getState()) {
    case ScrollerState::Idle: return kNone;
    case ScrollerState::Panning:
    // A pinch is reported as panning; states other than idle, panning and pinching count as
    // animation.
    case ScrollerState::PinchZooming: return kPanning;
    default: return kAnimating;
    }
}

bool ScrollerInputBridge::stopAnimation(ZRWidget* widget) {
    Scroller* scroller = getScroller(widget);
    if (scroller == nullptr) return false;
    scroller->stopAnimated();
    // The state is read back after the stop, so a scroller that is still busy gives false.
    return scroller->getState() == ScrollerState::Idle;
}

void ScrollerInputBridge::freeScroller(ZRWidget* widget) {
    deleteScroller(widget);
}

bool ScrollerInputBridge::panMove(ZRWidget* widget, qk::Vec2T<int> step, PanningSource source) {
    Scroller* scroller = getReadyScroller(widget, step.x != 0, step.y != 0, false);
    if (scroller == nullptr) return false;
    const qk::Vec2T<int64_t> before = scroller->getTargetScrollPos();
    scroller->onPanMove(step, source);
    const bool stretched = scroller->getAxis(false).inOverscroll || scroller->getAxis(true).inOverscroll;
    // A stretched edge counts as a reaction even if the target position stayed the same. Without a
    // stretch or a change of position the step is reported as not taken.
    return stretched || scroller->getTargetScrollPos() != before;
}

void ScrollerInputBridge::panRelease(ZRWidget* widget, float friction) {
    Scroller* scroller = getScroller(widget);
    // A release that arrives in another state, such as during a pinch, is ignored.
    if (scroller != nullptr && scroller->getState() == ScrollerState::Panning) scroller->onPanReleased(friction);
}

ZRWidget* ScrollerInputBridge::findZoomable(ZRWidget* widget) {
    return findZoomableWidget(widget);
}

bool ScrollerInputBridge::startPinchZoom(ZRWidget* widget, qk::Vec2T<int> anchor) {
    Scroller* scroller = getOrCreateScroller(widget);
    if (scroller == nullptr) return false;
    scroller->startPinchZoom(anchor);
    return true;
}

bool ScrollerInputBridge::pinchZoomMove(ZRWidget* widget, double factor, qk::Vec2T<int> centre) {
    Scroller* scroller = getScroller(widget);
    if (scroller == nullptr) return false;
    scroller->onPinchZoomMove(factor, {factor, factor}, centre);
    return true;
}

bool ScrollerInputBridge::pinchZoomRelease(ZRWidget* widget, double bounceTimeScale) {
    Scroller* scroller = getScroller(widget);
    if (scroller == nullptr) return false;
    scroller->onPinchZoomReleased(bounceTimeScale);
    return true;
}

void ScrollerInputBridge::scrollIntoView(ZRWidget* widget) {
    scrollIntoViewRecursive(widget);
}

} // namespace zr
