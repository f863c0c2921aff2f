// One load and unload of the bundle, as a host does that unloads the
// modules it no longer uses: the cycle opens the library, makes an
// instance, opens its editor in the host's window until the editor has
// drawn its panel, closes it, plays a note, destroys the instance and closes
// the library.
#include "bundle_cycle.h"

#include "../vst3/test_host.h"

#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

namespace zra::test {

using namespace vst3;

namespace {

constexpr unsigned long kBackground = 0x202020;

// Whether the editor has drawn its panel over the middle of the host's
// window. Its own window shows one colour (black) until the framework's
// first frame has painted; the panel has hundreds.
bool drawnOver(Display* display, Window w, int width, int height) {
    constexpr size_t kPanelColours = 8;
    XImage* image = XGetImage(display, w, width / 4, height / 4, unsigned(width / 2), unsigned(height / 2),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    std::set<unsigned long> colours{kBackground};
    for (int y = 0; y < image->height && colours.size() <= kPanelColours; y += 4)
        for (int x = 0; x < image->width && colours.size() <= kPanelColours; x += 4)
            colours.insert(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return colours.size() > kPanelColours;
}

size_t childCount(Display* display, Window w) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, w, &root, &parent, &list, &count)) return 0;
    if (list) XFree(list);
    return count;
}

template <typename Done> bool spinUntil(RunLoop& loop, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        loop.spinOnce(5);
    }
    return true;
}

// A few blocks holding a note, then its release.
bool playNote(HostedPlugin& plugin) {
    constexpr int32_t kFrames = 256;
    if (!plugin.setup(48000.0, kFrames)) return false;
    std::vector<float> left(kFrames), right(kFrames);
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = kFrames;
    data.numOutputs = 1;
    data.outputs = &bus;
    for (int block = 0; block < 8; ++block) {
        EventList events;
        if (block == 0) events.noteOn(0, 60, 0.8f);
        if (block == 6) events.noteOff(0, 60);
        data.inputEvents = &events;
        if (plugin.processor->process(data) != result::kOk) return false;
    }
    return plugin.processor->setProcessing(0) == result::kOk && plugin.component->setActive(0) == result::kOk;
}

} // namespace

bool CycleWindow::open() {
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::printf("error: no X display\n");
        return false;
    }
    const EGLDisplay gl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    if (gl == EGL_NO_DISPLAY || !eglInitialize(gl, nullptr, nullptr)) {
        std::printf("error: no EGL\n");
        return false;
    }
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, kBackground);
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
            spinUntil(loop, [&] {
                return childCount(display, parent) == 1 && drawnOver(display, parent, width, height);
            });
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
    return spinUntil(loop, [&] { return loop.descriptors.empty() && loop.timers.empty(); }) ||
           (std::printf("error: the editor's loop stayed\n"), false);
}

} // namespace zra::test
