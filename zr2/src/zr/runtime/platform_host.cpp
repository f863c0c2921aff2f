/*
 * Stands between the native window layer and PlatformIO: native events are converted to the
 * framework's types and passed on, and drawing, cursor changes and requests go back out.
 * setServices points PlatformIO's callbacks at the services kept here, and the destructor takes
 * them away again. Each call of frame runs PlatformIO's frame first, then shows the windows that
 * were painted or uncovered, then applies the cursor. A viewport gets its renderer window from a
 * size report and loses it in releaseWindow. Contexts listed in windowContexts, created or adopted
 * here, end with their main window or in destroyWindowContexts.
 */
#include "zr/runtime/platform_host.h"

#include "zr/graphics/render/layer_pool.h"
#include "zr/platform/renderer_i.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zr {

namespace {

// Dialog answers go to the current context, else the first one.
void makeAnswerContextCurrent(const ProcessEnv& env) {
    // Only fills a gap: a context that is already current stays so, and the one chosen here
    // remains current after the answer.
    if (ZRSystem::getCurrentContext() == nullptr) ZRSystem::setCurrentContext(env.firstContext());
}

// The native layer's buttons beyond the framework's own count as no answer.
MessageBoxButton toFramework(platform::MessageBoxButton button) {
    const auto value = static_cast<int32_t>(button);
    // The range is tested before the cast, so 6 gives NoSave while 7 and -1 give None. This relies
    // on both enums numbering their shared buttons alike.
    return value >= 0 && value <= static_cast<int32_t>(MessageBoxButton::NoSave) ? MessageBoxButton(value)
                                                                                 : MessageBoxButton::None;
}

// This and the next functions fit PlatformIO's plain function pointers, which cannot carry an
// object; user is the address of the host's services member, as setServices registers it.
void setClipboardText(void* user, std::string_view text) {
    static_cast<PlatformHostServices*>(user)->setClipboardText(text);
}

void setClipboardFiles(void* user, std::string_view text, std::string_view uriList) {
    static_cast<PlatformHostServices*>(user)->setClipboardFiles(text, uriList);
}

qk::ImmutableString getClipboardText(void* user) {
    return qk::ImmutableString(static_cast<PlatformHostServices*>(user)->getClipboardText());
}

void tellTextFocus(void* user, Viewport* vp, bool takesText, bool compositionEnded) {
    static_cast<PlatformHostServices*>(user)->textFocus(vp, takesText, compositionEnded);
}

ClipboardTextAsk requestClipboardText(void* user, uint64_t id, size_t maxBytes, std::string& known) {
    auto* services = static_cast<PlatformHostServices*>(user);
    return services->requestClipboardText ? services->requestClipboardText(id, maxBytes, known)
                                          : ClipboardTextAsk::Unavailable;
}

// The window system reports a move the program asked for some time later
// (much later on a loaded machine, with a window manager in between), and
// may report places the window has passed through since. While the press
// that moves it lasts, the place the program set is the newer one.
bool isPlacedByProgram(const Viewport& vp) {
    if (!vp.placedByProgram) return false;
    // The flag alone is not enough: a widget inside this very viewport must also hold the capture.
    // Once the capture ends, or if it lies in another window, native position reports count again.
    ZRWidget* captured = ZRWidget::getCapturedWidget();
    ViewportMgr* mgr = ViewportMgr::instance(vp.context);
    return captured != nullptr && mgr != nullptr && mgr->getContainingViewport(captured) == &vp;
}

} // namespace

PlatformHost::PlatformHost(ProcessEnv& env, RendererI* renderer, RendererViewportI* windows)
    : env(env), io(env.io), renderer(renderer), windows(windows) {}

PlatformHost::~PlatformHost() {
    // PlatformIO must not call into services that are gone.
    if (io.clipboardUser == &services) {
        io.setClipboardTextFn = nullptr;
        io.getClipboardTextFn = nullptr;
        io.requestClipboardTextFn = nullptr;
        io.setClipboardFilesFn = nullptr;
        io.clipboardUser = nullptr;
    }
    if (io.textFocusUser == &services) {
        io.textFocusFn = nullptr;
        io.textFocusUser = nullptr;
    }
}

