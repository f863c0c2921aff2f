#include "zr/runtime/process_env.h"

#include "zr/async/event_loop.h"
#include "zr/file/file_system_watcher.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/image/animated_image.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/platform/backend_i.h"
#include "zr/platform/renderer_i.h"
#include "zr/resource/language/language.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/css_font_families.h"
#include "zr/runtime/css_style_environment.h"
#include "zr/runtime/framework_resources.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/theme_sheet.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace zr {

ProcessEnv ProcessEnv::ms_processEnv;
thread_local uint32_t ProcessEnv::ms_threadIndex = 0;

namespace {

constexpr uint16_t kFreeSlot = 0xFFFF;

// How long the end waits for the workers' tasks under way once their
// windows are gone: those that watch for their end stop within a file or
// an entry. One still inside a system call after that (a disk that stopped
// answering) is left to run on by itself rather than hold the program.
constexpr std::chrono::milliseconds kWorkerStopBound{500};

void repaintWidget(ZRWidget* widget) {
    widget->invalidate();
}

vg::ContextConfig makeVgDefaultConfig() {
    vg::ContextConfig c;
    c.maxGradients = 256;
    c.maxImagePatterns = 2048;
    c.maxStateStackSize = 256;
    c.maxImages = 8192;
    c.maxVBVertices = 32768;
    c.maxCommandListDepth = 64;
    c.maxSyncCacheBuildsPerFrame = 1;
    c.layerAcquire = &LayerPool::acquireCallback;
    return c;
}
vg::ContextConfig vgDefaultConfig = makeVgDefaultConfig();

// The vector renderer's backend: each call receives the renderer as user
// pointer and forwards to it.
void* vgCreateTexture(void* user, const vg::Image& image, const unsigned char* pixels) {
    return static_cast<RendererI*>(user)->createTexture(image, pixels);
}
void vgDestroyTexture(void* user, void* texture) {
    static_cast<RendererI*>(user)->destroyTexture(texture);
}
bool vgUpdateTexture(void* user, const vg::Image& image, int x, int y, int w, int h, int stride,
                     const unsigned char* pixels) {
    static_cast<RendererI*>(user)->updateTexture(image, x, y, w, h, stride, pixels);
    return true;
}
uint32_t vgGetMaxTextureSize(void* user) {
    return static_cast<uint32_t>(static_cast<RendererI*>(user)->getMaxTextureSize());
}
void vgRender(void* user, vg::Context* ctx) {
    static_cast<RendererI*>(user)->render(ctx);
}
void vgDestroyBuffers(void* user, vg::Context* ctx) {
    static_cast<RendererI*>(user)->destroyBuffers(ctx);
}
void* vgCreateMesh(void* user, vg::MeshData& mesh) {
    return static_cast<RendererI*>(user)->createMesh(mesh);
}
void vgDestroyMesh(void* user, void* mesh) {
    static_cast<RendererI*>(user)->destroyMesh(mesh);
}

// The environment whose renderer context the bridge serves: the process's
// own, unless a test builds one of its own.
std::atomic<ProcessEnv*> s_bridgeEnv{&ProcessEnv::ms_processEnv};

// Never loses a job: after the pool has shut down it runs inline.
void vgRunAsync(void*, void (*fn)(void*), void* arg) {
    ProcessEnv* env = s_bridgeEnv.load(std::memory_order_acquire);
    const bool queued = env->threadPool.enqueue(async::MoveOnlyFunction<void()>([fn, arg] { fn(arg); }));
    if (!queued) fn(arg);
}

void destroyOwnedStyleContext(void* owner, css::StyleContext* context) {
    static_cast<ProcessEnv*>(owner)->destroyStyleContext(context);
}

} // namespace

ProcessEnv::ProcessEnv() : io(*this) {
    for (uint16_t i = 0; i < kMaxContexts; ++i) {
        contextDense[i] = i;
        contextSparse[i] = kFreeSlot;
    }
    defaultStyleContext = createStyleContext();
    defaultStyleContext->addRef();
    vg::kAlignedCommandHeaderSize = 16;
}

ProcessEnv::~ProcessEnv() {
    // Pool tasks still running at exit post results and wake the loop through
    // this object: let them finish while every member is still whole.
    threadPool.shutdown();
    // The last reference to the default context destroys it; contexts still
    // referenced elsewhere stay alive for whoever holds them.
    if (defaultStyleContext != nullptr) defaultStyleContext->release();
    defaultStyleContext = nullptr;
    styleContexts.clear();
    delete sharedSheetCache;
}

