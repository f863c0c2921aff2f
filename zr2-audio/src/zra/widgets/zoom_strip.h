#pragma once

#include "zr/widget/zr_widget.h"

namespace kvui {

// The base of a strip the zoom panel pins along the bottom of the visible
// panel; the panel pushes its fit scale here, and the strip's children take
// it as their UI scale.
class ZoomStrip : public zr::ZRWidget {
    ZR_TYPED_OBJECT(ZoomStrip, zr::ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZoomStrip"; }
    float getStripScale() const { return stripScale; }
    void setStripScale(float scale) { stripScale = scale; }
    float childUIScale() const override { return stripScale > 0 ? stripScale : uiScale; }
    float ownUIScale() const { return uiScale; }

private:
    float stripScale = 0;
};

} // namespace kvui
