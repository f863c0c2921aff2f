/*
 * Runs a viewport's root widget, whose content is either the built-in panel or an owner window
 * that fills the root. setOwnerWindow switches between the two, and the callbacks for a dying,
 * deleted or removed owner lead back to it or to the scheduled destruction of the viewport.
 * onEvent turns presses, drags and releases into moves and resizes of the platform window through
 * ViewportMgr. A change of size pulls child windows back into reach, and the paint queries leave
 * out what a covering window hides.
 */
#include "zr/runtime/viewport_root.h"

#include "zr/containers/zr_base_window.h"
#include "zr/containers/zr_window.h"
#include "zr/controls/zr_mover.h"
#include "zr/input/input_state.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// The platform can move and maximise windows from a title bar the
// framework draws.
constexpr uint32_t kFeatureWindowTitleBar = 8;

} // namespace

ZRViewportRoot::ZRViewportRoot(Viewport* viewport) : viewport(viewport) {
    contentPanel.setGravity(Gravity::All);
    contentPanel.setRect(0, 0, rect.w, rect.h);
    // The panel only holds the content; input goes to its children.
    contentPanel.setIgnoreDirectInput(true);
    addChildRelative(&contentPanel, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
}

ZRViewportRoot::~ZRViewportRoot() {
    // The panel is a member: it must leave the tree before the base class
    // deletes the remaining children.
    if (contentPanel.getParent() != nullptr) contentPanel.getParent()->removeChild(&contentPanel, InvokeInfo::Internal);
    // The owner can outlive this root, so it gives up its viewport handle and its listener entry,
    // which would otherwise refer to a destroyed object.
    if (ownerWindow != nullptr) {
        ownerWindow->setViewportHandle(kNoViewport);
        ownerWindow->setWindowSetting(window_setting::kFillsViewport, false);
        ownerWindow->removeListener(this);
    }
    ownerWindow = nullptr;
    refocusWidget = nullptr;
    lastFocus = nullptr;
}

// ---- Owner window ------------------------------------------------------------------

void ZRViewportRoot::releaseOwner() {
    // The owner must be set, since old is used unchecked. The field is cleared first, so a
    // callback raised by the calls below no longer takes this window for the owner.
    ZRBaseWindow* old = std::exchange(ownerWindow, nullptr);
    old->removeListener(this);
    old->setViewportHandle(kNoViewport);
    old->setWindowSetting(window_setting::kFillsViewport | window_setting::kBorderless, false);
    old->invalidate();
}

// Returns at once when the panel is already a child here. Otherwise the panel gets the root's
// current size again, because the root may have been resized while the panel was out of the tree.
void ZRViewportRoot::restoreContentPanel() {
    if (contentPanel.getParent() == this) return;
    if (ZRWidget* parent = contentPanel.getParent()) parent->removeChild(&contentPanel, InvokeInfo::Internal);
    contentPanel.setRect(0, 0, rect.w, rect.h);
    addChildRelative(&contentPanel, WidgetZRel::After, nullptr, InvokeInfo::Internal);
}

// Setting the same owner again does nothing, but null runs through even when there is no owner:
// onWidgetDelete and onChildRemove clear the field first and still count on the panel coming back
// and the viewport being scheduled to go.
void ZRViewportRoot::setOwnerWindow(ZRBaseWindow* window) {
    if (window != nullptr && window == ownerWindow) return;
    if (ownerWindow != nullptr) releaseOwner();
    ownerWindow = window;
    if (window != nullptr) {
        if (ZRWidget* parent = contentPanel.getParent()) parent->removeChild(&contentPanel, InvokeInfo::Internal);
        window->setViewportHandle(viewport != nullptr ? viewport->handle : kNoViewport);
        updateOwnerWindowSettings();
        window->setGravity(Gravity::All);
        window->setRect(0, 0, rect.w, rect.h);
        window->addListener(this);
        window->invalidate();
    } else {
        restoreContentPanel();
        // A platform viewport without its window goes away.
        if (viewport != nullptr)
            if (ViewportMgr* mgr = ViewportMgr::instance(viewport->context)) mgr->scheduleDestruction(viewport);
    }
    invalidate();
}

void ZRViewportRoot::updateOwnerWindowSettings() const {
    if (ownerWindow == nullptr) return;
    ownerWindow->setWindowSetting(window_setting::kFillsViewport, true);
    // Bit 0 of the border style decides: styles 1 and 3 make the owner borderless, 2 does not.
    // With no viewport the setting is cleared.
    ownerWindow->setWindowSetting(window_setting::kBorderless, viewport != nullptr && (viewport->borderStyle & 1) != 0);
}

// Calls releaseOwner directly, because setOwnerWindow(nullptr) would also schedule the viewport
// for destruction.
void ZRViewportRoot::detachOwnerWindow() {
    if (ownerWindow == nullptr) return;
    releaseOwner();
    restoreContentPanel();
    invalidate();
}

// With a viewport the owner field stays set here, and onChildRemove or onWidgetDelete clears it
// when the window really leaves. With no viewport there is nothing to schedule, so the owner is
// let go at once.
bool ZRViewportRoot::onWidgetDying(ZRWidget* widget) {
    if (widget == nullptr || widget != ownerWindow) return false;
    // The window goes with its viewport, at the next frame.
    if (viewport != nullptr) {
        if (ViewportMgr* mgr = ViewportMgr::instance(viewport->context)) mgr->scheduleDestruction(viewport);
    } else {
        setOwnerWindow(nullptr);
    }
    return true;
}

void ZRViewportRoot::onWidgetDelete(ZRWidget* widget) {
    if (widget == nullptr || widget != ownerWindow) return;
    // The window's listener list goes with it.
    ownerWindow = nullptr;
    // The field is already null, so this skips releaseOwner, which would call methods on a window
    // that is being deleted.
    setOwnerWindow(nullptr);
}

void ZRViewportRoot::onChildRemove(ZRWidget* child, InvokeInfo info) {
    // Internal removals, such as those of the panel, must not count as the owner leaving.
    if (info != InvokeInfo::Normal || child == nullptr || child != ownerWindow) return;
    // The windows it owns in platform windows of their own come back into
    // the main window.
    ViewportMgr* mgr = viewport != nullptr ? ViewportMgr::instance(viewport->context) : nullptr;
    if (ZRViewportRoot* main = mgr != nullptr ? mgr->getMainRoot() : nullptr; main != nullptr && main != this) {
        AnimationBlocker blocker(viewport->context->animations);
        ownerWindow->collapseOwnedWindowViewports(main);
    }
    releaseOwner();
    // Another window in the root takes its place.
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        // The child being removed is passed over in case it is still linked among its siblings.
        if (c == child || c == &contentPanel) continue;
        // The walk starts at the bottom of the stack, so the lowest remaining window becomes the
        // owner. It must return here, as going on would replace that owner with the next window.
        if (auto* window = typedCast<ZRBaseWindow>(c)) return setOwnerWindow(window);
    }
    setOwnerWindow(nullptr);
}

