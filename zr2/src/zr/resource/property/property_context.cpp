/*
 * Moves a context between nesting levels while keeping track of the address its property acts on.
 * A context remembers one parent level only, so stepping down twice forgets the outermost
 * property. The immediate target is an optional shortcut: when it is null, typed properties fetch
 * their owner value through the parent instead. The get...Context methods apply the matching
 * set... method to a copy.
 */
#include "zr/resource/property/property_context.h"

#include "zr/resource/property/multi_property_base.h"
#include "zr/widget/zr_widget.h"

namespace zr {

PropertyContext::PropertyContext(ZRWidget* target, const PropertyBase* property, int arrayIdx)
    : PropertyContext(static_cast<void*>(target), Widget, property, arrayIdx) {}

PropertyContext::PropertyContext(ZRWidget* target, ZRWidget* owner, const PropertyBase* property, int arrayIdx)
    : PropertyContext(static_cast<void*>(target), Widget, property, arrayIdx) {
    childPropsOwner = owner;
}

void PropertyContext::setToChild(const PropertyBase* child, int idx) {
    if (property == nullptr) {
        property = child;
        arrayIdx = idx;
        // At the root the owner is the target object itself.
        immediateTarget = child != nullptr && child->directRead ? target : nullptr;
        return;
    }
    void* next = nullptr;
    if (property->directRead) {
        void* base = immediateTarget;
        // Only a property without a parent has the target as its owner; for a nested one an
        // unknown address must stay unknown.
        if (base == nullptr && property->parent == nullptr) base = target;
        // Must run before property and arrayIdx are overwritten. With arrayIdx 2 on an array
        // property, a step to child index 0 yields the address of item 2, and the 2 moves to
        // parentArrayIdx.
        if (base != nullptr) next = property->getImmediateTarget(base, arrayIdx);
    }
    parentArrayIdx = arrayIdx;
    parentProperty = property;
    property = child;
    arrayIdx = idx;
    immediateTarget = next;
}

PropertyContext PropertyContext::getChildContext(const PropertyBase* child, int idx) const {
    PropertyContext out = *this;
    out.setToChild(child, idx);
    return out;
}

// The parent's own address was not kept, so the immediate target is dropped. A second call in a
// row leaves property null.
void PropertyContext::setToParent() {
    property = parentProperty;
    parentProperty = nullptr;
    arrayIdx = parentArrayIdx;
    parentArrayIdx = 0;
    immediateTarget = nullptr;
}

PropertyContext PropertyContext::getParentContext() const {
    PropertyContext out = *this;
    out.setToParent();
    return out;
}

// The immediate target stays, since siblings are read from the same owner value.
void PropertyContext::setToSibling(const PropertyBase* sibling, int idx) {
    property = sibling;
    arrayIdx = idx;
}

PropertyContext PropertyContext::getSiblingContext(const PropertyBase* sibling, int idx) const {
    PropertyContext out = *this;
    out.setToSibling(sibling, idx);
    return out;
}

void PropertyContext::setToTopLevel(const PropertyBase* top, int idx) {
    void* next = nullptr;
    // Computed from the old property before it is replaced: the composite's value becomes the
    // owner that top acts on. Without a known address, top starts with none.
    if (immediateTarget != nullptr && property != nullptr && property->kind == PropertyKind::Multi &&
        property->directRead)
        next = property->getImmediateTarget(immediateTarget, arrayIdx);
    property = top;
    parentProperty = nullptr;
    arrayIdx = idx;
    parentArrayIdx = 0;
    immediateTarget = next;
}

PropertyContext PropertyContext::getTopLevelContext(const PropertyBase* top, int idx) const {
    PropertyContext out = *this;
    out.setToTopLevel(top, idx);
    return out;
}

void PropertyContext::setArrayIdx(int idx) {
    arrayIdx = idx;
    // An immediate target that is already set is kept.
    if (property != nullptr && property->isArray && property->directRead && property->parent == nullptr &&
        immediateTarget == nullptr)
        immediateTarget = target;
}

bool PropertyContext::isSibling(const PropertyBase* other) const {
    if (parentProperty == nullptr) return property != nullptr && other != nullptr && property->parent == other->parent;
    auto* composite = typedCast<MultiPropertyBase>(parentProperty);
    // Asks the composite's list rather than comparing parent links, because a composite may borrow
    // its sub-properties from one above it.
    return composite != nullptr && composite->getSubProps()->find(other) >= 0;
}

// True for a nested property whose enclosing level was lost, as when stepping up once from the
// third level to the second.
bool PropertyContext::isDeepNested() const {
    return property != nullptr && property->parent != nullptr && parentProperty == nullptr;
}

PropertyMetadata PropertyContext::getMetadata() const {
    // The target may be cast to a widget only when the type tag says so, and the override lookup
    // covers only properties without a parent.
    if (property == nullptr || property->parent != nullptr || targetType != Widget)
        return resolvePropertyMetadata(property, PropertyList::kNoOverride);
    const PropertyList& own = static_cast<ZRWidget*>(target)->getTypeProperties().ownProps;
    int i = own.find(property);
    return resolvePropertyMetadata(property, i >= 0 ? own.entry(i).overrideIndex : PropertyList::kNoOverride);
}

} // namespace zr
