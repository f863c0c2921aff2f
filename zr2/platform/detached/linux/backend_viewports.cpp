// The backend's windows for viewports: creating, placing, showing and
// destroying them through the native window operations.

#include <algorithm>
#include <climits>
#include <cmath>

#include "detached/linux/backend_detached.h"
#include "detached/linux/cursors.h"
#include "detached/linux/input.h"
#include "detached/linux/window_ops.h"
#include "zr/runtime/viewport.h"

namespace zr {

using detached::WindowHandle;
using detached::WindowShow;
using detached::kNoWindow;

namespace {

// A layout size or position that says nothing.
constexpr int kUnspecified = -5555;

} // namespace

// Bit i of the viewport flags turns on kNative[i]: flags 0x5 have bits 0 and 2 set and give 0x4 |
// 0x400 = 0x404. Bits from 9 up have no native counterpart here and are dropped.
uint32_t BackendDetached::translateWindowFlags(uint32_t viewportFlags) {
    // Native flag of viewport bits 0 to 8, in order.
    static constexpr uint32_t kNative[] = {0x4, 0x8, 0x400, 0x10, 0x20, 0x40, 0x200, 0x80, 0x100};
    uint32_t flags = 0;
    for (uint32_t bit = 0; bit < std::size(kNative); ++bit)
        if (viewportFlags & (1u << bit))
            flags |= kNative[bit];
    return flags;
}

uint32_t BackendDetached::nativeWindowFlags(const PlatformWindowRequest& request) {
    using detached::WindowType;
    // Indexed by the number of the requested window type, so the order must follow that enum. A
    // number past the end is treated as a normal window.
    static constexpr WindowType kTypes[] = {WindowType::Normal,    WindowType::Dialog,       WindowType::Tooltip,
                                            WindowType::PopupMenu, WindowType::DropdownMenu, WindowType::Combo,
                                            WindowType::Popup};
    const auto index = size_t(request.type);
    const WindowType type = index < std::size(kTypes) ? kTypes[index] : WindowType::Normal;
    return translateWindowFlags(request.flags) | detached::windowTypeFlags(type);
}

// A scale of 1.25 gives 120. The scale is held to its range before rounding, so a huge value
// cannot overflow the integer; the limits come out as 1 (0.75 rounded) and 12288.
int BackendDetached::dpiFromViewportScale(float scale) {
    float held = std::clamp(scale, 1.0f / 128, 128.0f);
    return std::clamp(int(std::lround(held * 96.0f)), 1, 12288);
}

// Makes the native window and ties it to the viewport through the entry at the handle's index,
// which the other methods then read. Returns kNoWindow, with no entry touched, for a null viewport
// or a failed creation.
WindowHandle BackendDetached::createPlatformWindow(Viewport* vp, Viewport* owner,
                                                   const PlatformWindowRequest& request) {
    if (!vp)
        return kNoWindow;
    // Each axis is translated by itself, so a window can have a given x and an unspecified y.
    auto position = [](int value) { return value == kUnspecified ? INT_MIN : value; };
    WindowHandle handle = detached::createWindow(
        position(request.position.x), position(request.position.y), request.size.x, request.size.y,
        dpiFromViewportScale(request.scale), handleOf(owner), request.instanceData,
        nativeWindowFlags(request), "");
    // The handle is about to index entries, so anything outside the table has to stop here.
    if (handle >= detached::kMaxWindows)
        return kNoWindow;
    Entry& entry = entries[handle];
    // Slots are used again. Without the reset, the new window would inherit the released mark and
    // size request numbers of the one before.
    entry = Entry{};
    entry.state.handle = handle;
    entry.viewport = vp;
    entry.viewportFlags = request.flags;
    return handle;
}

// Takes everything from the viewport's own fields and passes no instance data.
void BackendDetached::createPlatformWindow(Viewport* vp, Viewport* owner) {
    if (vp)
        createPlatformWindow(vp, owner,
                             PlatformWindowRequest{vp->pos, vp->size, vp->dpiScale, vp->flags, nullptr, vp->windowType});
}

// Answers from the state kept in the entry, without a call to the native layer.
qk::Vec2T<int> BackendDetached::getPlatformWindowPos(Viewport* vp) {
    WindowHandle handle = handleOf(vp);
    return handle == kNoWindow ? qk::Vec2T<int>{} : qk::Vec2T<int>{entries[handle].state.x, entries[handle].state.y};
}

qk::Vec2T<int> BackendDetached::getPlatformWindowSize(Viewport* vp) {
    WindowHandle handle = handleOf(vp);
    if (handle == kNoWindow)
        return {};
    return {int(entries[handle].state.width), int(entries[handle].state.height)};
}

// Undoes what refers to the window before the window goes: first the mouse lock, then the
// remembered cursor, then the entry, and the native window last.
void BackendDetached::destroyPlatformWindow(Viewport* vp) {
    WindowHandle handle = handleOf(vp);
    // Done before the check for a window, so the lock is dropped even when the viewport has none,
    // and mouseLockViewport never keeps pointing at a viewport destroyed here.
    if (vp && vp == mouseLockViewport) {
        if (handle != kNoWindow)
            detached::setMouseLock(handle, false);
        mouseLockViewport = nullptr;
        detached::inputSetMouseLock(false);
    }
    if (handle == kNoWindow)
        return;
    // A later window could get the same native handle. The changed kind makes setMouseCursor see a
    // difference and set the pointer again.
    if (entries[handle].state.nativeWindowHandle == cursorWindow)
        cursorKind = -1;
    entries[handle].viewport = nullptr;
    entries[handle].released = true;
    // The native report comes after the entry is cleared, so the host hears
    // of it now, while the viewport still exists: the renderer lets go of
    // the window's surface.
    if (vp)
        host->platformWindowDestroyed(vp);
    detached::destroyWindow(handle);
}

// Modality follows visibility: it is set after the window is shown and cleared before it is
// hidden. The flags are those stored in the entry when the window was created.
void BackendDetached::showHidePlatformWindow(Viewport* vp, bool show) {
    WindowHandle handle = handleOf(vp);
    if (handle == kNoWindow)
        return;
    const uint32_t flags = entries[handle].viewportFlags;
    const bool modal = flags & kViewportModal;
    if (!show) {
        // A modal window stops being modal before it goes.
        if (modal)
            detached::setModalWindow(handle, false);
        detached::showWindow(handle, WindowShow::Hide);
        return;
    }
    bool activate = !(flags & kViewportNoFocusOnAppearing);
    detached::showWindow(handle, activate ? WindowShow::ShowActivate : WindowShow::ShowNoActivate);
    if (modal)
        detached::setModalWindow(handle, true);
}

void BackendDetached::setPlatformWindowPos(Viewport* vp, qk::Vec2T<int> position) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::setWindowPos(handle, position.x, position.y);
}