void PlatformHost::setServices(PlatformHostServices newServices) {
    services = std::move(newServices);
    // Reading and writing text count as a pair: if either is missing, all four clipboard callbacks
    // are turned off, even when the request or file service is present.
    const bool clipboard = services.getClipboardText && services.setClipboardText;
    io.setClipboardTextFn = clipboard ? &setClipboardText : nullptr;
    io.getClipboardTextFn = clipboard ? &getClipboardText : nullptr;
    io.requestClipboardTextFn = clipboard && services.requestClipboardText ? &requestClipboardText : nullptr;
    io.setClipboardFilesFn = clipboard && services.setClipboardFiles ? &setClipboardFiles : nullptr;
    // The address of the member is registered, not of the argument, so it stays valid until the
    // host is destroyed and a later setServices replaces the functions behind the same pointer.
    io.clipboardUser = clipboard ? &services : nullptr;
    io.textFocusFn = services.textFocus ? &tellTextFocus : nullptr;
    io.textFocusUser = services.textFocus ? &services : nullptr;
}

// ---- Input -----------------------------------------------------------------------------

void PlatformHost::invokeKey(Viewport* vp, int32_t key, bool repeat, uint32_t modifiers, bool down,
                             int character, int, int32_t physicalKey, bool) {
    // The two unnamed arguments go no further, and PlatformIO gets a constant 0 in the place
    // before the character.
    io.invokeKey(vp, Key(key), repeat, ModifierKeys(modifiers), down, 0, character, Key(physicalKey));
}

void PlatformHost::invokeChar(Viewport* vp, int codePoint, bool repeat, uint32_t modifiers) {
    io.invokeChar(vp, codePoint, repeat, ModifierKeys(modifiers));
}

void PlatformHost::invokeMarkedText(Viewport* vp, std::string_view text) {
    io.invokeMarkedText(vp, text);
}

void PlatformHost::invokeMouseMove(Viewport* vp, qk::Vec2T<int> pos, uint32_t modifiers) {
    io.invokeMouseMove(vp, pos, ModifierKeys(modifiers));
}

void PlatformHost::invokeMouseButton(Viewport* vp, qk::Vec2T<int> pos, int32_t button, bool down,
                                     uint32_t modifiers) {
    io.invokeMouseButton(vp, pos, MouseButton(button), down, ModifierKeys(modifiers));
}

void PlatformHost::invokeMouseWheel(Viewport* vp, qk::Vec2T<int> pos, uint32_t modifiers,
                                    qk::Vec2T<float> delta) {
    io.invokeMouseWheel(vp, pos, delta, ModifierKeys(modifiers));
}

void PlatformHost::invokeMouseLeave(Viewport* vp) {
    io.invokeMouseLeave(vp);
}

void PlatformHost::invokeTouch(Viewport* vp, int phase, qk::Vec2T<int> pos, uint64_t touchId,
                               uint32_t modifiers) {
    const ModifierKeys mods = ModifierKeys(modifiers);
    // The native phases are 0 down, 1 up, 2 move and 3 cancel; other numbers are ignored. A cancel
    // is passed on without position or modifiers.
    switch (phase) {
    case 0:
        io.invokeTouchDown(vp, pos, touchId, mods);
        break;
    case 1:
        io.invokeTouchUp(vp, pos, touchId, mods);
        break;
    case 2:
        io.invokeTouchMove(vp, pos, touchId, mods);
        break;
    case 3:
        io.invokeTouchCancel(vp, touchId);
        break;
    default:
        break;
    }
}

void PlatformHost::invokeTouchpadGesture(Viewport* vp, int gesture, qk::Vec2T<float> value, float scale,
                                         uint32_t modifiers) {
    // The pan, zoom start and stop calls take whole numbers, rounded to the nearest with halves
    // away from zero: 2.5 becomes 3 and -2.5 becomes -3. The zoom step gets the unrounded value.
    const qk::Vec2T<int> whole{int(std::lround(value.x)), int(std::lround(value.y))};
    const ModifierKeys mods = ModifierKeys(modifiers);
    // The native layer's gesture numbering: pan start, move, release, zoom
    // start, step, release, stop.
    switch (gesture) {
    case 0:
        io.invokeTouchpadGesturePanStart(vp, whole, mods);
        break;
    case 1:
        io.invokeTouchpadGesturePanMove(vp, whole, mods);
        break;
    case 2:
        io.invokeTouchpadGesturePanRelease(vp);
        break;
    case 3:
        io.invokeTouchpadGestureZoomStart(vp, whole);
        break;
    case 4:
        io.invokeTouchpadGestureZoomBy(vp, scale, value);
        break;
    case 5:
        io.invokeTouchpadGestureZoomRelease(vp);
        break;
    case 6:
        io.invokeTouchpadGestureStop(vp, whole);
        break;
    default:
        break;
    }
}

