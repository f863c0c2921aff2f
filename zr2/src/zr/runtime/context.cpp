#include "zr/runtime/context.h"

#include "zr/async/event_loop.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/input/input_state.h"
#include "zr/object/typed_object.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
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
    {
        // The first UI is built without animating.
        AnimationBlocker blocker(ctx->animations);
        ctx->animations.initialize();
        ctx->widgetAnimations.initialize();
        if (env != nullptr && env->defaultStyleContext != nullptr) {
            ctx->styleContext = env->defaultStyleContext;
            ctx->styleContext->addRef();
        }
        ctx->addViewport(&ctx->ownMainViewport, true);
    }
    if (env != nullptr) env->handOverApp(ctx);
    if (previous != nullptr) ZRSystem::setCurrentContext(previous);
    return ctx;
}

void Context::destroy(Context* ctx) {
    if (ctx == nullptr) return;
    Context* previous = ZRSystem::getCurrentContext();
    ZRSystem::setCurrentContext(ctx);
    ctx->signals.contextDestroyed.emit(ctx);
    delete ctx->app;
    ctx->app = nullptr;
    ctx->appBase = nullptr;
    // Viewports and input state go while the context is current.
    InputState::forget(ctx);
    ctx->drawLists.resetAll();
    ctx->widgetAnimations.finalize();
    ctx->animations.finalize();
    ctx->drawLists.freeAll();
    ctx->memorySink->clear();
    if (ctx->styleContext != nullptr) ctx->styleContext->release();
    ctx->styleContext = nullptr;
    ZRSystem::setCurrentContext(previous == ctx ? nullptr : previous);
    delete ctx;
}

void Context::initialize() {
    if (env != nullptr) {
        backend = env->backend;
        vgContext = env->vgContext;
    }
    logger.addSink(&debugOutSink, false);
    logger.setLevel(LogLevel::Info);
    drawLists.initialize(vgContext);
    if (mainViewport != nullptr) {
        if (mainViewport->root != nullptr) mainViewport->root->setRect(mainViewport->rootRect());
        mainViewport->needsPaint = true;
    }
    needPaint = true;
    if (appBase != nullptr) appBase->onInitialize();
    // Default fonts the application left unset become the system's UI fonts.
    FontManager::instance().resolveDefaultFontSpecs();
    invokeUIScaleUpdate(0, false);
    initialized = true;
}

void Context::finalize() {
    if (appBase != nullptr) appBase->onShutdown();
    drawLists.finalize();
    initialized = false;
    backend = nullptr;
    vgContext = nullptr;
    logger.removeSink(&debugOutSink);
}

// ---- Viewports ------------------------------------------------------------------

void Context::addViewport(ViewportFrameState* viewport, bool asMain) {
    if (viewport == nullptr || std::find(viewports.begin(), viewports.end(), viewport) != viewports.end()) return;
    if (asMain && mainViewport == &ownMainViewport && viewport != &ownMainViewport)
        removeViewport(&ownMainViewport);
    viewports.push_back(viewport);
    if (asMain || mainViewport == nullptr) mainViewport = viewport;
}

void Context::removeViewport(ViewportFrameState* viewport) {
    auto it = std::find(viewports.begin(), viewports.end(), viewport);
    if (it == viewports.end()) return;
    if (viewport->drawListHandle != kNoDrawList) drawLists.free(viewport->drawListHandle);
    viewport->drawListHandle = kNoDrawList;
    viewports.erase(it);
    if (mainViewport == viewport) mainViewport = viewports.empty() ? nullptr : viewports.front();
    if (hoverViewport == viewport) hoverViewport = nullptr;
    if (activeViewport == viewport) activeViewport = nullptr;
    if (reportedActiveViewport == viewport) reportedActiveViewport = nullptr;
}

ViewportFrameState* Context::findViewportOf(const ZRWidget* widget) const {
    if (widget == nullptr) return nullptr;
    const ZRWidget* root = widget->getParentRoot();
    for (ViewportFrameState* v : viewports)
        if (v->root == root) return v;
    return nullptr;
}

bool Context::hasVisibleViewport() const {
    return std::any_of(viewports.begin(), viewports.end(), [](const ViewportFrameState* v) { return v->visible; });
}

