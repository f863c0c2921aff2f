// Whole frames of the styled first-window scene in a 1400 x 900 window on the
// bench's own Xvfb: the native layer, the backend, the UI frame and the GL
// renderer on Mesa's llvmpipe, as the integration tests run them.
//
// Three kinds of frame, each timed from the test thread (which plays the app
// thread) over many repetitions:
//   input to pixels  the pointer moves onto the other chip through XTest; the
//                    time runs until a pixel of the window can be read back
//                    after the frame that restyled, re-recorded and drew it;
//   animated         a frame while a chip's colour transition runs;
//   idle             a frame with nothing to do.
// Then the process's peak resident memory.

#include "styled_scene.h"
#include "zr/layout/layout_stats.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kBenchWidth = 1400, kBenchHeight = 900;
constexpr int kFrames = 300;

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const long g_startRssKiB = peakRssKiB();

struct Work {
    uint64_t styles, lists, layouts;
    static Work now() {
        return {zr::ZRWidget::ms_stylesRecomputed, zr::ZRWidget::ms_drawListsRecorded, zr::LayoutStats::ms_passes};
    }
};

// `inFrame`: of all the time, the part spent in the backend's frames (the
// UI frame, drawing through the GL renderer and presenting).
void report(const char* name, std::vector<double> ms, double inFrame, Work before, Work after, int drawn) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms)
        sum += v;
    const double n = double(ms.size());
    std::printf("%-16s mean %7.3f ms  median %7.3f  p95 %7.3f  (%3.0f%% in the frame)  | per frame: %4.1f styles "
                "%4.1f draw lists %4.1f layouts, %3.0f%% of frames drawn\n",
                name, sum / n, ms[ms.size() / 2], ms[size_t(n * 0.95)], 100.0 * inFrame / sum,
                double(after.styles - before.styles) / n, double(after.lists - before.lists) / n,
                double(after.layouts - before.layouts) / n, 100.0 * drawn / n);
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The tests' Xvfb screen is 1280 x 1024, so the window reaches past its
// edges: it is rendered and presented whole, the server keeps what shows.
class WindowFrameBench : public e2e::WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        open(kBenchWidth, kBenchHeight, e2e::kResource, e2e::kSheet);
        if (HasFatalFailure()) return;
        settle();
    }

    // One pixel of the window from the server: it answers only once the
    // frames before it are on screen.
    uint32_t readPixel(int x, int y) {
        Display* display = static_cast<Display*>(xDisplay);
        XImage* image = XGetImage(display, Window(viewport->platformHandle), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0;
        const uint32_t pixel = uint32_t(XGetPixel(image, 0, 0) & 0xFFFFFFu);
        XDestroyImage(image);
        return pixel;
    }

    int frame() override {
        const auto start = std::chrono::steady_clock::now();
        const int wait = WindowApp::frame();
        frameMs += msSince(start);
        return wait;
    }

    template <class Fn> void run(const char* name, Fn body) {
        std::vector<double> ms;
        ms.reserve(kFrames);
        const Work before = Work::now();
        const int drawn = framesDrawn;
        frameMs = 0;
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            body(i);
            ms.push_back(msSince(start));
        }
        report(name, ms, frameMs, before, Work::now(), framesDrawn - drawn);
    }

    double frameMs = 0;
};

TEST_F(WindowFrameBench, WholeFrames) {
    const qk::RectT<int> chips[] = {windowRect("chip1"), windowRect("chip2")};
    std::printf("window %d x %d, scale %.0f, llvmpipe\n", kBenchWidth, kBenchHeight, double(viewport->dpiScale));

    int missed = 0;
    run("input to pixels", [&](int i) {
        const qk::RectT<int>& chip = chips[i % 2];
        pointerTo(chip.x + chip.w / 2, chip.y + chip.h / 2);
        // Past the other chip's transition, so each move starts from rest.
        step(2.0);
        readPixel(chip.x + chip.w / 2, chip.y + chip.h / 2);
        missed += zr::ZRWidget::getHoveredWidget() != widget(i % 2 == 0 ? "chip1" : "chip2");
    });
    EXPECT_EQ(missed, 0) << "moves that did not reach the chip in their frame";

    run("animated", [&](int) {
        step(1.0 / kFrames);
        readPixel(chips[0].x + 2, chips[0].y + 2);
    });

    pointerTo(kBenchWidth - 2, kBenchHeight - 2);
    step(2.0);
    settle(4);
    run("idle", [&](int) { step(1.0 / 60); });

    std::printf("peak resident memory %.1f MiB (%.1f MiB before the window opened)\n", double(peakRssKiB()) / 1024,
                double(g_startRssKiB) / 1024);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
