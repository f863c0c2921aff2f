#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// The grid of sequencer steps; for now a plain widget. It has a property
// list of its own, so the properties it gains later show under its name.
class ZRStepGrid : public ZRWidget {
    ZR_TYPED_OBJECT(ZRStepGrid, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRStepGrid"; }
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
};

} // namespace zr