void Context::markViewportsNeedPaint() {
    for (ViewportFrameState* v : viewports)
        v->needsPaint = true;
    needPaint = true;
}

void Context::markViewportsCSSDirty() {
    for (ViewportFrameState* v : viewports) {
        for (ZRWidget* w = v->root; w != nullptr; w = w->findNextDeep(v->root, 0))
            w->invalidateCSS();
    }
}

// ---- Frame ----------------------------------------------------------------------

void Context::preframe(uint32_t) {
    if (inFrame) return;
    updateTime();
    updateViewportsSize();
    updateActiveViewport();
}

void Context::updateTime() {
    const double step = env != nullptr ? env->deltaTime : 1.0 / 60.0;
    renderDeltaTime = step * std::clamp(options.animationDurationScale, 0.01, 10.0);
    renderTime += renderDeltaTime;
}

void Context::updateViewportsSize(int) {
    std::vector<ViewportFrameState*> doomed;
    for (ViewportFrameState* v : viewports) {
        if (v->scheduledForDestroy) {
            doomed.push_back(v);
            continue;
        }
        if (v->root == nullptr) continue;
        const qk::RectT<int> r = v->rootRect();
        if (r != v->root->getRect()) {
            v->root->setRect(r);
            v->needsPaint = true;
        }
    }
    // The most recently activated goes first.
    std::stable_sort(doomed.begin(), doomed.end(), [](const ViewportFrameState* a, const ViewportFrameState* b) {
        return a->lastActivation > b->lastActivation;
    });
    for (ViewportFrameState* v : doomed) {
        if (destroyViewportHook)
            destroyViewportHook(v);
        else
            removeViewport(v);
    }
}

void Context::updateActiveViewport() {
    if (activeViewport == reportedActiveViewport) return;
    ViewportFrameState* previous = reportedActiveViewport;
    reportedActiveViewport = activeViewport;
    signals.activeViewportChanged.emit(activeViewport, previous);
}

void Context::frame(uint32_t frameNumber, bool forceUIScaleUpdate) {
    if (inFrame) return;
    FlagScope scope(inFrame);
    ++frameId;
    invokeUIScaleUpdate(frameNumber, forceUIScaleUpdate);
    if (appBase != nullptr) appBase->onFrame();
    async::EventLoop::current().tick();
    messages.processMessages();
    animations.update();
    if (scrollers.update) scrollers.update();
    widgetAnimations.deletePendingWidgets();
    updateFocusAndHover();
    invokeCSSUpdates();
    invokeProcess();
    reevaluateHoverIfIdle();
    invokePaint();
    updateMouseCursor();
    updateTimeout();
    hadInput = false;
}

void Context::invokeUIScaleUpdate(uint32_t, bool force) {
    maxUIScale = 0;
    for (const ViewportFrameState* v : viewports)
        maxUIScale = std::max(maxUIScale, v->effectiveUIScale());
    float processScale = 0;
    if (env != nullptr) {
        for (const Context* c : env->contexts)
            if (c != nullptr) processScale = std::max(processScale, c->maxUIScale);
    } else {
        processScale = maxUIScale;
    }
    if (processScale > 0) {
        if (env != nullptr)
            for (css::StyleContext* sc : env->styleContexts)
                sc->rasterScale = processScale;
        if (processScale != rasterScale) {
            rasterScale = processScale;
            force = true;
        }
    }
    for (ViewportFrameState* v : viewports)
        if (v->root != nullptr) v->root->invokeUIScaleUpdate(v->effectiveUIScale(), force);
}

void Context::updateFocusAndHover() {
    WidgetContextState* state = WidgetContextState::of(this);
    if (state->hovered != nullptr && state->captured == nullptr && !state->hovered->isVisibleCombined())
        ZRWidget::setHoveredWidget(nullptr, false);
    ZRWidget* focused = state->focused;
    if (focused == nullptr || focused->isVisibleCombined()) return;
    // The highest ancestor that hides the focused widget decides where the
    // focus goes: back from its parent, or nowhere when it is the root.
    const ZRWidget* highestFailing = nullptr;
    for (const ZRWidget* a = focused->getParent(); a != nullptr; a = a->getParent())
        if (a->getVisibility() != Visibility::Visible || !(a->getOpacity() > 0)) highestFailing = a;
    ZRWidget* from = highestFailing == nullptr ? focused->getParent() : highestFailing->getParent();
    if (from != nullptr && state->moveFocusSequential) {
        state->moveFocusSequential(from, FocusReason(44));
        if (state->focused != focused) return;
    }
    ZRWidget::setFocusedWidget(nullptr, FocusReason(0));
}

