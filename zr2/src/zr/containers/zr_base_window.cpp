/*
 * Holds the shared behaviour of windows: settings, ownership, stacking, closing and fades. Owned
 * windows form a linked list headed by firstOwned in their owner, and closing, dying and raising
 * can be passed along it. A window is stacked among its siblings in a parent or has a platform
 * window reached through ViewportMgr, so setting changes and fades branch on kOwnPlatformWindow.
 * Callbacks may destroy the window, so methods that go on after one hold a WidgetAliveWatch.
 */
#include "zr/containers/zr_base_window.h"

#include "zr/containers/window_kind.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/menu_trace.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_animation.h"

#include <execinfo.h>

#include <algorithm>
#include <cstdio>

namespace zr {

using namespace window_setting;

namespace {

constexpr ZRID kDockedClass = makeZRID("docked");
constexpr double kFadeSeconds = 0.2;

void traceClose(ZRBaseWindow* window) {
    if (!menuTraceEnabled()) return;
    menuTrace("CLOSE window %p (%s), from:", static_cast<void*>(window), window->className());
    void* frames[24];
    const int count = backtrace(frames, 24);
    // Frame 0 is this helper, frame 1 close() itself.
    if (count > 2) backtrace_symbols_fd(frames + 2, count - 2, 2);
}

// Size along one axis as the fit mode wants it.
int fitExtent(WindowResizeFit fit, int current, int minimum, int preferred, int maximum) {
    // Current keeps the present size but pulls it into range: with limits 200 and 400, 500 becomes
    // 400 and 100 becomes 200.
    switch (fit) {
    case WindowResizeFit::Preferred:
        return preferred;
    case WindowResizeFit::Minimum:
        return minimum;
    case WindowResizeFit::Current:
        return current > maximum ? maximum : (current < minimum ? minimum : current);
    }
    return preferred;
}

bool isHidden(const ZRWidget* w) {
    return w->getVisibility() == Visibility::Gone;
}

} // namespace

// Owned windows are deleted first; then this window leaves its own owner's list, so that no link
// to it remains there.
ZRBaseWindow::~ZRBaseWindow() {
    deleteOwnedWindows();
    unlinkFromOwner();
}

void ZRBaseWindow::setWindowSettings(WindowSettings value) {
    if (value == settings) return;
    const WindowSettings previous = settings;
    settings = value;
    if (value & kDocked)
        addCSSClass(kDockedClass);
    else
        removeCSSClass(kDockedClass);
    // onWindowSettingsChanged may delete this window or change the settings again. Hence the alive
    // test, and hence the comparison below reads settings and not value.
    WidgetAliveWatch self(this);
    onWindowSettingsChanged(previous);
    if (!self) return;
    if ((previous ^ settings) & kStayOnTop) {
        // A platform window is told of both directions. Inside the app only switching on moves the
        // window; switching off leaves it where it stands.
        const bool onTop = (settings & kStayOnTop) != 0;
        if (settings & kOwnPlatformWindow) {
            if (ViewportMgr* mgr = ViewportMgr::current(); mgr && getOwnedViewport())
                mgr->platformSetWindowTopMost(getOwnedViewport(), onTop);
        } else if (onTop && (settings & kDocked) == 0) {
            setZAsActiveWindow();
        }
    }
    onPaddingRectChanged(getPaddingRect());
    invalidateLayout(3, true);
}

bool ZRBaseWindow::isResizeable() const {
    return (settings & kResizable) && (settings & (kMaximized | kOwnPlatformWindow)) == 0;
}

// The viewport is kept as an id and looked up on each call, so expect null when there is no
// manager or no viewport was assigned.
Viewport* ZRBaseWindow::getOwnedViewport() const {
    ViewportMgr* mgr = ViewportMgr::current();
    return mgr != nullptr && ownedViewport != kNoViewport ? mgr->getViewport(ownedViewport) : nullptr;
}

// ---- Owner links ---------------------------------------------------------------------

void ZRBaseWindow::setOwner(ZRBaseWindow* newOwner) {
    if (newOwner == owner) return;
    // Refuses an owner that is this window or is owned by it, even indirectly: if A owns B,
    // A.setOwner(B) walks from B to A and returns with nothing changed. The recursive walks over
    // owned windows rely on there being no cycle.
    for (ZRBaseWindow* o = newOwner; o != nullptr; o = o->owner)
        if (o == this) return;
    unlinkFromOwner();
    owner = newOwner;
    if (owner == nullptr) return;
    nextOwned = owner->firstOwned;
    owner->firstOwned = this;
}

void ZRBaseWindow::unlinkFromOwner() {
    if (owner == nullptr) return;
    // Walks the links and not the windows, so removing the head needs no special case.
    for (ZRBaseWindow** link = &owner->firstOwned; *link != nullptr; link = &(*link)->nextOwned) {
        if (*link == this) {
            *link = nextOwned;
            break;
        }
    }
    owner = nullptr;
    nextOwned = nullptr;
}

std::vector<ZRBaseWindow*> ZRBaseWindow::getOwnedWindows() const {
    std::vector<ZRBaseWindow*> out;
    for (ZRBaseWindow* w = firstOwned; w != nullptr; w = w->nextOwned) out.push_back(w);
    return out;
}

void ZRBaseWindow::deleteOwnedWindows() {
    // Unlinking moves firstOwned on, which lets the loop end, and keeps w's destructor from
    // reaching back into this list. w also leaves its parent before the delete, so the parent is
    // not left with a deleted child.
    while (ZRBaseWindow* w = firstOwned) {
        w->unlinkFromOwner();
        if (ZRWidget* parent = w->getParent()) parent->removeChild(w, InvokeInfo::Normal);
        delete w;
    }
}

void ZRBaseWindow::closeOwnedWindows() {
    for (ZRBaseWindow* w = firstOwned; w != nullptr;) {
        ZRBaseWindow* next = w->nextOwned;
        if (!w->isDying()) w->close();
        w = next;
    }
}

void ZRBaseWindow::dieOwnedWindows() {
    for (ZRBaseWindow* w = firstOwned; w != nullptr;) {
        ZRBaseWindow* next = w->nextOwned;
        if (!w->isDying()) w->die();
        w = next;
    }
}

void ZRBaseWindow::collapseOwnedWindowViewports(ZRWidget* parent) {
    if (parent == nullptr) return;
    // Held through handles that turn null, because moving or collapsing one window can destroy
    // another in the list.
    std::vector<WidgetSafePtrT<ZRBaseWindow>> owned;
    for (ZRBaseWindow* w : getOwnedWindows()) owned.emplace_back(w);
    for (const auto& entry : owned) {
        ZRBaseWindow* w = entry.get();
        if (w == nullptr || w->ownedViewport == kNoViewport || w->hasWindowSetting(kDocked) || w->isDying()) continue;
        // Windows owned by w move first, so that raising w afterwards can lift them above it
        // again.
        w->collapseOwnedWindowViewports(parent);
        if (entry.get() == nullptr) continue;
        // Keeps the change of parent from playing as a fade out and in.
        AnimationBlocker blocker(true);
        if (ZRWidget* from = w->getParent()) from->removeChild(w, InvokeInfo::Normal);
        parent->addChildRelative(w, WidgetZRel::Before, nullptr);
        w->setZAsActiveWindow();
    }
}

// ---- Size and stacking ---------------------------------------------------------------

qk::RectT<int> ZRBaseWindow::getResizeToFitContentRect(WindowResizeFit fit) {
    const qk::RectT<int> current = getRect();
    PreferredSize size = getPreferredSize(SizeConstraints());
    int w = fitExtent(fit, current.w, size.minWidth, size.prefWidth, size.maxWidth);
    int h = fitExtent(fit, current.h, size.minHeight, size.prefHeight, size.maxHeight);
    constexpr int kNone = SizeConstraints::kNone;
    // Bit 2 measures the height again at the chosen width, bit 1 the width at the chosen height;
    // bit 2 wins if both are set. The clamp matters because a width of -1 would wrap to 65535 in
    // uint16_t.
    if (size.dependency & 2) {
        size = getPreferredSize(SizeConstraints{uint16_t(std::clamp(w, 0, kNone)), uint16_t(kNone)});
        h = fitExtent(fit, current.h, size.minHeight, size.prefHeight, size.maxHeight);
    } else if (size.dependency & 1) {
        size = getPreferredSize(SizeConstraints{uint16_t(kNone), uint16_t(std::clamp(h, 0, kNone))});
        w = fitExtent(fit, current.w, size.minWidth, size.prefWidth, size.maxWidth);
    }
    return {current.x, current.y, w, h};
}

void ZRBaseWindow::setZAsActiveWindow() {
    ZRWidget* parent = getParent();
    if (parent == nullptr) return;
    if (settings & kStayOnTop) {
        setZ(WidgetZ::Front);
        return;
    }
    // The last child is in front, so this scans backwards through the visible stay-on-top windows
    // and keeps the lowest. With siblings this, A, T1, T2, where T1 and T2 stay on top, it finds
    // T1, and this window moves between A and T1. Siblings that are not windows are passed over.
    ZRWidget* lowestOnTop = nullptr;
    for (ZRWidget* w = parent->getLastChild(); w != nullptr; w = w->getPrevSibling()) {
        auto* sibling = typedCast<ZRBaseWindow>(w);
        if (sibling == nullptr || sibling == this) continue;
        if (!sibling->hasWindowSetting(kStayOnTop) || isHidden(sibling)) break;
        lowestOnTop = sibling;
    }
    WidgetAliveWatch self(this);
    if (lowestOnTop == nullptr) {
        setZ(WidgetZ::Front);
    } else if (getNextSibling() != lowestOnTop) {
        parent->removeChild(this, InvokeInfo::Internal);
        if (!self) return;
        parent->addChildRelative(this, WidgetZRel::Before, lowestOnTop, InvokeInfo::Internal);
    }
    if (!self) return;
    // Raised after their owner, so they end up above it; each call does the same for its own owned
    // windows.
    for (ZRBaseWindow* w : getOwnedWindows())
        if (w->getParent() == parent && w->hasWindowSetting(kRaiseWithOwner) && !w->hasWindowSetting(kStayOnTop))
            w->setZAsActiveWindow();
}

void ZRBaseWindow::raiseIfFree() {
    if (canActivate() && (settings & (kDocked | kMaximized)) == 0) setZAsActiveWindow();
}

void ZRBaseWindow::applyStayOnTop(bool on) {
    if (settings & kOwnPlatformWindow) {
        ViewportMgr* mgr = ViewportMgr::current();
        if (Viewport* v = getOwnedViewport(); mgr != nullptr && v != nullptr) mgr->platformSetWindowTopMost(v, on);
    } else if (on && (settings & kDocked) == 0) {
        setZAsActiveWindow();
    }
}

// ---- Closing --------------------------------------------------------------------------

void ZRBaseWindow::close() {
    if (closing || isDying()) return;
    traceClose(this);
    // Stops a close() made from within the request callback from starting another round.
    closing = true;
    WidgetAliveWatch self(this);
    CloseRequest request(this, 0);
    onCloseRequest(request);
    if (!self) return;
    switch (request.getState()) {
    // No answer counts as consent.
    case CloseRequest::State::Undecided:
    case CloseRequest::State::Accepted:
        onClose();
        break;
    case CloseRequest::State::Vetoed:
        ZRSystem::cancelWindowClose(this);
        break;
    // Nothing closes now; with the flag cleared below, a later close() asks again from the start.
    case CloseRequest::State::Deferred:
        break;
    }
    if (self && !isDying()) closing = false;
}

void ZRBaseWindow::onCloseRequest(CloseRequest& request) {
    if (closeRequestCallback) closeRequestCallback(request);
}

void ZRBaseWindow::onDie() {
    ZRBaseActivatingWidget::onDie();
    dieOwnedWindows();
}

// ---- Content and fades ----------------------------------------------------------------

void ZRBaseWindow::addContentChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference, InvokeInfo info) {
    // Only a child with an all-zero rectangle is given the padding area; one that already has a
    // position or size keeps it.
    if (child->getRect() == qk::RectT<int>{}) child->setRect(getPaddingRect());
    ZRBaseActivatingWidget::addContentChildRelative(child, rel, reference, info);
}

