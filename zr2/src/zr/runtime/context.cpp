/*
 * Builds a user-interface context, runs its frames and takes it down again. create() sets up the
 * managers, a main viewport and the application; initialize() connects the backend and starts the
 * application; finalize() and destroy() undo the two stages in reverse. In between, preframe()
 * advances time and settles the viewports, and frame() runs application work, styling, processing
 * and painting in a fixed order, where later steps rely on what earlier ones left. Style contexts,
 * the cursor request and the wait time are shared across the process, so a change made here can
 * reach other contexts.
 */
#include "zr/runtime/context.h"

#include "zr/animation/scroller_manager.h"
#include "zr/async/event_loop.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/input/input_state.h"
#include "zr/object/typed_object.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/containers/zr_base_window.h"
#include "zr/runtime/render_stats_window_factory.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/theme_sheet.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Makes a context current for the length of a scope.
class CurrentContextScope {
public:
    explicit CurrentContextScope(Context* ctx) : previous(ZRSystem::getCurrentContext()) {
        ZRSystem::setCurrentContext(ctx);
    }
    ~CurrentContextScope() { ZRSystem::setCurrentContext(previous); }
    CurrentContextScope(const CurrentContextScope&) = delete;
    CurrentContextScope& operator=(const CurrentContextScope&) = delete;

private:
    Context* previous;
};

// Clears a flag when the scope ends.
struct FlagScope {
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
    bool& flag;
};

// Whether the context is the last one drawing with the process's style
// context: the pictures that context uploaded live in this renderer only.
bool lastUserOfProcessStyles(const Context* ctx) {
    const ProcessEnv* env = ctx->env;
    if (env == nullptr || ctx->styleContext != env->defaultStyleContext) return false;
    bool others = false;
    // Any other context of the process counts, even one that draws with a different style context.
    env->forEachContext([&](const Context* other) { others = others || other != ctx; });
    return !others;
}

} // namespace

Context::Context(ProcessEnv* owner)
    : env(owner), animations(*this), widgetAnimations(animations),
      logger(qk::ImmutableString("Debug"), LogLevel::Debug) {}

Context::~Context() {
    // The memory sink posts to `messages`; it goes before the queue does.
    memorySink.reset();
    // A later context at the same address must not inherit this one's focus,
    // hover and capture pointers.
    WidgetContextState::forget(this);
}

Context* Context::create(ProcessEnv* env, uint16_t handle, void* userData) {
    Context* previous = ZRSystem::getCurrentContext();
    auto* ctx = new Context(env);
    ctx->handle = handle;
    ctx->instanceData = userData;
    ZRSystem::setCurrentContext(ctx);
    ctx->memorySink = std::make_unique<LogSinkMemory>(*ctx, LogLevel::Trace);
    // From the first line on, so that the log page shows what came before it.
    ctx->logger.addSink(ctx->memorySink.get(), false);
    {
        // The first UI is built without animating.
        AnimationBlocker blocker(ctx->animations);
        ctx->animations.initialize();
        ctx->widgetAnimations.initialize();
        if (env != nullptr && env->defaultStyleContext != nullptr) {
            ctx->styleContext = env->defaultStyleContext;
            // This reference is given back by release() in destroy().
            ctx->styleContext->addRef();
        }
        ViewportMgr& viewports = ctx->viewportMgr();
        if (Viewport* main = viewports.alloc()) {
            main->size = main->framebufferSize = {1200, 680};
            viewports.setMainViewport(main->handle);
        }
    }
    // Runs after the main viewport exists and while the new context is still current, so the
    // application can rely on both. The animation blocker has ended by then.
    if (env != nullptr) env->handOverApp(ctx);
    if (previous != nullptr) ZRSystem::setCurrentContext(previous);
    return ctx;
}

