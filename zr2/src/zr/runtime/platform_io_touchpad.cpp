/*
 * Turns touchpad pan, pinch and stop calls into InputEvents and then acts on those events,
 * scrolling or zooming the widgets of the event's viewport. The invoke functions convert start and
 * stop positions to root coordinates and pass the event to dispatch; _invokeTouchpad carries the
 * event out. Between events the state lives in input.touchpad, where the mode decides which moves
 * and releases count and the target is the widget being driven. A move does nothing unless an
 * earlier start set a matching mode. A pan that no scroller takes is turned into mouse wheel
 * steps.
 */
#include "zr/input/input_state.h"
#include "zr/input/widget_scroller_i.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <cmath>

namespace zr {

namespace {

// Scroll option flag of widgets whose scroller touchpad pans leave alone.
constexpr uint16_t kNoTouchpadPan = 1;

InputEvent gesture(uint8_t kind, Viewport* vp) {
    return InputEvent::make(kind, vp);
}

// The nearest widget from w up whose content scrolls.
ZRWidget* scrollableOf(ZRWidget* w) {
    // The search includes w itself, and a null w simply yields null.
    for (; w; w = w->getParent()) {
        const ScrollInfo info = w->getScrollInfo();
        if (info.x.isScrollable() || info.y.isScrollable()) return w;
    }
    return nullptr;
}

// Accepts null so that callers can pass the result of a lookup straight in.
void stopScroller(ZRWidget* w) {
    if (w != nullptr) w->stopStartedScroller(false);
}

// Ends what the pointer was doing before a gesture takes over.
void dropPointer(InputState& input) {
    // The captured widget's scroller is stopped first, because once the capture is cleared the
    // widget can no longer be looked up here.
    if (ZRWidget* captured = ZRWidget::getCapturedWidget()) {
        stopScroller(captured);
        ZRWidget::setCapturedWidget(nullptr, MouseButton::Left, false);
    }
    ZRWidget::setHoveredWidget(nullptr, false);
    input.mouse.clearButtons();
}

// A pinch starts on the zoomable widget under the fingers, when it has a
// scroller to drive the zoom.
void zoomStart(InputState& input, ZRWidget* root, qk::Vec2T<int> pos) {
    TouchpadGestureState& g = input.touchpad;
    // Set before any early return, so it is on even when no pinch starts; ZoomRelease clears it
    // before looking at the mode.
    input.flags |= InputState::kTouchpadGesture;
    dropPointer(input);
    // The previous target must be stopped before it is forgotten. With the mode at kNone, each
    // early return below leaves a state in which ZoomBy is ignored.
    stopScroller(g.target.get());
    g.target = nullptr;
    g.mode = TouchpadGestureState::kNone;
    WidgetScrollerI* scrollers = input.scrollers;
    ZRWidget* hit = root != nullptr ? root->findWidgetAtPointInViewports(pos, nullptr) : nullptr;
    ZRWidget* zoomable = hit != nullptr && scrollers != nullptr ? scrollers->findZoomable(hit) : nullptr;
    // Hovered the way a wheel hovers: no hover styling.
    ZRWidget::setHoveredWidget(hit != nullptr ? zoomable : nullptr, true);
    // The hover is read back because the request above may not have taken effect; the pinch goes
    // on only if the zoomable widget really became the hovered one.
    if (zoomable == nullptr || ZRWidget::getHoveredWidget() != zoomable) return;
    const qk::Vec2T<int> anchor = zoomable->convertFromRoot(pos);
    if (!scrollers->startPinchZoom(zoomable, anchor)) return;
    g.target = zoomable;
    g.startPos = pos;
    g.zoomAnchor = anchor;
    g.mode = TouchpadGestureState::kZoom;
}

} // namespace

// ---- Entry points ----------------------------------------------------------------------

void PlatformIO::invokeTouchpadGesturePanStart(Viewport* vp, qk::Vec2T<int> pos, ModifierKeys mods) {
    InputEvent e = gesture(InputEvent::PanStart, vp);
    e.position = toRoot(vp, pos);
    e.modifiers = mods;
    dispatch(e);
}

void PlatformIO::invokeTouchpadGesturePanMove(Viewport* vp, qk::Vec2T<int> delta, ModifierKeys mods) {
    InputEvent e = gesture(InputEvent::PanMove, vp);
    // A delta is a distance, not a position, so it is not passed through toRoot.
    e.delta = {float(delta.x), float(delta.y)};
    e.modifiers = mods;
    dispatch(e);
}

void PlatformIO::invokeTouchpadGesturePanRelease(Viewport* vp) {
    dispatch(gesture(InputEvent::PanRelease, vp));
}

void PlatformIO::invokeTouchpadGestureZoomStart(Viewport* vp, qk::Vec2T<int> pos) {
    InputEvent e = gesture(InputEvent::ZoomStart, vp);
    e.position = toRoot(vp, pos);
    dispatch(e);
}

void PlatformIO::invokeTouchpadGestureZoomBy(Viewport* vp, float factor, qk::Vec2T<float> centre) {
    InputEvent e = gesture(InputEvent::ZoomBy, vp);
    e.factor = factor;
    // The delta field carries the pinch centre here, still in viewport coordinates; the ZoomBy
    // handler rounds and converts it.
    e.delta = centre;
    dispatch(e);
}

void PlatformIO::invokeTouchpadGestureZoomRelease(Viewport* vp) {
    dispatch(gesture(InputEvent::ZoomRelease, vp));
}

void PlatformIO::invokeTouchpadGestureStop(Viewport* vp, qk::Vec2T<int> pos) {
    InputEvent e = gesture(InputEvent::GestureStop, vp);
    e.position = toRoot(vp, pos);
    dispatch(e);
}

// ---- Handlers --------------------------------------------------------------------------

void PlatformIO::gestureStop(InputState& input, ZRWidget* root, qk::Vec2T<int> pos) {
    // Stops the scrollers of the target, the captured widget, the hovered widget and the widget at
    // pos, then resets the mode to kNone. It leaves startPos and the kTouchpadGesture flag as they
    // are.
    TouchpadGestureState& g = input.touchpad;
    if (ZRWidget* target = g.target.get()) {
        stopScroller(target);
        g.target = nullptr;
    }
    stopScroller(ZRWidget::getCapturedWidget());
    stopScroller(ZRWidget::getHoveredWidget());
    if (root != nullptr) stopScroller(root->findWidgetAtPointInViewports(pos, nullptr));
    g.mode = TouchpadGestureState::kNone;
}

void PlatformIO::_invokeTouchpad(const InputEvent& e) {
    Viewport* vp = e.viewport;
    if (vp == nullptr || vp->context == nullptr) return;
    // Must come before the static ZRWidget calls below, which receive no context of their own.
    ZRSystem::setCurrentContext(vp->context);
    InputState& input = *InputState::of(vp->context);
    TouchpadGestureState& g = input.touchpad;
    ZRWidget* root = vp->root;
    switch (e.kind) {
    case InputEvent::PanStart: {
        setMouseTarget(vp);
        // Has to run before dropPointer, which clears the captured and hovered widgets whose
        // scrollers are stopped here. It also resets the mode, so the new one is set afterwards.
        gestureStop(input, root, e.position);
        lastModifiers = e.modifiers;
        input.flags |= InputState::kTouchpadGesture;
        dropPointer(input);
        input.mouse.position = {};
        g.mousePan[0] = g.mousePan[1] = 0;
        g.startPos = e.position;
        // A pan begun with a modifier held is a wheel gesture from the start and never gets a
        // target.
        g.mode = e.modifiers != 0 ? TouchpadGestureState::kWheel : TouchpadGestureState::kPan;
        if (e.modifiers != 0 || root == nullptr) return;
        ZRWidget* hit = root->findWidgetAtPointInViewports(e.position, nullptr);
        ZRWidget::setHoveredWidget(hit, false);
        // The hover serves only as a test of whether hit can be hovered, and is cleared again at
        // once. If it fails, or no suitable scroller is found, the pan falls through to wheel
        // mode.
        if (hit != nullptr && ZRWidget::getHoveredWidget() == hit) {
            ZRWidget::setHoveredWidget(nullptr, false);
            ZRWidget* scrollable = scrollableOf(hit);
            if (scrollable && input.scrollers && (scrollable->getScrollOptions().optionFlags & kNoTouchpadPan) == 0) {
                g.target = scrollable;
                return;
            }
        }
        g.target = nullptr;
        g.mode = TouchpadGestureState::kWheel;
        return;
    }
    case InputEvent::PanMove: {
        if (g.mode != TouchpadGestureState::kPan && g.mode != TouchpadGestureState::kWheel) return;
        lastModifiers = e.modifiers;
        const qk::Vec2T<int> delta{int(e.delta.x), int(e.delta.y)};
        // A held modifier or a false result from handlePanningOnMove ends direct panning. The
        // gesture then stays in wheel mode until the next start or stop, even if the modifier is
        // let go.
        if (g.mode == TouchpadGestureState::kPan && g.target.get() && e.modifiers == 0 &&
            ZRWidget::handlePanningOnMove(g.target.get(), delta, {999999, 999999}, PanningSource::Touchpad))
            return;
        if (g.target.get() != nullptr) gestureStop(input, root, g.startPos);
        // Set after gestureStop, which would otherwise leave kNone and make the following moves be
        // ignored.
        g.mode = TouchpadGestureState::kWheel;
        input.hadInput = true;
        // The wheel acts where the pan began, since moves carry only a delta.
        lastPointerPos = g.startPos;
        if (root == nullptr) return;
        // Wheel steps scaled to the viewport, as a wheel would scroll it.
        const qk::Vec2T<int> size = root->getRect().getSize();
        // A pan across the full viewport makes 12 steps: a delta of 50 in a height of 600 gives
        // -50 * 12 / 600 = -1. A zero size gives 0 instead of a division by zero.
        const float wx = size.x > 0 ? -e.delta.x * 12.0f / float(size.x) : 0.0f;
        const float wy = size.y > 0 ? -e.delta.y * 12.0f / float(size.y) : 0.0f;
        ZRWidget::invokeMouseWheel(root, g.startPos, {double(wx), double(wy)}, e.modifiers);
        return;
    }
    case InputEvent::PanRelease:
        // The gesture is over whatever became of it; a flag left set would
        // keep right clicks from opening context menus.
        input.flags &= ~InputState::kTouchpadGesture;
        if (g.mode != TouchpadGestureState::kPan) return;
        // The target can be null in pan mode, for instance when the viewport had no root at the
        // start; gestureStop then resets the mode.
        if (ZRWidget* target = g.target.get()) {
            target->releaseScrollerPanning();
            g.target = nullptr;
            g.mode = TouchpadGestureState::kNone;
        } else {
            gestureStop(input, root, g.startPos);
        }
        return;
    case InputEvent::ZoomStart: zoomStart(input, root, e.position); return;
    case InputEvent::ZoomBy: {
        if (g.mode != TouchpadGestureState::kZoom) return;
        input.flags |= InputState::kTouchpadGesture;
        ZRWidget* target = g.target.get();
        // The centre comes in viewport coordinates.
        const qk::Vec2T<int> centre =
            toRoot(vp, {int(std::lround(e.delta.x)), int(std::lround(e.delta.y))});
        // The null checks come first because convertFromRoot is called on the target. A refused
        // move ends the pinch, so later ZoomBy events are ignored.
        if (target == nullptr || input.scrollers == nullptr ||
            !input.scrollers->pinchZoomMove(target, e.factor, target->convertFromRoot(centre)))
            gestureStop(input, root, g.startPos);
        return;
    }
    case InputEvent::ZoomRelease: {
        input.flags &= ~InputState::kTouchpadGesture;
        if (g.mode != TouchpadGestureState::kZoom) return;
        ZRWidget* target = g.target.get();
        // After a successful release the target is only let go, without stopping its scroller;
        // otherwise gestureStop stops it.
        if (target != nullptr && input.scrollers != nullptr && input.scrollers->pinchZoomRelease(target, 1.4)) {
            g.mode = TouchpadGestureState::kNone;
            g.target = nullptr;
        } else {
            gestureStop(input, root, g.startPos);
        }
        return;
    }
    // GestureStop arrives here, as does any kind without a case above.
    default: gestureStop(input, root, e.position); return;
    }
}

} // namespace zr
