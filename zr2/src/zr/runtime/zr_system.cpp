/*
 * Provides the static entry points to the process environment, the current context, the renderer
 * and the vg image calls. Process-wide state sits in one ProcessEnv, while the current context,
 * the current vg context and the temporary arena belong to each thread, so a thread has to set its
 * own contexts before the calls that depend on them give more than defaults. Many calls simply
 * forward, and answer with null, zero or an invalid handle when their target is absent. The arenas
 * of finished threads are freed through a pthread key, which a mutex, a flag and a generation
 * counter keep consistent.
 */
#include "zr/runtime/zr_system.h"

#include "qk/memory/arena_allocator.h"
#include "qk/string/format.h"
#include "zr/graphics/font/platform_font_list.h"
#include "zr/platform/backend_i.h"
#include "zr/platform/renderer_i.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/context.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_env.h"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <pthread.h>

namespace zr {

// The address of a static object is a constant, so this pointer is set before any dynamic
// initialisation runs.
ProcessEnv* const ZRSystem::ms_processEnv = &ProcessEnv::ms_processEnv;
// Each thread starts without a context, so setting one on the UI thread changes nothing for a
// worker.
thread_local Context* ZRSystem::ms_currentContext = nullptr;
thread_local ::vg::Context* ZRSystem::ms_currentVgContext = nullptr;

namespace {

thread_local qk::ArenaAllocator* ms_tempAllocator = nullptr;
// Kept apart from the arena, so a size chosen before the first use still applies when the arena is
// made.
thread_local uint64_t ms_tempAllocatorBlockSize = 0;
// The hook generation this thread last registered under. When it differs from the global one,
// getTempAllocator registers the arena again.
thread_local int32_t s_tempArenaWatchGen = 0;

// Held while the key is created, deleted or given a value, so no thread stores into a key that is
// being deleted.
std::mutex s_tempArenaKeyMutex;
std::atomic<bool> tempArenaHookInstalled{false};
std::atomic<int32_t> liveTempAllocatorCount{0};
// Rises with each successful installation and never falls; 0 means that no hook has been installed
// yet.
std::atomic<int32_t> tempArenaHookGeneration{0};
pthread_key_t tempArenaKey;

// pthread calls this at thread exit with the thread's value for the key, and only when that value
// is not null.
void tempArenaKeyDestructor(void* arena) {
    ZRSystem::tempArenaThreadExit(arena);
}

// The caller holds s_tempArenaKeyMutex.
void registerArenaLocked(qk::ArenaAllocator* arena) {
    if (tempArenaHookInstalled.load(std::memory_order_acquire)) pthread_setspecific(tempArenaKey, arena);
    // Recorded even when no hook is installed; otherwise the thread would miss the lock-free path
    // on each call.
    s_tempArenaWatchGen = tempArenaHookGeneration.load(std::memory_order_acquire);
}

void installHookLocked() {
    if (tempArenaHookInstalled.load(std::memory_order_acquire)) return;
    // If no key can be created, the flag stays false and the generation does not change, so a
    // later call can try again.
    const bool created = pthread_key_create(&tempArenaKey, &tempArenaKeyDestructor) == 0;
    tempArenaHookInstalled.store(created, std::memory_order_release);
    if (created) tempArenaHookGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// Debug logging on a thread without a current context (a pool thread, say)
// goes to the logger that admits nothing instead of dereferencing null.
Logger& debugLogger() {
    Context* context = ZRSystem::ms_currentContext;
    return context != nullptr ? context->logger : ZRSystem::ms_processEnv->nullLogger;
}

// A dpi of 96 is scale 1. A value of 10 at 144 dpi gives 1440 / 96 = 15, and 5 at 120 dpi gives
// 6.25, cut to 6.
int dpiScaled(int value, short dpi) {
    return value * dpi / 96;
}

} // namespace

// ---- Contexts ------------------------------------------------------------

Context* ZRSystem::createContext(void* instanceData) {
    return ms_processEnv->allocContext(instanceData);
}

void ZRSystem::destroyContext(Context* context) {
    ms_processEnv->freeContext(context);
    // This replaces the thread's current context whichever one was destroyed, so a caller that had
    // another one current must set it again.
    ms_currentContext = ms_processEnv->firstContext();
}

void ZRSystem::setCurrentContext(Context* context) {
    ms_currentContext = context;
}

Context* ZRSystem::getCurrentContext() {
    return ms_currentContext;
}

::vg::Context* ZRSystem::getCurrentVgContext() {
    return ms_currentVgContext;
}

// ---- Temporary allocator ---------------------------------------------------

qk::ArenaAllocator& ZRSystem::getTempAllocator() {
    if (ms_tempAllocator != nullptr) {
        // The usual path takes no lock: the arena exists and is registered under the current
        // generation. After a shutdown and a new installation the numbers differ, and the arena
        // must be stored under the new key to be freed at thread exit.
        if (s_tempArenaWatchGen == tempArenaHookGeneration.load(std::memory_order_acquire))
            return *ms_tempAllocator;
        std::lock_guard lock(s_tempArenaKeyMutex);
        registerArenaLocked(ms_tempAllocator);
        return *ms_tempAllocator;
    }
    ms_tempAllocator = new qk::ArenaAllocator(ms_tempAllocatorBlockSize);
    liveTempAllocatorCount.fetch_add(1, std::memory_order_acq_rel);
    // A generation of 0 means the hook was never installed. After a shutdown it is above 0, so a
    // late first use makes an arena but no new key.
    std::lock_guard lock(s_tempArenaKeyMutex);
    // A process that never ran the environment's set-up still frees the
    // arenas of finished threads.
    if (tempArenaHookGeneration.load(std::memory_order_acquire) == 0) installHookLocked();
    registerArenaLocked(ms_tempAllocator);
    return *ms_tempAllocator;
}

qk::ArenaAllocator* ZRSystem::getTempAllocatorIfExists() {
    return ms_tempAllocator;
}

// A thread that has no arena counts as empty, and asking does not create one.
bool ZRSystem::tempAllocatorIsEmpty() {
    return ms_tempAllocator == nullptr || ms_tempAllocator->getLiveCount() == 0;
}

// Affects the calling thread alone: the arena it has now, if there is one, and those it makes
// later.
void ZRSystem::setTempAllocatorBlockSize(uint64_t size) {
    ms_tempAllocatorBlockSize = size;
    if (ms_tempAllocator != nullptr) ms_tempAllocator->setBlockSize(size);
}

void ZRSystem::releaseTempAllocator() {
    qk::ArenaAllocator* arena = ms_tempAllocator;
    // An arena with live allocations is kept, since deleting it would leave their users with
    // dangling pointers.
    if (arena == nullptr || arena->getLiveCount() != 0) return;
    {
        // The key's value is cleared before the arena is deleted; otherwise the thread-exit
        // destructor would delete it a second time.
        std::lock_guard lock(s_tempArenaKeyMutex);
        if (tempArenaHookInstalled.load(std::memory_order_acquire))
            pthread_setspecific(tempArenaKey, nullptr);
        s_tempArenaWatchGen = tempArenaHookGeneration.load(std::memory_order_acquire);
    }
    liveTempAllocatorCount.fetch_sub(1, std::memory_order_acq_rel);
    delete arena;
    ms_tempAllocator = nullptr;
}

int64_t ZRSystem::getLiveTempAllocatorCount() {
    return liveTempAllocatorCount.load(std::memory_order_acquire);
}

void ZRSystem::initTempAllocatorHook() {
    std::lock_guard lock(s_tempArenaKeyMutex);
    installHookLocked();
}

void ZRSystem::shutdownTempAllocatorHook() {
    std::lock_guard lock(s_tempArenaKeyMutex);
    if (!tempArenaHookInstalled.load(std::memory_order_acquire)) return;
    // The flag falls before the key goes, both under the lock, so no later registration uses a
    // dead key. pthread_key_delete runs no destructors: running threads keep their arenas, and
    // register them again on the next use after a new installation.
    tempArenaHookInstalled.store(false, std::memory_order_release);
    pthread_key_delete(tempArenaKey);
}

void ZRSystem::tempArenaThreadExit(void* arena) {
    if (arena == nullptr || !tempArenaHookInstalled.load(std::memory_order_acquire)) return;
    // Clearing the thread's pointer lets code that runs later in the same thread exit get a new
    // arena instead of the freed one.
    if (ms_tempAllocator == arena) ms_tempAllocator = nullptr;
    liveTempAllocatorCount.fetch_sub(1, std::memory_order_acq_rel);
    delete static_cast<qk::ArenaAllocator*>(arena);
}

// ---- Thread identity, time, frames ----------------------------------------

bool ZRSystem::isUiThread() {
    const uint32_t ui = ms_processEnv->uiThreadIndex;
    // An index of 0 means that no UI thread has been recorded, and then the answer is false on
    // every thread.
    return ui != 0 && ProcessEnv::ms_threadIndex == ui;
}

double ZRSystem::getTime() {
    return ms_processEnv->getTime();
}

// Never blocks, locks or allocates (nor may the backend's wake), so the audio
// thread may call it too.
void ZRSystem::wakeMsgLoop() {
    ProcessEnv* env = ms_processEnv;
    // The request must be raised before the waiting flag is read. In the other order the loop
    // could go to sleep between the two steps without having seen it.
    env->wakeRequested.store(true, std::memory_order_release);
    // A read-modify-write, not a plain read: it orders against the frame
    // loop's "about to wait" store, so a wake-up is never lost.
    if (!env->eventLoopWaiting.exchange(false, std::memory_order_acq_rel)) return;
    // The exchange lets through only the caller that changed the flag from true to false, so
    // several wake-ups during one wait reach the backend once.
    if (BackendI* backend = env->backend) backend->appWakeEventLoop();
}

// The counters are only raised, not added to: asking for 2 while 5 are left keeps 5. The process
// counter is raised even on a thread without a context.
void ZRSystem::requestImmediateFrames(int n) {
    if (ms_currentContext != nullptr && ms_currentContext->immediateFrames < n)
        ms_currentContext->immediateFrames = n;
    if (ms_processEnv->immediateFrames < n) ms_processEnv->immediateFrames = n;
}

bool ZRSystem::inFrame() {
    return ms_currentContext != nullptr && ms_currentContext->inFrame;
}

uint64_t ZRSystem::getFrameId() {
    return ms_currentContext != nullptr ? ms_currentContext->frameId : 0;
}

double ZRSystem::getRenderTime() {
    return ms_currentContext != nullptr ? ms_currentContext->renderTime : 0.0;
}

double ZRSystem::getRenderDeltaTime() {
    return ms_currentContext != nullptr ? ms_currentContext->renderDeltaTime : 0.0;
}

// ---- Process environment ---------------------------------------------------

PlatformIO& ZRSystem::getIO() {
    return ms_processEnv->io;
}

void ZRSystem::getCommandLine(int& argc, char**& argv) {
    argc = ms_processEnv->argc;
    argv = ms_processEnv->argv;
}

RendererI* ZRSystem::getRenderer() {
    return ms_processEnv->renderer;
}

const RenderStats& ZRSystem::getRenderStats() {
    return ms_processEnv->renderStats;
}

WidgetsReader* ZRSystem::getWidgetsReader() {
    // Built on the first call; the language makes this initialisation run once even when threads
    // race for it.
    static WidgetsReader reader;
    return &reader;
}

Logger& ZRSystem::getNullLogger() {
    return ms_processEnv->nullLogger;
}

async::ThreadPool& ZRSystem::getThreadPool() {
    return ms_processEnv->threadPool;
}

// There is one pool for the process, so asking for n threads here affects its other users too.
async::ThreadPool& ZRSystem::getThreadPool(unsigned n) {
    ms_processEnv->threadPool.ensureThreads(n);
    return ms_processEnv->threadPool;
}

// ---- Current context ---------------------------------------------------------

ContextOptions& ZRSystem::getOptions() {
    if (ms_currentContext != nullptr) return ms_currentContext->options;
    // Without a context: the default options, fresh on every call, so that a
    // caller that writes to them changes nothing anyone else reads.
    thread_local ContextOptions defaults;
    // The same object is reset each time, so a reference kept from an earlier call on this thread
    // loses what was written through it.
    defaults = ContextOptions{};
    return defaults;
}

// The context must not be null; unlike the overload above, this one has no defaults to fall back
// on.
ContextOptions& ZRSystem::getOptions(Context* context) {
    return context->options;
}

Logger& ZRSystem::getLogger() {
    return debugLogger();
}

LogSinkMemory* ZRSystem::getMemoryLogSink() {
    return ms_currentContext != nullptr ? ms_currentContext->memorySink.get() : nullptr;
}

BaseApplication* ZRSystem::getApp() {
    return ms_currentContext != nullptr ? ms_currentContext->appBase : nullptr;
}

void* ZRSystem::getInstanceData() {
    return ms_currentContext != nullptr ? ms_currentContext->instanceData : nullptr;
}

void ZRSystem::closeAppInstance() {
    // The main window closes through the platform's close path, so close
    // vetoes apply; without one the instance quits.
    if (Viewport* main = getMainViewport()) return getIO().invokePlatformWindowClose(main);
    quitAppInstance();
}

void ZRSystem::quitAppInstance() {
    if (ms_currentContext == nullptr) return; // no instance to quit
    ms_currentContext->quitRequested = true;
    // The flag alone would go unnoticed while the event loop sleeps, so the backend is woken to
    // look at it.
    if (BackendI* backend = ms_processEnv->backend) backend->appWakeEventLoop();
}

int ZRSystem::getPixelsPerLine(short dpi) {
    return dpiScaled(getOptions().pixelsPerLine, dpi);
}

int ZRSystem::getPanThreshold(PanningSource source, short dpi) {
    switch (source) {
    case PanningSource::Mouse:
        return dpiScaled(getOptions().mousePanThreshold, dpi);
    case PanningSource::Touch:
        return dpiScaled(getOptions().touchPanThreshold, dpi);
    default:
        // Other sources have no threshold, so a pan from them need not cover a distance first.
        return 0;
    }
}

// Settings 1, 2 and 3 give 0, 1 and 2. Any other setting, or a thread without a context, gives 2.
int configuredTextPixelSnap() {
    const Context* context = ZRSystem::ms_currentContext;
    const int setting = context != nullptr ? context->options.textPixelSnap : 0;
    return setting >= 1 && setting <= 3 ? setting - 1 : 2;
}

// Differs from the function above only when no valid setting exists: the dpi then decides, so 96
// and 120 give 2, while 144 (scale 1.5) and 192 give 1.
int viewportTextPixelSnap(unsigned short dpi) {
    const Context* context = ZRSystem::ms_currentContext;
    const int setting = context != nullptr ? context->options.textPixelSnap : 0;
    if (setting >= 1 && setting <= 3) return setting - 1;
    return dpi < 144 ? 2 : 1;
}

// ---- Clipboard -----------------------------------------------------------------

void ZRSystem::setClipboardText(std::string_view text) {
    PlatformIO& io = ms_processEnv->io;
    // With a platform hook the text goes there alone and the process's own copy is left as it was.
    // getClipboardText makes the same kind of choice, so the set and get hooks have to be
    // installed together for a text to be read back.
    if (io.setClipboardTextFn != nullptr) {
        io.setClipboardTextFn(io.clipboardUser, text);
        return;
    }
    std::lock_guard lock(ms_processEnv->clipboardMutex);
    ms_processEnv->clipboardText = qk::ImmutableString(text);
}

void ZRSystem::setClipboardFiles(std::string_view text, std::string_view uriList) {
    PlatformIO& io = ms_processEnv->io;
    // A platform without support for files still gets the text, and the list of URIs is dropped.
    if (io.setClipboardFilesFn == nullptr) {
        setClipboardText(text);
        return;
    }
    io.setClipboardFilesFn(io.clipboardUser, text, uriList);
}

qk::ImmutableString ZRSystem::getClipboardText() {
    PlatformIO& io = ms_processEnv->io;
    if (io.getClipboardTextFn != nullptr) return io.getClipboardTextFn(io.clipboardUser);
    // The returned string is made before the lock is released, so a concurrent setClipboardText
    // cannot change it halfway.
    std::lock_guard lock(ms_processEnv->clipboardMutex);
    return ms_processEnv->clipboardText;
}

// onText may run before this returns: when there is no request hook, when the platform knows the
// text at once or when it has none to give. Callers must therefore be ready for the answer before
// they ask.
void ZRSystem::requestClipboardText(size_t maxBytes, ClipboardTextReads::Receiver onText) {
    PlatformIO& io = ms_processEnv->io;
    if (io.requestClipboardTextFn != nullptr) {
        // The answer runs in the asking context, unless that one is gone.
        Context* asking = ms_currentContext;
        auto inContext = [asking, onText = std::move(onText)](const ClipboardTextResult& result) mutable {
            // The remembered pointer is only compared with the live contexts until a match is
            // found, because it may refer to a destroyed one by now. A request made without a
            // context counts as live.
            bool live = asking == nullptr;
            ms_processEnv->forEachContext([&](Context* ctx) { live |= ctx == asking; });
            if (!live) return;
            // The answer can arrive while another context is current, so that one is put back
            // after the callback.
            Context* previous = ms_currentContext;
            setCurrentContext(asking);
            onText(result);
            setCurrentContext(previous);
        };
        // Registered before the platform is asked, so the id is already valid if the answer comes
        // during that call.
        const uint64_t id = io.clipboardReads.add(std::move(inContext));
        std::string known;
        const ClipboardTextAsk asked = io.requestClipboardTextFn(io.clipboardUser, id, maxBytes, known);
        if (asked == ClipboardTextAsk::Asked) return;
        // No later answer will come, so the request is completed here under its id, which also
        // runs the context switch above. When the text is unavailable the status is set to Failed,
        // whatever the bounding returned.
        ClipboardTextResult now = boundedClipboardText(known, maxBytes);
        if (asked == ClipboardTextAsk::Unavailable) now.status = ClipboardTextStatus::Failed;
        io.clipboardReads.answer(id, now);
        return;
    }
    const qk::ImmutableString text = getClipboardText();
    onText(boundedClipboardText(text.view(), maxBytes));
}

// ---- Textures ------------------------------------------------------------------

TextureHandle ZRSystem::createTexture(unsigned short width, unsigned short height,
                                      const unsigned char* pixels, TextureFormat format, TextureFlags flags) {
    // BC7 packs blocks of 4 by 4 pixels, so both sides must be multiples of 4: 64 by 32 passes, 66
    // by 32 does not. Such a texture also cannot be made empty and filled later, as null pixels
    // are refused.
    if (format == kTextureFormatBC7) {
        const bool blockAligned = width % 4 == 0 && height % 4 == 0;
        if (pixels == nullptr || !blockAligned || !isTextureFormatSupported(format)) return kInvalidTexture;
    }
    ::vg::Context* context = ms_currentVgContext;
    if (context == nullptr) return kInvalidTexture;
    // The cast needs the values of TextureFormat and vg's ImageFormat to stay in step; a format
    // added to one must have the same number in the other.
    return ::vg::createImage(context, width, height, flags, static_cast<::vg::ImageFormat>(format), pixels);
}

TextureHandle ZRSystem::createTexture(qk::Vec2T<int> size, const unsigned char* pixels, TextureFormat format,
                                      TextureFlags flags) {
    // Both components have to lie between 0 and 65535, since the casts keep just 16 bits.
    return createTexture(static_cast<unsigned short>(size.x), static_cast<unsigned short>(size.y), pixels,
                         format, flags);
}

void ZRSystem::updateTexture(TextureHandle handle, int x, int y, int width, int height,
                             const unsigned char* pixels) {
    if (::vg::Context* context = ms_currentVgContext)
        ::vg::updateImage(context, handle, x, y, width, height, pixels);
}

void ZRSystem::updateTexture(TextureHandle handle, int x, int y, int width, int height,
                             const unsigned char* pixels, unsigned stride) {
    if (::vg::Context* context = ms_currentVgContext) {
        ::vg::updateImage(context, handle, x, y, width, height, pixels, static_cast<int>(stride));
    }
}

bool ZRSystem::destroyTexture(TextureHandle handle) {
    ::vg::Context* context = ms_currentVgContext;
    // Without a vg context there is nothing to destroy through, and that counts as success; false
    // comes only from vg itself.
    return context == nullptr || ::vg::destroyImage(context, handle);
}

bool ZRSystem::isTextureValid(TextureHandle handle) {
    ::vg::Context* context = ms_currentVgContext;
    return context != nullptr && ::vg::isImageLive(context, handle);
}

// A size of 0 by 0 stands for each kind of failure: an invalid handle, no vg context or an image
// that vg cannot measure.
qk::Vec2T<int> ZRSystem::getTextureSize(TextureHandle handle) {
    ::vg::Context* context = ms_currentVgContext;
    uint16_t width = 0;
    uint16_t height = 0;
    if (handle == kInvalidTexture || context == nullptr ||
        !::vg::getImageSize(context, handle, &width, &height)) {
        return {0, 0};
    }
    return {width, height};
}

int ZRSystem::maxTextures() {
    ::vg::Context* context = ms_currentVgContext;
    return context != nullptr ? ::vg::maxImages(context) : 0;
}

bool ZRSystem::isTextureFormatSupported(TextureFormat format) {
    const RendererI* renderer = ms_processEnv->renderer;
    // With no renderer no format is supported, so createTexture refuses BC7 then even if a vg
    // context is set.
    return renderer != nullptr && renderer->supportsTextureFormat(format);
}

uint16_t ZRSystem::createRenderTarget(const RenderTargetSpec& spec) {
    RendererI* renderer = ms_processEnv->renderer;
    // Without a renderer the result is 0xFFFF, here and in the other calls that create renderer
    // objects, so callers must test for that value and not for 0.
    return renderer != nullptr ? renderer->createRenderTarget(spec) : 0xFFFF;
}

bool ZRSystem::destroyRenderTarget(uint16_t target) {
    RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr && renderer->destroyRenderTarget(target);
}

bool ZRSystem::resizeRenderTarget(uint16_t target, uint16_t width, uint16_t height) {
    RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr && renderer->resizeRenderTarget(target, width, height);
}

qk::Vec2T<int> ZRSystem::getRenderTargetSize(uint16_t target) {
    const RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr ? renderer->getRenderTargetSize(target) : qk::Vec2T<int>{0, 0};
}

TextureHandle ZRSystem::renderTargetTexture(uint16_t target) {
    const RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr ? renderer->getRenderTargetTexture(target) : kInvalidTexture;
}

bool ZRSystem::renderTargetTextureFlippedY() {
    const RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr && renderer->renderTargetTextureFlippedY();
}

int ZRSystem::shaderLanguage() {
    const RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr ? renderer->shaderLanguage() : 0;
}

void ZRSystem::renderDrawListToTarget(DrawList* list, uint16_t target, qk::Vec2T<int> size, float scale,
                                      uint32_t clearColor, bool clear) {
    RendererI* renderer = ms_processEnv->renderer;
    if (renderer == nullptr) return;
    // A zero on either side selects the target's full size: 0 by 200 draws at the size of the
    // whole target, not as a strip.
    if (size.x == 0 || size.y == 0) size = renderer->getRenderTargetSize(target);
    renderer->renderDrawListToTarget(list, target, size, scale, qk::Color(clearColor), clear);
}

uint16_t ZRSystem::createPostShader(const PostShaderSpec& spec) {
    RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr ? renderer->createPostShader(spec) : 0xFFFF;
}

bool ZRSystem::destroyPostShader(uint16_t shader) {
    RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr && renderer->destroyPostShader(shader);
}

void ZRSystem::applyPostShader(const PostShaderApply& apply) {
    if (RendererI* renderer = ms_processEnv->renderer) renderer->applyPostShader(apply);
}

uint16_t ZRSystem::createGpuBuffer(uint32_t size) {
    RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr ? renderer->createGpuBuffer(size) : 0xFFFF;
}

bool ZRSystem::destroyGpuBuffer(uint16_t buffer) {
    RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr && renderer->destroyGpuBuffer(buffer);
}

void ZRSystem::updateGpuBuffer(uint16_t buffer, const void* data, uint32_t size, uint32_t offset) {
    // Without a renderer the data is dropped, not kept for later.
    if (RendererI* renderer = ms_processEnv->renderer) renderer->updateGpuBuffer(buffer, data, size, offset);
}

uint16_t ZRSystem::createComputeShader(const ComputeShaderSpec& spec) {
    RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr ? renderer->createComputeShader(spec) : 0xFFFF;
}

bool ZRSystem::destroyComputeShader(uint16_t shader) {
    RendererI* renderer = ms_processEnv->renderer;
    return renderer != nullptr && renderer->destroyComputeShader(shader);
}

void ZRSystem::dispatchCompute(const ComputeDispatch& dispatch) {
    if (RendererI* renderer = ms_processEnv->renderer) renderer->dispatchCompute(dispatch);
}

namespace {

// Never destroyed with the static objects: its watch timer lives on the UI
// thread's event loop, which may be gone when they are destroyed at exit.
PlatformFontList*& platformFontListSlot() {
    // The slot is returned by reference, so releasePlatformFontList can empty it and
    // getPlatformFontList can fill it again.
    static PlatformFontList* list = new PlatformFontList;
    return list;
}

} // namespace

PlatformFontList& ZRSystem::getPlatformFontList() {
    PlatformFontList*& list = platformFontListSlot();
    // The slot is null only after a release; a later request then starts over with a new list.
    if (list == nullptr) list = new PlatformFontList;
    return *list;
}

void ZRSystem::releasePlatformFontList() {
    PlatformFontList*& list = platformFontListSlot();
    if (list == nullptr) return;
    // Its timers went with the loop; asking this thread's loop to clear them
    // would make one here.
    list->quasiMonoTimerId = 0;
    list->platformInitialized = false;
    delete list;
    // Null marks the list as released, so a second release does nothing.
    list = nullptr;
}

::FonsAtlas* ZRSystem::getTextureAtlas() {
    return ms_processEnv->textureAtlas;
}

ImageManager& ZRSystem::getImageManager() {
    return ms_processEnv->imageManager;
}

SharedImageStore& ZRSystem::getSharedImages() {
    return ms_processEnv->sharedImages;
}

bool ZRSystem::openFileExplorerAt(std::string_view) {
    return false;
}

bool ZRSystem::openWebBrowserAt(std::string_view) {
    return false;
}

// ---- Debug output and logging ------------------------------------------------------

void ZRSystem::debugOut(const char* text) {
    ms_processEnv->debugOut(text);
}

void ZRSystem::debugOut(std::string_view text) {
    ms_processEnv->debugOut(text);
}

// Formats into a local string and sends it to debugOut, past the logger; the debugLog functions go
// through the logger and its levels.
void ZRSystem::debugPrintf(const char* format, ...) {
    qk::ImmutableString text;
    va_list args;
    va_start(args, format);
    qk::vsPrintf(text, format, args);
    va_end(args);
    debugOut(text.data());
}

// The view's text must be zero-terminated where it ends: only its start is
// handed to the formatter.
void ZRSystem::debugPrintf(std::string_view format, ...) {
    qk::ImmutableString text;
    va_list args;
    va_start(args, format);
    qk::vsPrintf(text, format.data(), args);
    va_end(args);
    debugOut(text.data());
}

void ZRSystem::debugLog(const char* text) {
    // A null text is logged as an empty one.
    debugLogger().log(LogLevel::Debug, qk::ImmutableString(text ? text : ""));
}

void ZRSystem::debugLog(std::string_view text) {
    debugLogger().log(LogLevel::Debug, qk::ImmutableString(text));
}

void ZRSystem::debugLogPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The arguments are passed on unformatted, which leaves the formatting to the logger.
    debugLogger().logvPrintf(LogLevel::Debug, format, args);
    va_end(args);
}

void ZRSystem::debugLogLinePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    debugLogger().logLinevPrintf(LogLevel::Debug, format, args);
    va_end(args);
}

