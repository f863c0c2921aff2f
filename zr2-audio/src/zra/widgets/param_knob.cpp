/*
 * Adds the "param" property to the knob's inherited ones and looks up the parameter id before the
 * base class inflates.
 */
#include "zra/widgets/param_knob.h"

#include "zra/widgets/param_property.h"

namespace zra {

zr::WidgetTypeProperties& ParamKnob::staticTypeProperties() {
    static zr::WidgetTypeProperties properties = withParamProperty<ParamKnob>(zr::ZRKnob::staticTypeProperties());
    return properties;
}

void ParamKnob::onInflate(const zr::InflateInfo& info) {
    paramId = paramIdFromNode(info, paramId);
    zr::ZRKnob::onInflate(info);
}

} // namespace zra