void ProcessEnv::initialize(BackendI* newBackend, RendererI* newRenderer, const InitConfig& newConfig) {
    if (ms_threadIndex == 0) ms_threadIndex = kUiThreadMark;
    uiThreadIndex = ms_threadIndex;
    ZRSystem::setTempAllocatorBlockSize(0x80000);
    ZRSystem::initTempAllocatorHook();
    backend = newBackend;
    renderer = newRenderer;
    config = newConfig;
    io.applyRendererCaps(renderer, backend != nullptr ? backend->appRequiredRendererViewportCap() : 0);
    viewportsInterface =
        io.platformWindowsAllowed && backend != nullptr ? backend->appGetViewportsInterface() : nullptr;
    if (ApplicationFactory* factory = ApplicationFactory::getFirst()) {
        app = factory->createApp(nullptr);
        appBase = typedCast<BaseApplication>(app);
        if (appBase != nullptr) appBase->onConfigureProcessInit(config);
    }
    async::EventLoop::current();
    async::EventLoop::init();
    VirtualFileSystem::instance().initialize();
    FontManager::instance().initialize();
    installFontGlyphBaker();
    installCssFontFamilies();
    installCssStyleEnvironment(this);
    // Every UI context starts from the shared style context, so the theme
    // put there reaches all of them; application sheets come later.
    registerFrameworkResources("/resources");
    css::installDefaultStyleSheet(defaultStyleContext);
    vgContext =
        vg::createContext(&allocator, config.vgConfig != nullptr ? config.vgConfig : &vgDefaultConfig);
    textureAtlas = vgContext->atlas;
    installRendererBridge();
    if (renderer == nullptr || (renderer->getCapabilities() & RendererI::kCapOffscreenLayers) == 0) {
        vgContext->config.layerAcquire = nullptr;
        vgContext->config.layerAcquireUser = nullptr;
    }
    vgContext->config.renderTargetFlippedY = renderer != nullptr && renderer->renderTargetTextureFlippedY();
    ZRSystem::ms_currentVgContext = vgContext;
    vg::frame(vgContext);
    registerDefaultWidgets();
    AnimatedImage::invalidateWidget = &repaintWidget;
    initialized = true;
}

void ProcessEnv::installRendererBridge() {
    vg::Backend bridge;
    bridge.userData = renderer;
    // Without a renderer only background work is forwarded.
    if (renderer != nullptr) {
        bridge.createTexture = vgCreateTexture;
        bridge.destroyTexture = vgDestroyTexture;
        bridge.updateTexture = vgUpdateTexture;
        bridge.getMaxTextureSize = vgGetMaxTextureSize;
        bridge.render = vgRender;
        bridge.destroyBuffers = vgDestroyBuffers;
        bridge.createMesh = vgCreateMesh;
        bridge.destroyMesh = vgDestroyMesh;
    }
    bridge.runAsync = vgRunAsync;
    s_bridgeEnv.store(this, std::memory_order_release);
    vg::setBackend(vgContext, &bridge);
}

void ProcessEnv::finalize() {
    LayerPool::instance().shutdown();
    delete app;
    app = nullptr;
    appBase = nullptr;
    // The program's widgets are gone, and with them whatever watched a
    // folder: a plug-in's last instance leaves no watcher thread behind.
    FileSystemWatcher::instance().stop();
    const bool workersEnded = threadPool.shutdownWithin(kWorkerStopBound);
    defaultStyleContext->reset();
    delete sharedSheetCache;
    sharedSheetCache = nullptr;
    resourcesLoaded = false;
    imageManager.destroyTextures();
    sharedImages.clear();
    s_bridgeEnv.store(&ms_processEnv, std::memory_order_release);
    if (vgContext != nullptr) {
        // Without a renderer the bridge would forward to nothing.
        if (renderer != nullptr) vg::removeBackend(vgContext);
        ZRSystem::ms_currentVgContext = nullptr;
        vg::destroyContext(vgContext);
    }
    clearCssFontFamilies();
    clearCssStyleEnvironment();
    AnimatedImage::invalidateWidget = nullptr;
    FontManager::instance().finalize();
    Language::instance().finalize();
    // A worker left behind may still be inside one of the file systems.
    if (workersEnded) VirtualFileSystem::instance().shutdown();
    io.reset();
    ZRSystem::releaseTempAllocator();
    ZRSystem::shutdownTempAllocatorHook();
    backend = nullptr;
    renderer = nullptr;
    viewportsInterface = nullptr;
    vgContext = nullptr;
    textureAtlas = nullptr;
    uiThreadIndex = 0;
    initialized = false;
}