// As in debugPrintf, the view must be zero-terminated at its end, because its length is not passed
// on.
void ZRSystem::debugLogPrintf(std::string_view format, ...) {
    va_list args;
    va_start(args, format);
    debugLogger().logvPrintf(LogLevel::Debug, format.data(), args);
    va_end(args);
}

void ZRSystem::debugLogLinePrintf(std::string_view format, ...) {
    va_list args;
    va_start(args, format);
    debugLogger().logLinevPrintf(LogLevel::Debug, format.data(), args);
    va_end(args);
}

void zrDebugOut(const char* text) {
    ZRSystem::debugOut(text);
}

// Formats here again because variable arguments cannot be handed on to another function that takes
// an ellipsis, only to one that takes a va_list.
void zrDebugPrintf(const char* format, ...) {
    qk::ImmutableString text;
    va_list args;
    va_start(args, format);
    qk::vsPrintf(text, format, args);
    va_end(args);
    ZRSystem::debugOut(text.data());
}

void zrDebugLog(const char* text) {
    ZRSystem::debugLog(text);
}

void zrDebugLogPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Goes straight to the logger of the calling thread's context, as ZRSystem::debugLogPrintf
    // does.
    debugLogger().logvPrintf(LogLevel::Debug, format, args);
    va_end(args);
}

void zrDebugLogLinePrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    debugLogger().logLinevPrintf(LogLevel::Debug, format, args);
    va_end(args);
}

} // namespace zr
