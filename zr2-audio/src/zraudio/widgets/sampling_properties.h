/*
 * Templates that give a widget class both settings, read from a resource node or exposed as
 * properties; W must supply the two getters and setters.
 */
#pragma once

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

namespace zr {

// The two texture-sampling settings that pixel displays share, as resource
// keys and as reflected properties: "filter-nearest" and "integer-scale".
template <class W> void inflateSampling(W& widget, const InflateInfo& info) {
    ZRNode* node = info.node;
    if (node == nullptr) return;
    Logger& logger = inflateLogger(info);
    // The current value serves as the default, so an absent key changes nothing.
    widget.setFilterNearest(node->getValueBool("filter-nearest", widget.filterNearest(), logger));
    widget.setIntegerScale(node->getValueBool("integer-scale", widget.integerScale(), logger));
}

template <class W> WidgetTypeProperties samplingProperties(const char* owner) {
    WidgetTypeProperties built(ZRWidget::staticTypeProperties());
    // Static, so the property outlives the call; each W gets its own, built with the owner of the
    // first call.
    static auto nearestProp = makeProperty("filter-nearest", &W::setFilterNearest, &W::filterNearest, owner);
    describeLayoutProperty(built, nearestProp, "Filter Nearest", "");
    static auto scaleProp = makeProperty("integer-scale", &W::setIntegerScale, &W::integerScale, owner);
    describeLayoutProperty(built, scaleProp, "Integer Scale", "");
    return built;
}

} // namespace zr