void Context::destroy(Context* ctx) {
    if (ctx == nullptr) return;
    Context* previous = ZRSystem::getCurrentContext();
    ZRSystem::setCurrentContext(ctx);
    ctx->destroying = true;
    // Listeners hear of the end while the application, the viewports and the input state still
    // exist; the steps below remove them in that order.
    ctx->signals.contextDestroyed.emit(ctx);
    delete ctx->app;
    ctx->app = nullptr;
    ctx->appBase = nullptr;
    // Widgets still waiting for deletion go while every state of the
    // context answers: deleting one may send events, and those look the
    // input state up.
    ctx->widgetAnimations.deletePendingWidgets();
    ctx->closer.cancelClose(nullptr);
    // Viewports and input state go while the context is current; the
    // scrollers unhook from the input state first.
    ScrollerManager::forget(ctx);
    InputState::forget(ctx);
    ctx->drawLists.resetAll();
    // Deletes what the viewports' teardown queued; no state is made for it.
    ctx->widgetAnimations.finalize();
    ctx->animations.finalize();
    ctx->drawLists.freeAll();
    ctx->memorySink->clear();
    // Has to come before release(), which may give up the last reference. While another context of
    // the process is still listed, the uploads are left alone.
    if (ctx->styleContext != nullptr && lastUserOfProcessStyles(ctx)) ctx->styleContext->forgetUploads();
    if (ctx->styleContext != nullptr) ctx->styleContext->release();
    ctx->styleContext = nullptr;
    // If the dying context was the current one, putting it back would leave a dangling pointer, so
    // there is no current context afterwards.
    ZRSystem::setCurrentContext(previous == ctx ? nullptr : previous);
    delete ctx;
}

void Context::initialize() {
    if (env != nullptr) {
        // A context without an environment keeps both pointers null, and the draw lists are then
        // initialized with a null graphics context.
        backend = env->backend;
        vgContext = env->vgContext;
    }
    logger.addSink(&debugOutSink, false);
    // The logger was built at Debug level, so messages from before this point were let through in
    // more detail than later ones.
    logger.setLevel(LogLevel::Info);
    drawLists.initialize(vgContext);
    if (Viewport* main = getMainViewport()) {
        // The root gets its real rectangle before onInitialize(), so an application that lays out
        // its window there sees the right size.
        if (main->root != nullptr) main->root->setRect(main->rootRect());
        main->needsPaint = true;
    }
    needPaint = true;
    // The system's UI fonts are the defaults before the application builds
    // its window, so that text it measures there is measured in the font it
    // is drawn in; an application that sets defaults of its own replaces them.
    FontManager::instance().resolveDefaultFontSpecs();
    if (appBase != nullptr) appBase->onInitialize();
    // Follows onInitialize() so that widgets the application has just built get their scale too.
    // On a new context rasterScale is 0, so the first positive scale counts as a change and forces
    // the update through the trees.
    invokeUIScaleUpdate(0, false);
    // Wheel and pan input reach scrollers from the first frame on, and
    // widgets can start drags.
    ScrollerManager::instance(this);
    DragDrop::installWidgetHook();
    initialized = true;
}

void Context::finalize() {
    // The application shuts down first, while the draw lists, the backend and the debug output
    // still work.
    if (appBase != nullptr) appBase->onShutdown();
    drawLists.finalize();
    initialized = false;
    backend = nullptr;
    vgContext = nullptr;
    logger.removeSink(&debugOutSink);
}

// ---- Viewports ------------------------------------------------------------------

ViewportMgr& Context::viewportMgr() const {
    // The manager lives in the input state, made on first use.
    return InputState::of(const_cast<Context*>(this))->viewports();
}

// The viewports while the input state is there: a context being destroyed
// has none once that state is gone.
ViewportMgr* Context::viewportsIfAny() const {
    InputState* input = InputState::of(const_cast<Context*>(this));
    return input != nullptr ? &input->viewports() : nullptr;
}

Viewport* Context::getMainViewport() const {
    ViewportMgr* viewports = viewportsIfAny();
    return viewports != nullptr ? viewports->getMainViewport() : nullptr;
}

Viewport* Context::findViewportOf(const ZRWidget* widget) const {
    ViewportMgr* viewports = viewportsIfAny();
    return viewports != nullptr ? viewports->getContainingViewport(widget) : nullptr;
}

bool Context::hasVisibleViewport() const {
    bool any = false;
    if (ViewportMgr* viewports = viewportsIfAny())
        viewports->forEachViewport([&any](const Viewport& v) { any |= v.visible; });
    return any;
}

void Context::markViewportsNeedPaint() {
    if (ViewportMgr* viewports = viewportsIfAny()) viewports->invalidateAllViewports();
}

