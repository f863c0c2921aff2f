/*
 * Places a transient window beside a target widget, keeps it there, and closes it when the user
 * turns elsewhere. show() measures and inserts the popup, picks between the target's root and a
 * platform window, and last connects the slots whose handlers apply the closing rules. Later
 * changes go through updateRect(bool), which works out the rect again from the stored alignment
 * and then moves the platform window or re-places the widget. Target, host and prior focus sit in
 * safe pointers that can turn null, so they are read afresh at each use.
 */
#include "zr/containers/zr_popup_window.h"

#include "zr/async/event_loop.h"
#include "zr/containers/host_transform_pause.h"
#include "zr/input/input_state.h"
#include "zr/platform/platform_monitor.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/menu_trace.h"
#include "zr/runtime/monitor_lookup.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_event.h"

#include <cmath>

namespace zr {

namespace {

constexpr int kSettlePasses = 4;
constexpr uint32_t kPopupViewportFlags = 59;
constexpr FocusReason kFocusGivenBack = 256;
// A re-placement on the same side of the target glides this long.
constexpr double kReplaceSeconds = 0.1;

// Follows event destinations, not parents, so a nested popup leads on through its own target and
// can count as part of the popup it was opened from. A null start reaches nothing.
bool reaches(const ZRWidget* from, const ZRWidget* to) {
    for (const ZRWidget* w = from; w != nullptr; w = w->getEventDestination())
        if (w == to) return true;
    return false;
}

// Wheel is absent because onEvent takes it earlier, whatever the options say.
bool swallowed(EventType type) {
    switch (type) {
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::KeyPressed:
    case EventType::KeyChar:
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::MouseMove:
    case EventType::TouchDown:
    case EventType::TouchUp:
    case EventType::TouchMove:
    case EventType::TouchCancel:
        return true;
    default:
        return false;
    }
}

// Shared edges count as inside: in a 100x100 outer at 0,0 a 20x20 rect at 80,80 fits, while one 21
// wide ends at 101 and does not.
bool contains(const qk::RectT<int>& outer, const qk::RectT<int>& r) {
    return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w &&
           r.y + r.h <= outer.y + outer.h;
}

} // namespace

ZRPopupWindow::ZRPopupWindow(ZRWidget* target, PopupWindowOptions options)
    : options(options), hadTarget(target != nullptr), target(target) {
    setFlag(wflag::kAncestorInlineFont, true);
    AnimationBlocker blocker(true);
    setWindowSettings(window_setting::kStayOnTop);
    // The slots only learn their handlers here. They are connected at the end of show(), so a
    // popup that was never shown hears no signals.
    focusSlot.setCallback(this, &ZRPopupWindow::onWidgetFocusChanged);
    eventSlot.setCallback(this, &ZRPopupWindow::onWidgetInvokeEvent);
    deleteSlot.setCallback(this, &ZRPopupWindow::onWidgetDelete);
    dyingSlot.setCallback(this, &ZRPopupWindow::onWidgetDying);
    platformFocusSlot.setCallback(this, &ZRPopupWindow::onPlatformFocusChanged);
    raisedSlot.setCallback(this, &ZRPopupWindow::onPlatformWindowRaised);
    hoverSlot.setCallback(this, &ZRPopupWindow::onHoverCandidate);
}

ZRPopupWindow::~ZRPopupWindow() {
    // Covers a popup deleted without onClose or onDie having run. On the usual path this is a
    // repeat, so disconnecting has to work on slots already disconnected.
    disconnectSlots();
}

ZRWidget* ZRPopupWindow::anchor() const {
    // The alignment's own target wins. The anchor decides the root, viewport and monitor; the
    // popup's target is still handed to getAlignedRect separately.
    return alignment.target.get() != nullptr ? alignment.target.get() : target.get();
}

qk::Vec2T<int> ZRPopupWindow::rootSizeOf(const ZRWidget* w) const {
    const ZRWidget* root = w != nullptr ? w->getParentRoot() : nullptr;
    return root != nullptr ? root->getRect().getSize() : qk::Vec2T<int>{};
}

void ZRPopupWindow::capturePriorFocus() {
    ZRWidget* focused = getFocusedWidget();
    // Each hint leads from the focused widget to the one that had the focus before it. The limit
    // of three also ends a ring of hints that the self check would miss.
    for (int i = 0; i < 3 && focused != nullptr; ++i) {
        ZRWidget* hint = focused->takePriorFocusHint();
        if (hint == nullptr || hint == focused) break;
        focused = hint;
    }
    // A widget inside the popup is stored as null, so the focus later falls back to the target
    // instead of to something that is closing.
    priorFocus = focused != nullptr && focused != this && !isAncestorOf(focused) ? focused : nullptr;
}

ZRWidget* ZRPopupWindow::getRestoreFocusTarget() const {
    ZRWidget* prior = priorFocus.get();
    // Checked again because the widget may have been moved into the popup since it was captured.
    if (prior != nullptr && prior != this && !isAncestorOf(prior)) return prior;
    return target.get();
}

bool ZRPopupWindow::show(const PopupAlignment& newAlignment) {
    // Must come before the popup is inserted, as anything below may move the focus.
    capturePriorFocus();
    alignment = newAlignment;
    // An offset of 0 means that none was given, so the default in design units is scaled and used
    // in its place.
    if (alignment.offset == 0 && defaultOffset != 0) alignment.offset = dimConv().scaleInt(defaultOffset);
    if (alignment.bounds.get() == nullptr) alignment.bounds = defaultBounds.get();
    ZRWidget* a = anchor();
    // Fails before the insertion and before any slot is connected, though the alignment and prior
    // focus are already replaced.
    if (a == nullptr) return false;
    ZRWidget* root = a->getParentRoot();
    // The alignment's lengths belong to this density; onProcess compares against it after a scale
    // change.
    targetDpi = (target.get() != nullptr ? target.get() : a)->dimConv().dstDpi;
    // Rows and items made while the popup shows take the target window's
    // font and scale.
    if (root != nullptr) root->makeWidgetDefaultsCurrent();
    HostTransformPause paused(host.get());
    adoptStyleRootOf(target.get());
    const PlacementArea area = placementArea(a);
    // Only a first guess, measured before the popup has a parent to take styles and fonts from.
    qk::RectT<int> rect = alignment.getAlignedRect(this, target.get(), area.size, area.offset);

    // Makes updateRect(bool) return at once, so a layout change during the passes cannot start a
    // second placement.
    settling = true;
    {
        AnimationBlocker blocker(true);
        parentFor(root, false)->addChildRelative(this, WidgetZRel::Before, nullptr);
        // Applying a rect, fonts and styles can change the size the popup asks for, so each pass
        // measures again. If 200x100 leads to 220x100 and that to 220x100 again, the second pass
        // ends the loop. The cap stops a popup whose size never settles.
        for (int pass = 0; pass < kSettlePasses; ++pass) {
            setOuterRect(rect);
            invokeFontUpdates();
            ensureCSSUpdated();
            const qk::RectT<int> next = alignment.getAlignedRect(this, target.get(), area.size, area.offset);
            menuTrace("popup %p settle pass %d: %d,%d %dx%d -> %d,%d %dx%d", static_cast<void*>(this), pass,
                      rect.x, rect.y, rect.w, rect.h, next.x, next.y, next.w, next.h);
            if (next == rect) break;
            rect = next;
        }
        // When the passes run out, rect holds a measurement that has not been applied yet.
        setOuterRect(rect);
    }
    settling = false;

    const bool fitsInHost = contains(root->getRect(), rect);
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* targetViewport = mgr != nullptr ? mgr->getContainingViewport(a) : nullptr;
    // Decided only now because the choice depends on the settled rect; until here the popup is
    // measured inside the target's window in either case.
    const bool platform =
        mgr != nullptr && shouldUsePlatformWindow(alignment.mode, *mgr, targetViewport, rect, fitsInHost);
    menuTrace("popup %p (%s) SHOW rect %d,%d %dx%d platform %d", static_cast<void*>(this), className(),
              rect.x, rect.y, rect.w, rect.h, int(platform));
    if (platform) {
        AnimationBlocker blocker(true);
        mgr->platformCreateWindow(this, kPopupViewportFlags, targetViewport, &rect, windowType);
    } else {
        startAnimationsAdded();
    }
    // Connected last, so focus changes and events raised by the insertion itself cannot close the
    // popup.
    connectSlots();
    return true;
}

ZRWidget* ZRPopupWindow::parentFor(ZRWidget* root, bool forceRoot) const {
    ZRWidget* h = host.get();
    // The popup's rect is in root pixels, so the host is used only when it is the root or lies
    // below it with no net shift; otherwise the popup would land displaced.
    if (forceRoot || h == nullptr || root == nullptr) return root;
    if (h == root) return h;
    if (!root->isAncestorOf(h)) return root;
    // Only a host flush with the root shares its coordinates.
    qk::Vec2T<int> sum{0, 0};
    // Only the total counts: layers at 10,0 and -10,0 cancel out and the host still qualifies.
    for (const ZRWidget* w = h; w != root; w = w->getParent()) {
        sum.x += w->getRect().x;
        sum.y += w->getRect().y;
    }
    return sum.x == 0 && sum.y == 0 ? h : root;
}

ZRPopupWindow::PlacementArea ZRPopupWindow::placementArea(ZRWidget* anchorWidget) const {
    const PlacementArea rootArea{rootSizeOf(anchorWidget), {0, 0}};
    ViewportMgr* mgr = ViewportMgr::current();
    // Without platform windows the popup cannot leave the root, so the root is all the room there
    // is.
    if (mgr == nullptr || !mgr->hasPlatformWindows()) return rootArea;
    Viewport* vp = mgr->getContainingViewport(anchorWidget);
    if (vp == nullptr) return rootArea;
    // The monitor under the anchor, where the user looks, which need not
    // be the one holding most of the window; else the window's own.
    const qk::RectT<int> anchorBox = anchorWidget->getRectInRoot();
    qk::RectT<int> area;
    // The area comes back in root coordinates and the offset is its negation: an area starting at
    // -300,-200 puts the root at 300,200 on the monitor.
    if (monitorAreaInRoot(*vp, ZRSystem::getIO().monitors, {anchorBox.x + anchorBox.w / 2, anchorBox.y + anchorBox.h / 2},
                          area))
        return {{area.w, area.h}, {-area.x, -area.y}};
    const PlatformMonitor* monitor = mgr->platformGetMonitor(vp);
    if (monitor == nullptr) return rootArea;
    // The monitor is in screen points, the root in framebuffer pixels.
    const double ratio = vp->pixelRatio();
    const auto px = [ratio](int v) { return int(std::lround(v * ratio)); };
    const qk::Vec2T<int> at = mgr->platformGetWindowPos(vp);
    // With a ratio of 2, a monitor 1920 points wide at x 0 and a window at x 100 give a width of
    // 3840 and an offset of 200.
    return {{px(monitor->rect.w), px(monitor->rect.h)},
            {px(at.x - monitor->rect.x), px(at.y - monitor->rect.y)}};
}

void ZRPopupWindow::updateRect(const PopupAlignment& newAlignment, ZRWidget* newTarget, bool unused) {
    (void)unused;
    // Only stores the values; nothing moves until updateRect(bool) runs.
    alignment = newAlignment;
    target = newTarget;
    // Reset with the target, so that onWidgetDelete does not take a deliberate null for a target
    // that was deleted.
    hadTarget = newTarget != nullptr;
}

bool ZRPopupWindow::shouldUsePlatformWindow(PopupWindowMode mode, ViewportMgr& manager,
                                            Viewport* targetViewport, const qk::RectT<int>& rect,
                                            bool fitsInHost) {
    if (mode == PopupWindowMode::Default)
        mode = PopupWindowMode(ZRSystem::getOptions().defaultPopupWindowMode);
    // Default is still possible here when the option itself is left at Default, and then the popup
    // stays in the viewport.
    if (mode == PopupWindowMode::InViewport || mode == PopupWindowMode::Default) return false;
    const bool supported = manager.hasPlatformWindows() && manager.canCreatePlatformWindows();
    // An explicit request ignores whether the rect would fit, but still needs platform support.
    if (mode == PopupWindowMode::Platform) return supported;
    if (!supported) return false;
    // From here on the popup gets a window only for a reason: it sticks out of the root, comes
    // from another popup, or would be covered.
    if (!fitsInHost) return true;
    if (targetViewport == nullptr) return false;
    // Popups opened from a platform popup are platform windows too.
    if ((targetViewport->flags & viewport_flag::kPopup) != 0 && rect.w > 0 && rect.h > 0) return true;
    return overlapsRaisedWindow(manager, *targetViewport, rect);
}

bool ZRPopupWindow::overlapsRaisedWindow(const ViewportMgr& manager, const Viewport& targetViewport,
                                         const qk::RectT<int>& rect) {
    // The rect is in the target's pixels; the windows are placed in points.
    const double ratio = targetViewport.pixelRatio();
    const auto points = [ratio](int v) { return int(std::lround(v / ratio)); };
    // With a ratio of 2 and the target window at 100,50, a rect at 40,20 of 200x100 becomes 120,60
    // of 100x50.
    const qk::RectT<int> onScreen{points(rect.x) + targetViewport.pos.x,
                                  points(rect.y) + targetViewport.pos.y, points(rect.w), points(rect.h)};
    if (onScreen.w <= 0 || onScreen.h <= 0) return false;
    bool overlaps = false;
    manager.forEachViewport([&](const Viewport& other) {
        // The visit cannot be cut short, so once a hit is found the remaining viewports return
        // here and leave the result alone.
        if (overlaps || &other == &targetViewport || other.closing || other.destroyScheduled) return;
        if (!other.staysOnTop() && !manager.isOwnerAncestorOf(targetViewport.handle, other.handle)) return;
        if (other.size.x <= 0 || other.size.y <= 0) return;
        // Strict comparisons: a window that ends at x 120 does not overlap a rect that starts
        // there.
        overlaps = onScreen.x < other.pos.x + other.size.x && other.pos.x < onScreen.x + onScreen.w &&
                   onScreen.y < other.pos.y + other.size.y && other.pos.y < onScreen.y + onScreen.h;
    });
    return overlaps;
}

bool ZRPopupWindow::keepPopupOpenForEventTarget(ZRWidget* w) {
    // The popup's own content passes this test too, since the popup's event destination is its
    // target.
    if ((options & popup_option::kKeepOpenForTarget) && target.get() != nullptr)
        return reaches(w, target.get());
    return reaches(w, this);
}

ZRWidget* ZRPopupWindow::getEventDestination() const {
    // Events the popup leaves unhandled go on to the target, not to the root or host it happens to
    // be a child of. The parent stands in once the target is gone.
    return target.get() != nullptr ? target.get() : getParent();
}

bool ZRPopupWindow::onEvent(const WidgetEvent& event) {
    if (isDying()) return ZRBaseWindow::onEvent(event);
    if (event.type == EventType::Wheel) return true;
    if (event.type == EventType::Shortcut) {
        // Of the shortcuts only "close" is handled here; the others go to the base.
        if (uint32_t(event.value) != uint32_t(makeZRID("close"))) return ZRBaseWindow::onEvent(event);
        close();
        return true;
    }
    // Without the forwarding option, keys, mouse and touch end here, before they could travel on
    // to the target.
    if (swallowed(event.type) && !shouldForwardInputToTarget()) return true;
    return ZRBaseWindow::onEvent(event);
}

void ZRPopupWindow::onClose() {
    if (ZRWidget* t = target.get()) t->invalidate();
    // Disconnected before the focus moves, so giving it back is not heard by the popup's own focus
    // handler.
    disconnectSlots();
    // Handlers of the focus change may delete the popup or start its death; the base close must
    // not run after either.
    WidgetAliveWatch self(this);
    ZRWidget* focused = getFocusedWidget();
    // The focus is given back only if it is still inside. When a press elsewhere has already moved
    // it, the new holder keeps it.
    if (focused != nullptr && (focused == this || isAncestorOf(focused)))
        if (ZRWidget* back = getRestoreFocusTarget()) setFocusedWidget(back, kFocusGivenBack);
    if (!self || isDying()) return;
    ZRBaseWindow::onClose();
}

void ZRPopupWindow::onDie() {
    if (ZRWidget* t = target.get()) t->invalidate();
    // Needed here as well because a popup can die without closing first; the focus is not given
    // back on this path.
    disconnectSlots();
    ZRBaseWindow::onDie();
}

// ---- Closing rules --------------------------------------------------------------------

void ZRPopupWindow::onWidgetFocusChanged(ZRWidget* w, bool focused, FocusReason reason) {
    (void)reason;
    if (w == this || isQuiet()) return;
    // Only a gain elsewhere closes the popup. A widget merely losing the focus does not, so a
    // change to no focus at all leaves it open.
    if (focused && !keepPopupOpenForEventTarget(w)) close();
}

void ZRPopupWindow::onWidgetInvokeEvent(ZRWidget* w, const WidgetEvent& event, bool& handled) {
    (void)handled;
    if (w == this || isQuiet()) return;
    const bool press = event.type == EventType::MouseDown || event.type == EventType::Wheel ||
                       event.type == EventType::ContextMenu;
    // Judged by the event's own target, not by w. The event is not marked as handled, so closing
    // does not use up the press.
    if (press && !keepPopupOpenForEventTarget(event.target)) close();
}

void ZRPopupWindow::onWidgetDelete(ZRWidget* w) {
    if (w == this || isQuiet()) return;
    // The safe pointer is null once the target is deleted; hadTarget keeps a popup that had none
    // from closing on any deletion.
    if (hadTarget && target.get() == nullptr) close();
}

void ZRPopupWindow::onWidgetDying(ZRWidget* w, bool& veto) {
    (void)veto;
    if (w == this || isQuiet() || target.get() == nullptr) return;
    // An ancestor's death takes the target with it, so it closes the popup too. The veto is left
    // untouched.
    if (w == target.get() || w->isAncestorOf(target.get())) close();
}

void ZRPopupWindow::connectSlots() {
    // Each source is optional: where one does not exist, the closing rules that depend on it
    // simply stay silent.
    if (InputState* input = InputState::current()) {
        focusSlot.connect(input->focusChanged);
        eventSlot.connect(input->widgetEvent);
        hoverSlot.connect(input->hoverVeto);
    }
    if (WidgetContextState* widgets = WidgetContextState::current()) {
        deleteSlot.connect(widgets->widgetDeleted);
        dyingSlot.connect(widgets->widgetDying);
    }
    if (ZRSystem::getCurrentContext() != nullptr) {
        ContextSignals& signals = ZRSystem::getContextSignals();
        platformFocusSlot.connect(signals.activeViewportChanged);
        raisedSlot.connect(signals.windowRaised);
    }
}

void ZRPopupWindow::disconnectSlots() {
    focusSlot.disconnect();
    eventSlot.disconnect();
    deleteSlot.disconnect();
    dyingSlot.disconnect();
    platformFocusSlot.disconnect();
    raisedSlot.disconnect();
    hoverSlot.disconnect();
}

void ZRPopupWindow::onHoverCandidate(ZRWidget*, bool&) {}

// ---- Re-placement, densities and platform windows -------------------------------

Viewport* ZRPopupWindow::targetViewport() const {
    ViewportMgr* mgr = ViewportMgr::current();
    ZRWidget* a = anchor();
    return mgr != nullptr && a != nullptr ? mgr->getContainingViewport(a) : nullptr;
}

void ZRPopupWindow::updateRect(bool animate) {
    ZRWidget* a = anchor();
    // Unlike show(), this needs the target itself; an anchor from the alignment alone is not
    // enough.
    if (a == nullptr || settling || target.get() == nullptr) return;
    // Read before a running glide is aborted, so that the next glide starts from where the popup
    // is now.
    const qk::RectT<int> old = getRect();
    if (AnimationObject* running = rectAnimation.get()) AnimationManager::abortOwnedAndDelete(running);
    // The host's transform matters only while the popup is really its child; parentFor may have
    // chosen the root instead.
    HostTransformPause paused(getParent() != nullptr && getParent() == host.get() ? host.get() : nullptr);
    const PlacementArea area = placementArea(a);
    const qk::RectT<int> rect = alignment.getAlignedRect(this, target.get(), area.size, area.offset);
    menuTrace("popup %p updateRect anim %d old %d,%d %dx%d", static_cast<void*>(this), int(animate), old.x,
              old.y, old.w, old.h);
    Viewport* own = getOwnedViewport();
    // A popup with its own window keeps it: it is moved there and not taken back into the root,
    // even if it would fit again.
    if (own != nullptr && own != targetViewport()) {
        movePlatformWindow(rect);
        return;
    }
    placeInViewport(old, rect, animate);
}

void ZRPopupWindow::queueReplace() {
    // Several requests before the microtask runs lead to one placement.
    if (replaceQueued) return;
    replaceQueued = true;
    WidgetSafePtrT<ZRPopupWindow> self(this);
    async::EventLoop::current().queueMicrotask([self]() {
        ZRPopupWindow* popup = self.get();
        if (popup == nullptr) return;
        // Cleared before the update, so that the placement can queue another one if it has to.
        popup->replaceQueued = false;
        // The popup may have been removed or begun to die while the task waited.
        if (popup->getParent() != nullptr && !popup->isDying()) popup->updateRect(false);
    });
}

void ZRPopupWindow::movePlatformWindow(const qk::RectT<int>& rect) {
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* own = getOwnedViewport();
    Viewport* hostViewport = targetViewport();
    if (mgr == nullptr || own == nullptr || hostViewport == nullptr) return;
    const qk::Vec2T<int> origin = mgr->platformGetWindowPos(hostViewport);
    const qk::Vec2T<int> pos = hostViewport->pixelsToPoints({rect.x, rect.y});
    const qk::Vec2T<int> size = hostViewport->pixelsToPoints({rect.w, rect.h});
    // At two pixels to the point, a rect at 40,60 in a window at 300,100 goes to 320,130 on the
    // screen.
    const qk::Vec2T<int> at{origin.x + pos.x, origin.y + pos.y};
    // Skips the platform call when nothing would change.
    if (mgr->platformGetWindowPos(own) == at && mgr->platformGetWindowSize(own) == size) return;
    menuTrace("popup %p re-place PLATFORM window to %d,%d %dx%d (rect %d,%d %dx%d)", static_cast<void*>(this),
              at.x, at.y, size.x, size.y, rect.x, rect.y, rect.w, rect.h);
    mgr->platformSetWindowRect(own, at, size);
}

void ZRPopupWindow::placeInViewport(const qk::RectT<int>& old, const qk::RectT<int>& rect, bool animate) {
    ZRWidget* a = anchor();
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* hostViewport = targetViewport();
    const bool fitsInHost = contains(a->getParentRoot()->getRect(), rect);
    // Asked again on each placement, since grown content may no longer fit in the root that held
    // it before.
    if (mgr != nullptr && shouldUsePlatformWindow(alignment.mode, *mgr, hostViewport, rect, fitsInHost)) {
        setOuterRect(rect);
        // A window is never made from inside the popup's own process pass.
        if (getFlag(wflag::kInProcess)) {
            // The queued run comes back through updateRect(false) and creates the window once the
            // process pass is over.
            queueReplace();
            return;
        }
        AnimationBlocker blocker(true);
        qk::RectT<int> at = rect;
        mgr->platformCreateWindow(this, kPopupViewportFlags, hostViewport, &at, windowType);
        return;
    }
    AnimationManager* manager = AnimationManager::currentOrNull();
    // An old rect without a size gives the glide nowhere to start from.
    if (!animate || manager == nullptr || manager->isBlocked() || old.w <= 0 || old.h <= 0) {
        setOuterRect(rect);
        return;
    }
    // A popup that flips to the other side of its target jumps there; one
    // that stays on its side glides.
    const qk::RectT<int> t = target.get()->getRectInRoot();
    const bool vertical = alignment.isVertical();
    const int centre = vertical ? t.y + t.h / 2 : t.x + t.w / 2;
    const int before = vertical ? old.y + old.h / 2 : old.x + old.w / 2;
    const int after = vertical ? rect.y + rect.h / 2 : rect.x + rect.w / 2;
    // A target at y 100, 20 high, has its centre at 110. Going from a centre of 160 to 60 crosses
    // it and jumps; going from 160 to 150 stays below and glides.
    if ((before < centre) != (after < centre)) {
        setOuterRect(rect);
        return;
    }
    auto* animation = new WidgetAnimationRect(this, old, rect);
    // Remembered so that the next updateRect can abort the glide before it starts another.
    rectAnimation.set(animation);
    manager->startAnimation(animation, qk::Easing::EaseOutExpo, kReplaceSeconds);
}

void ZRPopupWindow::onUIScaleChanged(float oldScale) {
    ZRBaseWindow::onUIScaleChanged(oldScale);
    // Only noted here; the target's density is read in the next process pass.
    scaleChangePending = true;
}

void ZRPopupWindow::onProcess(const ProcessProps& props) {
    ZRBaseWindow::onProcess(props);
    if (!scaleChangePending) return;
    scaleChangePending = false;
    ZRWidget* t = target.get();
    if (t == nullptr) return;
    const uint16_t dpi = t->dimConv().dstDpi;
    // The arguments are the new density, then the old: a move from 96 to 192 passes 192, 96. A
    // density of 0 is unknown and rescales nothing.
    if (dpi != 0 && targetDpi != 0 && dpi != targetDpi) alignment.rescaleDpi(dpi, targetDpi);
    // Has to follow the rescale, or the next change would start from an outdated density and scale
    // the lengths twice.
    targetDpi = dpi;
    updateRect(false);
}

void ZRPopupWindow::onPlatformFocusChanged(Viewport* focused, Viewport*) {
    if (isQuiet()) return;
    if (target.get() == nullptr) {
        close();
        return;
    }
    ViewportMgr* mgr = ViewportMgr::current();
    if (mgr == nullptr || !mgr->hasPlatformWindows()) return;
    Viewport* hostViewport = targetViewport();
    // A popup drawn inside another window counts that window as its own.
    Viewport* own = getOwnedViewport() != nullptr ? getOwnedViewport() : mgr->getContainingViewport(this);
    if (hostViewport == nullptr || own == nullptr || focused == hostViewport || focused == own) return;
    // Another window, or none (the application lost the focus), has it.
    close();
}

void ZRPopupWindow::onPlatformWindowRaised(Viewport* raised) {
    if (isQuiet() || raised == nullptr) return;
    ViewportMgr* mgr = ViewportMgr::current();
    Viewport* own = getOwnedViewport();
    if (mgr == nullptr || own == nullptr || raised == own) return;
    // Walks up the owners of the raised window, so a window opened from this popup, directly or
    // through others, does not close it.
    for (Viewport* v = raised; v != nullptr; v = mgr->getOwnerViewport(v))
        if (v == own) return;
    close();
}

} // namespace zr
