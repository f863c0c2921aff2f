#pragma once

#include "qk/container/function.h"
#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"
#include "zr/platform/clipboard_image.h"
#include "zr/runtime/clipboard_text_reads.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qk {
class ArenaAllocator;
}

struct FonsAtlas;

namespace vg {
struct Context;
} // namespace vg

namespace zr {

class BaseApplication;
class Context;
class ImageManager;
class ScrollerManager;
class PlatformFontList;
class SharedImageStore;
class LogSinkMemory;
class Logger;
class PlatformIO;
class ProcessEnv;
class RendererI;
struct RenderStats;
class WidgetsReader;
class DrawList;
struct RenderTargetSpec;
struct PostShaderSpec;
struct PostShaderApply;
struct ComputeShaderSpec;
struct ComputeDispatch;
struct ContextOptions;
struct ContextSignals;
struct FileDialog;
struct MessageBox;
struct MouseCursor;
class TouchState;
class ZRBaseWindow;
class ZRViewportRoot;
class ZRWidget;
struct KeyboardState;
struct MouseState;
struct Viewport;
enum class MessageBoxButton : int;

namespace async {
class ThreadPool;
}

enum class PanningSource : int { Mouse = 0, Touch = 1, Touchpad = 2 };

// Textures are the vector renderer's images: 16-bit handles, formats and
// flags as the renderer defines them.
using TextureHandle = uint16_t;
using TextureFormat = uint32_t;
using TextureFlags = uint32_t;
inline constexpr TextureHandle kInvalidTexture = 0xFFFF;
inline constexpr TextureFormat kTextureFormatBC7 = 4;

// Static facade through which framework code reaches the calling thread's
// current context, the process environment and the thread's scratch arena.
//
// Threads: the temporary-allocator functions, wakeMsgLoop, getTime,
// isUiThread and the debug output may be called from any thread; everything
// that reads the current context is for that context's UI thread.
class ZRSystem {
public:
    // Contexts.
    static Context* createContext(void* instanceData);
    static void destroyContext(Context* context);
    static void setCurrentContext(Context* context);
    static Context* getCurrentContext();
    // The thread's vector-renderer context, set while the process environment
    // has one.
    static ::vg::Context* getCurrentVgContext();

    // Per-thread temporary arena, lazily created, so always valid.
    static qk::ArenaAllocator& getTempAllocator();
    static qk::ArenaAllocator* getTempAllocatorIfExists();
    static bool tempAllocatorIsEmpty();
    // 0 means 4096; applies at once to later blocks of an existing arena.
    static void setTempAllocatorBlockSize(uint64_t size);
    // Destroys the calling thread's arena unless it holds live allocations.
    static void releaseTempAllocator();
    // Scratch arenas alive in the process, over all threads.
    static int64_t getLiveTempAllocatorCount();
    // The thread-exit hook frees a finished thread's arena. The first
    // getTempAllocator of the process installs it too, so no arena is left
    // behind by threads that started before the process environment.
    static void initTempAllocatorHook();
    static void shutdownTempAllocatorHook();
    static void tempArenaThreadExit(void* arena);

    // Thread identity, time, frames.
    static bool isUiThread();
    static double getTime();
    static void wakeMsgLoop();
    static void requestImmediateFrames(int n);
    // Without a current context: not in a frame, frame 0, times 0.
    static bool inFrame();
    static uint64_t getFrameId();
    static double getRenderTime();
    static double getRenderDeltaTime();

    // The process environment.
    static ProcessEnv* getProcessEnv() { return ms_processEnv; }
    static PlatformIO& getIO();
    static void getCommandLine(int& argc, char**& argv);
    static RendererI* getRenderer();
    // Frame rate and renderer figures as the last process frame found them.
    static const RenderStats& getRenderStats();
    static Logger& getNullLogger();
    static async::ThreadPool& getThreadPool();
    // First makes sure that at least n pool threads run.
    static async::ThreadPool& getThreadPool(unsigned n);

