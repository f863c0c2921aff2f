/*
 * Checks the window that shows render statistics: its texts, its frame time plot, and how the
 * drawer holding the plot shapes its size and borders. A record goes in through setRenderStats,
 * which also reads the frame time and the texture atlas from the process environment, so tests set
 * those globals first. The drawer's value is the shared state: double clicks and the plot button
 * change it, and the window's width, its draggable edges and the target of a sideways resize
 * depend on it. The accent test uses a styled frame instead, as the line colour comes from a
 * sheet.
 */
#include "input_fixture.h"
#include "styled_frame_fixture.h"
#include "vg/util/fons_atlas.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/plot.h"
#include "zr/devtools/debug_info/zr_render_stats.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/render_stats_window_factory.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_event.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>

namespace zr::test {
namespace {

// A window on the root with its drawer open at once (no animation), its
// rectangle fitted to the content as the context places it.
class RenderStatsWindowTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        AnimationBlocker blocked(true);
        window = new RenderStatsWindow();
        vp->root->addChildRelative(window, WidgetZRel::Before, nullptr);
        window->setRect(window->getResizeToFitContentRect(0));
    }
    std::string text(RenderStatsWindow::Value v) const {
        return std::string(window->valueLabel(v)->getText().view());
    }
    ZRToggleContainer& drawer() const { return *window->getDrawer(); }
    ZRButton* plotButton() const {
        return typedCast<ZRButton>(window->getWidgetInternal(makeZRID("show_plot_button")));
    }
    // The drawer jumps to its end state while animations are blocked, and onProcess is called by
    // hand so that the window takes its new width before the test reads it.
    void setDrawer(bool open) {
        AnimationBlocker blocked(true);
        drawer().setValue(open ? 1 : 0);
        window->onProcess({});
    }
    WidgetEvent mouseDown(int count) const {
        WidgetEvent down(EventType::MouseDown);
        down.target = window;
        down.count = count;
        return down;
    }

    RenderStatsWindow* window = nullptr;
};

