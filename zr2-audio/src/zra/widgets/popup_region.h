#pragma once

#include "zr/widget/zr_widget.h"

namespace kvui {

// The area above the strip where strip menus place themselves. It paints
// nothing and never takes a hit, so input reaches the panel below.
class PopupRegion : public zr::ZRWidget {
    ZR_TYPED_OBJECT(PopupRegion, zr::ZRWidget)

public:
    PopupRegion() { setPaintNoBackground(true); }
    std::string_view cssTypeName() const override { return "PopupRegion"; }
    zr::HitStatus getHitStatus(qk::Vec2T<int>, bool) const override { return zr::HitStatus::None; }
};

} // namespace kvui
