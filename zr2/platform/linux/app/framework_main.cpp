#include "app/framework_main.h"

#include "app/x11_window_image_sink.h"

#include "detached/linux/backend_detached.h"
#include "detached/linux/clipboard.h"
#include "detached/linux/context.h"
#include "detached/linux/display_loss.h"
#include "detached/linux/standalone.h"
#include "detached/linux/window_ops.h"
#include "zr/async/thread_pool.h"
#include "zr/platform/gl_device.h"
#include "zr/platform/renderer_gl.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_host.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_context_state.h"

#include <cstdio>
#include <memory>
#include <string>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>

namespace zr {

namespace {

// The app thread's own X connection, which the renderer draws through. Its
// end is the native layer's: the event loop hears of it.
struct DisplayConnection {
    explicit DisplayConnection(const char* name)
        : display(detached::openWatchedDisplay(name, &noteLoss, detached::Context::current())) {}
    ~DisplayConnection() { detached::closeWatchedDisplay(display); }
    static void noteLoss(void* native) {
        if (native != nullptr) static_cast<detached::Context*>(native)->noteDisplayLost();
    }
    Display* display;
};

const char* displayNameOfProcess() {
    detached::Context* native = detached::Context::current();
    return native != nullptr && !native->getDisplayName().empty() ? native->getDisplayName().c_str()
                                                                  : nullptr;
}

PlatformHostServices nativeServices(BackendDetached& backend) {
    PlatformHostServices services;
    services.nativeWindow = [&backend](Viewport* v) -> uintptr_t {
        const detached::WindowHandle handle = backend.getWindowHandle(v);
        return handle == detached::kNoWindow ? 0 : detached::getNativeWindowHandle(handle);
    };
    services.setCursor = [&backend](Viewport* v, int kind) { backend.setMouseCursor(v, kind, nullptr); };
    services.setCustomCursor = [&backend](Viewport* v, void* custom) {
        backend.setMouseCursor(v, 0, custom);
    };
    services.getClipboardText = [] { return detached::clipboardGetText(); };
    services.requestClipboardText = [](uint64_t id, size_t maxBytes, std::string& known) {
        // Our own text needs no round trip: a paste right after a copy
        // lands before the keys typed after it.
        if (detached::clipboardOwnText(known)) return ClipboardTextAsk::KnownNow;
        return detached::clipboardRequestText(id, maxBytes) ? ClipboardTextAsk::Asked : ClipboardTextAsk::Unavailable;
    };
    services.setClipboardText = [](std::string_view text) {
        detached::clipboardSetText(std::string(text).c_str());
    };
    services.setClipboardFiles = [](std::string_view text, std::string_view uriList) {
        detached::clipboardSetFiles(std::string(text), std::string(uriList));
    };
    services.monitors = [] { return BackendDetached::platformMonitors(); };
    services.textFocus = [&backend](Viewport* v, bool takesText, bool compositionEnded) {
        const detached::WindowHandle handle = backend.getWindowHandle(v);
        if (handle == detached::kNoWindow) return;
        detached::setWindowTakesText(handle, takesText);
        if (compositionEnded) detached::dropWindowComposition(handle);
    };
    return services;
}

// Everything one run of the framework owns, made in the order the parts
// need each other and taken down in the reverse one.
class FrameworkRun {
public:
    FrameworkRun(const char* name, bool endsProgram)
        : connection(displayNameOfProcess()), appName(name), endsProgram(endsProgram) {}

    bool makeRenderer() {
        if (connection.display == nullptr) {
            std::fprintf(stderr, "cannot open the X display for drawing\n");
            return false;
        }
        std::string error;
        std::unique_ptr<GLDevice> device = GLDevice::openOnX11(connection.display, &error, !endsProgram);
        if (device == nullptr) {
            std::fprintf(stderr, "no OpenGL renderer: %s\n", error.c_str());
            return false;
        }
        renderer = std::make_unique<RendererGL>(std::move(device), true);
        // Where the swaps would send whole windows, the changed boxes go
        // through pictures on this connection.
        images = std::make_unique<X11WindowImageSink>(connection.display);
        renderer->setWindowImageSink(images.get());
        host = std::make_unique<PlatformHost>(ProcessEnv::ms_processEnv, renderer.get(), renderer.get());
        backend = std::make_unique<BackendDetached>(appName, "", host.get());
        host->setServices(nativeServices(*backend));
        return true;
    }

