#include "zr/resource/property/multi_property_base.h"

namespace zr {

MultiPropertyBase::MultiPropertyBase(const qk::ImmutableString& name, bool isChild, bool isArray, bool third)
    : PropertyBase(name, PropertyKind::Multi, isChild, isArray, third) {}

MultiPropertyBase::MultiPropertyBase(MultiPropertyBase&& other) noexcept
    : PropertyBase(other.id, PropertyKind::Multi, other.isChild, other.isArray, other.third) {
    *this = static_cast<MultiPropertyBase&&>(other);
}

MultiPropertyBase& MultiPropertyBase::operator=(MultiPropertyBase&& other) noexcept {
    if (this == &other) return *this;
    PropertyBase::operator=(static_cast<PropertyBase&&>(other));
    subProps = static_cast<SubPropertyList&&>(other.subProps);
    other.subPropsCache = nullptr;
    subPropsCache = nullptr;
    updateParent(&other);
    return *this;
}

void MultiPropertyBase::updateParent(const MultiPropertyBase* old) {
    subProps.parent = this;
    for (int i = 0; i < subProps.count(); ++i) {
        PropertyBase* sub = subProps.get(i);
        if (sub->parent == nullptr || sub->parent == old) sub->parent = this;
    }
}

PropertyList* MultiPropertyBase::getSubProps() const {
    if (subPropsCache != nullptr) return subPropsCache;
    PropertyList* found = const_cast<SubPropertyList*>(&subProps);
    if (subProps.count() == 0) {
        for (MultiPropertyBase* up = parent; up != nullptr; up = up->parent) {
            if (up->subProps.count() != 0) {
                found = &up->subProps;
                break;
            }
        }
    }
    subPropsCache = found;
    return found;
}

} // namespace zr
