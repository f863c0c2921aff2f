#pragma once

#include "zr/containers/zr_window.h"
#include "zr/runtime/render_stats.h"

#include <array>
#include <cstdint>

namespace zr {

class Plot;
class ZRLabel;
class ZRToggleContainer;

// Overlay with the renderer's figures as a table of captions and values and
// a running plot of the frame times beside them. The context shows it while
// the render statistics option is on; its close button clears the option.
class RenderStatsWindow : public ZRWindow {
    ZR_TYPED_OBJECT(RenderStatsWindow, ZRWindow)

public:
    static constexpr int kRingSize = 500;
    enum Value {
        Fps,
        FrameTime,
        DrawCalls,
        Triangles,
        CommandMemory,
        VertexMemory,
        IndexMemory,
        DrawListCache,
        AtlasSize,
        AtlasEntries,
        AtlasPercentFull,
        kValues
    };

    RenderStatsWindow();

    // Takes a published record: the labels change only when it differs
    // from the last one; the frame time enters the plot every time.
    void setRenderStats(const RenderStats& stats);
    void updateText();
    const ZRLabel* valueLabel(Value v) const { return labels[v]; }
    const Plot* getPlot() const { return plot; }
    // The plot's drawer; null until the window has been added to a parent.
    ZRToggleContainer* getDrawer() const { return drawer; }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onInit() override;
    // Sideways resizing goes into the drawer's width; with the drawer shut
    // only the height follows the pointer.
    void onMouseResizeRect(const qk::RectT<int>& proposed) override;
    int hitTestBorder(qk::Vec2T<int> position, bool touch) const override;

private:
    void buildContent();
    void addRow(ZRWidget* table, const char* caption, const char* id, const char* placeholder, Value value);
    void addButtons(ZRWidget* parent);
    bool drawerFullyOpen() const;

    std::array<ZRLabel*, kValues> labels{};
    ZRToggleContainer* drawer = nullptr;
    Plot* plot = nullptr;
    RenderStats cached;
    std::array<float, kRingSize> ring{};
    int32_t ringIndex = 0;
};

// Lets the context create this window for the render statistics option.
void installRenderStatsWindow();

} // namespace zr
