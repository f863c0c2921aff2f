#include "support/scoped_config_home.h"
#include "window_app.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/widgets/editor_context.h"
#include "zra/widgets/param_keywords.h"
#include "zra/widgets/param_knob.h"
#include "zra/widgets/param_widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

// The instrument's application object in a real window on the tests' Xvfb:
// it builds the editor content under the main root and runs once per frame
// of the framework's own loop, with a real instance (no JACK server runs). A
// parameter knob in the content shows automation coming from another thread
// and turns an XTest drag into one gesture for the host.

namespace e2e {
namespace {

const char* const kKnob = "ParamKnob\n"
                          "\tid knob\n"
                          "\tparam filter-range\n"
                          "\tprocedural true\n"
                          "\tdrag-tooltip false\n";

// Each case runs at the screen scale of its parameter (Xft.dpi 96 x s).
class AppWindowConcurrent : public WindowApp, public ::testing::WithParamInterface<int> {
protected:
    // The standalone host saves its settings files at shut-down.
    zr::test::ScopedConfigHome configHome;
    void SetUp() override {
        // Naming the factory links it in, and with it its registration.
        ASSERT_EQ(zr::ApplicationFactory::getFirst(), &zra::s_pluginAppFactory);
        // The process environment's start-up, which the harness leaves out.
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<zra::PluginApp>(context->app);
        ASSERT_NE(app, nullptr) << "the registered factory made the context's application object";
        scale = GetParam();
        setXftDpi(96 * scale);
        // The harness's own box shows #202020 wherever the editor paints nothing.
        open(320 * scale, 240 * scale, "", "#root { background-color: #202020 }");
        if (HasFatalFailure()) return;
        // What the context's initialisation does for its application object.
        app->onInitialize();
        ASSERT_NE(app->getInstance(), nullptr);
        ASSERT_NE(app->getContent(), nullptr);
        instance = app->getInstance();
        {
            zra::ScopedParamDescriptor scope(instance->descriptor);
            zr::WidgetsReader reader;
            ASSERT_TRUE(reader.loadStringData(app->getContent(), kKnob));
        }
        knob = zr::typedCast<zra::ParamKnob>(app->getContent()->getLastChild());
        ASSERT_NE(knob, nullptr);
        knob->setRect(110 * scale, 70 * scale, 100 * scale, 100 * scale);
        zra::EditorContext bindings;
        bindings.instance = instance;
        bindings.binder = &app->getBinder();
        zra::bindParamWidgets(app->getContent(), bindings);
        ASSERT_EQ(app->getBinder().getSlots().size(), 1u);
        settle();
        ASSERT_FLOAT_EQ(viewport->dpiScale, float(scale));
        drainEdits();
    }
    void TearDown() override {
        if (app != nullptr && app->getInstance() != nullptr) app->onShutdown();
        WindowApp::TearDown();
        setXftDpi(0);
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
    }
    std::vector<zra::EditEvent> drainEdits() {
        std::vector<zra::EditEvent> out;
        zra::EditEvent e;
        while (instance->popEdit(e)) out.push_back(e);
        return out;
    }
    qk::Vec2T<int> knobCentre() const {
        const qk::RectT<int> r = knob->getRectInRoot();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // The colour at distance d from the knob's centre along an angle in
    // degrees (clockwise from the positive x axis).
    uint32_t alongKnob(const Screenshot& shot, double degrees, double d) const {
        const qk::Vec2T<int> c = knobCentre();
        const double a = degrees * std::numbers::pi / 180;
        return shot.at(int(std::lround(c.x + d * std::cos(a))), int(std::lround(c.y + d * std::sin(a))));
    }

    int scale = 1;
    zra::PluginApp* app = nullptr;
    zra::PluginInstance* instance = nullptr;
    zra::ParamKnob* knob = nullptr;
};

TEST_P(AppWindowConcurrent, TheEditorContentIsStyledByTheInstrumentsSheets) {
    const Screenshot shot = capture();
    ASSERT_GT(shot.width, 0);
    // The content root's rule (orvane.css, read from the compiled-in
    // resources) paints it black over the harness's grey box.
    EXPECT_TRUE(nearColour(shot.at(10, 10), 0x000000)) << std::hex << shot.at(10, 10);
    EXPECT_TRUE(nearColour(shot.at(shot.width - 10, shot.height - 10), 0x000000))
        << std::hex << shot.at(shot.width - 10, shot.height - 10);
}

TEST_P(AppWindowConcurrent, AutomationFromAnotherThreadShowsWithinAFrameWithoutEcho) {
    const unsigned range = unsigned(zra::paramIndexFromId(*instance->descriptor, 12));
    struct Case {
        float value;
        double degrees; // where the knob's pointer stands
    };
    const Case cases[] = {{1.0f, 50}, {0.0f, 130}, {0.5f, 270}};
    for (const Case& c : cases) {
        std::thread host([&] { instance->setParamFromHost(range, c.value); });
        host.join();
        step(); // one frame of the framework's loop
        step(); // and the one that draws it
        EXPECT_EQ(knob->getValueDouble(), double(c.value));
        const Screenshot shot = capture();
        EXPECT_TRUE(nearColour(alongKnob(shot, c.degrees, 25.0 * scale), 0x2A2A2A, 6))
            << c.value << ": " << std::hex << alongKnob(shot, c.degrees, 25.0 * scale);
        EXPECT_TRUE(nearColour(alongKnob(shot, c.degrees + 180, 25.0 * scale), 0xCCCCCC, 6))
            << c.value << ": " << std::hex << alongKnob(shot, c.degrees + 180, 25.0 * scale);
        EXPECT_TRUE(drainEdits().empty()) << "a shown host value goes nowhere";
    }
}

TEST_P(AppWindowConcurrent, ADragIsOneGestureAndTheStoreHoldsTheValue) {
    const unsigned range = unsigned(zra::paramIndexFromId(*instance->descriptor, 12));
    const qk::Vec2T<int> c = knobCentre();
    pointerTo(c.x, c.y);
    settle(2);
    button(1, true);
    settle(2);
    for (int i = 1; i <= 5; ++i) {
        pointerTo(c.x, c.y - 10 * scale * i);
        settle(1);
    }
    button(1, false);
    settle(3);
    EXPECT_GT(knob->getValueDouble(), 0.0);
    EXPECT_EQ(instance->params.plainValue(range), float(knob->getValueDouble()));
    const std::vector<zra::EditEvent> edits = drainEdits();
    ASSERT_GE(edits.size(), 3u);
    int begins = 0, ends = 0;
    for (const zra::EditEvent& e : edits) {
        EXPECT_EQ(e.paramIndex, range);
        begins += e.kind == zra::EditEvent::BeginGesture;
        ends += e.kind == zra::EditEvent::EndGesture;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(edits.front().kind, zra::EditEvent::BeginGesture);
    EXPECT_EQ(edits.back().kind, zra::EditEvent::EndGesture);
    EXPECT_EQ(instance->openUiGestures, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, AppWindowConcurrent, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return "x" + std::to_string(info.param); });

} // namespace
} // namespace e2e