// The owner counts only while it is a child of this root. If neither it nor the panel is one, the
// root itself serves as the content root.
ZRWidget* ZRViewportRoot::getContentRoot() {
    if (ownerWindow != nullptr && ownerWindow->getParent() == this) return ownerWindow;
    return contentPanel.getParent() == this ? &contentPanel : this;
}

// ---- Size and painting ----------------------------------------------------------------

void ZRViewportRoot::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    // An empty root is left alone: at 0 by 0 the clamps would send a window at 300, 200 to 0, 0,
    // and it would stay there when the root grows again.
    if (rect.w >= 1 && rect.h >= 1) keepWindowsReachable();
}

// Windows inside the root keep at least a margin of 20 pixels at scale 1
// on screen, and never lose their top edge above it.
void ZRViewportRoot::keepWindowsReachable() {
    // The scale is first rounded to a whole dpi. A scale of 1.25 gives 120 and a margin of 20 *
    // 120 / 96 = 25 pixels; 1.1 gives 106 and a margin of 22.
    const auto dpi = uint16_t(std::clamp(std::floor(double(uiScale) * 96.0 + 0.5), 0.0, 65535.0));
    const int m = (20 * int(dpi)) / 96;
    const int w = rect.w, h = rect.h;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        auto* window = typedCast<ZRBaseWindow>(c);
        if (window == nullptr || window->getWindowSettings() & window_setting::kNoResizeClamp ||
            window->getWindowSettings() & window_setting::kFillsViewport)
            continue;
        qk::RectT<int> r = c->getRect();
        // Centred windows are placed anew on each resize and then still pass the clamps. In a root
        // at 0, 0 that is 600 high, a window 800 high would start at -100 and is put at 0.
        if (window->hasWindowSetting(window_setting::kCentred)) {
            r.x = rect.x + (w - r.w) / 2;
            r.y = rect.y + (h - r.h) / 2;
        }
        // With w = 800 and m = 20, a window 300 wide at x = -400 moves to -280 and keeps 20 pixels
        // in view, and one at 790 moves to 780. In a root narrower than the margin w - m is
        // negative, so 0 is used.
        if (r.x + r.w < m) r.x = m - r.w;
        if (r.y < 0) r.y = 0;
        if (r.x > w - m) r.x = std::max(w - m, 0);
        if (r.y > h - m) r.y = std::max(h - m, 0);
        if (r != c->getRect()) c->setRect(r);
    }
}

