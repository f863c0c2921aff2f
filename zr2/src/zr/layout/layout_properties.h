#pragma once

#include "qk/string/immutable_string.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/widget_type_properties.h"

namespace zr {

// Names a container's reflected property and adds it to the class's set;
// `lent` makes it a property the container lends to its children.
template <class P> void describeLayoutProperty(WidgetTypeProperties& props, P& property, const char* displayName,
                                               const char* description, bool lent = false) {
    property.displayName = qk::ImmutableString(displayName);
    property.description = qk::ImmutableString(description);
    property.isChild = lent;
    props.add(property);
}

} // namespace zr