    int run(int argc, char** argv, const detached::AppInitArgs& args) {
        ProcessEnv& env = ProcessEnv::ms_processEnv;
        env.setCommandLineArgs(argc, argv);
        context = ZRSystem::createContext(args.instanceData);
        if (context == nullptr) {
            std::fprintf(stderr, "the application object made no context\n");
            return 1;
        }
        ZRSystem::setCurrentContext(context);
        env.io.platformFeatures = platformFeaturesFromNative(detached::getPlatformCapabilities());
        // Each present draws the whole window from the renderer's own target,
        // so a changed window is painted in one frame, not again in a second.
        ProcessFrameState::instance().repaintFrameCount = 1;
        backend->init(argc, argv, args);
        host->invokeMonitorsChanged();
        env.initialize(backend.get(), renderer.get(), InitConfig{});
        renderer->attach(env.vgContext);
        showMainViewport(args);
        context->initialize();
        // In a host the first editor's context goes with its window, as the
        // later editors' do.
        if (!endsProgram) {
            host->adoptWindowContext(context);
            context = nullptr;
        }
        bool ending = false;
        while (backend->update()) {
            if (!endsProgram || ending) continue;
            // The program ends through the native loop, which then sends the
            // exit record that stops these updates.
            if (backend->isQuitting() || takeQuitRequest()) {
                ending = true;
                if (detached::Context* native = detached::Context::current()) native->terminate();
            }
        }
        return backend->shutdown();
    }

    ~FrameworkRun() {
        ProcessEnv& env = ProcessEnv::ms_processEnv;
        if (host != nullptr) host->destroyWindowContexts();
        if (context != nullptr) {
            if (context->initialized) context->finalize();
            WidgetContextState::forget(context);
            if (host != nullptr) host->releaseWindows(context);
            ZRSystem::destroyContext(context);
            ZRSystem::setCurrentContext(nullptr);
        }
        if (renderer != nullptr) renderer->attach(nullptr);
        if (env.initialized) env.finalize();
        // Everything is saved; a worker still inside a system call must not
        // meet the exit-time destructors. A plug-in never ends its host.
        if (endsProgram && async::ThreadPool::workersLeftBehind() > 0) detached::endWithoutExitHandlers();
        host.reset();
        backend.reset();
        renderer.reset();
    }

private:
    // Whether a context asked to quit since the last look.
    static bool takeQuitRequest() {
        bool asked = false;
        ProcessEnv::ms_processEnv.forEachContext([&asked](Context* ctx) {
            asked |= ctx->quitRequested;
            ctx->quitRequested = false;
        });
        return asked;
    }

    // The first window exists already: its viewport takes the window's size
    // and density, and the renderer its surface.
    void showMainViewport(const detached::AppInitArgs& args) {
        Viewport* main = context->getMainViewport();
        if (main == nullptr) return;
        main->hasPlatformWindow = true;
        const float scale = args.dpi > 0 ? float(args.dpi) / 96.0f : 1.0f;
        host->invokePlatformWindowResized(main, {args.width, args.height},
                                          {args.framebufferWidth, args.framebufferHeight}, scale);
    }

    DisplayConnection connection;
    const char* appName;
    bool endsProgram;
    // Outlives the renderer's windows.
    std::unique_ptr<X11WindowImageSink> images;
    std::unique_ptr<RendererGL> renderer;
    std::unique_ptr<PlatformHost> host;
    std::unique_ptr<BackendDetached> backend;
    Context* context = nullptr;
};

} // namespace

int runFramework(int argc, char** argv, const detached::AppInitArgs& args, const char* name,
                 bool endsProgram) {
    FrameworkRun run(name, endsProgram);
    if (!run.makeRenderer()) return 1;
    return run.run(argc, argv, args);
}

int _main_(int argc, char** argv, const detached::AppInitArgs& args) {
    // Without an application object the window would stay empty for ever:
    // a factory kept in a static library that the program never names is
    // dropped by the linker, and nothing else would tell.
    if (ApplicationFactory::getFirst() == nullptr) {
        std::fprintf(stderr, "no application factory is registered: the program has no application object "
                             "(a factory in a static library must be named by the program)\n");
        return 1;
    }
    return runFramework(argc, argv, args, "zr", true);
}

} // namespace zr
