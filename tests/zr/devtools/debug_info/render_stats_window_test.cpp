#include "input_fixture.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/plot.h"
#include "zr/devtools/debug_info/zr_render_stats.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/render_stats_window_factory.h"
#include "zr/widget/widget_event.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace zr::test {
namespace {

class RenderStatsWindowTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        window = new RenderStatsWindow();
        vp->root->addChildRelative(window, WidgetZRel::Before, nullptr);
    }
    std::string text(RenderStatsWindow::Value v) const {
        return std::string(window->valueLabel(v)->getText().view());
    }

    RenderStatsWindow* window = nullptr;
};

TEST_F(RenderStatsWindowTest, ValuesShowTheRecord) {
    RenderStats stats;
    stats.framesPerSecond = 59.96f;
    stats.commandListBytes = 8192;
    stats.commandListUsedBytes = 3000;
    stats.vertexPoolBytes = 1 << 20;
    stats.vertexUsedBytes = 2047;
    stats.indexBufferBytes = 4096;
    stats.indexUsedBytes = 4096;
    stats.drawCalls = 12;
    stats.triangles = 3456;
    ProcessEnv::ms_processEnv.deltaTime = 0.016667;
    window->setRenderStats(stats);
    struct Case {
        RenderStatsWindow::Value value;
        const char* text;
    };
    // Memory pairs: the second value first, both rounded down to kB.
    const Case cases[] = {
        {RenderStatsWindow::Fps, "60.0"},
        {RenderStatsWindow::FrameTime, "16.67"},
        {RenderStatsWindow::DrawCalls, "12"},
        {RenderStatsWindow::Triangles, "3456"},
        {RenderStatsWindow::CommandMemory, "2kB / 8kB"},
        {RenderStatsWindow::VertexMemory, "1kB / 1024kB"},
        {RenderStatsWindow::IndexMemory, "4kB / 4kB"},
        {RenderStatsWindow::DrawListCache, ZRSystem::getOptions().cacheDrawLists ? "ON" : "OFF"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.value), c.text) << int(c.value);
}

TEST_F(RenderStatsWindowTest, FrameTimesFillTheRingOldestFirst) {
    RenderStats stats;
    for (int i = 0; i < 3; ++i) {
        ProcessEnv::ms_processEnv.deltaTime = 0.01 * (i + 1);
        window->setRenderStats(stats);
    }
    // The plot starts after the newest sample, so it runs oldest to newest.
    EXPECT_EQ(window->getPlot()->getStartIndex(), 3);
    const float* samples = window->getPlot()->getData();
    EXPECT_FLOAT_EQ(samples[0], 0.01f);
    EXPECT_FLOAT_EQ(samples[2], 0.03f);
    EXPECT_FLOAT_EQ(samples[3], std::sin(3 * 0.01256f)) << "the rest of the starting sine";
}

TEST_F(RenderStatsWindowTest, CloseButtonClearsTheOption) {
    ContextOptions& options = ZRSystem::getOptions();
    options.showRenderStats = true;
    WidgetSafePtr watch(window);
    WidgetEvent click(EventType::Click);
    click.target = window->getWidgetInternal(makeZRID("close_button"));
    ASSERT_NE(click.target, nullptr);
    EXPECT_TRUE(window->onEvent(click));
    EXPECT_FALSE(options.showRenderStats);
    EXPECT_TRUE(watch.get() == nullptr || watch->isDying());
}

TEST_F(RenderStatsWindowTest, DoubleClicksOnTheBodyToggleThePlot) {
    const ZRWidget* holder = window->getPlot()->getParent();
    struct Case {
        int count;
        bool handled;
        Visibility after;
    };
    const Case cases[] = {
        {1, false, Visibility::Visible}, {2, true, Visibility::Gone}, {3, false, Visibility::Gone},
        {4, true, Visibility::Visible},  {2, true, Visibility::Gone},
    };
    for (const Case& c : cases) {
        WidgetEvent down(EventType::MouseDown);
        down.target = window;
        down.count = c.count;
        EXPECT_EQ(window->onEvent(down), c.handled) << c.count;
        EXPECT_EQ(holder->getVisibility(), c.after) << c.count;
    }
}

TEST_F(RenderStatsWindowTest, InstalledForTheContext) {
    setRenderStatsWindowFactory(nullptr);
    installRenderStatsWindow();
    ASSERT_NE(renderStatsWindowFactory(), nullptr);
    ZRBaseWindow* made = renderStatsWindowFactory()();
    EXPECT_NE(typedCast<RenderStatsWindow>(made), nullptr);
    delete made;
    setRenderStatsWindowFactory(nullptr);
}

} // namespace
} // namespace zr::test