// The native layer reports no modifiers with a drag: the last ones known.
void PlatformHost::invokeDragEnter(Viewport* vp, std::span<const qk::ImmutableString> paths,
                                   qk::Vec2T<int> pos) {
    io.invokeDragEnter(vp, paths, pos, io.lastModifiers);
}

void PlatformHost::invokeDragOver(Viewport* vp, qk::Vec2T<int> pos) {
    io.invokeDragOver(vp, pos, io.lastModifiers);
}

void PlatformHost::invokeDragLeave(Viewport* vp) {
    io.invokeDragLeave(vp);
}

void PlatformHost::invokeDropFiles(Viewport* vp, std::span<const qk::ImmutableString> paths,
                                   qk::Vec2T<int> pos) {
    io.invokeDropFiles(vp, paths, pos);
}

void PlatformHost::invokeDropRefused(Viewport* vp, qk::Vec2T<int> pos, std::string_view why) {
    io.invokeDropRefused(vp, pos, why);
}

void PlatformHost::invokeFileDragEnded(Viewport* vp) {
    io.invokeFileDragEnded(vp);
}

// ---- Windows ---------------------------------------------------------------------------

void PlatformHost::invokePlatformWindowFocusChanged(Viewport* vp, bool focused) {
    io.invokePlatformWindowFocusChanged(vp, focused);
}

void PlatformHost::invokePlatformWindowVisibilityChanged(Viewport* vp, bool visible) {
    io.invokePlatformWindowVisibilityChanged(vp, visible);
}

void PlatformHost::invokePlatformWindowClose(Viewport* vp) {
    io.invokePlatformWindowClose(vp);
}

void PlatformHost::invokePlatformWindowMoved(Viewport* vp, qk::Vec2T<int> pos) {
    // The order of the tests matters, as isPlacedByProgram reads the viewport and may do so only
    // once it is known to be live. A report dropped here leaves the position the program set.
    if (!PlatformIO::isViewportLive(vp) || isPlacedByProgram(*vp)) return;
    // Stored before the call, since PlatformIO is given only the viewport and no position.
    vp->pos = pos;
    io.invokePlatformWindowMoved(vp);
}

void PlatformHost::invokePlatformWindowModeChanged(Viewport* vp, int mode) {
    io.invokePlatformWindowModeChanged(vp, mode);
}

void PlatformHost::invokePlatformWindowResized(Viewport* vp, qk::Vec2T<int> size,
                                               qk::Vec2T<int> framebufferSize, float scale) {
    if (!PlatformIO::isViewportLive(vp)) return;
    // The renderer takes the window once it first has a size.
    if (vp->platformHandle == 0 && services.nativeWindow) {
        vp->platformHandle = services.nativeWindow(vp);
        // The renderer's window is created before the new sizes are stored below, so a first
        // report whose framebuffer size differs from the stored one also goes through
        // platformSetWindowSize. A handle of 0 leaves the viewport without a window, and the next
        // size report asks again.
        if (vp->platformHandle != 0 && windows != nullptr) windows->platformCreateWindow(vp);
    }
    // Compared before the assignment below overwrites the old value. A report with the same
    // framebuffer size, such as one where only the scale differs, still updates the fields and
    // invalidates the viewport but does not resize the renderer's window.
    const bool resized = vp->framebufferSize != framebufferSize;
    vp->size = size;
    vp->framebufferSize = framebufferSize;
    // A scale of 0 or less leaves the last one in force.
    if (scale > 0) vp->dpiScale = scale;
    if (resized && vp->platformHandle != 0 && windows != nullptr)
        windows->platformSetWindowSize(vp, framebufferSize);
    invalidateViewport(vp);
}

