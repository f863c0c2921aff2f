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

namespace {

// The entry of an inherited property with the same keyword and id, or -1.
int namesakeOf(const PropertyList& list, const PropertyBase& property) {
    for (int i = 0; i < list.count(); ++i) {
        const PropertyBase* other = list.get(i);
        if (other->keyword.view() == property.keyword.view() && other->id.view() == property.id.view()) return i;
    }
    return -1;
}

} // namespace

void WidgetTypeProperties::add(PropertyBase& property) {
    PropertyList& list = property.isChild ? childProps : ownProps;
    if (property.isChild) childProps.isChildList = true;
    // A class's own property takes the place of the inherited one it names
    // again: look-ups by keyword stop at the first match, so appending would
    // leave the base class's answering for both.
    if (const int i = namesakeOf(list, property); i >= 0) list.replace(i, property);
    else list.add(property);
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
