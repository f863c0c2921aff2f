#pragma once

#include "zr/containers/zr_scroll_container.h"
#include "zr/controls/zr_grid_painter.h"

namespace zr {

class ContentContainer;

// A scroll container that paints a background colour and a three-level
// grid under its content. Around the resource editor's design surface the
// grid follows the design's zoom, and zoom requests (wheel, pinch) become
// the design's zoom.
class ZRGridScrollContainer : public ZRScrollContainer {
    ZR_TYPED_OBJECT(ZRGridScrollContainer, ZRScrollContainer)

public:
    ZRGridScrollContainer();

    std::string_view cssTypeName() const override { return "ZRGridScrollContainer"; }
    WidgetTypeProperties& getTypeProperties() const override { return ZRScrollContainerBase::staticTypeProperties(); }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    Grid& getGrid() { return grid; }
    void setBackground(qk::Color colour) { background = colour; }
    qk::Color getBackground() const { return background; }

    ZoomInfo getZoomInfo() const override;
    void onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> anchor, bool animate, bool& adjusted) override;
    bool onEvent(const WidgetEvent& event) override;
    void onPaintRoot(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip) override;

private:
    ContentContainer* designSurface() const;

    Grid grid;
    qk::Color background{0, 0, 0, 0};
};

} // namespace zr
