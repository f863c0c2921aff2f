#pragma once

#include "zraudio/widgets/analyzer_layer.h"
#include "zraudio/widgets/widget_color_cache.h"

namespace zr {

// A mode's settings panel: its chips in a column-major grid of equal rows,
// as many rows as the height allows, and below the grid an optional content
// widget across the whole width.
class ZRAnalyzerOverlay : public ZRAnalyzerLayer {
    ZR_TYPED_OBJECT(ZRAnalyzerOverlay, ZRAnalyzerLayer)

public:
    struct Layout {
        int rows = 1, rowHeight = 0, gap = 0, contentHeight = 0, gridHeight = 0, width = 0, height = 0;
    };

    ZRAnalyzerOverlay() : ZRAnalyzerLayer({1.0f, 0.0f}, false) {}

    std::string_view cssTypeName() const override { return "ZRAnalyzerOverlay"; }
    Layout measure(int availableHeight);
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& rect) override;

    ZRWidget* content = nullptr;
    WidgetColorCache colorKey;
    qk::Color fill;

private:
    bool isGridChild(const ZRWidget* child) const;
    template <class F> void forEachColumn(int rows, F&& column);
};

} // namespace zr
