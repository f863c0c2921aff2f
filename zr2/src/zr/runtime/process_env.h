#pragma once

#include "qk/string/immutable_string.h"
#include "qk/util/atomic_ptr.h"
#include "vg/vg_context.h"
#include "zr/async/thread_pool.h"
#include "zr/graphics/image/image_manager.h"
#include "zr/graphics/image/shared_image_store.h"
#include "zr/runtime/frame_rate.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/render_stats.h"
#include "zr/styling/css/style_context.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace zr {

class BackendI;
class BackendViewportI;
class BaseApplication;
class Context;
class RendererI;
class TypedObject;

struct InitConfig {
    vg::ContextConfig* vgConfig = nullptr; // null: the built-in default
    bool stencil = true;
};

// Process-wide state behind all UI contexts (input, frame timing,
// registries, thread pool, vg context and renderer glue, context slots, style
// contexts, the app object). There is exactly one: ms_processEnv.
//
// Threads: lifetime calls and creating/freeing contexts or style contexts
// belong to the UI thread. getTime, debugOut and the wake flags may be used
// from anywhere.
class ProcessEnv {
public:
    static constexpr uint32_t kUiThreadMark = 0x78666762;
    static constexpr int kMaxContexts = 16;

    ProcessEnv();
    ~ProcessEnv();
    ProcessEnv(const ProcessEnv&) = delete;
    ProcessEnv& operator=(const ProcessEnv&) = delete;

    void initialize(BackendI* backend, RendererI* renderer, const InitConfig& config);
    void finalize();

    Context* allocContext(void* userData);
    void freeContext(Context* context);
    // The first allocated context in allocation order, null when none.
    Context* firstContext() const;
    // Calls f with every live context, in handle-list order.
    template <typename F> void forEachContext(F f) const {
        for (uint16_t i = 0; i < contextTop; ++i)
            if (Context* ctx = contexts[contextDense[i]]) f(ctx);
    }

    css::StyleContext* createStyleContext();
    void destroyStyleContext(css::StyleContext* context);
    css::SharedSheetCache* sharedSheets();

    void updateTime();
    double getTime() const;
    void dispatchOpenFiles(int count, const char* const* paths);
    void debugOut(const char* text);
    void debugOut(std::string_view text);
    void setCommandLineArgs(int argc, char** argv);

    // The sheet every developer-tools window is styled by alone: parsed and
    // sorted on first use, then shared (never owned by a style context).
    static css::StyleSheet* debugStyleSheet();

    // Context::create takes over an application object prepared here.
    void handOverApp(Context* context);

    static ProcessEnv ms_processEnv;
    static thread_local uint32_t ms_threadIndex;

    PlatformIO io;
    double lastTime = 0.0;
    double deltaTime = 1.0 / 60.0;
    FrameRate frameRate;
    vgu::DefaultAllocator allocator;
    int argc = 0;
    char** argv = nullptr;
    ImageManager imageManager;
    SharedImageStore sharedImages;
    bool resourcesLoaded = false;
    RenderStats renderStats; // published by each process frame
    Logger nullLogger{qk::ImmutableString("Null"), LogLevel::Never};
    qk::ImmutableString clipboardText;
    std::mutex clipboardMutex;
    async::ThreadPool threadPool; // starts without threads
    std::atomic<bool> eventLoopWaiting{true};
    std::atomic<bool> wakeRequested{false};
    int immediateFrames = 0;
    // Mixed into the cache keys of widget layers; a new value makes every
    // cached layer content stale.
    uint32_t layerGeneration = 0;

    // Fixed handle allocator of the context slots: a dense list of used
    // handles and a sparse map from handle to its position.
    uint16_t contextTop = 0;
    uint16_t contextDense[kMaxContexts];
    uint16_t contextSparse[kMaxContexts];
    Context* contexts[kMaxContexts] = {};

    // Read by any thread that wakes the event loop (pool workers, the audio
    // thread), set by the UI thread at start and end.
    qk::AtomicPtr<BackendI> backend;
    RendererI* renderer = nullptr;
    BackendViewportI* viewportsInterface = nullptr;
    vg::Context* vgContext = nullptr;
    ::FonsAtlas* textureAtlas = nullptr;
    uint32_t uiThreadIndex = 0;
    bool initialized = false;
    InitConfig config;
    TypedObject* app = nullptr;
    BaseApplication* appBase = nullptr;
    css::StyleContext* defaultStyleContext = nullptr;
    css::SharedSheetCache* sharedSheetCache = nullptr;
    std::vector<css::StyleContext*> styleContexts;

private:
    void releaseContextHandle(uint16_t handle);
    void installRendererBridge();
};

} // namespace zr
