/*
 * Gives widgets native windows and drives those windows through the interface found in the process
 * environment. Creation goes in a set order: take a viewport and link it to its owner, work out
 * place and scale from where the content is now, move the content under the new root, create the
 * native window, settle the content, then show it. Windows owned by the content follow last, and
 * creating and serving owned windows call each other until the whole chain is done. Pixel
 * positions are turned into points for the native move, and the button rectangle is turned back
 * from points into root pixels. Without a native layer the plain forwards do nothing or return a
 * neutral value.
 */
#include "zr/containers/zr_base_window.h"
#include "zr/containers/zr_window.h"
#include "zr/input/input_state.h"
#include "zr/platform/backend_viewport_i.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/menu_trace.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The viewport manager's platform windows: giving a widget a window of its
// own, destroying windows with the ones they own, pointer-driven moving and
// resizing, and the forwards to the native layer.

namespace zr {

// Looked up on every call, not cached here. Null means either no process environment or an
// environment without the interface, and callers treat both alike.
BackendViewportI* ViewportMgr::getViewportsInterface() const {
    const ProcessEnv* env = ZRSystem::getProcessEnv();
    return env != nullptr ? env->viewportsInterface : nullptr;
}

// ---- Creating and destroying -------------------------------------------------------------

Viewport* ViewportMgr::platformCreateWindow(ZRWidget* content, uint32_t flags, Viewport* owner,
                                            const qk::RectT<int>* rect, PlatformWindowType type) {
    BackendViewportI* windows = getViewportsInterface();
    // Tested before alloc(), so a refusal here uses up no viewport.
    if (content == nullptr || windows == nullptr) return nullptr;
    SanctionedMeasureScope measuring;
    Viewport* v = alloc();
    if (v == nullptr) return nullptr;
    // platformDestroyWindow later follows this link to take the new window down ahead of its
    // owner.
    setOwnerViewport(owner, v);
    // platformDestroyWindow leaves the native window alone unless this flag is set.
    v->hasPlatformWindow = true;
    AnimationBlocker blocker(context.animations);

    // A pressed button alone does not make it a drag: the capture must also run through content.
    // The answer is taken while content still sits in its old parent, and it steers the maximised
    // setting, the mouse positions and the final window move below.
    const InputState* input = InputState::of(&context);
    const bool dragging = input != nullptr && input->mouse.anyButtonDown() &&
                          content->getFlag(wflag::kCaptureChain) && ZRWidget::getCapturedWidget() != nullptr;
    // Read before content is detached, because afterwards its rectangle would be relative to the
    // new root. The mouse positions are shifted by it further down.
    const qk::RectT<int> before = content->getRectInRoot();
    // Has to come before removeChild: it chooses its case by content's parent and reads the scale
    // and position of the viewport that holds content now.
    placeNewWindow(v, content, rect);
    // The root was made with the scale of whatever widget is handling an
    // event now (one deep in a scaled panel, say); the content must be
    // styled and measured at the window's own scale as it settles.
    v->root->invokeUIScaleUpdate(v->effectiveUIScale(), false);
    const qk::RectT<int> rootRect = v->rootRect();
    v->root->setRect(rootRect.x, rootRect.y, std::max(rootRect.w, 0), std::max(rootRect.h, 0));
    context.widgetAnimations.abortAnimations(content);

    auto* window = typedCast<ZRBaseWindow>(content);
    if (ZRWidget* parent = content->getParent()) parent->removeChild(content);
    if (window != nullptr) {
        // A window fills the root itself; dragged out, it is no longer
        // maximised.
        v->root->addChildRelative(content, WidgetZRel::Before, nullptr);
        // Cleared here, the setting also cannot lead to the maximise step at the end, even when
        // kKeepsPointer prevents the move.
        if (dragging) window->setWindowSetting(window_setting::kMaximised, false);
        if (auto* root = typedCast<ZRViewportRoot>(v->root)) root->setOwnerWindow(window);
    } else {
        // Content that is not a window is fitted inside the root's padding and added as content
        // child, whereas a window is added to the root directly.
        content->setRect(v->root->getPaddingRect());
        content->setGravity(Gravity::All);
        v->root->addContentChildRelative(content, WidgetZRel::Before, nullptr);
    }
    if (dragging) {
        // The drag goes on in the new window's coordinates.
        const qk::Vec2T<int> down = ZRWidget::getMouseDownRootPos(), move = ZRWidget::getMouseMoveRootPos();
        // Content's old top left corner becomes the origin. With content formerly at (300, 200), a
        // press at (340, 210) becomes (40, 10), so the pointer keeps its place on the content.
        ZRWidget::setMouseDownRootPos({down.x - before.x, down.y - before.y});
        ZRWidget::setMouseMoveRootPos({move.x - before.x, move.y - before.y});
    }

    markLastActive(v);
    // For a window, its own setting decides kTopMost, whatever the caller passed; for other
    // content the caller's flags stand.
    if (window != nullptr)
        flags = window->hasWindowSetting(window_setting::kTopMost) ? flags | viewport_flag::kTopMost
                                                                  : flags & ~viewport_flag::kTopMost;
    // Flags and type go into v first, since createPlatformWindow is given only v and the owner.
    v->flags = flags;
    v->windowType = type;
    windows->createPlatformWindow(v, owner);
    // platformSetWindowTitleBar only records the value while there is no native handle, so a value
    // recorded earlier is passed on here.
    if (v->titleBar != 0) windows->setPlatformWindowTitleBar(v, v->titleBar);
    content->invalidate();
    if (window != nullptr) {
        platformSetWindowTitle(v, window->getText().view());
        if (auto* root = typedCast<ZRViewportRoot>(v->root)) root->updateOwnerWindowSettings();
    }
    settleBeforeShow(v);
    if (menuTraceEnabled())
        std::fprintf(stderr, "[menu-trace] viewport vp%d settled before show: %d,%d %dx%d (fb %dx%d)\n", v->handle,
                     v->pos.x, v->pos.y, v->size.x, v->size.y, v->framebufferSize.x, v->framebufferSize.y);
    windows->showHidePlatformWindow(v, true);
    // A window torn off by a drag goes on as a window move, unless kKeepsPointer is set.
    // Maximising is considered only when no move starts.
    if (window != nullptr && dragging && (flags & viewport_flag::kKeepsPointer) == 0)
        platformStartWindowMove(v);
    else if (window != nullptr && window->hasWindowSetting(window_setting::kMaximised))
        platformSetWindowMode(v, PlatformWindowMode::Maximised);
    // Comes last, so that the owned windows are created against an owner that already exists and
    // is shown.
    if (window != nullptr) createViewportsForOwnedWindows(window, v);
    return v;
}

// Each window created here runs through platformCreateWindow, which calls back for that window's
// own owned windows, so chains of ownership are covered depth first.
void ViewportMgr::createViewportsForOwnedWindows(ZRBaseWindow* window, Viewport* v) {
    if (window == nullptr) return;
    // A copy: creating a window may add to the list.
    std::vector<WidgetSafePtrT<ZRBaseWindow>> owned;
    // The copy holds safe pointers because a widget may also go away while an earlier entry is
    // being given its window; such an entry then reads as null and is skipped.
    for (ZRBaseWindow* w : window->getOwnedWindows()) owned.emplace_back(w);
    for (const auto& entry : owned) {
        ZRBaseWindow* w = entry.get();
        // Passed over are windows that already have a viewport, dying ones, and those sitting
        // below window in the widget tree, which move along with it.
        if (w == nullptr || w->getViewportHandle() != kNoViewport || w->isDying() || window->isAncestorOf(w))
            continue;
        const uint32_t settings = w->getWindowSettings();
        if ((settings & window_setting::kWantsPlatformWindow) == 0 || (settings & window_setting::kNoResizeClamp))
            continue;
        // The value chosen here does not settle kTopMost: platformCreateWindow sets or clears that
        // flag from the window's setting. The null rect means the window opens where it is now.
        platformCreateWindow(w, w->hasWindowSetting(window_setting::kTopMost) ? 19 : 3, v, nullptr);
    }
}

// Fills in the pixel size, the size in points and, where they can be derived, position and scales.
// Three cases: content inside a known viewport, content with a parent but no viewport, and content
// without a parent. Fields a case cannot derive keep what they held.
void ViewportMgr::placeNewWindow(Viewport* v, ZRWidget* content, const qk::RectT<int>* rect) {
    if (content->getParent() != nullptr) {
        const qk::RectT<int> r = rect != nullptr ? *rect : content->getRectInRoot();
        v->framebufferSize = r.getSize();
        Viewport* from = getContainingViewport(content);
        // With no viewport to convert by, pixels are taken as points one to one, and position and
        // scales stay untouched.
        if (from == nullptr) {
            v->size = r.getSize();
            return;
        }
        // The stored position is refreshed from the native layer first, since the new one builds
        // on it. With the source at (100, 50) and r's corner converting to (150, 100) points, the
        // new window lands at (250, 150).
        from->pos = platformGetWindowPos(from);
        const qk::Vec2T<int> offset = from->pixelsToPoints(r.getPosition());
        v->pos = {from->pos.x + offset.x, from->pos.y + offset.y};
        v->size = from->pixelsToPoints(r.getSize());
        // Both scales are in place before platformCreateWindow asks v for its effective UI scale.
        v->dpiScale = from->dpiScale;
        v->userScale = from->userScale;
        return;
    }
    // Parentless content has no window to be placed against, so only scales and sizes are set from
    // here on, the scales being those of the main viewport.
    if (const Viewport* main = getMainViewport()) {
        v->dpiScale = main->dpiScale;
        v->userScale = main->userScale;
    }
    const qk::Vec2T<int> size = content->getRect().getSize();
    // Content that has no size yet leaves both sizes of the viewport as they were.
    if (size.x < 1 || size.y < 1) return;
    const double scale = v->dpiScale > 0 ? double(v->dpiScale) : 1.0;
    v->framebufferSize = size;
    // Adding 0.5 before the cut rounds to the nearest point: 301 pixels at scale 1.5 give 200.67,
    // hence 201. A scale of zero or less counts as 1.
    v->size = {int(double(size.x) / scale + 0.5), int(double(size.y) / scale + 0.5)};
}

// Styles, lays out and processes the new window once so that it shows its
// content at the first paint.
void ViewportMgr::settleBeforeShow(Viewport* v) {
    // Pending messages and animation steps are dealt with first, so that changes they make to the
    // content are included in the styling and processing below.
    context.messages.processMessages();
    context.animations.update();
    if (context.scrollers.update) context.scrollers.update();
    // Styles come before fonts, and processing last, so that it works with the final styles and
    // fonts.
    v->root->invokeCSSUpdatesInternal(nullptr, FontSpec());
    v->root->invokeFontUpdates();
    v->root->invokeProcess();
}

// Takes down native windows only; the viewports themselves are not freed here. The recursion
// reaches the deepest owned windows first.
void ViewportMgr::platformDestroyWindow(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    if (vp == nullptr || windows == nullptr) return;
    // Owned windows go first, so none outlives its owner on screen.
    for (Viewport* child = getFirstChildViewport(vp); child != nullptr;) {
        // Fetched before the recursive call, so the walk does not rely on child's links once its
        // window is gone.
        Viewport* next = getNextSiblingViewport(child);
        platformDestroyWindow(child);
        child = next;
    }
    // Tested only after the loop: a viewport without a window of its own still has its owned
    // windows destroyed.
    if (!vp->hasPlatformWindow) return;
    // Cleared first so a second call cannot destroy the window twice.
    vp->hasPlatformWindow = false;
    windows->destroyPlatformWindow(vp);
}

// Leaves the closing to the context instead of destroying the native window directly, so it needs
// no native interface.
void ViewportMgr::platformCloseWindow(Viewport* vp) {
    if (vp != nullptr) context.closeViewport(vp);
}

// ---- Moving and resizing by the pointer --------------------------------------------------

void ViewportMgr::platformStartWindowMove(Viewport* vp) {
    platformStartWindowMove(vp, ZRWidget::getMouseMoveRootPos());
}

// rootPosition is in pixels relative to the root. The root's own offset is added to get a position
// in the window, which is then converted to points: with the root at (8, 8), a grab at (20, 4) is
// pixel (28, 12). The moving flag stays set until platformStopWindowMove.
void ViewportMgr::platformStartWindowMove(Viewport* vp, qk::Vec2T<int> rootPosition) {
    BackendViewportI* windows = getViewportsInterface();
    if (vp == nullptr || windows == nullptr) return;
    vp->moving = true;
    const qk::Vec2T<int> origin = vp->root != nullptr ? vp->root->getRect().getPosition() : qk::Vec2T<int>{};
    windows->startMouseViewportMove(vp, vp->pixelsToPoints({rootPosition.x + origin.x, rootPosition.y + origin.y}));
    if (vp->root != nullptr) vp->root->invalidate();
}

void ViewportMgr::platformStopWindowMove(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    if (vp == nullptr || windows == nullptr) return;
    vp->moving = false;
    windows->stopMouseViewportMove(vp);
}

void ViewportMgr::platformHoldPointer(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    if (vp != nullptr && windows != nullptr) windows->holdPointerInViewport(vp);
}

void ViewportMgr::platformStartWindowResize(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    if (vp == nullptr || windows == nullptr) return;
    SanctionedMeasureScope measuring;
    vp->resizing = true;
    // Stays zero, meaning no minimum from here, when the viewport has no root.
    qk::Vec2T<int> minimum{0, 0};
    qk::RectT<int> root;
    if (vp->root != nullptr) {
        // A window that fills the viewport has its own minimum.
        if (const auto* window = typedCast<ZRWindow>(vp->getOwningWindowWidget())) {
            minimum = window->getMouseResizeMin();
        } else {
            // Without a window widget to ask, the preferred size of the whole root, measured with
            // default constraints, serves as the minimum.
            const PreferredSize preferred = vp->root->getPreferredSize(SizeConstraints());
            minimum = {preferred.prefWidth, preferred.prefHeight};
        }
        root = vp->root->getRect();
    }
    const qk::Vec2T<int> mouse = ZRWidget::getMouseMoveRootPos();
    const qk::Vec2T<int> offset{std::max(vp->framebufferSize.x + root.x - mouse.x, 0),
                                std::max(vp->framebufferSize.y + root.y - mouse.y, 0)};
    windows->startMouseViewportResize(vp, offset, vp->pixelsToPoints(minimum));
}

void ViewportMgr::platformStopWindowResize(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    if (vp == nullptr || windows == nullptr) return;
    vp->resizing = false;
    windows->stopMouseViewportResize(vp);
}

// Any mode other than Maximised leads to Maximised, including the Normal that the getter falls
// back to when it has no answer.
void ViewportMgr::platformTitleBarDoubleClick(Viewport* vp) {
    const PlatformWindowMode mode = platformGetWindowMode(vp);
    platformSetWindowMode(vp, mode == PlatformWindowMode::Maximised ? PlatformWindowMode::Normal
                                                                    : PlatformWindowMode::Maximised);
}

// The native layer answers in points, relative to the window; the result is in pixels, relative to
// the root.
qk::RectT<int> ViewportMgr::platformGetWindowButtonsRect(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    if (vp == nullptr || windows == nullptr) return {};
    const qk::RectT<int> points = windows->getPlatformWindowButtonsRect(vp);
    if (points.w <= 0 || points.h <= 0) return {};
    // One ratio, taken from the widths, serves both axes. It falls back to 1 while either width is
    // not positive, which also avoids a division by zero.
    const double ratio = vp->framebufferSize.x > 0 && vp->size.x > 0
                             ? double(vp->framebufferSize.x) / double(vp->size.x)
                             : 1.0;
    // Edges are rounded outwards so that partly covered pixels count as covered. At ratio 1.5, x 5
    // and width 7 give left 7 (from 7.5) and right 18, so a width of 11.
    const int left = int(std::floor(ratio * points.x)), top = int(std::floor(ratio * points.y));
    const int right = int(std::ceil(ratio * (points.x + points.w)));
    const int bottom = int(std::ceil(ratio * (points.y + points.h)));
    const qk::Vec2T<int> origin = vp->root != nullptr ? vp->root->getRect().getPosition() : qk::Vec2T<int>{};
    return {left - origin.x, top - origin.y, right - left, bottom - top};
}

// ---- Window properties -------------------------------------------------------------------

uint8_t ViewportMgr::platformGetWindowTitleBar(Viewport* vp) const {
    return vp != nullptr ? vp->titleBar : 0;
}

// The value is kept in the viewport even when no native window exists yet; platformCreateWindow
// applies it once there is one. An unchanged value causes no native call.
void ViewportMgr::platformSetWindowTitleBar(Viewport* vp, uint8_t titleBar) {
    if (vp == nullptr || vp->titleBar == titleBar) return;
    vp->titleBar = titleBar;
    BackendViewportI* windows = getViewportsInterface();
    if (windows != nullptr && vp->platformHandle != 0) windows->setPlatformWindowTitleBar(vp, titleBar);
}

void ViewportMgr::platformSetWindowTopMost(Viewport* vp, bool on) {
    if (vp == nullptr || vp->staysOnTop() == on) return;
    // Recorded even without a native layer, so the viewport's own state follows the request either
    // way.
    vp->flags = on ? vp->flags | viewport_flag::kTopMost : vp->flags & ~viewport_flag::kTopMost;
    if (BackendViewportI* windows = getViewportsInterface()) windows->setPlatformWindowTopMost(vp, on);
}

void ViewportMgr::platformSetWindowTitle(Viewport* vp, std::string_view title) {
    BackendViewportI* windows = getViewportsInterface();
    if (vp == nullptr || windows == nullptr) return;
    // A string_view need not end in a null character, so a terminated copy is made. It lives only
    // until the call returns.
    windows->setPlatformWindowTitle(vp, std::string(title).c_str());
}

void ViewportMgr::platformSetWindowOpacity(Viewport* vp, float alpha) {
    if (BackendViewportI* windows = getViewportsInterface(); vp != nullptr && windows != nullptr)
        windows->setPlatformWindowOpacity(vp, alpha);
}

void ViewportMgr::platformSetWindowProps(Viewport* vp, const PlatformWindowProps& props) {
    if (BackendViewportI* windows = getViewportsInterface(); vp != nullptr && windows != nullptr)
        windows->setPlatformWindowProps(vp, props);
}

PlatformWindowMode ViewportMgr::platformGetWindowMode(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    if (vp == nullptr || windows == nullptr) return PlatformWindowMode::Normal;
    const int mode = windows->getPlatformWindowMode(vp);
    // The native layer reports a plain int. Only 0 to 3 is cast to the enum; a value such as 7 or
    // -1 reads as Normal.
    return mode >= 0 && mode <= 3 ? PlatformWindowMode(mode) : PlatformWindowMode::Normal;
}

void ViewportMgr::platformSetWindowMode(Viewport* vp, PlatformWindowMode mode) {
    if (BackendViewportI* windows = getViewportsInterface(); vp != nullptr && windows != nullptr)
        windows->setPlatformWindowMode(vp, int(mode));
}

void ViewportMgr::platformSetWindowSizeConstraint(Viewport* vp, void* user, void (*callback)(void*, int*, int*)) {
    if (BackendViewportI* windows = getViewportsInterface(); vp != nullptr && windows != nullptr)
        windows->setPlatformWindowSizeConstraint(vp, user, callback);
}

void ViewportMgr::platformSetWindowFocus(Viewport* vp) {
    if (BackendViewportI* windows = getViewportsInterface(); vp != nullptr && windows != nullptr)
        windows->setPlatformWindowFocus(vp);
}

void ViewportMgr::platformSetWindowPos(Viewport* vp, qk::Vec2T<int> pos) {
    if (BackendViewportI* windows = getViewportsInterface(); vp != nullptr && windows != nullptr)
        windows->setPlatformWindowPos(vp, pos);
}

void ViewportMgr::platformSetWindowSize(Viewport* vp, qk::Vec2T<int> size) {
    if (BackendViewportI* windows = getViewportsInterface(); vp != nullptr && windows != nullptr)
        windows->setPlatformWindowSize(vp, size);
}

void ViewportMgr::platformSetWindowRect(Viewport* vp, qk::Vec2T<int> pos, qk::Vec2T<int> size) {
    if (BackendViewportI* windows = getViewportsInterface(); vp != nullptr && windows != nullptr)
        windows->setPlatformWindowRect(vp, pos, size);
}

void ViewportMgr::platformSetWindowRect(Viewport* vp, const qk::RectT<int>& rect) {
    platformSetWindowRect(vp, rect.getPosition(), rect.getSize());
}

qk::Vec2T<int> ViewportMgr::platformGetWindowPos(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    // The zero vector stands for no answer, and callers cannot tell it from a window that really
    // is at (0, 0).
    return vp != nullptr && windows != nullptr ? windows->getPlatformWindowPos(vp) : qk::Vec2T<int>{};
}

qk::Vec2T<int> ViewportMgr::platformGetWindowSize(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    return vp != nullptr && windows != nullptr ? windows->getPlatformWindowSize(vp) : qk::Vec2T<int>{};
}

bool ViewportMgr::platformIsWindowSizePending(Viewport* vp) {
    BackendViewportI* windows = getViewportsInterface();
    return vp != nullptr && windows != nullptr && windows->isPlatformWindowSizePending(vp);
}

const PlatformMonitor* ViewportMgr::platformGetMonitor(Viewport* vp) {
    if (vp == nullptr) return nullptr;
    const std::vector<PlatformMonitor>& monitors = ZRSystem::getIO().monitors;
    if (monitors.empty()) return nullptr;
    // A single monitor is the answer without asking the native layer, so this works even when
    // there is none. The pointer leads into the monitor list itself and must not be kept across
    // changes to that list.
    if (monitors.size() == 1) return &monitors.front();
    BackendViewportI* windows = getViewportsInterface();
    return windows != nullptr ? windows->getPlatformMonitor(vp) : nullptr;
}

} // namespace zr
