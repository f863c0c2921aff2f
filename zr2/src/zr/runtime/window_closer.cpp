/*
 * Closes windows in an ordered sequence that can pause, for one viewport or for the whole
 * application. continueClose loops over the windows; one that is still alive and not dying after
 * its close call becomes pendingWindow, and the loop stops. The listener callbacks then post
 * kContinueClose, and the message handler takes up the loop again. closingViewport and closingAll
 * carry the progress between these steps, and cancelClose or a new invokeClose resets them.
 */
#include "zr/runtime/window_closer.h"

#include "zr/containers/zr_base_window.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_animation_manager.h"

namespace zr {

namespace {

constexpr ZRID kContinueClose = makeZRID("ContinueClose");

// A dying window must not match, or the loop in continueClose would find the same one again on its
// next pass. Windows that have an owner are left out as well.
bool closesOnItsOwn(const ZRBaseWindow* w) {
    using namespace window_setting;
    return !w->isDying() && w->getOwner() == nullptr && w->hasWindowSetting(kTitleBar | kCloseButton);
}

void abortAnimations(ZRWidget* w) {
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current()) animations->abortAnimations(w);
}

// A window whose close fade is cut short would stay, dying and unseen, in
// its viewport: it goes at the next safe point instead.
void finishDying(ZRWidget* w) {
    WidgetAnimationManager* animations = WidgetAnimationManager::current();
    if (animations == nullptr) return;
    animations->abortAnimations(w);
    // A window already out of the tree is not queued.
    if (w->getParent() != nullptr) animations->queueWidgetForDeletion(w);
}

} // namespace

WindowCloser::WindowCloser(Context& owner) : MessageHandler(owner), context(owner) {}

WindowCloser::~WindowCloser() {
    stopListening();
}

void WindowCloser::invokeClose(Viewport* viewport) {
    // A new request replaces a running one. Handing over the pending window itself gets past the
    // other-viewport test in cancelClose, so the reset does happen.
    if (pendingWindow != nullptr || closingAll) cancelClose(pendingWindow);
    listenTo(nullptr);
    if (viewport == nullptr) return;
    if (viewport == context.getMainViewport()) {
        closingAll = true;
        // closingAll must be set before this call, since the main viewport is returned only then,
        // once no secondary one is left.
        viewport = getNextViewportToClose();
    }
    closingViewport = viewport;
    if (viewport == nullptr) return;
    viewport->closing = true;
    continueClose(viewport);
}

Viewport* WindowCloser::getNextViewportToClose() {
    Viewport* main = context.getMainViewport();
    Viewport* marked = nullptr;
    Viewport* last = nullptr;
    bool first = true;
    // With main, A, B and C listed in that order and none marked, C is chosen; if A is marked, A
    // wins. Viewports without a root or already scheduled to go are passed over.
    context.viewportMgr().forEachViewport([&](Viewport& v) {
        const bool skip = first;
        first = false;
        if (skip || &v == main || v.root == nullptr || v.destroyScheduled) return;
        if (v.closing && marked == nullptr) marked = &v;
        last = &v;
    });
    if (marked != nullptr) return marked;
    if (last != nullptr) return last;
    return closingAll ? main : nullptr;
}

ZRBaseWindow* WindowCloser::findLastWindow(ZRWidget* w) {
    // Children come before w itself, so inner windows close before the one around them.
    for (ZRWidget* child = w->getLastChild(); child != nullptr; child = child->getPrevSibling())
        if (ZRBaseWindow* found = findLastWindow(child)) return found;
    auto* window = typedCast<ZRBaseWindow>(w);
    return window != nullptr && closesOnItsOwn(window) ? window : nullptr;
}