void Context::markViewportsCSSDirty() {
    ViewportMgr* viewports = viewportsIfAny();
    if (viewports == nullptr) return;
    viewports->forEachViewport([](Viewport& v) {
        for (ZRWidget* w = v.root; w != nullptr; w = w->findNextDeep(v.root, 0))
            w->invalidateCSS();
    });
}

// ---- Frame ----------------------------------------------------------------------

void Context::preframe(uint32_t) {
    if (inFrame) return;
    updateTime();
    updateViewportsSize();
    updateGamepadRepeat();
    // Comes after updateViewportsSize(), which may just have destroyed the viewport that was
    // active.
    updateActiveViewport();
}

void Context::updateGamepadRepeat() {
    if (env != nullptr) env->io.updateGamepadRepeat(getMainViewport());
}

void Context::updateTime() {
    const double step = env != nullptr ? env->deltaTime : 1.0 / 60.0;
    // The clamp keeps context time moving even with a scale of 0: a step of 1/60 s then still adds
    // about 0.00017 s.
    renderDeltaTime = step * std::clamp(options.animationDurationScale, 0.01, 10.0);
    renderTime += renderDeltaTime;
}

void Context::updateViewportsSize(int) {
    ViewportMgr& mgr = viewportMgr();
    ViewportHandle doomed[ViewportMgr::kHandles];
    int count = 0;
    // Viewports due for destruction are only noted during the walk and destroyed after it, so that
    // the set does not change under forEachViewport(). Handles are kept instead of pointers
    // because a pointer could be stale by the time its turn comes.
    mgr.forEachViewport([&](Viewport& v) {
        if (v.destroyScheduled) {
            doomed[count++] = v.handle;
            return;
        }
        if (v.root == nullptr) return;
        const qk::RectT<int> r = v.rootRect();
        // Setting the rectangle only when it differs spares an unchanged viewport a repaint in
        // each frame.
        if (r != v.root->getRect()) {
            v.root->setRect(r);
            v.needsPaint = true;
        }
    });
    // The most recently activated goes first.
    std::stable_sort(doomed, doomed + count, [&mgr](ViewportHandle a, ViewportHandle b) {
        // Serials 3, 7 and 5 are put in the order 7, 5, 3.
        return mgr.getViewport(a)->activationSerial > mgr.getViewport(b)->activationSerial;
    });
    // Looked up again: destroying one may have taken others with it.
    for (int i = 0; i < count; ++i)
        mgr.destroyViewport(mgr.getViewport(doomed[i]));
}

void Context::updateActiveViewport() {
    ViewportMgr& mgr = viewportMgr();
    Viewport* active = mgr.getActiveViewport();
    if (active == mgr.lastReportedActive) return;
    Viewport* previous = mgr.lastReportedActive;
    // Stored before the signal goes out, so that a listener that leads back here does not report
    // the same change twice.
    mgr.lastReportedActive = active;
    signals.activeViewportChanged.emit(active, previous);
}

void Context::frame(uint32_t frameNumber, bool forceUIScaleUpdate) {
    if (inFrame) return;
    // A listener or message handler may call back into the frame functions. The flag makes such a
    // nested call return at once, and it is cleared however this function is left.
    FlagScope scope(inFrame);
    ++frameId;
    invokeUIScaleUpdate(frameNumber, forceUIScaleUpdate);
    if (appBase != nullptr) appBase->onFrame();
    async::EventLoop::current().tick();
    messages.processMessages();
    animations.update();
    if (scrollers.update) scrollers.update();
    // Pending deletions are done before focus, styling and processing, so those steps work on the
    // tree that remains.
    widgetAnimations.deletePendingWidgets();
    updateFocusAndHover();
    invokeCSSUpdates();
    invokeProcess();
    // Processing may have moved widgets under a mouse that stands still, so hover is looked up
    // again after it and before painting.
    reevaluateHoverIfIdle();
    invokePaint();
    updateMouseCursor();
    updateTimeout();
    // Cleared only at the end, because reevaluateHoverIfIdle() reads both flags to learn whether
    // input came since the last frame.
    hadInput = false;
    InputState::of(this)->hadInput = false;
}

