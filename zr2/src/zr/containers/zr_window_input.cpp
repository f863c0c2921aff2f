/*
 * Turns the events that reach a window into moves, border resizes, maximize toggles and closing.
 * onEvent tries the end of an animation, the close command, the title buttons and the mouse in
 * that order, and hands what none of them takes to ZRBaseWindow. A press stores the window
 * rectangle and the pointer position through startMove; later mouse moves compute the new
 * rectangle from that pair, and the release ends the gesture. The running gesture is held in
 * moving and resizeZone, where zone 0 means that no resize is under way.
 */
#include "zr/containers/zr_window.h"

#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_animation.h"

#include <algorithm>

namespace zr {

using namespace window_setting;

namespace {

constexpr ZRID kCloseCommand = makeZRID("close");

bool isLeft(const WidgetEvent& e) {
    return e.button == MouseButton::Left;
}

bool touchesLeft(int zone) {
    return zone == border_zone::kLeft || zone == border_zone::kTopLeft || zone == border_zone::kBottomLeft;
}
bool touchesRight(int zone) {
    return zone == border_zone::kRight || zone == border_zone::kTopRight || zone == border_zone::kBottomRight;
}
bool touchesTop(int zone) {
    return zone == border_zone::kTop || zone == border_zone::kTopLeft || zone == border_zone::kTopRight;
}
bool touchesBottom(int zone) {
    return zone == border_zone::kBottom || zone == border_zone::kBottomLeft || zone == border_zone::kBottomRight;
}

// One axis of a resize: the low edge follows the mouse with the high edge
// pinned once the minimum is reached, the high edge simply follows it.
void resizeAxis(int& pos, int& size, int pressPos, int pressSize, int moved, bool low, bool high, int minimum) {
    // Pressed at pos 100 and size 200 with a minimum of 50, a drag of 180 gives end 300, pos 280
    // and size 20, which is corrected to size 50 at pos 250. With neither edge grabbed, pos and
    // size keep the values passed in.
    if (low) {
        const int end = pressPos + pressSize;
        pos = pressPos + moved;
        size = end - pos;
        if (size < minimum) {
            size = minimum;
            pos = end - minimum;
        }
    } else if (high) {
        size = pressSize + moved;
    }
}

} // namespace

qk::Vec2T<int> ZRWindow::getMouseResizeMin() const {
    if (titleContainer.getVisibility() != Visibility::Gone && titleExtent > 0) {
        // The height used up outside the padding rectangle is added to the title extent, and the
        // sum serves as the minimum width too.
        const int vertical = getRect().h - ZRWidget::getPaddingRect().h;
        const int m = titleExtent + vertical;
        return {m, m};
    }
    const int m = dimConv().scaleInt(50);
    return {m, m};
}

// A drag goes on only while this window or a widget inside it holds the mouse capture. With the
// capture elsewhere, handleMouse ignores mouse moves even if moving or resizeZone is still set.
bool ZRWindow::capturedInside() const {
    const ZRWidget* c = getCapturedWidget();
    return c != nullptr && (c == this || isAncestorOf(c));
}

// Both stored values are in the parent's coordinates, so the drag code can combine them without
// converting again.
void ZRWindow::startMove() {
    pressRect = getRect();
    const qk::Vec2T<int> mouse = getMouseMoveRootPos();
    pressMouse = getParent() != nullptr ? getParent()->convertFromRoot(mouse) : mouse;
}

void ZRWindow::startPointerMove() {
    moving = true;
    startMove();
}

void ZRWindow::moveToMouse() {
    const qk::Vec2T<int> root = getMouseMoveRootPos();
    qk::Vec2T<int> mouse = root;
    if (const ZRWidget* p = getParent()) {
        mouse = p->convertFromRoot(root);
        // The grabbed point stays over the parent, so the window can always
        // be caught again.
        mouse.x = std::clamp(mouse.x, 0, std::max(p->getRect().w, 0));
        // The inner max keeps the upper bound from dropping below 0, which std::clamp does not
        // allow.
        mouse.y = std::clamp(mouse.y, 0, std::max(p->getRect().h, 0));
    }
    // A window pressed at x 100 with the mouse at 130 lands at 120 once the mouse is at 150.
    // Measuring from the press, not from the last move, keeps clamped steps from adding up.
    const qk::RectT<int>& r = getRect();
    setRect(pressRect.x + mouse.x - pressMouse.x, pressRect.y + mouse.y - pressMouse.y, r.w, r.h);
}

void ZRWindow::resizeToMouse(const WidgetEvent&) {
    const qk::Vec2T<int> root = getMouseMoveRootPos();
    const qk::Vec2T<int> mouse = getParent() != nullptr ? getParent()->convertFromRoot(root) : root;
    const qk::Vec2T<int> minimum = getMouseResizeMin();
    qk::RectT<int> r = getRect();
    resizeAxis(r.x, r.w, pressRect.x, pressRect.w, mouse.x - pressMouse.x, touchesLeft(resizeZone),
               touchesRight(resizeZone), minimum.x);
    resizeAxis(r.y, r.h, pressRect.y, pressRect.h, mouse.y - pressMouse.y, touchesTop(resizeZone),
               touchesBottom(resizeZone), minimum.y);
    // resizeAxis enforces the minimum for the low edges only; the high edges get theirs here.
    r.w = std::max(r.w, minimum.x);
    r.h = std::max(r.h, minimum.y);
    onMouseResizeRect(r);
}

bool ZRWindow::handleButtons(const WidgetEvent& e) {
    // Events of these two buttons are consumed whatever their type, so a press on one does not
    // reach handleMouse and start a drag.
    if (e.target == &closeButton) {
        if (e.type == EventType::Click) close();
        return true;
    }
    if (e.target == &maximizeButton) {
        if (e.type == EventType::Click) {
            setMaximized(!hasWindowSetting(kMaximized));
            setHoveredWidget(nullptr, false);
        }
        return true;
    }
    return false;
}

bool ZRWindow::handleMouse(const WidgetEvent& e) {
    const bool onTitle = e.target == &mover || e.target == &titleLayout;
    const bool ownWindow = hasWindowSetting(kOwnPlatformWindow);
    const bool dragsBody = hasWindowSetting(kDragToMove) && !ownWindow;
    switch (e.type) {
    case EventType::MouseDown: {
        if (!isLeft(e)) return false;
        // Click counts 2, 4 and so on toggle, so a triple click toggles once. Clearing moving and
        // releasing the capture keeps the rest of this press from dragging the window.
        if (onTitle && e.count >= 2 && e.count % 2 == 0 && hasWindowSetting(kMaximizeButton)) {
            moving = false;
            setMaximized(!hasWindowSetting(kMaximized));
            if (ZRWidget* c = getCapturedWidget()) c->releaseCapture();
            return true;
        }
        if (e.target == &resizer && resizer.isResizingEnabled() && isResizeable()) {
            resizeZone = border_zone::kBottomRight;
            startMove();
            return true;
        }
        if (e.target == this && isResizeable()) {
            resizeZone = hitTestBorder(convertFromRoot(getMouseDownRootPos()), e.touch);
            if (resizeZone != 0) {
                startMove();
                return true;
            }
        }
        const bool titleMoves = onTitle && mover.isMovingEnabled() && !mover.actsOnPlatformWindow();
        // A press that gets this far also resets a leftover drag. It returns false even when a
        // move starts, so the base class still sees the press.
        moving = titleMoves || dragsBody;
        if (moving) startMove();
        return false;
    }
    case EventType::MouseUp:
        if (!isLeft(e)) return false;
        moving = false;
        // Only the end of a resize is consumed; the release after a move goes on to the base
        // class.
        if (resizeZone == 0) return false;
        resizeZone = 0;
        return true;
    case EventType::MouseMove:
        if (resizeZone != 0 && capturedInside()) {
            resizeToMouse(e);
            return true;
        }
        if (moving && capturedInside()) {
            moveToMouse();
            return true;
        }
        return false;
    default: return false;
    }
}

bool ZRWindow::handleAnimationStop(const WidgetEvent& e) {
    const auto& stop = static_cast<const WidgetEventAnimationStop&>(e);
    if (stop.animation == nullptr) return false;
    if (stop.animation == maximizeAnimation.get()) return true;
    if (stop.animation != restoreAnimation.get()) return false;
    // restoreInApp aims the animation at root coordinates, but finishRestore puts the window back
    // under the placeholder's parent, so the end value has to change with it.
    if (ZRWindow* ph = placeholder.get()) {
        // The animation ends on the placeholder's own rectangle, in the
        // parent the window goes back to.
        if (auto* rectAnimation = typedCast<WidgetAnimationRect>(stop.animation)) rectAnimation->to = ph->getRect();
    }
    finishRestore();
    return true;
}

bool ZRWindow::onEvent(const WidgetEvent& e) {
    if (isDying()) return ZRBaseWindow::onEvent(e);
    if (e.type == EventType::AnimationStop && handleAnimationStop(e)) return true;
    if (e.type == EventType::Shortcut && uint32_t(e.value) == uint32_t(kCloseCommand)) {
        // A docked window leaves the close command to the base class.
        if (hasWindowSetting(kDocked)) return ZRBaseWindow::onEvent(e);
        close();
        return true;
    }
    if (handleButtons(e)) return true;
    if (handleMouse(e)) return true;
    return ZRBaseWindow::onEvent(e);
}

} // namespace zr
