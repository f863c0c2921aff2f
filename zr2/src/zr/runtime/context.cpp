#include "zr/runtime/context.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/input/input_state.h"
#include "zr/object/typed_object.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"

namespace zr {

Context::Context(ProcessEnv* env) : env(env), logger(qk::ImmutableString("Debug"), LogLevel::Debug) {}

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
    if (env != nullptr) env->handOverApp(ctx);
    if (previous != nullptr) ZRSystem::setCurrentContext(previous);
    return ctx;
}

void Context::destroy(Context* ctx) {
    if (ctx == nullptr) return;
    Context* previous = ZRSystem::getCurrentContext();
    ZRSystem::setCurrentContext(ctx);
    delete ctx->app;
    ctx->app = nullptr;
    ctx->appBase = nullptr;
    // Viewports and input state go while the context is current.
    InputState::forget(ctx);
    ctx->memorySink->clear();
    ZRSystem::setCurrentContext(previous == ctx ? nullptr : previous);
    delete ctx;
}

void Context::initialize() {
    logger.addSink(&debugOutSink, false);
    logger.setLevel(LogLevel::Info);
    // Default fonts the application left unset become the system's UI fonts.
    FontManager::instance().resolveDefaultFontSpecs();
    initialized = true;
}

void Context::finalize() {
    initialized = false;
    logger.removeSink(&debugOutSink);
}

} // namespace zr
