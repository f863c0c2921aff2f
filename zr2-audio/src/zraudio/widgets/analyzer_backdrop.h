#pragma once

#include "zraudio/widgets/analyzer_layer.h"
#include "zraudio/widgets/widget_color_cache.h"

namespace zr {

// Dims the stage behind a confirmation; it only fades.
class ZRAnalyzerBackdrop : public ZRAnalyzerLayer {
    ZR_TYPED_OBJECT(ZRAnalyzerBackdrop, ZRAnalyzerLayer)

public:
    ZRAnalyzerBackdrop() : ZRAnalyzerLayer({0.5f, 0.5f}, true) {}

    std::string_view cssTypeName() const override { return "ZRAnalyzerBackdrop"; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& rect) override;

    WidgetColorCache colorKey;
    qk::Color color;
};

} // namespace zr
