/*
 * Paints the statistics window into a draw list from made-up fill levels and checks the size and
 * place of the resulting bars.
 */
#include "support/runtime_fixture.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/render_stats.h"
#include "zr/runtime/render_stats_window.h"
#include "zr/widget/paint_props.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class RenderStatsWindowTest : public RuntimeFixture {
protected:
    void TearDown() override {
        // The figures live in the process-wide environment, so they are reset here or the next
        // test would start with them.
        ProcessEnv::ms_processEnv.renderStats = RenderStats();
        RuntimeFixture::TearDown();
    }
};

TEST_F(RenderStatsWindowTest, BarsShowThePublishedFillLevels) {
    RenderStats& stats = ProcessEnv::ms_processEnv.renderStats;
    stats.commandListBytes = 1000;
    stats.commandListUsedBytes = 250;
    stats.vertexPoolBytes = 2000; // nothing used: no filled bar
    stats.indexBufferBytes = 300;
    stats.indexUsedBytes = 900; // over capacity: a full bar
    RenderStatsWindow window;
    window.setRect(0, 0, 200, 100);
    DrawList list;
    PaintProps props;
    window.onPaint(&list, props, {0, 0, 200, 100});
    // The backdrop, then for each bar its track and any filled part.
    ASSERT_EQ(list.commands.size(), 6u);
    const float full = float(RenderStatsWindow::kBarWidth);
    EXPECT_FLOAT_EQ(list.commands[1].w, full);
    EXPECT_FLOAT_EQ(list.commands[2].w, full * 0.25f) << "command list";
    EXPECT_FLOAT_EQ(list.commands[3].w, full) << "vertex pool track only";
    // 900 of 300 would be three times the track, so the fill is capped at full width.
    EXPECT_FLOAT_EQ(list.commands[5].w, full) << "index buffer";
    EXPECT_FLOAT_EQ(list.commands[5].y, float(RenderStatsWindow::kGap + 2 * (RenderStatsWindow::kBarHeight +
                                                                              RenderStatsWindow::kGap)));
}

} // namespace
} // namespace zr::test
