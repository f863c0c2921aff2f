#pragma once

#include "zraudio/widgets/zr_scale_container.h"

namespace kvui {

// The zoom panel's content: the design-size subtree, scaled to fit, or to
// the full width when scale-to-width is on.
class ZoomCanvas : public zr::ZRScaleContainer {
    ZR_TYPED_OBJECT(ZoomCanvas, zr::ZRScaleContainer)

public:
    std::string_view cssTypeName() const override { return "ZoomCanvas"; }
    void setScaleToWidth(bool on) { scaleToWidth = on; }
    bool getScaleToWidth() const { return scaleToWidth; }
    // With scale-to-width on, a design width and a width of 2 or more:
    // scale = width / design width.
    void applyWidthScale();
    void onResized(qk::Vec2T<int> oldSize) override;

private:
    bool scaleToWidth = false;
};

} // namespace kvui
