// A host program whose X server goes away while the bundle's editor is open
// in a window of its own, as a host lives on when the display of a plug-in
// window ends (a bridge showing plug-ins on another display, say). The host
// takes the end of its own connection as such a host does, with handlers of
// its own set before the bundle loads. It opens an instance and its editor
// on DISPLAY and prints "shown" once the editor has drawn (with --at-open
// as soon as its window is there, while the editor may still be connecting
// to the server); the test then ends the server. The host waits until it
// has seen the end of its own connection and the editors' app thread has
// gone, plays a note, closes the view and the instance, and prints "went
// on". What went wrong comes as a line "error: ..." instead; the status is
// 0 only when all went well.
// Usage: zra_vst3_display_gone_host [--no-run-loop] [--at-open] (without the
// host's run loop the editor runs on threads of its own).
#include "editor_host.h"

#include <EGL/egl.h>
#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace zra::test;
using namespace zra::vst3;

std::atomic<bool> g_connectionEnded{false};

int quietOnEnd(Display*) {
    return 0;
}

void noteEnd(Display*, void*) {
    g_connectionEnded.store(true);
}

// Whether a thread of the process bears the editors' app thread's name.
bool appThreadRuns() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return false;
    bool found = false;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        found = found || name == "zr-app";
    }
    closedir(tasks);
    return found;
}

bool fail(const char* what) {
    std::printf("error: %s\n", what);
    std::fflush(stdout);
    return false;
}

// The host's own connection: its end comes as readiness with nothing to
// read, which the next call finds.
void watchOwnConnection(Display* display) {
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    if (!g_connectionEnded.load() && ::poll(&ready, 1, 0) > 0) XPending(display);
}

bool run(Display* display, bool withRunLoop, bool atOpen) {
    constexpr int kWidth = 1000, kHeight = 400;
    const Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, kHostBackground);
    XMapWindow(display, parent);
    XSync(display, False);
    // Kept mapped, so that the leak checker can name the bundle's frames.
    Bundle bundle(true, true);
    if (!bundle.loaded()) return fail("the bundle did not load");
    RunLoop loop;
    PlugFrame frame;
    frame.loop = withRunLoop ? &loop : nullptr;
    const auto step = [&] {
        if (withRunLoop)
            loop.spinOnce(5);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    {
        HostedPlugin plugin(bundle);
        if (!plugin.ok()) return fail("no instance");
        IPlugView* view = plugin.controller->createView("editor");
        if (!view) return fail("no view");
        view->setFrame(&frame);
        void* parentHandle = reinterpret_cast<void*>(static_cast<uintptr_t>(parent));
        if (view->attached(parentHandle, kPlatformTypeX11EmbedWindowID) != result::kOk)
            return fail("the view did not attach");
        if (!spinUntil(
                [&] { return childCount(display, parent) == 1 && (atOpen || panelDrawn(display, parent, kWidth, kHeight)); },
                step))
            return fail("the editor never showed");
        std::printf("shown\n");
        std::fflush(stdout);
        if (!spinUntil([&] { return g_connectionEnded.load() && !appThreadRuns(); },
                       [&] {
                           watchOwnConnection(display);
                           step();
                       }))
            return fail(g_connectionEnded.load() ? "the editors' app thread stayed" : "the server did not end");
        if (!playNote(plugin)) return fail("the note did not play");
        view->removed();
        view->release();
    }
    if (withRunLoop && !spinUntil([&] { return loop.descriptors.empty() && loop.timers.empty(); }, step))
        return fail("the editor's loop stayed");
    std::printf("went on\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bool withRunLoop = true, atOpen = false;
    for (int i = 1; i < argc; ++i) {
        withRunLoop = withRunLoop && std::string(argv[i]) != "--no-run-loop";
        atOpen = atOpen || std::string(argv[i]) == "--at-open";
    }
    XSetIOErrorHandler(&quietOnEnd);
    Display* display = XOpenDisplay(nullptr);
    if (!display) return fail("no X display"), 2;
    XSetIOErrorExitHandler(display, &noteEnd, nullptr);
    // The host draws with GL itself and so keeps the driver, whose own
    // leaks the leak checker's suppressions know by name (Mesa's EGL vendor
    // library too, which the EGL dispatcher unloads at exit).
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    const EGLDisplay gl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    if (gl == EGL_NO_DISPLAY || !eglInitialize(gl, nullptr, nullptr)) return fail("no EGL"), 2;
    const bool wentOn = run(display, withRunLoop, atOpen);
    XCloseDisplay(display);
    return wentOn ? 0 : 1;
}
