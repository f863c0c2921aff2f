/*
 * Resolves the check box's "param" keyword to a parameter id before the base class inflates, and
 * adds that property to the inherited ones.
 */
#include "zra/widgets/param_check_box.h"

#include "zra/widgets/param_property.h"

namespace zra {

zr::WidgetTypeProperties& ParamCheckBox::staticTypeProperties() {
    static zr::WidgetTypeProperties properties =
        withParamProperty<ParamCheckBox>(zr::ZRCheckBox::staticTypeProperties());
    return properties;
}

void ParamCheckBox::onInflate(const zr::InflateInfo& info) {
    paramId = paramIdFromNode(info, paramId);
    zr::ZRCheckBox::onInflate(info);
}

} // namespace zra