void Context::invokeUIScaleUpdate(uint32_t, bool force) {
    // Starts again from 0 so that the maximum can also fall, for instance when a window moves to a
    // screen with a smaller scale.
    maxUIScale = 0;
    viewportMgr().forEachViewport([this](const Viewport& v) { maxUIScale = std::max(maxUIScale, v.effectiveUIScale()); });
    float processScale = 0;
    if (env != nullptr) {
        for (const Context* c : env->contexts)
            if (c != nullptr) processScale = std::max(processScale, c->maxUIScale);
    } else {
        processScale = maxUIScale;
    }
    // The largest scale in the process decides how finely shared pictures are rasterized: contexts
    // at 1.25 and 2 both use 2. With no viewport to ask, the result is 0 and the last raster scale
    // stays.
    if (processScale > 0) {
        if (env != nullptr)
            for (css::StyleContext* sc : env->styleContexts)
                sc->setRasterScale(processScale);
        // Each context compares with the scale it saw last, so a change caused by another
        // context's window is noticed in this one's next update. The trees are then updated even
        // though their own UI scale is the same.
        if (processScale != rasterScale) {
            rasterScale = processScale;
            force = true;
        }
    }
    viewportMgr().forEachViewport([force](Viewport& v) {
        if (v.root != nullptr) v.root->invokeUIScaleUpdate(v.effectiveUIScale(), force);
    });
}

void Context::updateFocusAndHover() {
    WidgetContextState* state = WidgetContextState::of(this);
    // While a widget holds the capture, hover is left alone even if the hovered widget is hidden.
    if (state->hovered != nullptr && state->captured == nullptr && !state->hovered->isVisibleCombined())
        ZRWidget::setHoveredWidget(nullptr, false);
    ZRWidget* focused = state->focused;
    if (focused == nullptr || focused->isVisibleCombined()) return;
    // The highest ancestor that hides the focused widget decides where the
    // focus goes: back from its parent, or nowhere when it is the root.
    const ZRWidget* highestFailing = nullptr;
    // The walk goes on to the root, so the last match is the highest. If a hidden panel holds a
    // hidden group with the focused field, the panel is found and the search for a new focus
    // starts at the panel's parent, not inside the hidden part.
    for (const ZRWidget* a = focused->getParent(); a != nullptr; a = a->getParent())
        if (a->getVisibility() != Visibility::Visible || !(a->getOpacity() > 0)) highestFailing = a;
    ZRWidget* from = highestFailing == nullptr ? focused->getParent() : highestFailing->getParent();
    if (from != nullptr && state->moveFocusSequential) {
        state->moveFocusSequential(from, FocusReason(44));
        // Any change of focus settles the matter. If the focus is still on the hidden widget, it
        // is cleared below.
        if (state->focused != focused) return;
    }
    ZRWidget::setFocusedWidget(nullptr, FocusReason(0));
}

void Context::syncRootFontSize() {
    // Waits until updateDefaultRootStyle() has seen this version of the styles; before that, the
    // root style may still hold the font size of an older one.
    if (styleContext == nullptr || styleContext->version != rootFontSeenGeneration) return;
    if (styleContext->version != rootFontSyncGeneration) rootFontSyncCount = 0;
    // The size is stored in quarter pixels: a value of 64 stands for 16 px. Zero means no size is
    // set, and the base size is then kept.
    const uint32_t quarterPx = (styleContext->rootStyle.fontWord >> 11) & 0xFFFF;
    if (quarterPx == 0 || styleContext->baseFontSize == float(quarterPx) * 0.25f) {
        rootFontSyncCount = 0;
        return;
    }
    // A theme whose root size keeps moving is corrected a few times only.
    if (rootFontSyncCount > 3) return;
    styleContext->baseFontSize = float(quarterPx) * 0.25f;
    styleContext->onCascadeInputChanged();
    ++rootFontSyncCount;
    // Read after onCascadeInputChanged(), so that a version made by the correction itself does not
    // reset the count. Four corrections in a row are possible; a version from elsewhere starts the
    // count again.
    rootFontSyncGeneration = styleContext->version;
}