TEST_F(RenderStatsWindowTest, ValuesShowTheRecord) {
    auto atlas = std::make_unique<FonsAtlas>(256, 256, 256, FonsAtlas::RGBA8);
    // A third of the area taken: 256 x 85 of 256 x 256 is 33.2 %.
    atlas->packer.reset(256, 256);
    int x = 0, y = 0;
    ASSERT_TRUE(atlas->packer.allocRect(256, 85, &x, &y));
    // The atlas is a local put into a global, so the former pointer goes back right after the
    // record is taken and before the atlas is freed. The labels keep their text, so they can be
    // compared afterwards.
    FonsAtlas* previous = std::exchange(ProcessEnv::ms_processEnv.textureAtlas, atlas.get());

    RenderStats stats;
    // Shown with one decimal, 59.96 becomes 60.0. The frame time is given in seconds and shown in
    // milliseconds with two decimals: 0.016667 becomes 16.67.
    stats.framesPerSecond = 59.96f;
    stats.commandListBytes = 8192;
    stats.commandListUsedBytes = 3000;
    stats.vertexPoolBytes = 1 << 20;
    // One byte short of 2 kB, so rounding down has to show 1kB. In the same way 3000 bytes show as
    // 2kB.
    stats.vertexUsedBytes = 2047;
    stats.indexBufferBytes = 4096;
    stats.indexUsedBytes = 4096;
    stats.drawCalls = 12;
    stats.triangles = 3456;
    ProcessEnv::ms_processEnv.deltaTime = 0.016667;
    window->setRenderStats(stats);
    ProcessEnv::ms_processEnv.textureAtlas = previous;
    struct Case {
        RenderStatsWindow::Value value;
        std::string text;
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
        {RenderStatsWindow::AtlasSize, "256 x 256 RGBA8"},
        {RenderStatsWindow::AtlasEntries, std::to_string(atlas->liveCount)},
        {RenderStatsWindow::AtlasPercentFull, "33 %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.value), c.text) << int(c.value);
}

TEST_F(RenderStatsWindowTest, PlaceholdersStandUntilARecordDiffers) {
    EXPECT_EQ(text(RenderStatsWindow::Fps), "60.000000");
    EXPECT_EQ(text(RenderStatsWindow::VertexMemory), "100kB / 200kB");
    EXPECT_EQ(text(RenderStatsWindow::AtlasEntries), "1000");
    // An all-zero record equals the zeroed cache: nothing is rewritten.
    window->setRenderStats(RenderStats());
    EXPECT_EQ(text(RenderStatsWindow::Fps), "60.000000");
    // One field that differs is enough to rewrite the texts: with drawCalls at 1, the frame rate
    // goes from its placeholder to the record's 0.0.
    RenderStats stats;
    stats.drawCalls = 1;
    window->setRenderStats(stats);
    EXPECT_EQ(text(RenderStatsWindow::Fps), "0.0");
    EXPECT_EQ(text(RenderStatsWindow::DrawCalls), "1");
}

TEST_F(RenderStatsWindowTest, FrameTimesFillTheRingOldestFirst) {
    RenderStats stats;
    // The record is the same in each round, yet three frame times are stored, so the ring fills
    // even when the texts have no reason to change.
    for (int i = 0; i < 3; ++i) {
        ProcessEnv::ms_processEnv.deltaTime = 0.01 * (i + 1);
        window->setRenderStats(stats);
    }
    // The plot starts after the newest sample, so it runs oldest to newest.
    EXPECT_EQ(window->getPlot()->getStartIndex(), 3);
    const float* samples = window->getPlot()->getData();
    EXPECT_FLOAT_EQ(samples[0], 0.01f);
    EXPECT_FLOAT_EQ(samples[2], 0.03f);
    // Slots not written yet keep the values the ring was made with.
    EXPECT_FLOAT_EQ(samples[3], std::sin(3 * 0.01256f)) << "the rest of the starting sine";
}

TEST_F(RenderStatsWindowTest, CloseButtonClearsTheOption) {
    ContextOptions& options = ZRSystem::getOptions();
    options.showRenderStats = true;
    // The click may delete the window at once or just mark it as dying. The safe pointer reads
    // null in the first case, so the window itself is not touched after the event.
    WidgetSafePtr watch(window);
    WidgetEvent click(EventType::Click);
    click.target = window->getWidgetInternal(makeZRID("close_button"));
    ASSERT_NE(click.target, nullptr);
    EXPECT_TRUE(window->onEvent(click));
    EXPECT_FALSE(options.showRenderStats);
    EXPECT_TRUE(watch.get() == nullptr || watch->isDying());
}

TEST_F(RenderStatsWindowTest, DoubleClicksAndThePlotButtonShareTheDrawer) {
    ASSERT_NE(plotButton(), nullptr);
    EXPECT_EQ(drawer().getValue(), 1) << "the drawer starts open";
    EXPECT_EQ(plotButton()->getValue(), 1) << "the button shows the drawer's value";
    struct Case {
        int count;
        bool handled;
        int after;
    };
    // The cases build on each other from the open drawer. An even count ends a double click and
    // flips the drawer, so 2 shuts it and 4 opens it again, while 1 and 3 are left unhandled and
    // change nothing. The last case leaves it shut for the button to open.
    const Case cases[] = {{1, false, 1}, {2, true, 0}, {3, false, 0}, {4, true, 1}, {2, true, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(window->onEvent(mouseDown(c.count)), c.handled) << c.count;
        EXPECT_EQ(drawer().getValue(), c.after) << c.count;
        EXPECT_EQ(plotButton()->getValue(), c.after) << c.count;
    }
    plotButton()->setValue(1);
    EXPECT_EQ(drawer().getValue(), 1) << "the button opens the drawer";
}

TEST_F(RenderStatsWindowTest, WidthFollowsTheDrawerHeightStays) {
    const int openWidth = window->getRect().w;
    // The height is set by hand to one of its own, so the checks can tell a height that was kept
    // from one fitted to the content again.
    window->setRect(window->getRect().x, 10, openWidth, 240);
    setDrawer(false);
    const qk::RectT<int> shut = window->getRect();
    EXPECT_EQ(shut.w, window->getResizeToFitContentRect(0).w);
    EXPECT_LT(shut.w, openWidth - 250) << "the 300-unit drawer is out of the width";
    EXPECT_EQ(shut.y, 10);
    EXPECT_EQ(shut.h, 240);
    setDrawer(true);
    EXPECT_EQ(window->getRect().w, openWidth);
    EXPECT_EQ(window->getRect().h, 240);
}

TEST_F(RenderStatsWindowTest, ShutDrawerLeavesOnlyVerticalBorders) {
    using namespace border_zone;
    const int w = window->getRect().w, h = window->getRect().h;
    struct Case {
        qk::Vec2T<int> at;
        int open, shut;
    };
    // The points are relative to the window, and w and h themselves still count as the right and
    // bottom edge. With the drawer shut the sides are no border, and a corner is just its top or
    // bottom part.
    const Case cases[] = {
        {{0, h / 2}, kLeft, kNone},        {{w, h / 2}, kRight, kNone},     {{0, 0}, kTopLeft, kTop},
        {{w, 0}, kTopRight, kTop},         {{0, h}, kBottomLeft, kBottom}, {{w, h}, kBottomRight, kBottom},
        {{w / 2, 0}, kTop, kTop},          {{w / 2, h}, kBottom, kBottom}, {{w / 2, h / 2}, kNone, kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(window->hitTestBorder(c.at, false), c.open) << c.at.x << "," << c.at.y;
    setDrawer(false);
    const int shutW = window->getRect().w;
    for (const Case& c : cases) {
        // The shut window is narrower, so the points are moved along: the right edge to the new
        // width, the middle to half of it, while 0 stays. The height did not change, so y is used
        // as it is.
        const qk::Vec2T<int> at(c.at.x == w ? shutW : (c.at.x == 0 ? 0 : shutW / 2), c.at.y);
        EXPECT_EQ(window->hitTestBorder(at, false), c.shut) << at.x << "," << at.y;
    }
}

TEST_F(RenderStatsWindowTest, SidewaysResizeGoesIntoTheDrawer) {
    const qk::RectT<int> start = window->getRect();
    ZRWidget* content = drawer().getFirstChild();
    ASSERT_NE(content, nullptr);
    // The width is read anew at each call, as a resize changes it: 300 + 40 = 340, then 340 - 30 =
    // 310.
    const auto contentWidth = [&] { return content->getLayoutParams()->prefWidth; };
    ASSERT_EQ(contentWidth(), 300);

    // The right edge dragged out by 40 and the bottom by 20.
    window->onMouseResizeRect({start.x, start.y, start.w + 40, start.h + 20});
    EXPECT_EQ(contentWidth(), 340);
    EXPECT_EQ(window->getRect(), qk::RectT<int>(start.x, start.y, start.w + 40, start.h + 20));

    // The left edge dragged in by 30: the window moves by what it lost.
    const qk::RectT<int> wide = window->getRect();
    window->onMouseResizeRect({wide.x + 30, wide.y, wide.w - 30, wide.h});
    EXPECT_EQ(contentWidth(), 310);
    EXPECT_EQ(window->getRect(), qk::RectT<int>(wide.x + 30, wide.y, wide.w - 30, wide.h));

    // With the drawer shut only the height follows.
    setDrawer(false);
    const qk::RectT<int> shut = window->getRect();
    // The left edge is dragged out by 50 and the top down by 5. The sideways part is dropped
    // whole, x as well as width; otherwise the window would move without growing. The drawer keeps
    // its 310 for the next time it opens.
    window->onMouseResizeRect({shut.x - 50, shut.y + 5, shut.w + 50, shut.h - 5});
    EXPECT_EQ(contentWidth(), 310);
    EXPECT_EQ(window->getRect(), qk::RectT<int>(shut.x, shut.y + 5, shut.w, shut.h - 5));
}

TEST_F(RenderStatsWindowTest, InstalledForTheContext) {
    // The factory is global: clearing it first proves that the install call set it, and clearing
    // it at the end keeps it from later tests.
    setRenderStatsWindowFactory(nullptr);
    installRenderStatsWindow();
    ASSERT_NE(renderStatsWindowFactory(), nullptr);
    ZRBaseWindow* made = renderStatsWindowFactory()();
    EXPECT_NE(typedCast<RenderStatsWindow>(made), nullptr);
    // The window was never added to a parent, so the test deletes it.
    delete made;
    setRenderStatsWindowFactory(nullptr);
}

// The line colour comes from the theme's accent when it sets one.
class RenderStatsAccentTest : public StyledFrameFixture {};

TEST_F(RenderStatsAccentTest, PlotTakesTheAccentColour) {
    struct Case {
        const char* sheet;
        qk::Color colour;
    };
    // The first sheet sets another variable and no accent, so the plot keeps its own red; the
    // second sets the accent, and the line turns green.
    const Case cases[] = {
        {".overlay-window { --other: #00ff00; }", qk::Color(255, 0, 0)},
        {".overlay-window { --accent: #00ff00; }", qk::Color(0, 255, 0)},
    };
    for (const Case& c : cases) {
        css::StyleSheet* sheet = useSheet(c.sheet);
        auto* window = new RenderStatsWindow();
        root->addChildRelative(window, WidgetZRel::Before, nullptr);
        window->setRect(10, 10, 300, 200);
        settle();
        // A new height once the styles are in: the colour is read as the
        // padding rectangle changes.
        window->setRect(10, 10, window->getRect().w, 180);
        settle();
        EXPECT_EQ(window->getPlot()->getColor(), c.colour) << c.sheet;
        // The window goes before the sheet that styles it, and the sheet and the root's context
        // are taken off so that the next case starts without them.
        delete window;
        styles.removeProvider(sheet);
        root->setOwnStyleContext(nullptr);
    }
}

} // namespace
} // namespace zr::test