void PlatformHost::invalidateViewport(Viewport* vp) {
    if (!PlatformIO::isViewportLive(vp)) return;
    if (ViewportMgr* mgr = ViewportMgr::instance(vp->context)) mgr->invalidateViewport(vp);
}

void PlatformHost::invokePlatformWindowExposed(Viewport* vp, std::span<const qk::RectT<int>> boxes) {
    if (!PlatformIO::isViewportLive(vp)) return;
    // The boxes wait in one list for all windows, each beside its viewport, until drawWindows
    // sorts them out; boxes without area are left out.
    for (const qk::RectT<int>& box : boxes)
        if (box.w > 0 && box.h > 0) exposures.push_back({vp, box});
}

void PlatformHost::releaseWindow(Viewport* vp) {
    // A handle of 0 marks a viewport without a renderer window, which makes a second release do
    // nothing.
    if (vp == nullptr || vp->platformHandle == 0) return;
    // The renderer is told while the handle is still set; it is cleared only afterwards.
    if (windows != nullptr) windows->platformDestroyWindow(vp);
    vp->platformHandle = 0;
    // Forgetting the viewport makes applyCursor send the cursor again if the viewport gets a new
    // window; otherwise an unchanged cursor would count as already applied.
    if (cursorViewport == vp) cursorViewport = nullptr;
}

void PlatformHost::releaseWindows(Context* ctx) {
    if (ViewportMgr* viewports = ViewportMgr::instance(ctx))
        viewports->forEachViewport([this](Viewport& v) { releaseWindow(&v); });
}

void PlatformHost::platformWindowDestroyed(Viewport* vp) {
    if (!PlatformIO::isViewportLive(vp)) return;
    // The renderer's window goes first, because the viewport may not outlive the destruction of
    // its context below.
    releaseWindow(vp);
    vp->hasPlatformWindow = false;
    // A context that lives for its window goes with it: nothing may frame
    // an editor whose plug-in instance the host is about to free.
    Context* ctx = vp->context;
    const auto owned = std::find(windowContexts.begin(), windowContexts.end(), ctx);
    // Closing a secondary window, or one whose context is not listed in windowContexts, ends here
    // with the context left alone.
    if (ctx == nullptr || owned == windowContexts.end() || ctx->getMainViewport() != vp) return;
    // Taken off the list before it is destroyed, so that destroyWindowContexts cannot meet the
    // freed context again.
    windowContexts.erase(owned);
    destroyWindowContext(ctx);
}

Viewport* PlatformHost::viewportForNativeWindow(uint16_t, void* userPointer) {
    Viewport* found = nullptr;
    env.forEachContext([&](Context* ctx) {
        // The user pointer is the key that ties a native window to its context; of several matches
        // the first is kept.
        if (found == nullptr && ctx->instanceData == userPointer) found = ctx->getMainViewport();
    });
    // A context is made only for a pointer that is not null and only once the environment is
    // initialized; otherwise the result is null when nothing matched.
    if (found == nullptr && userPointer != nullptr && env.initialized) {
        // Another editor of the process: its own context, made as the first
        // one was, with the previous current context kept current.
        Context* previous = ZRSystem::getCurrentContext();
        if (Context* ctx = ZRSystem::createContext(userPointer)) {
            // The new context is current while it initializes. If none was current before, it
            // stays so, as the restore below needs a previous one.
            ZRSystem::setCurrentContext(ctx);
            ctx->initialize();
            // From here on the host is responsible for ending this context.
            windowContexts.push_back(ctx);
            found = ctx->getMainViewport();
        }
        if (previous != nullptr) ZRSystem::setCurrentContext(previous);
    }
    if (found != nullptr) found->hasPlatformWindow = true;
    return found;
}

void PlatformHost::adoptWindowContext(Context* ctx) {
    // A context already on the list is not added again, as a second entry would have it destroyed
    // twice.
    if (ctx != nullptr &&
        std::find(windowContexts.begin(), windowContexts.end(), ctx) == windowContexts.end())
        windowContexts.push_back(ctx);
}

