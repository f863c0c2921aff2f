#pragma once

#include "editor/part_paint.h"
#include "zr/widget/zr_widget.h"

namespace orvane {

// The panel's printed picture, its CSS background drawn whole.
class OrvPlate : public zr::ZRWidget {
    ZR_TYPED_OBJECT(OrvPlate, zr::ZRWidget)

public:
    // It draws its CSS picture itself, through the sprite table.
    OrvPlate() { setPaintNoBackground(true); }
    std::string_view cssTypeName() const override { return "OrvPlate"; }
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;
    void onProcess(const zr::ProcessProps&) override { picture.poll(*this); }

private:
    PictureWatch picture;
};

} // namespace orvane