Context* ProcessEnv::allocContext(void* userData) {
    if (contextTop >= kMaxContexts) return nullptr;
    const uint16_t handle = contextDense[contextTop];
    contextSparse[handle] = contextTop;
    ++contextTop;
    Context* context = Context::create(this, handle, userData);
    if (context == nullptr) {
        releaseContextHandle(handle);
        return nullptr;
    }
    contexts[handle] = context;
    return context;
}

void ProcessEnv::freeContext(Context* context) {
    if (context == nullptr) return;
    if (ZRSystem::ms_currentContext == context) ZRSystem::ms_currentContext = nullptr;
    const uint16_t handle = context->handle;
    Context::destroy(context);
    contexts[handle] = nullptr;
    releaseContextHandle(handle);
}

void ProcessEnv::releaseContextHandle(uint16_t handle) {
    const uint16_t position = contextSparse[handle];
    if (position == kFreeSlot) return;
    const uint16_t last = contextDense[contextTop - 1];
    contextDense[position] = last;
    contextSparse[last] = position;
    contextDense[contextTop - 1] = handle;
    contextSparse[handle] = kFreeSlot;
    --contextTop;
}

Context* ProcessEnv::firstContext() const {
    return contextTop > 0 ? contexts[contextDense[0]] : nullptr;
}

css::StyleContext* ProcessEnv::createStyleContext() {
    auto* context = new css::StyleContext;
    context->destroyOwned = &destroyOwnedStyleContext;
    context->owner = this;
    // The desktop's preferences are reported when they change, not when a
    // window opens: a context made later starts from the ones in force.
    if (defaultStyleContext != nullptr) {
        context->setColorScheme(defaultStyleContext->colorScheme);
        context->setContrastPreference(defaultStyleContext->contrastPreference);
        context->setReducedMotion(defaultStyleContext->reducedMotion);
    }
    styleContexts.push_back(context);
    return context;
}

void ProcessEnv::destroyStyleContext(css::StyleContext* context) {
    for (size_t i = 0; i < styleContexts.size(); ++i) {
        if (styleContexts[i] != context) continue;
        styleContexts[i] = styleContexts.back();
        styleContexts.pop_back();
        delete context;
        return;
    }
}

css::SharedSheetCache* ProcessEnv::sharedSheets() {
    if (sharedSheetCache == nullptr) sharedSheetCache = new css::SharedSheetCache;
    return sharedSheetCache;
}

void ProcessEnv::updateTime() {
    const double now = getTime();
    // A clock that starts again (a new backend in the same process) would
    // give a negative step, which sets the animations' time back.
    if (lastTime > 0.0) deltaTime = std::max(0.0, now - lastTime);
    lastTime = now;
    frameRate.frame(deltaTime);
}

double ProcessEnv::getTime() const {
    return backend != nullptr ? backend->appGetTime() : 0.0;
}

void ProcessEnv::dispatchOpenFiles(int count, const char* const* paths) {
    if (paths != nullptr && count > 0 && appBase != nullptr) appBase->onOpenFiles(count, paths);
}

void ProcessEnv::debugOut(const char* text) {
    if (backend != nullptr && text != nullptr) backend->appDebugOut(text);
}

void ProcessEnv::debugOut(std::string_view text) {
    debugOut(text.data());
}

void ProcessEnv::setCommandLineArgs(int newArgc, char** newArgv) {
    argc = newArgc;
    argv = newArgv;
}

void ProcessEnv::handOverApp(Context* context) {
    if (app != nullptr) {
        context->app = app;
        context->appBase = appBase;
        app = nullptr;
        appBase = nullptr;
        return;
    }
    if (ApplicationFactory* factory = ApplicationFactory::getFirst()) {
        context->app = factory->createApp(context);
        context->appBase = typedCast<BaseApplication>(context->app);
    }
}

} // namespace zr
