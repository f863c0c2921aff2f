/*
 * Turns native pointer, key, touch, window and file drag events into calls on widgets and
 * contexts, and runs the per-frame pass. Pointer, key, touch and most window entry points pack
 * their arguments into an InputEvent for dispatch, which queues it or runs it at once through
 * executeInputEvent. File drags bypass the queue: they flush it first, then drive the widget in
 * dragHandler through a shared table of hooks. The frame empties the queue before the contexts
 * run, then settles cursor, wait time and text caret. Queue and several fields hold plain viewport
 * pointers, so forgetViewport must run before a viewport is freed.
 */
#include "zr/runtime/platform_io.h"

#include "qk/util/thread.h"
#include "vg/vg_context.h"
#include "zr/containers/zr_base_window.h"
#include "zr/input/input_state.h"
#include "zr/platform/backend_i.h"
#include "zr/platform/renderer_i.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_points.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_context.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <utility>

namespace zr {

namespace {

using V2 = qk::Vec2T<int>;

// Looks up the input state without touching the current context, unlike enter. A handler that goes
// on to call widgets needs enter as well.
InputState* inputOf(const Viewport* vp) {
    return vp && vp->context ? InputState::of(vp->context) : nullptr;
}

// Makes the viewport's context current for the handler.
InputState* enter(const Viewport* vp) {
    // A null result means there is nothing to handle, and the current context is then left as it
    // was. On success the context stays switched after the handler returns; nothing here puts the
    // previous one back.
    if (vp == nullptr || vp->context == nullptr) return nullptr;
    ZRSystem::setCurrentContext(vp->context);
    return InputState::of(vp->context);
}

// Squared distance, so that callers compare it with a squared limit and need no root. The products
// are formed in 64 bits, where large coordinates do not overflow as they could in int.
int64_t distSq(V2 a, V2 b) {
    const int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Counts null as dying, so one test covers both a missing widget and one on its way out.
bool chainDying(const ZRWidget* w) {
    return w == nullptr || w->isDying();
}

} // namespace

// Platform windows are allowed only if the renderer has all the required bits: with 6 required and
// 4 offered, 4 & 6 gives 4, not 6, and they are refused. A null renderer offers 0, which passes
// only when nothing is required. A refusal also clears bit 0 of platformFeatures, and a later call
// that succeeds does not set it again.
void PlatformIO::applyRendererCaps(const RendererI* renderer, uint32_t requiredViewportCaps) {
    rendererCaps = renderer != nullptr ? renderer->getCapabilities() : 0;
    platformWindowsAllowed = (rendererCaps & requiredViewportCaps) == requiredViewportCaps;
    if (!platformWindowsAllowed) platformFeatures &= ~1u;
}

PlatformIO::~PlatformIO() = default;

// Drops queued events without running them and forgets the viewports held for lock, warp and
// cursor. The 0xFFFF in mouseTargetContext is the value before pointer input has named a context;
// setMouseTarget checks the range before it uses the number as an index.
void PlatformIO::reset() {
    platformWindowsAllowed = true;
    immediateFrames = 0;
    platformFeatures = 0;
    rendererCaps = 0;
    mouseLockViewport = nullptr;
    mouseLockActive = false;
    pointerWarpViewport = nullptr;
    pointerWarpRequested = false;
    mouseTargetContext = 0xFFFF;
    cursor = {};
    cursorViewport = nullptr;
    lastPointerPos = {};
    lastModifiers = 0;
    events.clear();
    pressAwaitsMove = false;
    monitors.clear();
    bufferingEnabled = false;
}

// Both modifiers must be held; either one alone leaves the mouse a mouse.
bool PlatformIO::shouldMouseEmulateTouch(ModifierKeys mods) {
    return (mods & modifier::kShift) && (mods & modifier::kSuper);
}

// ---- Buffer ----------------------------------------------------------------------------

bool PlatformIO::buffer(const InputEvent& e) {
    // Returns false when the event was not stored and the caller must run it now. Otherwise the
    // event is merged into a queued one where nothing is lost by it, or appended. Merging looks
    // only at the end of the queue, so an event is never moved across one of another kind.
    if (!bufferingEnabled) return false;
    if (events.capacity() < 64) events.reserve(64);
    if (!events.empty()) {
        InputEvent& last = events.back();
        const bool same = last.kind == e.kind && last.viewport == e.viewport;
        // A kept move is the first after a button press and must survive with its own position.
        // For press, move A, move B, move C the queue ends as press, A, C: B may not overwrite A,
        // but C overwrites B.
        if (same && e.kind == InputEvent::MouseMove && !last.kept) {
            last.position = e.position;
            last.modifiers = e.modifiers;
            return true;
        }
        // Wheel steps add up while the position follows the latest event: two steps of 0.5 become
        // one of 1.0. Overwriting the delta, as a move does with its position, would lose
        // scrolling.
        if (same && e.kind == InputEvent::MouseWheel) {
            last.delta = {last.delta.x + e.delta.x, last.delta.y + e.delta.y};
            last.position = e.position;
            last.modifiers = e.modifiers;
            return true;
        }
        if (same && e.kind == InputEvent::PanMove) {
            last.delta = {last.delta.x + e.delta.x, last.delta.y + e.delta.y};
            last.modifiers = e.modifiers;
            return true;
        }
        // Zoom factors combine by multiplication: 1.5 followed by 2 is queued as 3. The delta is
        // replaced instead of summed, and the modifiers stay those of the first event in the run.
        if (same && e.kind == InputEvent::ZoomBy) {
            last.factor *= e.factor;
            last.delta = e.delta;
            return true;
        }
        if (e.kind == InputEvent::TouchMove) {
            // The run of touch moves at the end keeps one record per touch.
            for (auto it = events.rbegin(); it != events.rend() && it->kind == InputEvent::TouchMove; ++it) {
                // Fingers report in turn, so the matching record need not be the last one: moves
                // of touches 1, 2, 1 leave two records, the first holding the newest position of
                // touch 1. The walk stops at any other kind, which keeps moves on the right side
                // of a touch going down or up.
                if (it->touchId != e.touchId) continue;
                it->viewport = e.viewport;
                it->position = e.position;
                it->modifiers = e.modifiers;
                return true;
            }
        }
    }
    events.push_back(e);
    return true;
}

void PlatformIO::dispatch(const InputEvent& e) {
    if (!buffer(e)) executeInputEvent(e);
}

// Replays the queue in order of arrival. Buffering is switched off first so that events raised by
// a handler run at once instead of growing the list being walked. It stays off afterwards, but an
// empty queue returns early with the flag unchanged; callers therefore set the flag themselves.
void PlatformIO::runBuffered() {
    if (events.empty()) return;
    bufferingEnabled = false;
    // Handlers may free viewports, which edits the buffer: walk by index.
    for (size_t i = 0; i < events.size(); ++i) {
        // A copy, since a handler may edit the queue through forgetViewport and a reference into
        // it would then no longer be good.
        const InputEvent e = events[i];
        executeInputEvent(e);
    }
    events.clear();
}

// Turning buffering off runs what has gathered first, so that older events are not overtaken by
// the ones that will now run directly.
void PlatformIO::setInputBufferingEnabled(bool enabled) {
    if (!enabled && bufferingEnabled) runBuffered();
    bufferingEnabled = enabled;
}

// Runs what is waiting and leaves buffering on when it returns, whatever the flag was before. The
// file drag entry points start with this, so that input from before the drag is handled before it.
void PlatformIO::flushInputBuffer() {
    runBuffered();
    bufferingEnabled = true;
}

// The handle must be live and must also lead back to this same object; a handle that has since
// gone to another viewport fails the second test. The pointer itself is read, so it must not refer
// to freed memory.
bool PlatformIO::isViewportLive(const Viewport* vp) {
    if (vp == nullptr || vp->context == nullptr || vp->handle == kNoViewport) return false;
    ViewportMgr* mgr = ViewportMgr::instance(vp->context);
    return mgr != nullptr && mgr->isLive(vp->handle) && mgr->getViewport(vp->handle) == vp;
}

void PlatformIO::dropBufferedEventsForViewport(const Viewport* vp) {
    if (vp == nullptr) return;
    std::erase_if(events, [vp](const InputEvent& e) { return e.viewport == vp; });
}

// Clears the references to a viewport that is about to go. Queued events for it are discarded, not
// run, and a pointer lock or warp it asked for ends with it. Lock and warp requests of other
// viewports stay.
void PlatformIO::forgetViewport(const Viewport* vp) {
    if (vp == nullptr) return;
    dropBufferedEventsForViewport(vp);
    if (mouseLockViewport == vp) {
        mouseLockViewport = nullptr;
        mouseLockActive = false;
    }
    if (pointerWarpViewport == vp) {
        pointerWarpViewport = nullptr;
        pointerWarpRequested = false;
    }
    if (cursorViewport == vp) cursorViewport = nullptr;
}

// Liveness is tested here and not only on arrival, because an earlier event from the same queue
// may have closed the viewport. A null viewport passes the test and is left to the handlers; those
// going through enter do nothing with it.
void PlatformIO::executeInputEvent(const InputEvent& e) {
    if (e.viewport != nullptr && !isViewportLive(e.viewport)) return;
    Viewport* vp = e.viewport;
    switch (e.kind) {
    case InputEvent::MouseButtonKind: return _invokeMouseButton(e);
    case InputEvent::MouseWheel: return _invokeMouseWheel(e);
    case InputEvent::MouseMove: return _invokeMouseMove(e);
    case InputEvent::MouseLeave: return _invokeMouseLeave(vp);
    case InputEvent::MouseCancel:
        if (InputState* input = enter(vp)) {
            input->hadInput = true;
            ZRWidget::invokeMouseCancel(vp->root);
        }
        return;
    case InputEvent::KeyKind:
        // The event record is shared by all kinds, so some fields carry different things: down
        // holds the focus or visibility state for window events and the flag argument for
        // characters, and button holds the window mode.
        return _invokeKey(vp, e.key, e.repeat, e.modifiers, e.down, e.nativeCode, e.character, e.layoutKey);
    case InputEvent::Char: _invokeChar(vp, e.character, e.down, e.modifiers); return;
    case InputEvent::AllKeysUp: return _invokeAllKeysUp(vp);
    case InputEvent::TouchDown:
    case InputEvent::TouchUp:
    case InputEvent::TouchMove:
    case InputEvent::TouchCancelAll:
    case InputEvent::TouchCancelOne: return _invokeTouch(e);
    case InputEvent::PanStart:
    case InputEvent::PanMove:
    case InputEvent::PanRelease:
    case InputEvent::ZoomStart:
    case InputEvent::ZoomBy:
    case InputEvent::ZoomRelease:
    case InputEvent::GestureStop: return _invokeTouchpad(e);
    case InputEvent::WindowFocus: return _invokePlatformWindowFocusChanged(vp, e.down);
    case InputEvent::WindowVisibility: return _invokePlatformWindowVisibilityChanged(vp, e.down);
    case InputEvent::WindowMode:
        // A window filling the viewport remembers whether it is maximised.
        if (enter(vp))
            if (ZRBaseWindow* window = vp->getOwningWindowWidget())
                window->setWindowSetting(window_setting::kMaximised, e.button == int(PlatformWindowMode::Maximised));
        return;
    case InputEvent::WindowMoved:
        if (enter(vp) && vp->root) {
            // Positions inside the window have not changed, so the root and its direct children
            // are told of the move with the position they already have. Deeper widgets are not
            // called from here.
            ZRWidget* root = vp->root;
            root->onMoved(root->getRect().getPosition());
            for (ZRWidget* c = root->getFirstChild(); c; c = c->getNextSibling())
                c->onMoved(c->getRect().getPosition());
        }
        return;
    case InputEvent::WindowRaised:
        if (InputState* input = enter(vp)) {
            input->viewports().markLastActive(vp);
            vp->context->signals.windowRaised.emit(vp);
        }
        return;
    case InputEvent::WindowClose:
        // The context's close path, where the application may refuse.
        if (enter(vp)) vp->context->closeViewport(vp);
        return;
    case InputEvent::StopWindowMove:
        if (InputState* input = enter(vp))
            if (Viewport* dragged = input->viewports().findDraggedViewport()) {
                // The viewport being dragged is looked up in the whole context and may be another
                // than the one the event names.
                dragged->moving = false;
                dragged->resizing = false;
            }
        return;
    default: return;
    }
}

// Picks the root that gets a pointer event: that of the viewport holding the captured widget,
// otherwise the event's own. When it is another viewport's root, pos is rewritten into that root's
// coordinates, so callers must pass a copy and use it together with the returned root. Both vp and
// its context must be non-null.
ZRWidget* PlatformIO::pointerRoot(Viewport* vp, V2& pos) const {
    ZRWidget* captured = ZRWidget::getCapturedWidget();
    ViewportMgr* mgr = ViewportMgr::instance(vp->context);
    Viewport* holder = captured != nullptr && mgr != nullptr ? mgr->getContainingViewport(captured) : nullptr;
    if (holder == nullptr || holder == vp || holder->root == nullptr) return vp->root;
    // The window system keeps sending to the window that saw the press.
    pos = convertRootPointBetweenViewports(*vp, *holder, pos);
    return holder->root;
}

// Converts a native position to coordinates relative to the root's corner: with the root at (10,
// 20), the point (15, 50) becomes (5, 30). Entry points do this on arrival, so a queued event
// keeps the origin that held at that time. Without a root the position passes unchanged.
V2 PlatformIO::toRoot(const Viewport* vp, V2 pos) const {
    if (vp == nullptr || vp->root == nullptr) return pos;
    const V2 origin = vp->root->getRect().getPosition();
    return {pos.x - origin.x, pos.y - origin.y};
}

// ---- Entry points ----------------------------------------------------------------------

namespace {
InputEvent make(uint8_t kind, Viewport* vp) {
    return InputEvent::make(kind, vp);
}
} // namespace

void PlatformIO::invokeMouseButton(Viewport* vp, V2 pos, MouseButton button, bool down, ModifierKeys mods) {
    InputEvent e = make(InputEvent::MouseButtonKind, vp);
    e.position = toRoot(vp, pos);
    e.button = int32_t(button);
    e.down = down;
    e.modifiers = mods;
    // Marks the next move as one that may not be merged away. A release clears the mark again, so
    // a press and release with no move between them leave later moves free to merge.
    pressAwaitsMove = down;
    dispatch(e);
}

void PlatformIO::invokeMouseWheel(Viewport* vp, V2 pos, qk::Vec2T<float> delta, ModifierKeys mods) {
    InputEvent e = make(InputEvent::MouseWheel, vp);
    e.position = toRoot(vp, pos);
    e.delta = delta;
    e.modifiers = mods;
    dispatch(e);
}

void PlatformIO::invokeMouseMove(Viewport* vp, V2 pos, ModifierKeys mods) {
    InputEvent e = make(InputEvent::MouseMove, vp);
    e.position = toRoot(vp, pos);
    e.modifiers = mods;
    // Takes the mark and clears it in one step, so only the first move after the press is kept.
    e.kept = std::exchange(pressAwaitsMove, false);
    dispatch(e);
}

void PlatformIO::invokeMouseLeave(Viewport* vp) {
    dispatch(make(InputEvent::MouseLeave, vp));
}

void PlatformIO::invokeMouseCancel(Viewport* vp) {
    dispatch(make(InputEvent::MouseCancel, vp));
}

void PlatformIO::invokeKey(Viewport* vp, Key key, bool repeat, ModifierKeys mods, bool down, int nativeCode,
                           int character, Key layoutKey) {
    InputEvent e = make(InputEvent::KeyKind, vp);
    e.key = key;
    e.repeat = repeat;
    e.modifiers = mods;
    e.down = down;
    e.nativeCode = nativeCode;
    e.character = character;
    e.layoutKey = layoutKey;
    dispatch(e);
}

void PlatformIO::invokeChar(Viewport* vp, int character, bool flag, ModifierKeys mods) {
    InputEvent e = make(InputEvent::Char, vp);
    e.character = character;
    e.down = flag;
    e.modifiers = mods;
    dispatch(e);
}

void PlatformIO::invokeAllKeysUp(Viewport* vp) {
    dispatch(make(InputEvent::AllKeysUp, vp));
}

namespace {
InputEvent touch(uint8_t kind, Viewport* vp, V2 pos, uint64_t id, ModifierKeys mods) {
    InputEvent e = make(kind, vp);
    e.position = pos;
    e.touchId = id;
    e.modifiers = mods;
    return e;
}
} // namespace

void PlatformIO::invokeTouchDown(Viewport* vp, V2 pos, uint64_t id, ModifierKeys mods) {
    dispatch(touch(InputEvent::TouchDown, vp, toRoot(vp, pos), id, mods));
}
void PlatformIO::invokeTouchUp(Viewport* vp, V2 pos, uint64_t id, ModifierKeys mods) {
    dispatch(touch(InputEvent::TouchUp, vp, toRoot(vp, pos), id, mods));
}
void PlatformIO::invokeTouchMove(Viewport* vp, V2 pos, uint64_t id, ModifierKeys mods) {
    dispatch(touch(InputEvent::TouchMove, vp, toRoot(vp, pos), id, mods));
}
void PlatformIO::invokeTouchCancel(Viewport* vp) {
    dispatch(make(InputEvent::TouchCancelAll, vp));
}
void PlatformIO::invokeTouchCancel(Viewport* vp, uint64_t id) {
    dispatch(touch(InputEvent::TouchCancelOne, vp, {}, id, 0));
}

void PlatformIO::invokePlatformWindowFocusChanged(Viewport* vp, bool focused) {
    InputEvent e = make(InputEvent::WindowFocus, vp);
    e.down = focused;
    dispatch(e);
}
void PlatformIO::invokePlatformWindowVisibilityChanged(Viewport* vp, bool visible) {
    InputEvent e = make(InputEvent::WindowVisibility, vp);
    e.down = visible;
    dispatch(e);
}
void PlatformIO::invokePlatformWindowModeChanged(Viewport* vp, int mode) {
    InputEvent e = make(InputEvent::WindowMode, vp);
    e.button = mode;
    dispatch(e);
}
void PlatformIO::invokePlatformWindowMoved(Viewport* vp) {
    dispatch(make(InputEvent::WindowMoved, vp));
}
void PlatformIO::invokePlatformWindowRaised(Viewport* vp) {
    dispatch(make(InputEvent::WindowRaised, vp));
}
void PlatformIO::invokePlatformWindowClose(Viewport* vp) {
    dispatch(make(InputEvent::WindowClose, vp));
}
void PlatformIO::invokeStopWindowMove(Viewport* vp) {
    dispatch(make(InputEvent::StopWindowMove, vp));
}

// Runs at once and not through the queue. The signal is emitted with its own context current; the
// previous one is restored only if there was one, otherwise the last context visited stays
// current.
void PlatformIO::invokeMonitorsChanged() {
    if (!env.initialized) return;
    Context* previous = ZRSystem::getCurrentContext();
    env.forEachContext([](Context* ctx) {
        ZRSystem::setCurrentContext(ctx);
        ctx->signals.monitorsChanged.emit();
    });
    if (previous != nullptr) ZRSystem::setCurrentContext(previous);
}

void PlatformIO::invokeColorSchemeChanged(css::ColorScheme scheme) {
    if (!env.initialized) return;
    // The style contexts are shared: only the first context would see a
    // change, yet every context's trees must restyle.
    const bool changed = std::any_of(env.styleContexts.begin(), env.styleContexts.end(),
                                     [scheme](const css::StyleContext* sc) { return sc->colorScheme != scheme; });
    Context* previous = ZRSystem::getCurrentContext();
    env.forEachContext([scheme, changed](Context* ctx) {
        ZRSystem::setCurrentContext(ctx);
        ctx->applyColorScheme(scheme);
        if (changed) ctx->markViewportsCSSDirty();
    });
    if (previous != nullptr) ZRSystem::setCurrentContext(previous);
}

void PlatformIO::invokeClipboardText(uint64_t id, const ClipboardTextResult& result) {
    clipboardReads.answer(id, result);
}

// The result goes to whichever context is current when the dialog closes, and is dropped if there
// is none. The paths are copied into the result, so the span has to last only for this call.
void PlatformIO::invokeFileDialogClosed(bool accepted, std::span<const qk::ImmutableString> paths, bool shown) {
    Context* ctx = ZRSystem::getCurrentContext();
    if (ctx == nullptr) return;
    FileDialogResult result;
    result.accepted = accepted;
    result.shown = shown;
    result.paths.assign(paths.begin(), paths.end());
    ctx->invokeFileDialogClosed(result);
}

void PlatformIO::invokeMessageBoxClosed(MessageBoxButton button) {
    if (Context* ctx = ZRSystem::getCurrentContext()) ctx->invokeMessageBoxCallback(button);
}

void PlatformIO::invokeFileDragEnded(Viewport* vp) {
    if (isViewportLive(vp)) vp->context->fileDragSource = nullptr;
}

// The backend hears only of real changes; asking twice for the same state sends nothing the second
// time.
void PlatformIO::setWantVisibilityPolling(Viewport* vp, bool want) {
    if (!isViewportLive(vp) || vp->wantVisibilityPolling == want) return;
    vp->wantVisibilityPolling = want;
    if (env.backend != nullptr) env.backend->appSetVisibilityPolling(vp, want);
}

// ---- Files dragged in ---------------------------------------------------------------------

namespace {

// One table for the whole process, created empty on first use and shared by every PlatformIO
// object.
FileDragHooks& fileDragHooks() {
    static FileDragHooks hooks;
    return hooks;
}

} // namespace

void PlatformIO::setFileDragHooks(const FileDragHooks& hooks) {
    fileDragHooks() = hooks;
}

// Returns the widget handling the drag only while it may still be called: hooks installed, widget
// recognised as a handler and not dying. A hook can run code that ends the widget, so callers ask
// again before the next hook instead of keeping the pointer.
ZRWidget* PlatformIO::liveDragHandler() {
    ZRWidget* handler = dragHandler.get();
    const FileDragHooks& hooks = fileDragHooks();
    if (handler == nullptr || hooks.isHandler == nullptr || !hooks.isHandler(handler) || chainDying(handler))
        return nullptr;
    return handler;
}

void PlatformIO::cancelDragHandler() {
    if (ZRWidget* handler = liveDragHandler()) fileDragHooks().cancel(handler);
    dragHandler = nullptr;
}

// The drag's position moves the pointer, as a mouse move would.
void PlatformIO::dragPointerMove(Viewport* vp, qk::Vec2T<int> pos, ModifierKeys mods) {
    // Calls the move handler directly, past the queue, so that hover is up to date before the drag
    // hooks run. Callers have flushed the queue already, which keeps the order of events intact.
    InputEvent e = make(InputEvent::MouseMove, vp);
    e.position = toRoot(vp, pos);
    e.modifiers = mods;
    _invokeMouseMove(e);
}

void PlatformIO::invokeDragEnter(Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int> pos,
                                 ModifierKeys mods) {
    flushInputBuffer();
    // A drag that did not end makes room for the new one.
    if (dragHandler.get() != nullptr) cancelDragHandler();
    // Until a widget says otherwise the new drag is taken nowhere.
    dropEffect = 0;
    if (!isViewportLive(vp) || enter(vp) == nullptr || vp->root == nullptr) return;
    dragPointerMove(vp, pos, mods);
    const FileDragHooks& hooks = fileDragHooks();
    // The root is tested again because the pointer move just above ran widget code that may have
    // removed it.
    if (hooks.start == nullptr || vp->root == nullptr) return;
    // A drag that began in one of the context's own widgets starts from that widget; one from
    // outside starts from the root.
    ZRWidget* source = vp->context->fileDragSource.get();
    hooks.start(source != nullptr ? source : vp->root, paths);
    // The start hook returns nothing: the handler is found by looking at which widget holds the
    // mouse capture afterwards. If none does, or it is not a drag handler, the effect stays 0 and
    // later drag-over calls do nothing.
    ZRWidget* captured = ZRWidget::getCapturedWidget();
    if (captured == nullptr || !hooks.isHandler(captured)) return;
    dragHandler = captured;
    dropEffect = hooks.dropEffect(captured);
}

void PlatformIO::invokeDragOver(Viewport* vp, qk::Vec2T<int> pos, ModifierKeys mods) {
    flushInputBuffer();
    if (!isViewportLive(vp) || enter(vp) == nullptr) return;
    if (vp->root == nullptr) {
        cancelDragHandler();
        return;
    }
    if (dragHandler.get() == nullptr) return;
    // The handler went away in mid-drag. It is dropped without the cancel hook, which must not be
    // called on a dying widget.
    if (liveDragHandler() == nullptr) {
        dragHandler = nullptr;
        return;
    }
    dragPointerMove(vp, pos, mods);
    // The handler is looked up afresh for both steps: the pointer move may have ended it before
    // the move hook, and the move hook before its effect is read.
    if (ZRWidget* handler = liveDragHandler()) fileDragHooks().move(handler, toRoot(vp, pos));
    if (ZRWidget* handler = liveDragHandler()) dropEffect = fileDragHooks().dropEffect(handler);
}

// The handler is cancelled even if the viewport is no longer live, since it is held here and not
// by the viewport.
void PlatformIO::invokeDragLeave(Viewport* vp) {
    flushInputBuffer();
    if (isViewportLive(vp)) enter(vp);
    cancelDragHandler();
}

void PlatformIO::invokeDropFiles(Viewport* vp, std::span<const qk::ImmutableString> paths, qk::Vec2T<int> pos) {
    flushInputBuffer();
    if (liveDragHandler() == nullptr) {
        // A drop without an enter starts the drag first.
        invokeDragEnter(vp, paths, pos, lastModifiers);
        invokeDragOver(vp, pos, lastModifiers);
    }
    if (ZRWidget* handler = liveDragHandler()) {
        fileDragHooks().drop(handler, toRoot(vp, pos));
        // The target may find at the drop that it takes nothing after all;
        // the source is then told so.
        dropEffect = fileDragHooks().dropEffect(handler);
        // Cleared without the cancel hook, since the drag ended in a drop. A following enter thus
        // finds nothing left to cancel.
        dragHandler = nullptr;
    } else {
        dropEffect = 0;
    }
    if (InputState* input = inputOf(vp)) input->mouse.clearButtons();
}

// Reports a drop that cannot be delivered, with the reason, to the widget under the drag. If no
// drag is running, one is started with an empty path list, so that there is a handler to tell. The
// refuse hook may be absent; handler and effect are cleared either way.
void PlatformIO::invokeDropRefused(Viewport* vp, qk::Vec2T<int> pos, std::string_view why) {
    flushInputBuffer();
    if (liveDragHandler() == nullptr) {
        invokeDragEnter(vp, {}, pos, lastModifiers);
        invokeDragOver(vp, pos, lastModifiers);
    }
    if (ZRWidget* handler = liveDragHandler(); handler != nullptr && fileDragHooks().refuse != nullptr)
        fileDragHooks().refuse(handler, toRoot(vp, pos), why);
    dragHandler = nullptr;
    dropEffect = 0;
    if (InputState* input = inputOf(vp)) input->mouse.clearButtons();
}

// ---- Pointer and touch handlers --------------------------------------------------------

void PlatformIO::setMouseTarget(Viewport* vp) {
    // Keeps hover in one context at a time. When the pointer reaches another context, the old
    // one's hover viewport is cleared here, without waiting for a leave event. The handle stored
    // also decides in frame() whose cursor is used.
    InputState* input = inputOf(vp);
    if (input == nullptr) return;
    input->hoverViewport = vp->handle;
    const uint16_t handle = vp->context->handle;
    if (handle != mouseTargetContext) {
        if (mouseTargetContext < ProcessEnv::kMaxContexts)
            if (Context* old = env.contexts[mouseTargetContext])
                if (InputState* oldInput = InputState::of(old)) oldInput->hoverViewport = kNoViewport;
        mouseTargetContext = handle;
    }
}

// A null viewport withdraws the request whoever made it, while want set to false counts only from
// the viewport that holds it, so one window cannot end another's lock. A new request starts
// inactive and cancels a pending warp.
void PlatformIO::setWantMouseLock(Viewport* vp, bool want) {
    if (vp == nullptr) {
        mouseLockViewport = nullptr;
    } else if (want) {
        mouseLockViewport = vp;
        mouseLockActive = false;
        pointerWarpRequested = false;
    } else if (mouseLockViewport == vp) {
        mouseLockViewport = nullptr;
    }
}

// A newer request replaces an older one still pending, and a null viewport withdraws it.
void PlatformIO::requestPointerWarp(Viewport* vp, qk::Vec2T<int> rootPos) {
    pointerWarpViewport = vp;
    pointerWarpRootPos = rootPos;
    pointerWarpRequested = vp != nullptr;
}

void PlatformIO::pointerEntry(Viewport* vp) {
    setMouseTarget(vp);
    if (InputState* input = enter(vp)) input->hadInput = true;
}

namespace {
int doubleClickDistance(const InputState& input, const ZRWidget* root) {
    return root->dimConv().scaleInt(input.options.doubleClickMaxDistance);
}
} // namespace

void PlatformIO::_invokeMouseButton(const InputEvent& e) {
    Viewport* vp = e.viewport;
    pointerEntry(vp);
    InputState* input = inputOf(vp);
    if (input == nullptr) return;
    lastPointerPos = e.position;
    lastModifiers = e.modifiers;
    ZRWidget* root = vp->root;
    if (root == nullptr) return;
    const bool emulate = shouldMouseEmulateTouch(e.modifiers);
    const MouseButton button = MouseButton(e.button);
    // Button numbers outside the table share its end slots: a negative one uses slot 0, one too
    // large the last slot. This keeps the index in range.
    const int slot = std::clamp(e.button, 0, kMouseButtonSlots - 1);
    MouseState& ms = input->mouse;
    const V2 pos = e.position;
    // Scaled by the root's dimension conversion, so the allowed distance follows the interface
    // scale. It is compared squared with distSq below.
    const int64_t limit = doubleClickDistance(*input, root);
    if (e.down) {
        const qk::RectT<int>& r = root->getRect();
        // The position is relative to the root, so the bounds run from 0 to the width and height.
        // A press outside them, or while a widget holds the capture, does not make this viewport
        // the last active one.
        if (ZRWidget::getCapturedWidget() == nullptr && pos.x >= 0 && pos.y >= 0 && pos.x < r.w && pos.y < r.h)
            input->viewports().markLastActive(vp);
        int count = 1;
        if (button == MouseButton::Right) {
            ms.rightDownPos = pos;
            ms.rightDownRoot = root;
        } else if (button == MouseButton::Left) {
            const double now = ZRSystem::getTime();
            if (ms.lastClickRoot.get() == root) {
                // Time and distance are measured from the previous click, not from the first of
                // the series. Three quick clicks in place count 1, 2, 3; a pause that reaches
                // doubleClickTime or a jump past the limit starts again at 1, as does a click on
                // another root.
                const bool continues = now - ms.lastClickTime < input->options.doubleClickTime &&
                                       distSq(pos, ms.lastClickPos) <= limit * limit;
                count = continues ? ms.clickCount + 1 : 1;
            } else {
                ms.lastClickRoot = root;
            }
            ms.lastClickPos = pos;
            ms.lastClickTime = now;
            ms.clickCount = count;
        }
        // The count changes only when the slot does, here and on release, so a repeated press or a
        // stray release cannot throw buttonsDown off.
        if (!ms.buttonDown[slot]) {
            ms.buttonDown[slot] = true;
            ++ms.buttonsDown;
        }
        ms.position = pos;
        ZRWidget::invokeMouseDown(root, pos, button, count, e.modifiers, emulate);
        return;
    }
    // Read before the release is delivered, since handlers may change the flags.
    const bool gestureRunning = (input->flags & InputState::kTouchpadGesture) != 0;
    if (ms.buttonDown[slot]) {
        ms.buttonDown[slot] = false;
        --ms.buttonsDown;
    }
    ms.position = pos;
    V2 at = pos;
    ZRWidget* held = pointerRoot(vp, at);
    // The release can run code that destroys the root; the part below uses it only if it still
    // exists.
    WidgetSafePtr alive(root);
    ZRWidget::invokeMouseUp(held, at, button, e.modifiers, emulate);
    if (button != MouseButton::Right || !alive) return;
    // The release may have ended a capture, so a move at the same place finds the widget now under
    // the pointer. The context menu below goes to that one.
    if (ZRWidget::getCapturedWidget() == nullptr) ZRWidget::invokeMouseMove(root, pos, e.modifiers, emulate);
    // A right click must end on the root it began on and near the same point. With a limit of 4,
    // down at (10, 10) and up at (13, 12) gives 9 + 4 = 13, within 16, and opens the menu. The
    // stored root is then cleared, so a second release without a press does not count.
    const bool rightClick = ms.rightDownRoot.get() == root && distSq(pos, ms.rightDownPos) <= limit * limit;
    ms.rightDownRoot = nullptr;
    ZRWidget* hovered = ZRWidget::getHoveredWidget();
    if (rightClick && hovered != nullptr && !gestureRunning && ZRWidget::getCapturedWidget() == nullptr) {
        WidgetEvent menu(EventType::ContextMenu);
        const V2 at = ZRWidget::getMouseMoveWidgetPos();
        menu.targetX = at.x;
        menu.targetY = at.y;
        menu.modifierKeys = e.modifiers;
        hovered->invokeEvent(menu);
    }
}

void PlatformIO::_invokeMouseMove(const InputEvent& e) {
    Viewport* vp = e.viewport;
    pointerEntry(vp);
    InputState* input = inputOf(vp);
    if (input == nullptr) return;
    lastPointerPos = e.position;
    lastModifiers = e.modifiers;
    input->mouse.position = e.position;
    if (vp->root == nullptr) return;
    // The emulation test comes after the stored positions are updated, so they follow the pointer
    // even when no widget is told of the move.
    const bool emulate = shouldMouseEmulateTouch(e.modifiers);
    // An emulated touch has no hover.
    if (emulate && ZRWidget::getCapturedWidget() == nullptr) return;
    V2 at = e.position;
    ZRWidget* root = pointerRoot(vp, at);
    ZRWidget::invokeMouseMove(root, at, e.modifiers, emulate);
}

// The wheel goes to the root of the window that received it, even while a widget elsewhere holds
// the capture, and it does not change which context decides the cursor.
void PlatformIO::_invokeMouseWheel(const InputEvent& e) {
    InputState* input = enter(e.viewport);
    if (input == nullptr) return;
    input->hadInput = true;
    lastPointerPos = e.position;
    lastModifiers = e.modifiers;
    if (e.viewport->root == nullptr) return;
    ZRWidget::invokeMouseWheel(e.viewport->root, e.position, {double(e.delta.x), double(e.delta.y)}, e.modifiers);
}

void PlatformIO::_invokeMouseLeave(Viewport* vp) {
    InputState* input = enter(vp);
    if (input == nullptr) return;
    input->hadInput = true;
    // Another viewport may have taken the hover before this leave arrives; its claim must not be
    // wiped.
    if (input->hoverViewport == vp->handle) input->hoverViewport = kNoViewport;
    // During a capture the pointer may leave the window while the drag goes on, so hover and
    // tooltips are left alone.
    if (vp->root == nullptr || ZRWidget::getCapturedWidget() != nullptr) return;
    ZRWidget* hovered = ZRWidget::getHoveredWidget();
    // Hover is cleared only if it lies in this viewport's tree, so a widget already hovered in
    // another window keeps it.
    if (hovered != nullptr && (hovered == vp->root || vp->root->isAncestorOf(hovered)))
        ZRWidget::setHoveredWidget(nullptr, false);
    input->tooltips().killTooltips();
    input->tooltips().deleteAllMessages();
    lastPointerPos = {};
}

void PlatformIO::_invokeTouch(const InputEvent& e) {
    Viewport* vp = e.viewport;
    // Only a touch going down or moving claims the hover for its viewport. Lifting or cancelling
    // one must not bring it back.
    const bool entering = e.kind == InputEvent::TouchDown || e.kind == InputEvent::TouchMove;
    if (entering) setMouseTarget(vp);
    InputState* input = enter(vp);
    if (input == nullptr) return;
    input->hadInput = true;
    ZRWidget* root = vp->root;
    if (entering || e.kind == InputEvent::TouchUp) lastModifiers = e.modifiers;
    if (root == nullptr) return;
    switch (e.kind) {
    case InputEvent::TouchDown: ZRWidget::invokeTouchDown(root, e.position, e.touchId, e.modifiers); break;
    case InputEvent::TouchMove: ZRWidget::invokeTouchMove(root, e.position, e.touchId, e.modifiers); break;
    case InputEvent::TouchUp: ZRWidget::invokeTouchUp(root, e.position, e.touchId, e.modifiers); break;
    case InputEvent::TouchCancelAll: ZRWidget::invokeMouseCancel(root); break;
    default: ZRWidget::invokeTouchCancel(root, e.touchId); break;
    }
}

// ---- Window handlers -------------------------------------------------------------------

void PlatformIO::_invokePlatformWindowFocusChanged(Viewport* vp, bool focused) {
    InputState* input = enter(vp);
    if (input == nullptr || input->options.ignorePlatformFocusChange) return;
    ViewportMgr& mgr = input->viewports();
    // Focus arriving at a viewport already marked active first goes through a deactivation and
    // drops the focused widget, so the activation below starts from an inactive viewport.
    if (focused && mgr.getActiveViewport() == vp) {
        mgr.setActiveViewport(vp, false);
        ZRWidget::setFocusedWidget(nullptr, 1);
    }
    mgr.setActiveViewport(vp, focused);
}

// Stops early when nothing changes, so the signal is emitted only for a real change. The new state
// is stored first, so listeners already see it.
void PlatformIO::_invokePlatformWindowVisibilityChanged(Viewport* vp, bool visible) {
    InputState* input = enter(vp);
    if (input == nullptr || vp->visible == visible) return;
    vp->visible = visible;
    if (visible) input->viewports().invalidateViewport(vp);
    vp->context->signals.viewportVisibilityChanged.emit(vp, visible);
}

// ---- Frame -----------------------------------------------------------------------------

ProcessFrameState& ProcessFrameState::instance() {
    static ProcessFrameState state;
    return state;
}

void PlatformIO::resetFrameCost() {
    frameCost = {};
}

void PlatformIO::frame() {
    const int64_t cpuStart = qk::threadCpuNs();
    Context* previous = ZRSystem::getCurrentContext();
    ProcessFrameState& process = ProcessFrameState::instance();
    // Cleared before any work, so a wake-up asked for during the frame is still seen at the end.
    // Clearing it later would lose that request.
    env.wakeRequested.store(false, std::memory_order_relaxed);
    if (bufferingEnabled) {
        // Input runs before the contexts do, so this frame already shows its effect. The replay
        // leaves buffering off, hence the line after it.
        runBuffered();
        bufferingEnabled = true;
    }
    const uint32_t counter = ++process.frameCounter;
    env.updateTime();
    env.forEachContext([counter](Context* ctx) {
        ZRSystem::setCurrentContext(ctx);
        ctx->preframe(counter);
    });
    // The largest signed 32-bit value, as the starting point for this frame. It is set after the
    // preframe pass, so a shorter wait written during that pass would be overwritten.
    process.waitTimeoutMs = 2147483647;
    env.renderStats.publish(env.frameRate, env.vgContext != nullptr ? ::vg::getStats(env.vgContext) : nullptr);
    uint32_t closing = 0, contexts = 0;
    // Only the context that last had pointer input decides the cursor; a
    // context that did not run (or is closing) leaves the plain cursor on
    // the viewport the last context named.
    const uint16_t cursorContext = mouseTargetContext;
    bool cursorKept = false;
    env.forEachContext([&](Context* ctx) {
        ZRSystem::setCurrentContext(ctx);
        ctx->frame(counter, counter < 2);
        ++contexts;
        if (ctx->closeRequested) {
            ++closing;
        } else if (ctx->handle == cursorContext) {
            cursor = process.cursorRequest;
            cursorViewport = process.cursorViewport;
            cursorKept = true;
        }
    });
    if (!cursorKept) {
        cursor = {};
        cursorViewport = contexts > 0 ? process.cursorViewport : nullptr;
    }
    closingContexts = closing;
    // With no contexts at all this is false, since 0 closing out of 0 would otherwise read as all
    // of them. With two contexts, both must ask to close.
    allContextsClosing = contexts > 0 && closing == contexts;
    // Forces frames without waiting: a count of 3 makes this frame and the next two end with a
    // wait of 0. The contexts' own counters below are only counted down here and do not touch the
    // wait.
    if (env.immediateFrames > 0) {
        process.waitTimeoutMs = 0;
        --env.immediateFrames;
    }
    env.forEachContext([](Context* ctx) {
        if (ctx->immediateFrames > 0) --ctx->immediateFrames;
    });
    // A wake-up that came during the frame needs no native call: the frame
    // ends without waiting instead.
    if (env.wakeRequested.load(std::memory_order_acquire)) {
        process.waitTimeoutMs = 0;
        env.eventLoopWaiting.store(false, std::memory_order_release);
    } else {
        env.eventLoopWaiting.store(process.waitTimeoutMs != 0, std::memory_order_release);
    }

    // Focus changes that no signal told of (a field turned read-only, a
    // window's widgets replaced) reach the native layer too.
    env.forEachContext([this](Context* ctx) { followTextFocus(ctx); });
    // The caret of the first context whose focused widget takes text.
    textInputActive = false;
    // If no context has a widget that takes text, these zeros are what remains.
    std::fill(std::begin(textInputCaret), std::end(textInputCaret), 0);
    bool found = false;
    env.forEachContext([&](Context* ctx) {
        if (found) return;
        // The focused widget is looked up through the current context, so the switch has to come
        // first.
        ZRSystem::setCurrentContext(ctx);
        ZRWidget* w = ZRWidget::getFocusedWidget();
        if (chainDying(w) || !w->wantsTextInput()) return;
        qk::RectT<int> caret = w->getTextInputCaretRectInRoot();
        ViewportMgr* mgr = ViewportMgr::instance(ctx);
        if (const Viewport* vp = mgr ? mgr->getContainingViewport(w) : nullptr) {
            const V2 size = vp->root ? vp->root->getRect().getSize() : V2{};
            // The caret is clipped to the root. For a root of 200 by 100, a caret at x 195 with
            // width 10 ends at 205 and is cut to 200, leaving width 5. One wholly outside, or
            // without area, gets width and height 0 but keeps its position, and text input still
            // counts as active.
            const bool outside = caret.right() < 1 || caret.x >= size.x || caret.bottom() < 1 || caret.y >= size.y;
            if (caret.w < 1 || caret.h < 1 || size.x < 1 || size.y < 1 || outside) {
                caret.w = caret.h = 0;
            } else {
                const int right = std::min(caret.right(), size.x), bottom = std::min(caret.bottom(), size.y);
                caret.x = std::max(caret.x, 0);
                caret.y = std::max(caret.y, 0);
                caret.w = right - caret.x;
                caret.h = bottom - caret.y;
            }
        }
        textInputActive = true;
        textInputCaret[0] = caret.x;
        textInputCaret[1] = caret.y;
        textInputCaret[2] = caret.w;
        textInputCaret[3] = caret.h;
        found = true;
    });
    // Restored even when it was null, so a frame leaves the current context as it found it.
    ZRSystem::setCurrentContext(previous);
    frameCost.addFrame(qk::threadCpuNs() - cpuStart, excludedFrameCostNs,
                       env.vgContext != nullptr ? ::vg::getStats(env.vgContext) : nullptr, process.waitTimeoutMs);
    // Time excluded from the cost counts for one frame only, so it is zeroed once it has been
    // handed over.
    excludedFrameCostNs = 0;
}

} // namespace zr
