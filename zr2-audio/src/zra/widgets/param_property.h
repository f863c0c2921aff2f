#pragma once

#include "zr/resource/property/property_virtual_enum.h"
#include "zr/resource/property/widget_type_properties.h"
#include "zra/widgets/param_enum_info.h"

#include <cstdint>

namespace zr {
struct InflateInfo;
class ZRWidget;
} // namespace zr

namespace zra {

// The id a resource node's "param" keyword names in the current table (-1
// for an unknown one); current when the node has no "param".
int64_t paramIdFromNode(const zr::InflateInfo& info, int64_t current);

// The reflected "param" property of a parameter widget class W (a class
// with a public paramId), added to a copy of its base class's properties.
template <class W> zr::WidgetTypeProperties withParamProperty(const zr::WidgetTypeProperties& base) {
    static zr::PropertyVirtualEnum property(
        qk::ImmutableString("param"), paramEnumInfo(),
        [](zr::ZRWidget* w, long long id) { static_cast<W*>(w)->paramId = id; },
        [](const zr::ZRWidget* w) -> long long { return static_cast<const W*>(w)->paramId; }, -1);
    property.displayName = qk::ImmutableString("Parameter");
    property.description = qk::ImmutableString("The plugin parameter bound to this widget.");
    property.ownerClassName = qk::ImmutableString(W::staticClassName());
    zr::WidgetTypeProperties built(base);
    built.add(property);
    return built;
}

} // namespace zra