void BackendDetached::setPlatformWindowSize(Viewport* vp, qk::Vec2T<int> size) {
    WindowHandle handle = handleOf(vp);
    if (handle == kNoWindow)
        return;
    // Only a nonzero number is stored; zero leaves the earlier request number standing.
    if (uint32_t request = detached::setWindowSize(handle, size.x, size.y))
        entries[handle].sizeRequest = request;
}

// With request 7 made and 5 answered the size is pending; once 7 is answered it is not. An answer
// to a later request also settles the earlier ones.
bool BackendDetached::isPlatformWindowSizePending(Viewport* vp) {
    WindowHandle handle = handleOf(vp);
    // Requests are numbered in the order they were made.
    return handle != kNoWindow && entries[handle].answeredSizeRequest < entries[handle].sizeRequest;
}

void BackendDetached::setPlatformWindowRect(Viewport* vp, qk::Vec2T<int> position, qk::Vec2T<int> size) {
    setPlatformWindowPos(vp, position);
    setPlatformWindowSize(vp, size);
}

void BackendDetached::setPlatformWindowFocus(Viewport* vp) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::focusWindow(handle);
}

// The host decides which viewport is active; a viewport without a window is never focused.
bool BackendDetached::getPlatformWindowFocus(Viewport* vp) {
    return handleOf(vp) != kNoWindow && host->isActiveViewport(vp);
}

// Matches the window's monitor to the host's list by native handle, and gives null when there is
// no window or no match. The pointer leads into that list, so do not keep it across a change of
// the list.
const PlatformMonitor* BackendDetached::getPlatformMonitor(Viewport* vp) {
    WindowHandle handle = handleOf(vp);
    if (handle == kNoWindow)
        return nullptr;
    const uintptr_t native = detached::getMonitorNativeHandle(handle);
    for (const PlatformMonitor& monitor : host->knownMonitors())
        if (monitor.nativeHandle == native)
            return &monitor;
    return nullptr;
}