bool ZRBaseWindow::startAnimationsAdded() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (manager == nullptr || manager->isBlocked() || (settings & kOwnPlatformWindow)) return false;
    manager->startAnimation(new WidgetAnimationOpacity(this, 0.001f, 1.0f, false), qk::Easing::SmoothStep, kFadeSeconds,
                            AnimationTimeStart::FirstUpdate);
    return true;
}

bool ZRBaseWindow::startAnimationsDying() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (manager == nullptr || manager->isBlocked() || (settings & kOwnPlatformWindow)) return false;
    // Starts at the present opacity, so a window closed partway through its fade-in, say at 0.4,
    // fades from there without a jump.
    manager->startAnimation(new WidgetAnimationOpacity(this, getOpacity(), 0.001f, true), qk::Easing::SmoothStep,
                            kFadeSeconds, AnimationTimeStart::FirstUpdate);
    return true;
}

// ---- Platform window --------------------------------------------------------------------

Viewport* ZRBaseWindow::openAsWindow(const WindowOpenConfig& config) {
    return openWindow(this, config);
}

void ZRBaseWindow::setPlatformWindowPos(qk::Vec2T<int> position) {
    ViewportMgr* mgr = ViewportMgr::current();
    // Does nothing until the window has a viewport of its own, so it must come after
    // platformCreateWindow.
    if (Viewport* v = getOwnedViewport(); mgr != nullptr && v != nullptr) mgr->platformSetWindowPos(v, position);
}

void ZRBaseWindow::setPlatformWindowSize(qk::Vec2T<int> size) {
    ViewportMgr* mgr = ViewportMgr::current();
    if (Viewport* v = getOwnedViewport(); mgr != nullptr && v != nullptr) mgr->platformSetWindowSize(v, size);
}

} // namespace zr
