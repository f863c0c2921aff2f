// A host program that loads and unloads the bundle again and again, as a
// host does that unloads the modules it no longer uses: each cycle opens the
// library, makes an instance, opens its editor in a window of its own until
// the editor has drawn, closes it, plays a note, destroys the instance and
// closes the library. It links nothing of the bundle's own libraries, so
// what the bundle loads comes and goes with it; only the GL driver stays,
// as a host that draws with GL itself keeps it (and Mesa's own leaks keep
// the names the leak checker's suppressions know). After each cycle it prints
// one line: the cycle, the process's memory mappings, those of fontconfig's
// caches, those of the bundle itself, the resident set in kB and the bytes
// in use in the malloc heap (without the blocks the host keeps for itself,
// below). What went wrong comes as a line "error: ..." on standard output
// too.
// Usage: zra_vst3_cycle_host CYCLES [--no-exit] (DISPLAY names the X
// server); --no-exit opens and closes the bundle without calling its entry
// and exit, as some hosts do.
#include "editor_host.h"

#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zra::test;
using namespace zra::vst3;

struct Reading {
    int maps = 0;
    int fontCaches = 0;
    int bundle = 0;
    long residentKb = 0;
    size_t heapBytes = 0; // in use in the malloc heap, the host's own blocks aside
};

// Blocks the host makes for itself while the bundle is loaded and keeps, as
// a host's own heap grows: what the bundle makes next lands elsewhere than
// what it freed last time.
class HostBlocks {
public:
    explicit HostBlocks(int cycles) { blocks.reserve(size_t(cycles) * kPerCycle); }
    ~HostBlocks() {
        for (void* b : blocks)
            std::free(b);
    }
    void grow() {
        for (size_t i = 0; i < kPerCycle; ++i) {
            blocks.push_back(std::malloc(16 + 96 * i));
            // A block's chunk: what it holds and the size word before it.
            bytes += malloc_usable_size(blocks.back()) + sizeof(size_t);
        }
    }
    size_t heldBytes() const { return bytes; }

private:
    static constexpr size_t kPerCycle = 43; // 16 B to 4 kB
    std::vector<void*> blocks;
    size_t bytes = 0;
};

Reading read() {
    Reading r;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        ++r.maps;
        if (line.find("/fontconfig/") != std::string::npos && line.find(".cache-") != std::string::npos)
            ++r.fontCaches;
        if (line.find("KQ-Orvane") != std::string::npos) ++r.bundle;
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) r.residentKb = std::atol(line.c_str() + 6);
    r.heapBytes = mallinfo2().uordblks;
    return r;
}

// One cycle; false with a reason on standard error.
bool cycle(Display* display, Window parent, int width, int height, bool callExit, HostBlocks& blocks) {
    Bundle bundle(false, callExit);
    blocks.grow();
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
            spinUntil([&] { return childCount(display, parent) == 1 && drawnOver(display, parent, width, height); },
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

} // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 1;
    const bool callExit = !(argc > 2 && std::string(argv[2]) == "--no-exit");
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::printf("error: no X display\n");
        return 2;
    }
    const EGLDisplay gl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    if (gl == EGL_NO_DISPLAY || !eglInitialize(gl, nullptr, nullptr)) {
        std::printf("error: no EGL\n");
        return 2;
    }
    constexpr int kWidth = 1400, kHeight = 449;
    const Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kWidth, kHeight, 0, 0, kHostBackground);
    XMapWindow(display, parent);
    XSync(display, False);
    int status = 0;
    HostBlocks blocks(cycles);
    for (int c = 0; c < cycles; ++c) {
        if (!cycle(display, parent, kWidth, kHeight, callExit, blocks)) {
            status = 1;
            break;
        }
        Reading r = read();
        // A sanitizer's allocator leaves the heap's figures empty.
        r.heapBytes = r.heapBytes > blocks.heldBytes() ? r.heapBytes - blocks.heldBytes() : 0;
        std::printf("cycle %d maps %d font-caches %d bundle %d resident-kb %ld heap-bytes %zu\n", c, r.maps,
                    r.fontCaches, r.bundle, r.residentKb, r.heapBytes);
        std::fflush(stdout);
    }
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
    return status;
}
