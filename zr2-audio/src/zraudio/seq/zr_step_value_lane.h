#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A lane of per-step values under a step grid; for now a plain widget.
class ZRStepValueLane : public ZRWidget {
    ZR_TYPED_OBJECT(ZRStepValueLane, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRStepValueLane"; }
};

} // namespace zr
