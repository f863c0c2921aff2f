// A host program that sets its whole process's locale first, as a host
// built on Qt does (setlocale(LC_ALL, "") with LANG=de_DE.UTF-8, say), then
// loads the bundle and opens its editor in a window of its own on DISPLAY at
// the panel's design size. Once the panel has drawn and stopped changing it
// asks the editor's automation driver (in FOLDER) for the widget tree and
// writes it to FOLDER/tree.txt, and what the server shows of the window to
// FOLDER/frame.ppm. Prints "shown" once the panel has drawn and "captured"
// when done; what went wrong comes as a line "error: ..." instead. Settings
// and presets live in FOLDER too. Exit status 3: the locale is missing.
// Usage: zra_vst3_locale_host LOCALE FOLDER
#include "../../orvane/app/driver_files.h"
#include "editor_host.h"

#include <EGL/egl.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zra::test;
using namespace zra::vst3;

constexpr int kWidth = 1400, kHeight = 449;

bool fail(const std::string& what) {
    std::printf("error: %s\n", what.c_str());
    std::fflush(stdout);
    return false;
}

// The window's pixels, RGB, row by row.
std::vector<unsigned char> capture(Display* display, Window w) {
    std::vector<unsigned char> rgb;
    XImage* image = XGetImage(display, w, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return rgb;
    rgb.reserve(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            rgb.push_back(uint8_t(p >> 16));
            rgb.push_back(uint8_t(p >> 8));
            rgb.push_back(uint8_t(p));
        }
    XDestroyImage(image);
    return rgb;
}

bool run(Display* display, const std::string& folder) {
    const Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, kHostBackground);
    XMapWindow(display, parent);
    XSync(display, False);
    orvane::e2e::DriverFiles driver(folder);
    // Settings and presets of a home of the run's own.
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    for (const std::string& assignment : driver.env()) {
        const size_t equals = assignment.find('=');
        setenv(assignment.substr(0, equals).c_str(), assignment.substr(equals + 1).c_str(), 1);
    }
    Bundle bundle(true, true);
    if (!bundle.loaded()) return fail("the bundle did not load");
    // No run loop: the editor runs on threads of its own, so the driver
    // answers while this thread waits for it.
    PlugFrame frame;
    HostedPlugin plugin(bundle);
    if (!plugin.ok()) return fail("no instance");
    IPlugView* view = plugin.controller->createView("editor");
    if (!view) return fail("no view");
    view->setFrame(&frame);
    void* parentHandle = reinterpret_cast<void*>(static_cast<uintptr_t>(parent));
    if (view->attached(parentHandle, kPlatformTypeX11EmbedWindowID) != result::kOk)
        return fail("the view did not attach");
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    if (!spinUntil([&] { return childCount(display, parent) == 1 && panelDrawn(display, parent, kWidth, kHeight); },
                   pause))
        return fail("the editor never showed");
    std::printf("shown\n");
    std::fflush(stdout);
    // The driver's frame counter is no part of the panel.
    if (driver.send("FPS hide").rfind("OK", 0) != 0) return fail("the driver did not answer");
    // The answer comes before a frame without the counter has reached the
    // window; two captures alike could still both show it.
    if (driver.send("WAIT 3").rfind("OK", 0) != 0) return fail("the driver did not wait");
    std::vector<unsigned char> last = capture(display, parent), now;
    const auto settled = [&] {
        now = capture(display, parent);
        const bool same = !now.empty() && now == last;
        last = now;
        return same;
    };
    if (!spinUntil(settled, [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); })) {
        size_t first = 0;
        while (first < now.size() && now[first] == last[first]) ++first;
        return fail("the panel kept changing, at pixel " + std::to_string(first / 3 % kWidth) + "," +
                    std::to_string(first / 3 / kWidth));
    }
    const std::string tree = driver.send("QUERY_TREE");
    if (tree.rfind("OK", 0) != 0) return fail("no widget tree");
    std::ofstream(folder + "/tree.txt") << tree;
    std::ofstream ppm(folder + "/frame.ppm", std::ios::binary);
    ppm << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    ppm.write(reinterpret_cast<const char*>(now.data()), std::streamsize(now.size()));
    ppm.close();
    view->removed();
    view->release();
    std::printf("captured\n");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return fail("usage: zra_vst3_locale_host LOCALE FOLDER"), 2;
    if (std::setlocale(LC_ALL, argv[1]) == nullptr) return fail(std::string("no locale ") + argv[1]), 3;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return fail("no X display"), 2;
    // The host draws with GL itself and so keeps the driver (Mesa's EGL
    // vendor library too, which the EGL dispatcher unloads at exit).
    dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
    const EGLDisplay gl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    if (gl == EGL_NO_DISPLAY || !eglInitialize(gl, nullptr, nullptr)) return fail("no EGL"), 2;
    const bool done = run(display, argv[2]);
    XCloseDisplay(display);
    return done ? 0 : 1;
}
