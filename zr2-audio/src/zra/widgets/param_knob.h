#pragma once

#include "zraudio/widgets/zr_knob.h"

#include <cstdint>

namespace zra {

// A knob that names its parameter by keyword in resources ("param"); the
// binder gives it range, mapping and gestures.
class ParamKnob : public zr::ZRKnob {
    ZR_TYPED_OBJECT(ParamKnob, zr::ZRKnob)

public:
    ParamKnob() = default;

    static zr::WidgetTypeProperties& staticTypeProperties();
    zr::WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    void onInflate(const zr::InflateInfo& info) override;

    // The parameter's id (not its index); -1 for none.
    int64_t paramId = -1;
};

} // namespace zra