void WindowCloser::continueClose(Viewport* viewport) {
    while (viewport != nullptr) {
        if (pendingWindow != nullptr) return;
        ZRBaseWindow* next = nullptr;
        if (viewport->root != nullptr)
            for (ZRWidget* c = viewport->root->getLastChild(); c != nullptr && next == nullptr; c = c->getPrevSibling())
                next = findLastWindow(c);
        if (next != nullptr) {
            // close may delete the window, so the watch has to exist before the call, and next may
            // be used afterwards only while the watch still holds.
            WidgetAliveWatch alive(next);
            next->close();
            if (!alive || next->isDying()) {
                if (alive) finishDying(next);
                // Closing may have cancelled the whole close meanwhile.
                if (closingViewport != viewport) return;
                continue;
            }
            // The window is neither gone nor dying, as when it asks the user first, so the loop
            // ends here until a callback reports its end.
            listenTo(next);
            return;
        }
        closingViewport = nullptr;
        viewport->closing = false;
        if (viewport == context.getMainViewport()) {
            closingAll = false;
            // The context's frame asks the process to close.
            context.closeRequested = true;
            return;
        }
        // The viewport is only marked here. The mark also takes it out of getNextViewportToClose,
        // so the next choice cannot be the same one.
        viewport->destroyScheduled = true;
        ZRSystem::wakeMsgLoop();
        viewport = nextToContinue();
        closingViewport = viewport;
        if (viewport != nullptr) viewport->closing = true;
    }
}

Viewport* WindowCloser::nextToContinue() {
    // The search also returns unmarked viewports. Without the test below, closing one secondary
    // viewport would spread to the others.
    Viewport* next = getNextViewportToClose();
    return next != nullptr && (closingAll || next->closing) ? next : nullptr;
}

void WindowCloser::listenTo(ZRBaseWindow* window) {
    // Leaving the old window first keeps this object registered with one window at most.
    stopListening();
    pendingWindow = window;
    if (window != nullptr) window->addListener(this);
}

bool WindowCloser::onWidgetDying(ZRWidget* widget) {
    if (widget == pendingWindow) {
        listenTo(nullptr);
        abortAnimations(widget);
        // Posted rather than run here, because the window is still in the middle of dying when
        // this callback arrives.
        resumeLater();
    }
    return false;
}

// Covers a window deleted while still pending. After onWidgetDying the pending window is already
// null, so the close is not resumed twice.
void WindowCloser::onWidgetDelete(ZRWidget* widget) {
    if (widget != pendingWindow) return;
    stopListening();
    pendingWindow = nullptr;
    resumeLater();
}

void WindowCloser::resumeLater() {
    postNewMessage(kContinueClose, nullptr);
}

void WindowCloser::onMessageReceived(Message* message) {
    if (message->id != kContinueClose || pendingWindow != nullptr) return;
    if (closingViewport != nullptr) {
        continueClose(closingViewport);
        return;
    }
    // closingViewport is null when the viewport was deleted in the meantime, so another is picked;
    // if there is none, the close state is reset.
    Viewport* next = nextToContinue();
    if (next == nullptr) {
        cancelClose(nullptr);
        return;
    }
    closingViewport = next;
    next->closing = true;
    continueClose(next);
}

void WindowCloser::cancelClose(ZRBaseWindow* window) {
    if (window != nullptr && !closingAll && window != pendingWindow && closingViewport != nullptr &&
        context.viewportMgr().getContainingViewport(window) != closingViewport)
        return;
    // Drops a queued kContinueClose, which could otherwise take the close up again.
    deleteAllMessages();
    // Read before the fields are reset below, since afterwards they would look idle in every case.
    const bool idle = pendingWindow == nullptr && closingViewport == nullptr && !closingAll;
    listenTo(nullptr);
    closingViewport = nullptr;
    closingAll = false;
    // Marks live only while a close runs (the context's teardown comes here
    // too, before its viewports go).
    if (idle) return;
    Viewport* main = context.getMainViewport();
    context.viewportMgr().forEachViewport([main](Viewport& v) {
        if (&v != main) v.closing = false;
    });
}

// Clears just the pointer. closingAll and a queued message stay, so the handler can go on with the
// next viewport.
void WindowCloser::onViewportDeleted(Viewport* viewport) {
    if (viewport != nullptr && viewport == closingViewport) closingViewport = nullptr;
}

} // namespace zr
