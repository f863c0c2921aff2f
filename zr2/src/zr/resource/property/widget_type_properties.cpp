#include "zr/resource/property/widget_type_properties.h"

#include "zr/resource/property/property_base.h"
#include "zr/resource/property/property_metadata.h"

namespace zr {

InflateTargetBase* InflateTargetList::getTarget(std::string_view resourceName) const {
    for (InflateTargetBase* target : *this) {
        if (target->resourceName == resourceName) return target;
    }
    return nullptr;
}

void WidgetTypeProperties::add(PropertyBase& property) {
    if (property.isChild) {
        childProps.isChildList = true;
        childProps.add(property);
    } else {
        ownProps.add(property);
    }
}

MetadataOverrideBuilder WidgetTypeProperties::addMetadataOverride(const qk::ImmutableString& id) {
    for (PropertyList* list : {&ownProps, &childProps}) {
        int i = list->findById(id.view());
        if (i < 0) continue;
        PropertyList::Entry& entry = list->entry(i);
        uint32_t inherited = entry.overrideIndex;
        uint32_t fresh = allocateMetadataOverride();
        entry.overrideIndex = fresh;
        *getMetadataOverride(fresh) = resolvePropertyMetadata(entry.property, inherited);
        return MetadataOverrideBuilder(fresh, entry.property->kind);
    }
    return MetadataOverrideBuilder(PropertyList::kNoOverride, PropertyKind::Void);
}

} // namespace zr
