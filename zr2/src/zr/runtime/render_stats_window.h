#pragma once

#include "zr/containers/zr_base_window.h"

namespace zr {

// Developer window with the renderer's figures the process frame published:
// how full the command list, the vertex pool and the index buffer are, drawn
// as bars against their capacity. It repaints every frame while shown.
class RenderStatsWindow : public ZRBaseWindow {
    ZR_TYPED_OBJECT(RenderStatsWindow, ZRBaseWindow)

public:
    static constexpr int kBarWidth = 160, kBarHeight = 8, kGap = 4;

    RenderStatsWindow();

    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
};

} // namespace zr