    // The current context. Without one: the default options, the logger that
    // admits nothing, and null for the sink, the application and the data.
    static ContextOptions& getOptions();
    static ContextOptions& getOptions(Context* context);
    static Logger& getLogger();
    static LogSinkMemory* getMemoryLogSink();
    static BaseApplication* getApp();
    static void* getInstanceData();
    static ContextSignals& getContextSignals();
    static ContextSignals& getContextSignals(Context* context);
    // 1 without a context.
    static float getUserScale();
    static float getUserScale(Context* context);
    static void setUserScale(float scale);
    static void setUserScale(Context* context, float scale);

    // Services of the current context, or of the one given. Without a
    // context each answers as a platform that does not offer it: false, an
    // empty cursor, or the callback called at once with button 0.
    static void cancelWindowClose(ZRBaseWindow* window);
    static void cancelWindowClose(Context* context, ZRBaseWindow* window);
    static bool startFileDrag(std::span<const qk::ImmutableString> paths, ZRWidget* source);
    static bool startFileDrag(Context* context, std::span<const qk::ImmutableString> paths, ZRWidget* source);
    static bool openFileDialog(const FileDialog& dialog);
    static bool openFileDialog(Context* context, const FileDialog& dialog);
    // The callback is moved into the context.
    static void showMessageBox(const MessageBox& box, ZRWidget* owner, qk::Function<void(MessageBoxButton)> callback);
    static void showMessageBox(Context* context, const MessageBox& box, ZRWidget* owner,
                               qk::Function<void(MessageBoxButton)> callback);
    static bool loadCustomMouseCursor(MouseCursor& cursor, std::string_view path);
    static bool loadCustomMouseCursor(Context* context, MouseCursor& cursor, std::string_view path);
    static void freeCustomMouseCursor(MouseCursor& cursor);
    static bool setApplicationIcon(std::string_view path);
    static bool setApplicationIcon(Context* context, std::string_view path);

    // Input state and the main viewport of the current context, or of the
    // one given; null without a context or a main viewport.
    static TouchState* getTouchState();
    static TouchState* getTouchState(Context* context);
    static KeyboardState* getKeyboardState();
    static KeyboardState* getKeyboardState(Context* context);
    static MouseState* getMouseState();
    static MouseState* getMouseState(Context* context);
    static Viewport* getMainViewport();
    static Viewport* getMainViewport(Context* context);
    static ZRViewportRoot* getMainRoot();
    static ZRViewportRoot* getMainRoot(Context* context);

    // Closes the main window as its close button would; without one, quits.
    static void closeAppInstance();
    static void quitAppInstance();

    // DPI conversions; a division by 96 truncates toward zero.
    static int getPixelsPerLine(short dpi);
    static int getPanThreshold(PanningSource source, short dpi);

    // Clipboard: the platform's hooks when installed, else a process-local text.
    static void setClipboardText(std::string_view text);
    // Copied files: `text` for people, `uriList` (text/uri-list) for
    // programs that take files; only the text where the clipboard holds text
    // alone.
    static void setClipboardFiles(std::string_view text, std::string_view uriList);
    static qk::ImmutableString getClipboardText();
    // The text without waiting for another program: onText runs once on
    // this thread, at once or in a later frame, with at most maxBytes of it
    // (whole characters) and whether it was cut or failed.
    static void requestClipboardText(size_t maxBytes, ClipboardTextReads::Receiver onText);
    // The clipboard's image through the backend; without one, none.
    static bool hasClipboardImage();
    static ClipboardImage getClipboardImage();

