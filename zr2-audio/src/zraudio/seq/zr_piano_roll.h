#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// The piano roll: keys beside a note grid; for now a plain widget.
class ZRPianoRoll : public ZRWidget {
    ZR_TYPED_OBJECT(ZRPianoRoll, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRPianoRoll"; }
};

} // namespace zr
