#pragma once

#include "zr/resource/property/property_base.h"
#include "zr/resource/property/property_metadata.h"

#include <cstdint>

namespace zr {

class ZRWidget;

// Which object, nesting level and array item one property access means.
// Contexts are small values: they step into sub-properties, back up, sideways
// and out to the top level, and carry the address of the value the property
// acts on directly (the immediate target) when it is known.
class PropertyContext {
public:
    enum TargetType : int32_t { Raw = 0, Object = 1, Widget = 2 };

    PropertyContext() = default;
    PropertyContext(void* target, const PropertyBase* property, int arrayIdx)
        : property(property), target(target), arrayIdx(arrayIdx) {}
    PropertyContext(void* target, TargetType type, const PropertyBase* property, int arrayIdx)
        : property(property), target(target), arrayIdx(arrayIdx), targetType(type) {}
    PropertyContext(TypedObject* target, const PropertyBase* property, int arrayIdx)
        : PropertyContext(static_cast<void*>(target), Object, property, arrayIdx) {}
    PropertyContext(ZRWidget* target, const PropertyBase* property, int arrayIdx);
    PropertyContext(ZRWidget* target, ZRWidget* childPropsOwner, const PropertyBase* property, int arrayIdx);

    PropertyContext getChildContext(const PropertyBase* child, int idx) const;
    void setToChild(const PropertyBase* child, int idx);
    PropertyContext getParentContext() const;
    void setToParent();
    PropertyContext getSiblingContext(const PropertyBase* sibling, int idx) const;
    void setToSibling(const PropertyBase* sibling, int idx);
    PropertyContext getTopLevelContext(const PropertyBase* top, int idx) const;
    void setToTopLevel(const PropertyBase* top, int idx);
    void setArrayIdx(int idx);

    bool isSibling(const PropertyBase* other) const;
    bool isDeepNested() const;
    PropertyMetadata getMetadata() const;
    ZRWidget* getWidget() const { return targetType == Widget ? static_cast<ZRWidget*>(target) : nullptr; }
    bool operator==(const PropertyContext&) const = default;

    const PropertyBase* property = nullptr;
    const PropertyBase* parentProperty = nullptr;
    void* target = nullptr;
    ZRWidget* childPropsOwner = nullptr;
    void* immediateTarget = nullptr;
    int32_t arrayIdx = 0;
    int32_t parentArrayIdx = 0;
    TargetType targetType = Raw;
};

} // namespace zr