// Ends a context its callers have already taken off windowContexts. It is made current for its
// finalization, and its windows are released while its viewports can still be walked, which has to
// come before destroyContext.
void PlatformHost::destroyWindowContext(Context* ctx) {
    Context* previous = ZRSystem::getCurrentContext();
    ZRSystem::setCurrentContext(ctx);
    if (ctx->initialized) ctx->finalize();
    WidgetContextState::forget(ctx);
    releaseWindows(ctx);
    ZRSystem::destroyContext(ctx);
    // If the destroyed context was itself the current one, null is set so that no pointer to it
    // stays behind.
    ZRSystem::setCurrentContext(previous != ctx ? previous : nullptr);
}

void PlatformHost::destroyWindowContexts() {
    while (!windowContexts.empty()) {
        // The last context added goes first. The list is read afresh on each turn and shortened
        // before the destruction, so it never holds a context that is being torn down.
        Context* ctx = windowContexts.back();
        windowContexts.pop_back();
        destroyWindowContext(ctx);
    }
}

// ---- Services --------------------------------------------------------------------------

void PlatformHost::invokeFileDialogClosed(platform::FileDialogKind, platform::DialogStatus status,
                                          std::span<const qk::ImmutableString> paths) {
    makeAnswerContextCurrent(env);
    // Two flags keep three outcomes apart: Accepted gives true and true, NotShown gives false and
    // false, and another status, where the dialog was shown but not accepted, gives false and
    // true.
    io.invokeFileDialogClosed(status == platform::DialogStatus::Accepted, paths,
                              status != platform::DialogStatus::NotShown);
}

void PlatformHost::invokeMessageBoxClosed(platform::MessageBoxButton button) {
    makeAnswerContextCurrent(env);
    io.invokeMessageBoxClosed(toFramework(button));
}

void PlatformHost::invokeClipboardText(uint64_t id, const ClipboardTextResult& result) {
    io.invokeClipboardText(id, result);
}

// The framework draws its own menus; the native layer never shows one.
void PlatformHost::invokeMenuClosed(const platform::NativeMenuSelection&) {}

void PlatformHost::invokeMonitorsChanged() {
    // The list is renewed before the change is announced, so whoever reacts finds the new monitors
    // in it. Without the service the old list stays, and the change is announced all the same.
    if (services.monitors) io.monitors = services.monitors();
    io.invokeMonitorsChanged();
}

void PlatformHost::invokeColorSchemeChanged(css::ColorScheme scheme) {
    io.invokeColorSchemeChanged(scheme);
}

std::span<const PlatformMonitor> PlatformHost::knownMonitors() const {
    return io.monitors;
}

namespace {

// One native keymap lookup per process: the runtime asks it by key.
PlatformHostI::KeyLayoutCharFn gKeyLayoutChar = nullptr;

int32_t keyLayoutCharOf(Key key) {
    // Adapts the native function, which takes a key code, to the runtime's callback, which takes a
    // Key; 0 is the answer while no function is set.
    return gKeyLayoutChar != nullptr ? gKeyLayoutChar(keyCode(key)) : 0;
}

} // namespace

void PlatformHost::setKeyLayoutCharFunction(KeyLayoutCharFn fn) {
    // The function is kept outside the object, so the last host to set it decides for the whole
    // process. PlatformIO's pointer is set or cleared along with it.
    gKeyLayoutChar = fn;
    io.keyLayoutCharFn = fn != nullptr ? &keyLayoutCharOf : nullptr;
}

bool PlatformHost::isActiveViewport(const Viewport* vp) const {
    return vp != nullptr && vp->context != nullptr && vp->context->viewportMgr().getActiveViewport() == vp;
}

// ---- Frame -----------------------------------------------------------------------------

int PlatformHost::frame() {
    // Cleared first, so that a frame which returns early or shows no window reports nothing as
    // presented. The return value is how long to wait until the next frame, or -1 when all
    // contexts are closing.
    presented = false;
    // One pool frame a UI frame: slots are handed out once each, and a
    // kept layer's slot is found again in the frames after it was drawn.
    LayerPool::instance().beginFrame();
    io.frame();
    // Leaves before any drawing or cursor change.
    if (io.allContextsClosing) return -1;
    drawWindows();
    applyCursor();
    // Negative waits become 0, which keeps -1 free for the closing case: -5 gives 0 and 16 stays
    // 16.
    return std::max(ProcessFrameState::instance().waitTimeoutMs, 0);
}

