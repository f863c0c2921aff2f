#pragma once

#include "zr/resource/property/property_base.h"
#include "zr/resource/property/property_list.h"

namespace zr {

// A property whose value has sub-properties of its own (layout parameters,
// insets, a transform...). A composite without sub-properties of its own uses
// those of the nearest composite above it, so a recursive item type declares
// them once.
class MultiPropertyBase : public PropertyBase {
    ZR_TYPED_OBJECT(MultiPropertyBase, PropertyBase)

public:
    MultiPropertyBase(const qk::ImmutableString& name, bool isChild, bool isArray, bool third);
    MultiPropertyBase(MultiPropertyBase&& other) noexcept;
    MultiPropertyBase& operator=(MultiPropertyBase&& other) noexcept;

    PropertyList* getSubProps() const;
    // Points the sub-list and the sub-properties that named old at this one.
    void updateParent(const MultiPropertyBase* old);

    SubPropertyList subProps{this};
    mutable PropertyList* subPropsCache = nullptr;
};

} // namespace zr