void Context::invokeCSSUpdates() {
    ProcessFrameState& process = ProcessFrameState::instance();
    // The style contexts belong to the process, so only the first context to get here in a process
    // frame checks their tables.
    if (process.sharedTableCheckFrame != process.frameCounter) {
        process.sharedTableCheckFrame = process.frameCounter;
        if (env != nullptr)
            for (css::StyleContext* sc : env->styleContexts)
                if (sc->updateSharedTableGc()) sc->gcSharedTables();
    }
    // The base font size is corrected before the cascade, so that this pass already computes with
    // it.
    syncRootFontSize();
    Viewport* main = getMainViewport();
    // The main viewport is styled ahead of the others because only its root may set the shared
    // root style, as updateDefaultRootStyle() checks.
    if (main != nullptr && main->root != nullptr) main->root->invokeCSSUpdatesInternal(nullptr, FontSpec());
    viewportMgr().forEachViewport([main](Viewport& v) {
        if (&v != main && v.root != nullptr) v.root->invokeCSSUpdatesInternal(nullptr, FontSpec());
    });
}

void Context::runRootPasses(Viewport* v) {
    v->root->invokeFontUpdates();
    v->root->invokeProcess();
    if (v->root->getFlag(wflag::kNeedsPaint) || v->root->getFlag(wflag::kChildNeedsPaint)) v->needsPaint = true;
    // Layout left over after this pass asks for another frame: updateTimeout() turns wantsFrames
    // into a wait of 0.
    if (v->root->getPendingLayoutLevel() != 0) wantsFrames = true;
}

void Context::invokeProcess() {
    signals.beforeProcess.emit();
    // Done before the walk over the viewports, so that a window added here is processed in the
    // same frame.
    updateRenderStatsWindow();
    wantsFrames = false;
    viewportMgr().forEachViewport([this](Viewport& v) {
        if (v.visible && v.root != nullptr) runRootPasses(&v);
    });
}

void Context::updateRenderStatsWindow() {
    ZRWidget* shown = renderStatsWindow.get();
    if (options.showRenderStats == (shown != nullptr)) return;
    if (shown != nullptr) {
        // The pointer is cleared before close(), so the window no longer counts as shown even if
        // its deletion comes later.
        renderStatsWindow = nullptr;
        static_cast<ZRBaseWindow*>(shown)->close();
        return;
    }
    Viewport* main = getMainViewport();
    const RenderStatsWindowFactory factory = renderStatsWindowFactory();
    // Nothing is recorded when the window cannot be made yet, so the next frame tries again.
    if (main == nullptr || main->root == nullptr || factory == nullptr) return;
    ZRBaseWindow* window = factory();
    main->root->addChildRelative(window, WidgetZRel::Before, nullptr);
    window->setRect(window->getResizeToFitContentRect(0));
    renderStatsWindow = window;
}

void Context::reevaluateHoverIfIdle() {
    const WidgetContextState* state = WidgetContextState::of(this);
    const InputState* input = InputState::of(this);
    // Recent input or a capture takes precedence; the lookup is for frames in which only the
    // content can have changed.
    if (hadInput || input->hadInput || state->captured != nullptr) return;
    if (env != nullptr && env->io.mouseLockViewport != nullptr) return;
    const Viewport* hover = viewportMgr().getViewport(input->hoverViewport);
    if (hover == nullptr || hover->root == nullptr) return;
    ZRWidget* under = hover->root->getWidgetAt(input->mouse.position, true, nullptr);
    if (under != state->hovered) ZRWidget::setHoveredWidget(under, true);
}

void Context::updateMouseCursor() {
    const WidgetContextState* state = WidgetContextState::of(this);
    ZRWidget* start = state->captured != nullptr ? state->captured : state->hovered;
    MouseCursor cursor;
    Viewport* where = getMainViewport();
    // Finds the nearest widget, from the captured or else the hovered one upwards, that can take
    // input and be seen. A disabled button is passed over, so its parent's cursor shows. If none
    // qualifies, the default cursor is requested for the main viewport.
    for (ZRWidget* w = start; w != nullptr; w = w->getParent()) {
        if (w->getIgnoreInput() || w->hasState(WidgetState::Disabled) || w->isDying() ||
            w->getVisibility() != Visibility::Visible || !(w->getOpacity() > 0))
            continue;
        cursor = w->getMouseCursor();
        where = findViewportOf(w);
        break;
    }
    ProcessFrameState::instance().cursorRequest = cursor;
    ProcessFrameState::instance().cursorViewport = where;
}