// Scale is relative to 96 dpi, so 144 gives 1.5. The cast comes before the division to keep the
// fraction.
std::vector<PlatformMonitor> BackendDetached::platformMonitors() {
    std::vector<PlatformMonitor> result;
    for (const detached::Monitor& m : detached::getMonitors())
        result.push_back({{m.x, m.y, m.width, m.height},
                          {m.visibleX, m.visibleY, m.visibleWidth, m.visibleHeight},
                          float(m.dpi) / 96.0f,
                          m.nativeHandle});
    return result;
}

void BackendDetached::appSetVisibilityPolling(Viewport* vp, bool on) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::setWindowVisibilityPolling(handle, on);
}

void BackendDetached::setPlatformWindowTitle(Viewport* vp, const char* title) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::setWindowTitle(handle, title);
}

void BackendDetached::setPlatformWindowOpacity(Viewport* vp, float alpha) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::setOpacity(handle, alpha);
}

void BackendDetached::setPlatformWindowTopMost(Viewport* vp, bool on) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::setTopMost(handle, on);
}

// A null title or a negative opacity means leave it as it is. Size limits, mouse and focus
// behaviour and the owner have no such value and are applied on each call.
void BackendDetached::setPlatformWindowProps(Viewport* vp, const PlatformWindowProps& props) {
    WindowHandle handle = handleOf(vp);
    if (handle == kNoWindow)
        return;
    detached::setWindowProps(handle, props.minSize.x, props.minSize.y, props.maxSize.x, props.maxSize.y,
                             props.ignoreMouse, props.focusable, handleOf(props.owner));
    if (props.title)
        detached::setWindowTitle(handle, props.title);
    if (props.opacity >= 0)
        detached::setOpacity(handle, props.opacity);
}

void BackendDetached::setPlatformWindowTitleBar(Viewport* vp, uint8_t bar) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::setWindowTitleBar(handle, static_cast<detached::TitleBar>(bar));
}

// The native call fills the rectangle in place; when it reports false, whatever it wrote is
// discarded and an empty result returned.
qk::RectT<int> BackendDetached::getPlatformWindowButtonsRect(Viewport* vp) {
    WindowHandle handle = handleOf(vp);
    qk::RectT<int> rect;
    if (handle == kNoWindow || !detached::getWindowButtonsRect(handle, rect.x, rect.y, rect.w, rect.h))
        return {};
    return rect;
}

void BackendDetached::setPlatformWindowSizeConstraint(Viewport* vp, void* context,
                                                      void (*constraint)(void*, int*, int*)) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::setWindowSizeConstraint(handle, context, constraint);
}

// Negative offsets are raised to zero: (-3, 12) becomes (0, 12).
void BackendDetached::startMouseViewportMove(Viewport* vp, qk::Vec2T<int> offset) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::startMouseWindowMove(handle, std::max(offset.x, 0), std::max(offset.y, 0));
}

void BackendDetached::holdPointerInViewport(Viewport* vp) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::holdPointer(handle);
}

void BackendDetached::startMouseViewportResize(Viewport* vp, qk::Vec2T<int> offset, qk::Vec2T<int>) {
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::startMouseWindowResize(handle, std::max(offset.x, 0), std::max(offset.y, 0));
}

// Zero stands both for no window and for the mode that setPlatformWindowMode restores.
int BackendDetached::getPlatformWindowMode(Viewport* vp) {
    WindowHandle handle = handleOf(vp);
    return handle == kNoWindow ? 0 : static_cast<int>(entries[handle].state.mode);
}

