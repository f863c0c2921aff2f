// The instrument's whole editor, opened by its application object in a
// window on the bench's own Xvfb and drawn by the GL renderer on llvmpipe,
// at screen scale 1 and 2 (Xft.dpi 96 and 192):
//   idle   frames with nothing to do: the counters must show no restyled
//          widget, no recorded draw list and no layout pass;
//   drag   frames while a slider's cap is dragged through XTest, each move
//          timed until its frame has been drawn.

#include "editor/orv_slider.h"
#include "vg/vg_context.h"
#include "window_app.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/layout/layout_stats.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/style_environment.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/widgets/svg_panel.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// At 1/60 a step, 240 frames make 4 seconds. The drag turns every 40 frames, so 240 gives three
// legs down and three up, and the pointer ends where it began.
constexpr int kFrames = 240;

// A reading of three running totals. Nothing here resets them, so one reading means little and the
// work done is the difference between two.
struct Work {
    uint64_t styles, lists, layouts;
    static Work now() {
        return {zr::ZRWidget::ms_stylesRecomputed, zr::ZRWidget::ms_drawListsRecorded, zr::LayoutStats::ms_passes};
    }
};

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class EditorBench : public e2e::WindowApp, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // Naming the factory links it in, and with it its registration.
        ASSERT_EQ(zr::ApplicationFactory::getFirst(), &zra::s_pluginAppFactory);
        // These singletons outlive a test, so the run at the second scale finds them set up and
        // must not initialize them again.
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        // Taken before the image hooks go in, because TearDown puts this copy back.
        saved = zr::css::styleEnvironment();
        if (!zr::FontManager::instance().initialized) zr::FontManager::instance().initialize();
        zr::installFontGlyphBaker();
        WindowApp::SetUp();
        // A skip or fatal failure in the base class returns from the base SetUp alone, so it has
        // to be asked for here before its window and context are used.
        if (IsSkipped() || HasFatalFailure()) return;
        if (vgContext != nullptr) zr::ProcessEnv::ms_processEnv.textureAtlas = vgContext->atlas;
        // Starting from a copy keeps whatever installStyleImageHooks leaves alone.
        zr::css::StyleEnvironment hooks = saved;
        zr::installStyleImageHooks(hooks);
        zr::css::setStyleEnvironment(hooks);
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<zra::PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
        scale = GetParam();
        // 96 or 192 dpi, set before the window opens at 620 x 210 or 1240 x 420.
        setXftDpi(96 * scale);
        open(620 * scale, 210 * scale, "", "#root { background-color: #202020 }");
        if (HasFatalFailure()) return;
        app->onInitialize();
        ASSERT_NE(app->getContent(), nullptr);
        settle();
        // Steps adding up to 3 seconds before any counter is read, so that work left from the
        // start can finish outside the idle run.
        for (int i = 0; i < 300; ++i) step(0.01);
        settle();
    }
    // Runs after a failed or skipped SetUp too, when app may still be null. The application is
    // shut down before the base class takes its window and context away.
    void TearDown() override {
        if (app != nullptr && app->getInstance() != nullptr) app->onShutdown();
        WindowApp::TearDown();
        setXftDpi(0);
        zr::css::setStyleEnvironment(saved);
        // The atlas belongs to this test's vgContext while the environment is static, so the
        // pointer must not stay behind for the next test.
        zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
    }
    int frame() override {
        const auto start = std::chrono::steady_clock::now();
        const int wait = WindowApp::frame();
        frameMs += msSince(start);
        return wait;
    }
    // Calls body kFrames times and prints the times and the work per frame. The totals are
    // returned undivided, so a caller can test for exactly zero: one restyle in 240 frames would
    // print as 0.00.
    template <class Fn> Work run(const char* name, Fn body) {
        std::vector<double> ms;
        const Work before = Work::now();
        const int drawn = framesDrawn;
        frameMs = 0;
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            body(i);
            ms.push_back(msSince(start));
        }
        const Work after = Work::now();
        // Sorted, the 240 times give the median at index 120 and the 95th percentile at index 228,
        // with 11 slower frames above it.
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (double v : ms)
            sum += v;
        const double n = double(ms.size());
        std::printf("x%d %-5s mean %7.3f ms  median %7.3f  p95 %7.3f  | per frame: %5.2f styles %5.2f draw lists "
                    "%5.2f layouts, %3.0f%% of frames drawn\n",
                    scale, name, sum / n, ms[ms.size() / 2], ms[size_t(n * 0.95)],
                    double(after.styles - before.styles) / n, double(after.lists - before.lists) / n,
                    double(after.layouts - before.layouts) / n, 100.0 * (framesDrawn - drawn) / n);
        return {after.styles - before.styles, after.lists - before.lists, after.layouts - before.layouts};
    }

    zr::css::StyleEnvironment saved;
    zra::PluginApp* app = nullptr;
    int scale = 1;
    double frameMs = 0;
};

// Depth first, a widget before its children: the first panel found wins, null when there is none.
// The widget passed in must not be null.
zra::SvgPanel* findPanel(zr::ZRWidget* w) {
    if (auto* p = zr::typedCast<zra::SvgPanel>(w)) return p;
    for (zr::ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (zra::SvgPanel* p = findPanel(c)) return p;
    return nullptr;
}

TEST_P(EditorBench, IdleAndDragFrames) {
    // Idle comes first, while no pointer press or drag has disturbed the settled editor. Its
    // checks do not stop the test, so the drag is timed even when one fails.
    const Work idle = run("idle", [&](int) { step(1.0 / 60); });
    EXPECT_EQ(idle.styles, 0u) << "an idle frame restyles nothing";
    EXPECT_EQ(idle.lists, 0u) << "an idle frame records no draw list";
    EXPECT_EQ(idle.layouts, 0u) << "an idle frame lays nothing out";

    zra::SvgPanel* panel = findPanel(app->getContent());
    ASSERT_NE(panel, nullptr);
    auto* slider = zr::typedCast<orvane::OrvSlider>(panel->slotWidget("voice-1-level"));
    ASSERT_NE(slider, nullptr);
    const qk::RectT<float> cap = slider->capBox();
    const qk::RectT<int> r = slider->getRectInRoot();
    // The cap's box is relative to the slider, so the slider's place in the root is added to reach
    // the cap's centre in window pixels.
    pointerTo(r.x + int(cap.x + cap.w / 2), r.y + int(cap.y + cap.h / 2));
    settle(2);
    // Pressed and settled before run reads the counters, which keeps the cost of the press out of
    // the drag's figures.
    button(1, true);
    settle(2);
    Display* display = static_cast<Display*>(xDisplay);
    int moved = 0;
    double last = slider->getValueDouble();
    run("drag", [&](int i) {
        // Down, then up again, so the cap keeps moving within its travel.
        XTestFakeRelativeMotionEvent(display, 0, (i / 40) % 2 == 0 ? 2 : -2, CurrentTime);
        // Waits until the server has handled the motion, so the step that follows can already see
        // it.
        XSync(display, False);
        step(1.0 / 60);
        moved += slider->getValueDouble() != last;
        last = slider->getValueDouble();
    });
    // Shows that the drag took hold: had the press missed the cap, the times would be those of
    // frames without movement. More than 120 of the 240 must change the value, which leaves room
    // for moves too small to show.
    EXPECT_GT(moved, kFrames / 2) << "frames in which the cap moved";
    button(1, false);
    settle(2);
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorBench, ::testing::Values(1, 2));

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