    // Textures, through the thread's vector-renderer context. BC7 textures
    // need pixels, sides that are multiples of 4 and a renderer that samples
    // them.
    static TextureHandle createTexture(unsigned short width, unsigned short height,
                                       const unsigned char* pixels, TextureFormat format, TextureFlags flags);
    static TextureHandle createTexture(qk::Vec2T<int> size, const unsigned char* pixels, TextureFormat format,
                                       TextureFlags flags);
    static void updateTexture(TextureHandle handle, int x, int y, int width, int height,
                              const unsigned char* pixels);
    static void updateTexture(TextureHandle handle, int x, int y, int width, int height,
                              const unsigned char* pixels, unsigned stride);
    // True without a vector-renderer context.
    static bool destroyTexture(TextureHandle handle);
    static bool isTextureValid(TextureHandle handle);
    // (0, 0) for the invalid handle or one the renderer does not know.
    static qk::Vec2T<int> getTextureSize(TextureHandle handle);
    static int maxTextures();
    static bool isTextureFormatSupported(TextureFormat format);
    static ::FonsAtlas* getTextureAtlas();

    // The process renderer's GPU resources, forwarded to it; without a
    // renderer creations give 0xFFFF, the others false or nothing, and the
    // shading language 0.
    static uint16_t createRenderTarget(const RenderTargetSpec& spec);
    static bool destroyRenderTarget(uint16_t target);
    static bool resizeRenderTarget(uint16_t target, uint16_t width, uint16_t height);
    static qk::Vec2T<int> getRenderTargetSize(uint16_t target);
    static TextureHandle renderTargetTexture(uint16_t target);
    static bool renderTargetTextureFlippedY();
    static int shaderLanguage();
    // A size with a zero part draws at the target's own size.
    static void renderDrawListToTarget(DrawList* list, uint16_t target, qk::Vec2T<int> size, float scale,
                                       uint32_t clearColor, bool clear);
    static uint16_t createPostShader(const PostShaderSpec& spec);
    static bool destroyPostShader(uint16_t shader);
    static void applyPostShader(const PostShaderApply& apply);
    static uint16_t createGpuBuffer(uint32_t size);
    static bool destroyGpuBuffer(uint16_t buffer);
    static void updateGpuBuffer(uint16_t buffer, const void* data, uint32_t size, uint32_t offset);
    static uint16_t createComputeShader(const ComputeShaderSpec& spec);
    static bool destroyComputeShader(uint16_t shader);
    static void dispatchCompute(const ComputeDispatch& dispatch);
    // The process's catalogue of installed fonts.
    static PlatformFontList& getPlatformFontList();
    // Destroys the catalogue once no event loop runs (its timer went with
    // the loop); the next getPlatformFontList makes a new one.
    static void releasePlatformFontList();
    static ImageManager& getImageManager();
    // The current context's pool of kinetic scrollers; null without a
    // current context. Defined by the scroller library.
    static ScrollerManager* getScrollerManager();
    static SharedImageStore& getSharedImages();
    // The process's one reader of widget resources.
    static WidgetsReader* getWidgetsReader();

    static bool openFileExplorerAt(std::string_view path);
    static bool openWebBrowserAt(std::string_view path);

    // Debug output; texts must be zero-terminated where they end.
    static void debugOut(const char* text);
    static void debugOut(std::string_view text);
    static void debugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void debugPrintf(std::string_view format, ...);
    // Debug logging through the current context's logger.
    static void debugLog(const char* text);
    static void debugLog(std::string_view text);
    static void debugLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void debugLogPrintf(std::string_view format, ...);
    static void debugLogLinePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void debugLogLinePrintf(std::string_view format, ...);

    static ProcessEnv* const ms_processEnv;
    static thread_local Context* ms_currentContext;
    static thread_local ::vg::Context* ms_currentVgContext;
};

// 0, 1 or 2: the configured mode when set, else by the viewport's DPI.
int viewportTextPixelSnap(unsigned short dpi);
int configuredTextPixelSnap();

void zrDebugOut(const char* text);
void zrDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void zrDebugLog(const char* text);
void zrDebugLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void zrDebugLogLinePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace zr
