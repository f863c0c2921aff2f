#pragma once

#include "qk/container/function.h"
#include "qk/container/signal.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/context_services.h"
#include "zr/runtime/log_sink_debug_out.h"
#include "zr/runtime/log_sink_memory.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/message_handler_private.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/window_closer.h"
#include "zr/widget/widget_animation_manager.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace vg {
struct Context;
}

namespace zr {

class BackendI;
class BaseApplication;
class ProcessEnv;
class TypedObject;
class ViewportMgr;
class ZRBaseWindow;
class ZRWidget;
namespace css {
class StyleContext;
enum class ColorScheme : uint8_t;
enum class ContrastPref : uint8_t;
} // namespace css

// The context-wide signals.
struct ContextSignals {
    qk::Signal<Viewport*, Viewport*> activeViewportChanged;
    qk::Signal<> beforeProcess;
    qk::Signal<DrawList*, Viewport*> afterViewportPaint;
    qk::Signal<Context*> contextDestroyed;
    // What the platform reports about windows and screens.
    qk::Signal<Viewport*, bool> viewportVisibilityChanged;
    qk::Signal<Viewport*> windowRaised;
    qk::Signal<> monitorsChanged;
};

// Work the frame runs between the animations and the pending deletions: the
// scroller manager installs it. isAnimating keeps frames coming.
struct ContextScrollerHooks {
    qk::Function<void()> update;
    qk::Function<bool()> isAnimating;
};

// One independent user interface: the standalone program has one, every
// plug-in editor its own. It frames its viewports, owns its managers
// (delayed messages, animations, widget animations, draw lists), its options,
// its logger and the application object, and runs the frame over its
// viewports in a fixed order. UI thread only, with this context current.
class Context {
public:
    // Builds a context; it is current during construction, then the context
    // that was current before is again (or the new one stays current).
    static Context* create(ProcessEnv* env, uint16_t handle, void* userData);
    static void destroy(Context* ctx);

    // Second stage once the backend exists, and its undoing.
    void initialize();
    void finalize();

    // ---- Frame ------------------------------------------------------------------
    // Both do nothing while frame() runs.
    void preframe(uint32_t frameNumber);
    void frame(uint32_t frameNumber, bool forceUIScaleUpdate);
    // Process, style, lay out and paint one viewport outside the frame (live
    // resizing). Ignored inside frame().
    void frameViewport(Viewport* viewport, uint32_t frameNumber);

    void updateTime();
    void updateViewportsSize(int unused = 0);
    // Sends the due repeats of held gamepad keys to the main viewport.
    void updateGamepadRepeat();
    void updateActiveViewport();
    void invokeUIScaleUpdate(uint32_t frameNumber, bool force);
    void updateFocusAndHover();
    void invokeCSSUpdates();
    void syncRootFontSize();
    void invokeProcess();
    // Shows or closes the render statistics window as the option says.
    void updateRenderStatsWindow();
    void reevaluateHoverIfIdle();
    void invokePaint();
    void paintViewport(Viewport* viewport);
    void updateMouseCursor();
    void updateTimeout();

    // ---- Viewports ----------------------------------------------------------
    // The context's viewports; the main one exists from creation on.
    ViewportMgr& viewportMgr() const;
    Viewport* getMainViewport() const;
    Viewport* findViewportOf(const ZRWidget* widget) const;
    bool hasVisibleViewport() const;
    void markViewportsNeedPaint();
    void markViewportsCSSDirty();

    // ---- Appearance -----------------------------------------------------------
    // Platform preferences, set on every style context of the process; the
    // viewports' trees restyle when any changed.
    void applyColorScheme(css::ColorScheme scheme);
    void applyContrastPreference(css::ContrastPref preference);
    void applyReducedMotion(bool on);
    void updateDefaultRootStyle(ZRWidget* widget);

    // ---- Services --------------------------------------------------------------
    void setUserScale(float scale);
    float getUserScale() const;
    // Drops unused fonts and repacks the glyph atlas when it holds entries.
    void updateTextureAtlas();
    // Remembers the focused widget as the one to focus again when the
    // viewport becomes active, if it lies in that viewport.
    void setRefocusWidget(Viewport* viewport);
    void closeViewport(Viewport* viewport);
    void cancelClose(ZRBaseWindow* window);
    bool loadCustomMouseCursor(MouseCursor& cursor, std::string_view path);
    // Gives a loaded cursor back to the platform and clears its handle; a
    // cursor that was not loaded is left alone.
    void freeCustomMouseCursor(MouseCursor& cursor);
    bool setApplicationIcon(std::string_view path);
    bool openFileDialog(const FileDialog& dialog);
    // Delivers the platform's answer to the pending file dialog.
    void invokeFileDialogClosed(const FileDialogResult& result);
    void showMessageBox(const MessageBox& box, ZRWidget* owner, MessageBoxCallback callback);
    void invokeMessageBoxCallback(MessageBoxButton button);
    bool startFileDrag(std::span<const qk::ImmutableString> paths, ZRWidget* source);

    ProcessEnv* const env;
    // Declared before every handler that binds to it.
    MessageHandlerPrivate messages;
    AnimationManager animations;
    WidgetAnimationManager widgetAnimations;
    ContextOptions options;
    WindowCloser closer{*this};
    ContextScrollerHooks scrollers;
    DrawListManager drawLists;
    Logger logger;
    LogSinkDebugOut debugOutSink{LogLevel::Trace};
    std::unique_ptr<LogSinkMemory> memorySink;
    ContextSignals signals;

    // The pending file dialog and message box; a new request replaces them.
    FileDialogParams fileDialogParams;
    WidgetSafePtr fileDialogOwner;
    FileDialog fileDialogCallbacks;
    MessageBoxCallback messageBoxCallback;
    WidgetSafePtr fileDragSource;
    WidgetSafePtr renderStatsWindow;

    BackendI* backend = nullptr;
    ::vg::Context* vgContext = nullptr;
    uint16_t handle = 0xFFFF;
    void* instanceData = nullptr;
    TypedObject* app = nullptr;
    BaseApplication* appBase = nullptr;
    css::StyleContext* styleContext = nullptr;

    float maxUIScale = 0;
    float rasterScale = 0;
    uint32_t rootFontSeenGeneration = 0;
    uint32_t rootFontSyncGeneration = 0;
    uint8_t rootFontSyncCount = 0;

    // Context time: the sum of all time steps, and the current step.
    double renderTime = 0.0;
    double renderDeltaTime = 1.0 / 60.0;
    uint64_t frameId = 0;
    uint64_t paintFrameCount = 0;
    uint32_t minPaintCount = 0;
    bool needPaint = false;
    bool wantsFrames = false;
    bool paintedThisFrame = false;
    bool initialized = false;
    bool inFrame = false;
    bool closeRequested = false;
    bool quitRequested = false;
    bool hadInput = false;
    // Set for the whole of destroy: per-context states are only looked up
    // then, never made anew.
    bool destroying = false;
    int immediateFrames = 0;

private:
    explicit Context(ProcessEnv* env);
    ~Context();

    ViewportMgr* viewportsIfAny() const;
    bool viewportIsClean(const Viewport* viewport, uint32_t repaintFrames) const;
    void runRootPasses(Viewport* viewport);
    uint32_t repaintFrameCount() const;
    void drawFrameRateOverlay(DrawList* list, const Viewport* viewport) const;
};

} // namespace zr
