// One load and unload of the bundle, as a host does that unloads the
// modules it no longer uses: the cycle opens the library, makes an
// instance, opens its editor in the host's window until the editor has
// drawn its panel, closes it, plays a note, destroys the instance and closes
// the library.
#include "bundle_cycle.h"

#include "editor_host.h"

#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <dlfcn.h>

namespace zra::test {

using namespace vst3;

namespace {

// An EGL display of the host's own on its connection, initialised and never
// terminated. EGL is opened at run time and never closed, so that the host
// links it only when it uses it.
bool keepOwnGlDisplay(Display* display) {
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (egl == nullptr) return false;
    auto getDisplay = reinterpret_cast<decltype(&eglGetDisplay)>(dlsym(egl, "eglGetDisplay"));
    auto initialize = reinterpret_cast<decltype(&eglInitialize)>(dlsym(egl, "eglInitialize"));
    if (getDisplay == nullptr || initialize == nullptr) return false;
    const EGLDisplay gl = getDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    return gl != EGL_NO_DISPLAY && initialize(gl, nullptr, nullptr) == EGL_TRUE;
}

} // namespace

bool CycleWindow::open(bool withGl) {
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::printf("error: no X display\n");
        return false;
    }
    if (withGl && !keepOwnGlDisplay(display)) {
        std::printf("error: no EGL\n");
        return false;
    }
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, kHostBackground);
    XMapWindow(display, window);
    XSync(display, False);
    return true;
}

CycleWindow::~CycleWindow() {
    if (!display) return;
    if (window) XDestroyWindow(display, window);
    XCloseDisplay(display);
}

bool cycleBundle(CycleWindow& host, bool callExit, const std::function<void()>& whileLoaded) {
    Display* display = host.display;
    const Window parent = host.window;
    const int width = CycleWindow::kWidth, height = CycleWindow::kHeight;
    Bundle bundle(false, callExit);
    if (whileLoaded) whileLoaded();
    if (!bundle.loaded()) {
        std::printf("error: the bundle did not load\n");
        return false;
    }
    RunLoop loop;
    PlugFrame frame;
    frame.loop = &loop;
    {
        HostedPlugin plugin(bundle);
        if (!plugin.ok()) {
            std::printf("error: no instance\n");
            return false;
        }
        IPlugView* view = plugin.controller->createView("editor");
        if (!view) {
            std::printf("error: no view\n");
            return false;
        }
        view->setFrame(&frame);
        const bool shown =
            view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                           kPlatformTypeX11EmbedWindowID) == result::kOk &&
            spinUntil([&] { return childCount(display, parent) == 1 && panelDrawn(display, parent, width, height); },
                      [&] { loop.spinOnce(5); });
        view->removed();
        view->release();
        if (!shown) {
            std::printf("error: the editor never showed\n");
            return false;
        }
        if (!playNote(plugin)) {
            std::printf("error: the note did not play\n");
            return false;
        }
    }
    // The instance gone, the editors' threads leave the host's loop.
    return spinUntil([&] { return loop.descriptors.empty() && loop.timers.empty(); }, [&] { loop.spinOnce(5); }) ||
           (std::printf("error: the editor's loop stayed\n"), false);
}

} // namespace zra::test
