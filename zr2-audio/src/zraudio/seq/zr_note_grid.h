#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// The grid of notes over time; for now a plain widget.
class ZRNoteGrid : public ZRWidget {
    ZR_TYPED_OBJECT(ZRNoteGrid, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRNoteGrid"; }
};

} // namespace zr