void Context::updateTimeout() {
    int32_t& timeout = ProcessFrameState::instance().waitTimeoutMs;
    // Animations and pending paints keep frames coming only while some viewport is visible.
    // Without one, the deadlines below still limit the wait.
    if (hasVisibleViewport() &&
        (ProcessFrameState::instance().continuousRepaint || minPaintCount < repaintFrameCount() || needPaint || wantsFrames ||
         animations.hasRunningAnimations() || (scrollers.isAnimating && scrollers.isAnimating()))) {
        timeout = 0;
        return;
    }
    const int repeatMs = env != nullptr ? env->io.getNextGamepadRepeatTimeoutMs() : -1;
    // From here on the shared wait is only lowered, so the nearest deadline wins: from 1000 ms, a
    // repeat due in 80 ms and a timer due in 250 ms leave 80.
    if (repeatMs >= 0) timeout = std::min<int32_t>(timeout, repeatMs);
    const uint32_t timerMs = async::EventLoop::current().getNextTimerDelayMs();
    if (timerMs != async::EventLoop::kNoTimer)
        timeout = std::min<int32_t>(timeout, int32_t(std::min<uint32_t>(timerMs, 2147483647u)));
    const double fireTime = messages.getNextMessageFireTime();
    if (std::fabs(fireTime - MessageHandlerPrivate::kNothingPending) > 0x1p-52) {
        // Rounded up so that the wait does not end just short of the message: 12.3 ms becomes 13.
        // An overdue message gives 0, and the cap on the next line keeps a far-off time within the
        // integer's range.
        const double ms = std::max(0.0, std::ceil((fireTime - ZRSystem::getTime()) * 1000.0));
        timeout = std::min<int32_t>(timeout, int32_t(std::min(ms, 2147483647.0)));
    }
}

// ---- Appearance --------------------------------------------------------------

namespace {

// Sets one preference on every style context of the process; true when any
// of them had another value.
template <typename T>
bool setOnStyleContexts(ProcessEnv* env, T css::StyleContext::*field, void (css::StyleContext::*set)(T), T value) {
    bool changed = false;
    if (env == nullptr) return false;
    for (css::StyleContext* sc : env->styleContexts) {
        // A value already in force is skipped, so a platform that reports the same preference
        // again causes no restyle.
        if (sc->*field == value) continue;
        (sc->*set)(value);
        changed = true;
    }
    return changed;
}

} // namespace

void Context::applyColorScheme(css::ColorScheme scheme) {
    if (setOnStyleContexts(env, &css::StyleContext::colorScheme, &css::StyleContext::setColorScheme, scheme))
        markViewportsCSSDirty();
}

void Context::applyContrastPreference(css::ContrastPref preference) {
    if (setOnStyleContexts(env, &css::StyleContext::contrastPreference, &css::StyleContext::setContrastPreference,
                           preference))
        markViewportsCSSDirty();
}

void Context::applyReducedMotion(bool on) {
    if (setOnStyleContexts(env, &css::StyleContext::reducedMotion, &css::StyleContext::setReducedMotion, on))
        markViewportsCSSDirty();
}

void Context::updateDefaultRootStyle(ZRWidget* widget) {
    const Viewport* main = getMainViewport();
    if (styleContext == nullptr || widget == nullptr || main == nullptr || widget != main->root) return;
    if (styleContext->version == rootFontSeenGeneration) return;
    // Marked as seen before the style is looked up, so a call that leads back here returns early.
    // A version without a style is also not tried again.
    rootFontSeenGeneration = styleContext->version;
    const css::ComputedStyle* style = widget->cssStyleForState(WidgetState::None);
    if (style == nullptr) return;
    // Only the size bits are replaced; the rest of the root's font word stays. A style with no
    // size keeps the previous one.
    if ((style->fontSpec & css::kFontSizeBits) != 0)
        styleContext->rootStyle.fontWord =
            (styleContext->rootStyle.fontWord & ~css::kFontSizeBits) | (style->fontSpec & css::kFontSizeBits);
    styleContext->rootStyle.color = style->color;
    // Runs last because it takes the root style with the new size and color already in it.
    css::applyRootStyleVariables(styleContext->rootStyle, styleContext->variables);
}

} // namespace zr