// Searches from the top child down for a window that hides all below it, and falls back to the
// first child. A window with an opacity below 1 lets others show through and cannot qualify.
ZRWidget* ZRViewportRoot::getFirstPaintable() const {
    const int w = rect.w, h = rect.h;
    const qk::RectT<int> whole{0, 0, w, h};
    for (ZRWidget* c = getLastChild(); c != nullptr; c = c->getPrevSibling()) {
        if (c->getVisibility() != Visibility::Visible || c->getOpacity() < 1) continue;
        if (typedCast<ZRBaseWindow>(c) == nullptr) continue;
        const qk::RectT<int> r = c->getRect();
        // In a root of 800 by 600, a window of 900 by 700 at -10, -10 clips to exactly the root
        // and covers it; at 1, 0 it leaves a column free. In a root of 0 by 0 a window at 0, 0
        // counts, while a root with a width but no height has no covering window.
        const bool covers = w == 0 && h == 0 ? (r.x == 0 && r.y == 0) : r.clip(whole) == whole;
        // Nothing below a window that covers the whole root can show.
        if (covers && !(w > 0 && h < 1)) return c;
    }
    return getFirstChild();
}

// ---- Pointer-driven window moves ------------------------------------------------------

bool ZRViewportRoot::onEvent(const WidgetEvent& e) {
    if (viewport == nullptr || viewport->context == nullptr) return false;
    // A press names its own target. Later events use the widget holding the capture, so a drag
    // keeps its mover even after the pointer has left it.
    ZRWidget* target = e.type == EventType::MouseDown ? e.target : getCapturedWidget();
    const auto* mover = typedCast<ZRMover>(target);
    const bool titleBar = mover != nullptr && mover->isMovingEnabled() && mover->actsOnPlatformWindow() &&
                          (ZRSystem::getIO().platformFeatures & kFeatureWindowTitleBar) != 0;
    if (ownerWindow == nullptr && !titleBar && !viewport->moving && !viewport->resizing) return false;
    ViewportMgr* mgr = ViewportMgr::instance(viewport->context);
    const InputState* input = InputState::of(viewport->context);
    if (mgr == nullptr || input == nullptr) return false;
    switch (e.type) {
    case EventType::MouseDown: {
        // Even counts act, so four quick clicks are two double clicks and the third does nothing
        // here.
        if (titleBar && e.button == MouseButton::Left && e.count >= 2 && e.count % 2 == 0) {
            mgr->platformTitleBarDoubleClick(viewport);
            // Without the capture, moves made while the button is still down fail the first test
            // under MouseMove and cannot start a window drag.
            target->releaseCapture();
            return true;
        }
        // A press on the window's resize handle resizes the platform window.
        auto* window = typedCast<ZRWindow>(ownerWindow);
        if (e.count != 1 || getCapturedWidget() == nullptr || window == nullptr) return false;
        if (target == nullptr || target != window->getResizeHandle()) return false;
        mgr->platformStartWindowResize(viewport);
        return true;
    }
    case EventType::MouseUp:
        if (viewport->resizing) {
            mgr->platformStopWindowResize(viewport);
        } else if (viewport->moving) {
            mgr->platformStopWindowMove(viewport);
            if (viewport->flags & viewport_flag::kNoDecoration) mgr->platformSetWindowFocus(viewport);
        } else {
            return false;
        }
        return true;
    case EventType::MouseMove: {
        if (getCapturedWidget() == nullptr || !input->mouse.anyButtonDown()) return false;
        // The platform window follows the pointer; the widgets see nothing.
        if (viewport->resizing || viewport->moving) return true;
        const auto* window = typedCast<ZRWindow>(ownerWindow);
        const bool bodyDrag = (ownerWindow != nullptr && ownerWindow->hasWindowSetting(window_setting::kBodyDrags)) ||
                              (window != nullptr && window->getDragAnywhere());
        if (!titleBar && !bodyDrag) return false;
        const ContextOptions& options = viewport->context->options;
        const int t = e.touch ? options.viewportDragThresholdTouch : options.viewportDragThresholdMouse;
        // Distances are compared as squares, so no root is needed: a threshold of 4 becomes 16
        // before scaling.
        const int64_t squared = dimConv().scaleInt(int(uint16_t(t * t)));
        // The move starts from the position of the press, not from where the pointer is now.
        if (input->pointer.maxMovedDistSq >= std::min<int64_t>(squared, 0x7FFFFFFF))
            mgr->platformStartWindowMove(viewport, getMouseDownRootPos());
        // Also reached below the threshold, so the widgets do not react to the small movements
        // before the window starts to follow.
        return true;
    }
    default: return false;
    }
}

// Starts where painting would start, so a change hidden under a covering window asks for no
// repaint. A child counts when it or something inside it is dirty, unless it is invisible or fully
// transparent.
bool ZRViewportRoot::rootNeedsRepaint() const {
    for (const ZRWidget* c = getFirstPaintable(); c; c = c->getNextSibling()) {
        const bool dirty = c->getFlag(wflag::kNeedsPaint) || c->getFlag(wflag::kChildNeedsPaint);
        if (c->getVisibility() == Visibility::Visible && dirty && c->getOpacity() > 0) return true;
    }
    return false;
}

void ZRViewportRoot::setLastFocus(ZRWidget* widget) {
    if (lastFocus.get() != widget) lastFocus = widget;
}

ZRWidget* ZRViewportRoot::getLiveRefocusWidget() const {
    ZRWidget* w = refocusWidget.get();
    return w != nullptr && !w->isDying() ? w : nullptr;
}

} // namespace zr
