/*
 * Turns presses, moves, releases and wheel turns into events for one receiver: the captured widget
 * if there is one, otherwise the hovered one. A press takes the capture, moves update the hover
 * and the distance travelled, and a release sends the click and ends the capture. The captured and
 * hovered widgets live in the current WidgetContextState, the positions and the cancelClick flag
 * in the InputState. Panning and a handled long click set cancelClick, so that the release sends
 * no click. Handlers may destroy widgets or move the capture, so callbacks are followed by safe
 * pointer checks or fresh reads.
 */
#include "zr/input/input_state.h"
#include "zr/input/widget_scroller_i.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/base_activating_widget.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cstdlib>

namespace zr {

namespace {

// Looks up both contexts once, when it is constructed. Test it before calling ps(), which
// dereferences input without a check.
struct Pointer {
    WidgetContextState* widgets = WidgetContextState::current();
    InputState* input = InputState::current();
    explicit operator bool() const { return widgets != nullptr && input != nullptr; }
    PointerState& ps() const { return input->pointer; }
};

using V2 = qk::Vec2T<int>;

V2 sub(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}

// pos (in self's coordinates) seen from target, which may lie in another
// tree when the capture crossed viewports.
V2 toWidget(const ZRWidget* self, const ZRWidget* target, V2 pos) {
    if (target == self) return pos;
    // Within one tree root coordinates are enough. Two different roots share only the screen, so
    // the position has to go through it.
    if (target->getParentRoot() == self->getParentRoot()) return target->convertFromRoot(self->convertToRoot(pos));
    return target->convertFromScreen(self->convertToScreen(pos));
}

int64_t lengthSq(V2 d) {
    // The first factor is widened before multiplying: 50000 * 50000 is 2500000000, which no longer
    // fits a 32-bit int.
    return int64_t(d.x) * d.x + int64_t(d.y) * d.y;
}

WidgetEvent pointerEvent(EventType type, V2 pos, ModifierKeys modifiers, MouseButton button, bool touch) {
    WidgetEvent e = WidgetEvent::at(type, pos.x, pos.y, modifiers);
    e.button = button;
    e.touch = touch;
    return e;
}

// A widget whose look follows neither its style's states nor its own
// reading of them looks the same after the change: no repaint.
void refreshStyle(ZRWidget* w) {
    if (w == nullptr) return;
    if (w->paintsPointerState() || w->reactsToHoverState() || w->reactsToPressState()) w->invalidate();
    ZRWidget::invalidateStates();
}

} // namespace

// ---- Bookkeeping ---------------------------------------------------------------------

void ZRWidget::invalidatePressedState(ZRWidget* widget) {
    refreshStyle(widget);
}

void ZRWidget::setCancelClick(bool cancel) {
    if (InputState* input = InputState::current()) input->pointer.cancelClick = cancel;
}
bool ZRWidget::getCancelClick() {
    const InputState* input = InputState::current();
    return input && input->pointer.cancelClick;
}

namespace {
// Taking the field as a pointer to member lets the getters below share one null check. Without an
// input state they return a default vector.
V2 pointerField(V2 PointerState::*field) {
    const InputState* input = InputState::current();
    return input ? input->pointer.*field : V2{};
}
} // namespace

qk::Vec2T<int> ZRWidget::getMouseDownWidgetPos() {
    return pointerField(&PointerState::mouseDownWidgetPos);
}
qk::Vec2T<int> ZRWidget::getMouseMoveWidgetPos() {
    return pointerField(&PointerState::mouseMoveWidgetPos);
}
qk::Vec2T<int> ZRWidget::getMouseDownRootPos() {
    return pointerField(&PointerState::mouseDownRootPos);
}
qk::Vec2T<int> ZRWidget::getMouseMoveRootPos() {
    return pointerField(&PointerState::mouseMoveRootPos);
}
qk::Vec2T<int> ZRWidget::getMouseMaxMovedAbsDistance() {
    return pointerField(&PointerState::maxMovedAbs);
}

void ZRWidget::setMouseDownRootPos(qk::Vec2T<int> pos) {
    if (InputState* input = InputState::current()) input->pointer.mouseDownRootPos = pos;
}
void ZRWidget::setMouseMoveRootPos(qk::Vec2T<int> pos) {
    if (InputState* input = InputState::current()) input->pointer.mouseMoveRootPos = pos;
}

// Measured from movedRef, which starts at the press point but moves with resetMouseMovedDistance.
// Press at x = 10 and move to 30: the distance is 20. Reset there and move on to 35: it is 5,
// while mouseDownRootPos still has x = 10.
qk::Vec2T<int> ZRWidget::getMouseMovedDistance() {
    const InputState* input = InputState::current();
    return input ? sub(input->pointer.mouseMoveRootPos, input->pointer.movedRef) : V2{};
}

// The square of the largest distance reached since the press or the last reset, so it does not
// shrink when the pointer comes back.
int ZRWidget::getMouseMaxMovedDistanceSq() {
    const InputState* input = InputState::current();
    return input ? input->pointer.maxMovedDistSq : 0;
}

void ZRWidget::resetMouseMovedDistance() {
    if (InputState* input = InputState::current()) {
        input->pointer.movedRef = input->pointer.mouseMoveRootPos;
        input->pointer.maxMovedAbs = {};
        input->pointer.maxMovedDistSq = 0;
    }
}

// ---- Capture and hover ---------------------------------------------------------------

void ZRWidget::setCapturedWidget(ZRWidget* widget, MouseButton button, bool touch) {
    Pointer p;
    if (!p) return;
    ZRWidget* old = p.widgets->captured;
    // A disabled widget is refused and the old capture stays, so callers have to read the captured
    // widget again instead of assuming they got it. Passing null releases the capture, unless
    // nothing was captured anyway.
    if (widget == old || (widget != nullptr && widget->hasState(WidgetState::Disabled))) {
        invalidateCaptureChain();
        return;
    }
    PointerState& ps = p.ps();
    if (old != nullptr) {
        // Ends the old widget's pan while it is still the captured one; without this its
        // kPanInProgress flag would outlive the capture.
        if (old->getFlag(wflag::kPanInProgress)) old->releaseScrollerPanning();
        invalidatePressedState(old);
        p.input->longClick.stop();
    }
    // Each change of capture allows clicks again, so a click cancelled by an earlier pan does not
    // spoil the next press.
    ps.cancelClick = false;
    p.widgets->captured = widget;
    // The widgets told below see the chain's states already.
    updateCaptureChain(true);
    if (widget != nullptr) {
        // A capture handed on with MouseButton::None keeps the button that started it. The stored
        // value is at least 1, since the low byte of the interaction word is 0 only when nothing
        // is captured.
        const int b = (button == MouseButton::None && old != nullptr) ? ps.capturedButton : int(button);
        ps.capturedButton = uint8_t(std::max(b, 1));
        ps.captureByTouch = touch;
    } else {
        ps.capturedButton = 1;
        ps.captureByTouch = false;
    }
    // The state pass reads the button (low byte) and the touch bit from the
    // context's interaction word.
    p.widgets->interactionFlags = (p.widgets->interactionFlags & ~0x1FFu) | (widget ? ps.capturedButton : 0u) |
                                  (ps.captureByTouch ? 0x100u : 0u);
    // The old widget's onCaptureChanged can destroy the new one, so the new widget is tracked from
    // here and checked before it is used.
    WidgetSafePtr newAlive(widget);
    // Only tested for null, never dereferenced: with neither an old capture nor a hovered widget,
    // the widget positions below start from a default vector.
    const ZRWidget* reference = old != nullptr ? old : p.widgets->hovered;
    if (old != nullptr) old->onCaptureChanged(false);
    if (newAlive) {
        if (reference != nullptr) {
            // The press stays where it was, seen from the new widget; the
            // move keeps its offset from the press.
            const V2 offset = sub(ps.mouseMoveRootPos, ps.mouseDownRootPos);
            // With the press at root (50, 40), the move at (53, 44) and an untransformed widget
            // whose root origin is (20, 30), the offset is (3, 4), the press becomes (30, 10) in
            // the widget and the move (33, 14).
            ps.mouseDownWidgetPos = widget->convertFromRoot(ps.mouseDownRootPos);
            // Converted back so that the root position matches the widget position exactly, even
            // if a conversion had to round.
            ps.mouseDownRootPos = widget->convertToRoot(ps.mouseDownWidgetPos);
            ps.mouseMoveRootPos = {ps.mouseDownRootPos.x + offset.x, ps.mouseDownRootPos.y + offset.y};
            ps.mouseMoveWidgetPos = {ps.mouseDownWidgetPos.x + offset.x, ps.mouseDownWidgetPos.y + offset.y};
        } else {
            ps.mouseDownWidgetPos = {};
            ps.mouseMoveWidgetPos = {};
        }
        invalidatePressedState(widget);
        widget->onCaptureChanged(true);
    }
    // When the primary touch belonged to the old widget, it follows the capture to the new one.
    // The context is read again because onCaptureChanged may have passed the capture on once more.
    TouchState& touches = p.input->touches;
    const uint16_t primary = touches.getPrimaryTouch();
    if (old != nullptr && newAlive && touches.isValid(primary) && touches.get(primary)->widget == old)
        touches.setCapturedWidget(primary, p.widgets->captured);
}

void ZRWidget::releaseCapture() {
    // Does nothing unless this widget holds the capture, so a widget cannot drop another's capture
    // by mistake.
    if (getCapturedWidget() == this) setCapturedWidget(nullptr, MouseButton::Left, false);
}

void ZRWidget::setHoveredWidget(ZRWidget* widget, bool touch) {
    Pointer p;
    if (!p) return;
    // The veto is asked only when the hover would move to another widget, not when it is cleared.
    // A vetoed widget counts as null, so the old hover ends too.
    if (widget != nullptr && widget != p.widgets->hovered) {
        bool veto = false;
        p.input->hoverVeto.emit(widget, veto);
        if (veto) widget = nullptr;
    }
    PointerState& ps = p.ps();
    ZRWidget* captured = p.widgets->captured;
    if (widget == p.widgets->hovered) {
        // hoverPending marks a hover that began by touch or while another widget had the capture.
        // The first mouse hover free of both ends it and refreshes the look; onHoverChanged is not
        // called again, as the widget has not changed.
        if (widget != nullptr && !touch && ps.hoverPending && (captured == nullptr || captured == widget)) {
            ps.hoverPending = false;
            refreshStyle(widget);
        }
        invalidateHoverChain();
        return;
    }
    // A disabled widget is refused and the previous one stays hovered, unlike after a veto.
    if (widget != nullptr && widget->hasState(WidgetState::Disabled)) {
        invalidateHoverChain();
        return;
    }
    ZRWidget* old = p.widgets->hovered;
    refreshStyle(old);
    p.widgets->hovered = widget;
    ps.hoverPending = false;
    // The widgets told below see the chain's states already.
    updateHoverChain(true);
    // Either callback can destroy either widget, hence a check before each use. Both
    // onHoverChanged calls come before the two HoverChanged events, whose value is 0 for the
    // widget left and 1 for the one entered.
    WidgetSafePtr oldAlive(old), newAlive(widget);
    if (oldAlive) old->onHoverChanged(false, touch);
    if (newAlive) {
        ps.hoverPending = touch || (captured != nullptr && captured != widget);
        widget->onHoverChanged(true, touch);
        if (newAlive) refreshStyle(widget);
    }
    WidgetEvent e(EventType::HoverChanged);
    e.touch = touch;
    if (oldAlive) {
        e.value = 0;
        old->invokeEvent(e);
    }
    if (newAlive) {
        WidgetEvent on(EventType::HoverChanged);
        on.touch = touch;
        on.value = 1;
        widget->invokeEvent(on);
    }
}

// ---- Press, move, release ------------------------------------------------------------

bool ZRWidget::canInvokeClick(MouseButton button, ZRWidget* widget, qk::Vec2T<int> pos, bool touch) {
    const InputState* input = InputState::current();
    if (button != MouseButton::Left || widget == nullptr || input == nullptr || input->pointer.cancelClick)
        return false;
    // pos is in the widget's own coordinates. A release on the widget clicks however far the
    // pointer has travelled since the press.
    if (widget->getHitStatus(pos, touch) != HitStatus::None) return true;
    // A release just outside still clicks if it is near the press point. With a limit of 2 pixels,
    // an offset of (1, 1) gives 2 <= 4 and clicks, while (2, 1) gives 5 and does not.
    const int limit = widget->dimConv().scaleInt(touch ? input->options.touchClickMaxDistance : 1);
    return lengthSq(sub(widget->convertToRoot(pos), input->pointer.mouseDownRootPos)) <= int64_t(limit) * limit;
}

bool ZRWidget::invokeMouseDown(ZRWidget* self, qk::Vec2T<int> pos, MouseButton button, int clickCount,
                               ModifierKeys modifiers, bool touch) {
    ZRWidget* hit = self ? self->getWidgetAt(pos, true, nullptr) : nullptr;
    return invokeMouseDown(self, pos, hit, button, clickCount, modifiers, touch);
}

bool ZRWidget::invokeMouseDownFindInViewports(ZRWidget* self, qk::Vec2T<int> pos, MouseButton button,
                                              int clickCount, ModifierKeys modifiers, bool touch) {
    // Unlike invokeMouseDown without a hit argument, which looks only below self, this search also
    // covers other viewports, so the hit may lie in another tree.
    ZRWidget* hit = self ? self->findWidgetAtPointInViewports(pos, nullptr) : nullptr;
    return invokeMouseDown(self, pos, hit, button, clickCount, modifiers, touch);
}

bool ZRWidget::invokeMouseDown(ZRWidget* self, qk::Vec2T<int> pos, ZRWidget* hit, MouseButton button,
                               int clickCount, ModifierKeys modifiers, bool touch) {
    Pointer p;
    if (!p || self == nullptr) return false;
    ZRBaseActivatingWidget* window = nullptr;
    // Only a press without a capture uses hit, moves the hover, starts the long click and
    // activates the window. A second button pressed meanwhile goes to the widget already captured,
    // wherever the pointer is.
    if (p.widgets->captured == nullptr) {
        setCapturedWidget(hit, button, touch);
        setHoveredWidget(hit, touch);
        if (p.widgets->focused != p.widgets->captured) setFocusVisible(false);
        // Read back from the context, because setCapturedWidget refuses a disabled widget and the
        // hover callbacks may have released the capture.
        ZRWidget* captured = p.widgets->captured;
        if (captured == nullptr) return false;
        if (touch) p.input->longClick.start(captured, true);
        if (!captured->getFlag(wflag::kNoWindowActivate))
            window = static_cast<ZRBaseActivatingWidget*>(captured->getParentWindow(true));
    }
    WidgetSafePtr captured(p.widgets->captured);
    if (WidgetScrollerI* scrollers = p.input->scrollers) {
        // A press halts the nearest started scroller on the way up, such as a list still gliding.
        // It is freed only if stopAnimation returns true, and scrollers further out are left
        // alone.
        for (ZRWidget* w = captured; w; w = w->getParent()) {
            if (scrollers->startedState(w) == WidgetScrollerI::kNone) continue;
            if (scrollers->stopAnimation(w)) scrollers->freeScroller(w);
            break;
        }
    }
    // The focus goes to the first widget from the captured one upwards that accepts it.
    if (!isFocusChangeBlocked())
        for (ZRWidget* w = captured; w; w = w->getParent())
            if (setFocusedWidget(w, 2)) break;
    if (window != nullptr) window->activate(4, 0);
    // Stopping scrollers, moving the focus and activating the window can all run code that drops
    // or moves the capture, so the target is read anew.
    ZRWidget* c = p.widgets->captured;
    if (c == nullptr) return false;
    PointerState& ps = p.ps();
    const V2 local = toWidget(self, c, pos);
    // Replaces the positions that setCapturedWidget derived from the previous press. movedRef and
    // the maxima restart with them, otherwise an old drag would count towards this press.
    ps.mouseDownWidgetPos = ps.mouseMoveWidgetPos = local;
    ps.mouseDownRootPos = ps.mouseMoveRootPos = ps.movedRef = c->convertToRoot(local);
    ps.maxMovedAbs = {};
    ps.maxMovedDistSq = 0;
    WidgetEvent e = pointerEvent(EventType::MouseDown, local, modifiers, button, touch);
    // If the click was cancelled since the capture began, the press counts as a single one, so it
    // cannot complete a double click.
    e.count = ps.cancelClick ? 1 : clickCount;
    return c->invokeEvent(e);
}

bool ZRWidget::invokeMouseUp(ZRWidget* self, qk::Vec2T<int> pos, MouseButton button, ModifierKeys modifiers,
                             bool touch) {
    Pointer p;
    if (!p || self == nullptr) return false;
    ZRWidget* c = p.widgets->captured;
    if (c == nullptr) return false;
    const V2 local = toWidget(self, c, pos);
    WidgetSafePtr alive(c);
    WidgetEvent up = pointerEvent(EventType::MouseUp, local, modifiers, button, touch);
    c->invokeEvent(up);
    // The MouseUp handler may have destroyed the widget or set cancelClick, so both are checked
    // only now. The click is sent while the capture still stands.
    if (alive && canInvokeClick(button, c, local, touch)) {
        WidgetEvent click = pointerEvent(EventType::Click, local, modifiers, button, touch);
        c->invokeEvent(click);
    }
    // Releases whatever widget holds the capture now, even one a handler passed it to. The result
    // is true whether or not an event was handled.
    if (p.widgets->captured != nullptr) setCapturedWidget(nullptr, MouseButton::Left, false);
    return true;
}

bool ZRWidget::invokeMouseMove(ZRWidget* self, qk::Vec2T<int> pos, ModifierKeys modifiers, bool touch) {
    Pointer p;
    if (!p || self == nullptr) return false;
    // Taken before the hover changes, to tell below whether the receiver is the same as for the
    // last move.
    ZRWidget* previous = getCapturedOrHoveredWidget();
    // While a viewport has the mouse locked, the hover stays where it is.
    if (ZRSystem::getIO().mouseLockViewport == nullptr)
        setHoveredWidget(self->findWidgetAtPointInViewports(pos, nullptr), touch);
    ZRWidget* captured = p.widgets->captured;
    ZRWidget* r = captured ? captured : p.widgets->hovered;
    if (r == nullptr) return false;
    PointerState& ps = p.ps();
    const V2 local = toWidget(self, r, pos);
    const V2 root = r->convertToRoot(local);
    const V2 lastRoot = ps.mouseMoveRootPos;
    ps.mouseMoveWidgetPos = local;
    ps.mouseMoveRootPos = root;
    const V2 d = sub(root, ps.mouseDownRootPos);
    // Both maxima only grow, each axis on its own. Offsets of (-7, 2) and then (3, 5) from the
    // press give maxMovedAbs (7, 5) and maxMovedDistSq 53. The square is capped at INT32_MAX, as
    // the field is narrower than the sum.
    ps.maxMovedAbs = {std::max(ps.maxMovedAbs.x, std::abs(d.x)), std::max(ps.maxMovedAbs.y, std::abs(d.y))};
    ps.maxMovedDistSq = int32_t(std::min<int64_t>(std::max<int64_t>(ps.maxMovedDistSq, lengthSq(d)), INT32_MAX));
    WidgetEvent e = pointerEvent(EventType::MouseMove, local, modifiers, MouseButton::None, touch);
    // During a capture, the button and touch flag are those the capture began with, not those of
    // this call.
    if (captured != nullptr) {
        e.button = MouseButton(ps.capturedButton);
        e.touch = ps.captureByTouch;
    }
    // A receiver that has just changed gets a zero delta; otherwise it would see a jump that
    // belongs to the previous widget's movement.
    const V2 delta = r == previous ? sub(root, lastRoot) : V2{};
    e.deltaX = delta.x;
    e.deltaY = delta.y;
    const bool handled = r->invokeEvent(e);
    if (touch || handled) return handled;
    // Only a mouse move that no handler took can pan, and only if mousePan is set. The capture is
    // read again, since the handler may have released it.
    const TouchpadGestureState& tp = p.input->touchpad;
    if ((tp.mousePan[0] != 0 || tp.mousePan[1] != 0) && p.widgets->captured != nullptr)
        return handlePanningOnMove(p.widgets->captured, delta, ps.maxMovedAbs, PanningSource::Mouse);
    return false;
}

bool ZRWidget::invokeMouseWheel(ZRWidget* self, qk::Vec2T<int> pos, qk::Vec2T<double> delta,
                                ModifierKeys modifiers) {
    Pointer p;
    if (!p || self == nullptr) return false;
    PointerState& ps = p.ps();
    // The deltas add up in the state, while the event below carries only this turn's delta.
    ps.wheelDelta = {ps.wheelDelta.x + delta.x, ps.wheelDelta.y + delta.y};
    ps.lastWheelPos = pos;
    ZRWidget* top = self->getParentRoot();
    // The hit test starts at the root, so pos is converted unless self is the root already.
    // Passing touch as true leaves a newly hovered widget with hoverPending set.
    setHoveredWidget(top->getWidgetAt(top == self ? pos : self->convertToRoot(pos), true, nullptr), true);
    ZRWidget* r = getCapturedOrHoveredWidget();
    if (r == nullptr) return false;
    const V2 local = toWidget(self, r, pos);
    ps.mouseMoveWidgetPos = local;
    ps.mouseMoveRootPos = r->convertToRoot(local);
    WidgetEvent e = pointerEvent(EventType::Wheel, local, modifiers, MouseButton::None, true);
    e.wheelDeltaX = float(delta.x);
    e.wheelDeltaY = float(delta.y);
    return r->invokeEvent(e);
}

void ZRWidget::invokeMouseCancel(ZRWidget* self) {
    ZRWidget* captured = getCapturedWidget();
    // Cancels only a capture in self's own tree. The widget hears of it through onCaptureChanged
    // and gets neither MouseUp nor Click.
    if (self != nullptr && captured != nullptr && captured->getParentRoot() == self->getParentRoot())
        setCapturedWidget(nullptr, MouseButton::Left, false);
}

// ---- Long click and panning ----------------------------------------------------------

void ZRWidget::maybeInvokeLongClickOrContextMenu(bool touch) {
    InputState* input = InputState::current();
    if (input == nullptr) return;
    input->longClick.stop();
    PointerState& ps = input->pointer;
    // The long click counts only if this widget still has the capture, nothing cancelled the click
    // and the pointer is still on the widget.
    if (getCapturedWidget() != this || ps.cancelClick) return;
    if (getHitStatus(ps.mouseMoveWidgetPos, touch) == HitStatus::None) return;
    WidgetSafePtr self(this);
    WidgetEvent e = pointerEvent(EventType::LongClick, ps.mouseMoveWidgetPos, 0, MouseButton::None, touch);
    bool handled = invokeEvent(e);
    // ContextMenu is the fallback for an unhandled LongClick, and is skipped if that handler
    // destroyed the widget.
    if (!handled && self) {
        WidgetEvent menu = pointerEvent(EventType::ContextMenu, ps.mouseMoveWidgetPos, 0, MouseButton::None, touch);
        handled = invokeEvent(menu);
    }
    if (handled) ps.cancelClick = true;
}

namespace {

bool canScrollAxis(const ScrollInfo& info, int axis) {
    return axis == 0 ? info.x.isScrollable() : info.y.isScrollable();
}

// The part of the first pan move to hold back, so that content does not jump by the whole
// threshold. With threshold 10, d = 25 gives 9 and a step of 9 - 25 = -16; d = -4 gives -3 and a
// step of 1. At least one pixel of movement is left over.
int firstPanStep(int d, int threshold) {
    if (threshold < 2 || d == 0) return 0;
    const int a = std::min(std::abs(d) - 1, threshold - 1);
    return d > 0 ? a : -a;
}

} // namespace

bool ZRWidget::handlePanningOnMove(ZRWidget* widget, qk::Vec2T<int> delta, qk::Vec2T<int> maxMovedAbs,
                                   PanningSource source) {
    InputState* input = InputState::current();
    if (widget == nullptr || input == nullptr) return false;
    const int threshold = ZRSystem::getPanThreshold(source, short(widget->dimConv().dstDpi));
    const bool far[2] = {std::abs(maxMovedAbs.x) >= threshold, std::abs(maxMovedAbs.y) >= threshold};
    const bool panning = widget->getFlag(wflag::kPanInProgress);
    if (!panning && !far[0] && !far[1]) return false;
    // Past the threshold, a move without a delta is reported as handled but neither starts nor
    // moves a pan.
    if (delta.x == 0 && delta.y == 0) return true;
    input->longClick.stop();
    // Content follows the pointer, so the scroll step has the opposite sign: dragging right by 5
    // gives -5.
    V2 step{-delta.x, -delta.y};
    if (!panning) {
        ZRWidget* scrollable = nullptr;
        for (ZRWidget* w = widget; w && !scrollable; w = w->getParent()) {
            const ScrollInfo info = w->getScrollInfo();
            if (!canScrollAxis(info, 0) && !canScrollAxis(info, 1)) continue;
            ZRWidget* scrollRoot = w->getScrollRoot();
            // A scrollable ancestor counts only if its scroll root is or contains the widget; a
            // press on a part outside the scrolled area must not pan it.
            if (scrollRoot == widget || (scrollRoot && scrollRoot->isAncestorOf(widget))) scrollable = w;
        }
        if (scrollable == nullptr) return false;
        const ScrollInfo info = scrollable->getScrollInfo();
        // To start a pan, one axis must both be past the threshold and be scrollable. Only such an
        // axis has its first step shortened.
        const bool takes[2] = {far[0] && canScrollAxis(info, 0), far[1] && canScrollAxis(info, 1)};
        if (!takes[0] && !takes[1]) return false;
        if (takes[0]) step.x = firstPanStep(delta.x, threshold) - delta.x;
        if (takes[1]) step.y = firstPanStep(delta.y, threshold) - delta.y;
    }
    WidgetScrollerI* scrollers = input->scrollers;
    if (scrollers == nullptr) return false;
    WidgetSafePtr alive(widget);
    // A refused step still counts as handled while a pan is running, for instance when the content
    // is at its end.
    if (!scrollers->panMove(widget, step, source)) return alive && widget->getFlag(wflag::kPanInProgress);
    if (!alive) return false;
    widget->setFlag(wflag::kPanInProgress, true);
    input->pointer.cancelClick = true;
    return true;
}

void ZRWidget::releaseScrollerPanning() {
    if (!getFlag(wflag::kPanInProgress)) return;
    const InputState* input = InputState::current();
    if (WidgetScrollerI* scrollers = input ? input->scrollers : nullptr) {
        for (ZRWidget* w = this; w; w = w->getParent()) {
            const int state = scrollers->startedState(w);
            if (state == WidgetScrollerI::kNone) continue;
            // The scroller may sit on an ancestor, while the flag is on the widget that was
            // dragged. The first started scroller ends the search, and the flag is cleared even if
            // that one was not panning.
            if (state == WidgetScrollerI::kPanning) scrollers->panRelease(w, 0.8f);
            break;
        }
    }
    setFlag(wflag::kPanInProgress, false);
}

int ZRWidget::stopStartedScroller(bool stopAnimation) {
    const InputState* input = InputState::current();
    WidgetScrollerI* scrollers = input ? input->scrollers : nullptr;
    if (scrollers == nullptr) return 0;
    for (ZRWidget* w = this; w; w = w->getParent()) {
        const int state = scrollers->startedState(w);
        if (state == WidgetScrollerI::kNone) continue;
        if (stopAnimation) {
            scrollers->stopAnimation(w);
            // stopAnimation may leave the scroller started, in which case it must not be freed.
            // The returned state is the one found before stopping, or 0 if no scroller was
            // started.
            if (scrollers->startedState(w) != WidgetScrollerI::kNone) return state;
        }
        scrollers->freeScroller(w);
        return state;
    }
    return 0;
}

} // namespace zr