void Context::syncRootFontSize() {
    if (styleContext == nullptr || styleContext->version != rootFontSeenGeneration) return;
    if (styleContext->version != rootFontSyncGeneration) rootFontSyncCount = 0;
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
    rootFontSyncGeneration = styleContext->version;
}

void Context::invokeCSSUpdates() {
    syncRootFontSize();
    if (mainViewport != nullptr && mainViewport->root != nullptr)
        mainViewport->root->invokeCSSUpdatesInternal(nullptr, FontSpec());
    for (ViewportFrameState* v : viewports)
        if (v != mainViewport && v->root != nullptr) v->root->invokeCSSUpdatesInternal(nullptr, FontSpec());
}

void Context::runRootPasses(ViewportFrameState* v) {
    v->root->invokeFontUpdates();
    v->root->invokeProcess();
    if (v->root->getFlag(wflag::kNeedsPaint) || v->root->getFlag(wflag::kChildNeedsPaint)) v->needsPaint = true;
    if (v->root->getPendingLayoutLevel() != 0) wantsFrames = true;
}

void Context::invokeProcess() {
    signals.beforeProcess.emit();
    wantsFrames = false;
    for (ViewportFrameState* v : viewports)
        if (v->visible && v->root != nullptr) runRootPasses(v);
}

void Context::reevaluateHoverIfIdle() {
    const WidgetContextState* state = WidgetContextState::of(this);
    if (hadInput || state->captured != nullptr) return;
    if (env != nullptr && env->io.mouseLockViewport != nullptr) return;
    if (hoverViewport == nullptr || hoverViewport->root == nullptr) return;
    ZRWidget* under = hoverViewport->root->getWidgetAt(mousePosition, true, nullptr);
    if (under != state->hovered) ZRWidget::setHoveredWidget(under, true);
}

void Context::updateMouseCursor() {
    const WidgetContextState* state = WidgetContextState::of(this);
    ZRWidget* start = state->captured != nullptr ? state->captured : state->hovered;
    int cursor = 0;
    ViewportFrameState* where = mainViewport;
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
    if (hasVisibleViewport() &&
        (ProcessFrameState::instance().continuousRepaint || minPaintCount < repaintFrameCount() || needPaint || wantsFrames ||
         animations.hasRunningAnimations() || (scrollers.isAnimating && scrollers.isAnimating()))) {
        timeout = 0;
        return;
    }
    const uint32_t timerMs = async::EventLoop::current().getNextTimerDelayMs();
    if (timerMs != async::EventLoop::kNoTimer)
        timeout = std::min<int32_t>(timeout, int32_t(std::min<uint32_t>(timerMs, 2147483647u)));
    const double fireTime = messages.getNextMessageFireTime();
    if (std::fabs(fireTime - MessageHandlerPrivate::kNothingPending) > 0x1p-52) {
        const double ms = std::max(0.0, std::ceil((fireTime - ZRSystem::getTime()) * 1000.0));
        timeout = std::min<int32_t>(timeout, int32_t(std::min(ms, 2147483647.0)));
    }
}

// ---- Appearance --------------------------------------------------------------

void Context::updateDefaultRootStyle(ZRWidget* widget) {
    if (styleContext == nullptr || widget == nullptr || mainViewport == nullptr || widget != mainViewport->root)
        return;
    if (styleContext->version == rootFontSeenGeneration) return;
    rootFontSeenGeneration = styleContext->version;
    const css::ComputedStyle* style = widget->cssStyleForState(WidgetState::None);
    if (style == nullptr) return;
    if ((style->fontSpec & css::kFontSizeBits) != 0)
        styleContext->rootStyle.fontWord =
            (styleContext->rootStyle.fontWord & ~css::kFontSizeBits) | (style->fontSpec & css::kFontSizeBits);
    styleContext->rootStyle.color = style->color;
    css::applyRootStyleVariables(styleContext->rootStyle, styleContext->variables);
}

} // namespace zr
