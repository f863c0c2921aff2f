#pragma once

#include "zr/controls/zr_check_box.h"

#include <cstdint>

namespace zra {

// A check box that names its parameter by keyword in resources ("param").
class ParamCheckBox : public zr::ZRCheckBox {
    ZR_TYPED_OBJECT(ParamCheckBox, zr::ZRCheckBox)

public:
    ParamCheckBox() = default;

    static zr::WidgetTypeProperties& staticTypeProperties();
    zr::WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    void onInflate(const zr::InflateInfo& info) override;

    // The parameter's id (not its index); -1 for none.
    int64_t paramId = -1;
};

} // namespace zra