// Mode 3 is full screen, 2 maximised, 1 minimised and 0 restored; another number simply shows and
// activates the window.
void BackendDetached::setPlatformWindowMode(Viewport* vp, int mode) {
    WindowHandle handle = handleOf(vp);
    if (handle == kNoWindow)
        return;
    Entry& entry = entries[handle];
    // Read before the next line overwrites it, since both toggles below depend on the earlier
    // mode.
    const bool wasFullScreen = entry.state.mode == detached::WindowMode::FullScreen;
    entry.state.mode = static_cast<detached::WindowMode>(mode);
    if (mode == 3) {
        // The native call is a toggle, so asking again for full screen must not reach it, or the
        // window would leave that mode.
        if (!wasFullScreen)
            detached::toggleFullscreen(handle);
        return;
    }
    // Full screen is left first, and then the requested show state is applied.
    if (wasFullScreen)
        detached::toggleFullscreen(handle);
    // A window made not to take focus on appearing gets the variants of minimise and restore meant
    // for it.
    const bool quiet = entry.viewportFlags & kViewportNoFocusOnAppearing;
    WindowShow show = WindowShow::ShowActivate;
    if (mode == 2)
        show = WindowShow::Maximise;
    else if (mode == 1)
        show = quiet ? WindowShow::Minimise2 : WindowShow::Minimise;
    else if (mode == 0)
        show = quiet ? WindowShow::ShowNoActivate : WindowShow::Restore;
    detached::showWindow(handle, show);
}

// Tries the entries in slot order and returns the first whose rectangle holds the point, or null.
// A null context searches the windows of all contexts.
Viewport* BackendDetached::findViewportAtPoint(Context* context, qk::Vec2T<int> point) {
    for (const Entry& entry : entries) {
        if (!entry.viewport || !entry.state.stateValid || (entry.viewportFlags & kViewportClickThrough))
            continue;
        // Given a context, viewports being moved or resized are passed over as well, so the search
        // can find what lies beneath a dragged one.
        if (context && (entry.viewport->context != context || entry.viewport->moving || entry.viewport->resizing))
            continue;
        const detached::WindowState& s = entry.state;
        // The right and bottom edges are outside: x 100 with width 50 covers 100 to 149, so
        // adjoining windows never both claim a point.
        if (point.x >= s.x && point.y >= s.y && point.x < s.x + int(s.width) && point.y < s.y + int(s.height))
            return entry.viewport;
    }
    return nullptr;
}

// At most one viewport holds the lock. The old window is unlocked before the new one is locked,
// and null only releases.
void BackendDetached::setMouseLock(Viewport* vp) {
    if (vp == mouseLockViewport)
        return;
    WindowHandle old = handleOf(mouseLockViewport);
    if (old != kNoWindow)
        detached::setMouseLock(old, false);
    mouseLockViewport = vp;
    WindowHandle handle = handleOf(vp);
    if (handle != kNoWindow)
        detached::setMouseLock(handle, true);
    // Input handling is told once, at the end, so a handover between two viewports does not pass
    // through an unlocked state there.
    detached::inputSetMouseLock(vp != nullptr);
}

void BackendDetached::applyPointerLock() {
    if (host == nullptr) return;
    // The warp position goes out before the lock changes, so a release in the same request already
    // finds it set. A root position of (10, 20) with insets 0 and 30 is sent as (10, 50).
    const PointerLockRequest request = host->takePointerLockRequest();
    // Root coordinates start inside the window's safe-area insets.
    if (const Viewport* vp = request.warpViewport; vp != nullptr && handleOf(vp) != kNoWindow)
        detached::setMouseUnlockPos(handleOf(vp), request.warpRootPos.x + vp->insets[0],
                                    request.warpRootPos.y + vp->insets[1]);
    setMouseLock(request.lock);
}

// Sends the cursor only when window, kind or custom cursor differs from the last call. One set of
// values is remembered for all windows, so moving to another window sends it again.
void BackendDetached::setMouseCursor(Viewport* vp, int32_t kind, void* custom) {
    WindowHandle handle = handleOf(vp);
    if (handle == kNoWindow)
        return;
    // Compared by the native window, so a window made again for the same
    // viewport gets the pointer again.
    void* window = entries[handle].state.nativeWindowHandle;
    if (window == cursorWindow && kind == cursorKind && custom == cursorCustom)
        return;
    cursorWindow = window;
    cursorKind = kind;
    cursorCustom = custom;
    // A custom cursor takes precedence, and kind is then only part of the comparison.
    if (custom)
        detached::setCustomMouseCursor(handle, reinterpret_cast<uintptr_t>(custom), true);
    else
        detached::setMouseCursor(handle, detached::MouseCursor(kind), true);
}

} // namespace zr
