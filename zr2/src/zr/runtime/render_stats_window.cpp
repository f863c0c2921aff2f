/*
 * Paints three bars on a translucent black ground, each filled to the used share of one renderer
 * buffer, and asks for another paint at the end of onPaint. The same size constants give the
 * preferred size and the bar positions, so the two stay in step.
 */
#include "zr/runtime/render_stats_window.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/render_stats.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cstdint>

namespace zr {

namespace {

constexpr int kBars = 3;

// A capacity of 0 counts as empty, which avoids dividing by it, and use beyond the capacity stops
// at a full bar.
float fraction(uint32_t used, uint32_t capacity) {
    return capacity == 0 ? 0.0f : std::min(1.0f, float(used) / float(capacity));
}

} // namespace

RenderStatsWindow::RenderStatsWindow() {
    setText(qk::ImmutableString("Render stats"));
}

PreferredSize RenderStatsWindow::onCalculatePreferredSize(SizeConstraints) {
    PreferredSize size;
    size.minWidth = size.prefWidth = kBarWidth + 2 * kGap;
    // One gap above each bar and one under the last: 3 * (8 + 4) + 4 = 40.
    size.minHeight = size.prefHeight = kBars * (kBarHeight + kGap) + kGap;
    return size;
}

void RenderStatsWindow::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    list->fillQuad(0.0f, 0.0f, float(getRect().w), float(getRect().h), qk::Color(0, 0, 0, 192));
    const RenderStats& stats = ZRSystem::getRenderStats();
    const float filled[kBars] = {fraction(stats.commandListUsedBytes, stats.commandListBytes),
                                 fraction(stats.vertexUsedBytes, stats.vertexPoolBytes),
                                 fraction(stats.indexUsedBytes, stats.indexBufferBytes)};
    for (int i = 0; i < kBars; ++i) {
        const float y = float(kGap + i * (kBarHeight + kGap));
        list->fillQuad(float(kGap), y, float(kBarWidth), float(kBarHeight), qk::Color(64, 64, 64));
        if (filled[i] > 0)
            list->fillQuad(float(kGap), y, float(kBarWidth) * filled[i], float(kBarHeight), qk::Color(64, 160, 224));
    }
    // The figures change every frame.
    invalidate();
}

} // namespace zr