bool PlatformHost::verticalSync() const {
    // Without a window renderer the setting alone decides.
    return io.verticalSync && (windows == nullptr || windows->presentsWaitForDisplay());
}

void PlatformHost::drawWindows() {
    if (renderer == nullptr || windows == nullptr) return;
    // Both passes below use this one filter, a renderer window and a paintable viewport. The
    // handle itself is what the renderer receives as the layer pointer.
    const auto forEachWindow = [&](auto&& fn) {
        env.forEachContext([&](Context* ctx) {
            ViewportMgr* mgr = ViewportMgr::instance(ctx);
            if (mgr == nullptr) return;
            mgr->forEachViewport([&](Viewport& v) {
                if (v.platformHandle != 0 && v.isPaintable()) fn(v, reinterpret_cast<void*>(v.platformHandle));
            });
        });
    };
    // Every window's drawing is handed to the GL first and shown after, so
    // that a software rasteriser works on one window while the next one is
    // recorded instead of waiting for each in turn.
    bool drew = false, swapped = false;
    forEachWindow([&](Viewport& v, void* layer) {
        // Only what the context painted this frame is drawn again.
        if (!v.paintedThisFrame) return;
        windows->renderWindow(&v, layer);
        ++windowsDrawn;
        drew = true;
    });
    forEachWindow([&](Viewport& v, void* layer) {
        // The list is a member that is refilled for each window with the boxes of that window
        // only.
        exposedBoxes.clear();
        for (const Exposure& e : exposures)
            if (e.viewport == &v) exposedBoxes.push_back(e.box);
        // What the window lost is shown again from the last picture.
        const bool shownAgain = !exposedBoxes.empty() && windows->exposeWindow(&v, layer, exposedBoxes);
        // Nothing kept to show: drawn whole at the next frame.
        if (!exposedBoxes.empty() && !shownAgain) invalidateViewport(&v);
        // A window is swapped when it was painted this frame or its lost parts were restored; any
        // other keeps what is on screen. A painted window with exposed boxes is still swapped once
        // if exposeWindow returns false, and it is invalidated for the next frame as well.
        if (!v.paintedThisFrame && !shownAgain) return;
        windows->swapBuffers(&v, layer, io.verticalSync);
        swapped = true;
    });
    // Cleared only after every window has picked out its boxes; those that matched no paintable
    // window are dropped with the rest.
    exposures.clear();
    // Runs once for all windows, and only if something was rendered. A frame that merely restored
    // uncovered parts skips it but still counts as presented.
    if (drew) renderer->frame();
    presented = swapped;
}

uint32_t PlatformHost::dropEffect() const {
    return io.dropEffect;
}

PointerLockRequest PlatformHost::takePointerLockRequest() {
    PointerLockRequest request;
    // The lock is a lasting state and is reported on every call, while a warp is a single event:
    // its flag is cleared as it is handed out, so the next call returns none unless it was
    // requested again.
    request.lock = io.mouseLockViewport;
    if (io.pointerWarpRequested) {
        io.pointerWarpRequested = false;
        request.warpViewport = io.pointerWarpViewport;
        request.warpRootPos = io.pointerWarpRootPos;
    }
    return request;
}

// A loaded pointer goes over the window when the request has one, else
// the kind; only a change of either or of the window is handed on.
void PlatformHost::applyCursor() {
    Viewport* vp = io.cursorViewport;
    // Leaves before the remembered cursor is touched, so a cursor chosen before the window exists
    // is still applied once it does.
    if (vp == nullptr || vp->platformHandle == 0) return;
    if (vp == cursorViewport && io.cursor == cursor) return;
    // Both values are stored before a service is called, so the same cursor over the same window
    // is not sent again at the next frame.
    cursorViewport = vp;
    cursor = io.cursor;
    if (cursor.isCustom()) {
        if (services.setCustomCursor) services.setCustomCursor(vp, cursor.customHandle);
    } else if (services.setCursor) {
        services.setCursor(vp, cursor.kind);
    }
}

} // namespace zr
