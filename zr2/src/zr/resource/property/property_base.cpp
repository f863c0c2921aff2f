/*
 * Holds the type-independent part of a reflected property: its identity, its flags and the
 * dispatch of access operations. No instance value lives here; each access takes a PropertyContext
 * naming the instance, and the pure virtuals implemented by the typed templates do the reading and
 * writing. The keyword and its hash are always changed as a pair.
 */
#include "zr/resource/property/property_base.h"

#include "zr/resource/parser/resource_id.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_context.h"

namespace zr {

PropertyBase::PropertyBase(const qk::ImmutableString& name, PropertyKind kind, bool isChild, bool isArray, bool third)
    : id(name), keyword(name), keywordHash(hashKeyword(name.view())), kind(kind), isChild(isChild),
      isArray(isArray), third(third) {}

// Copies the parent link as it stands. Sub-properties that name the moved-from object as their
// parent are not touched here; MultiPropertyBase::updateParent repoints those.
PropertyBase& PropertyBase::operator=(PropertyBase&& other) noexcept {
    if (this == &other) return *this;
    displayName = static_cast<qk::ImmutableString&&>(other.displayName);
    itemName = static_cast<qk::ImmutableString&&>(other.itemName);
    category = static_cast<qk::ImmutableString&&>(other.category);
    description = static_cast<qk::ImmutableString&&>(other.description);
    ownerClassName = static_cast<qk::ImmutableString&&>(other.ownerClassName);
    id = static_cast<qk::ImmutableString&&>(other.id);
    keyword = static_cast<qk::ImmutableString&&>(other.keyword);
    parent = other.parent;
    hints = other.hints;
    index = other.index;
    directRead = other.directRead;
    directWrite = other.directWrite;
    keywordHash = other.keywordHash;
    kind = other.kind;
    depth = other.depth;
    isChild = other.isChild;
    isArray = other.isArray;
    third = other.third;
    topLevelArray = other.topLevelArray;
    inArray = other.inArray;
    recursive = other.recursive;
    writeAsValue = other.writeAsValue;
    published = other.published;
    publishedCallback = other.publishedCallback;
    return *this;
}

uint32_t PropertyBase::hashKeyword(std::string_view text) { return resourceId(text); }

// Leaves id alone, so after a rename id still holds the name given at construction.
void PropertyBase::setKeywordInternal(const qk::ImmutableString& newKeyword) {
    if (&newKeyword == &keyword) return;
    keyword = newKeyword;
    keywordHash = hashKeyword(keyword.view());
}

qk::ImmutableString PropertyBase::getString(const PropertyContext& ctx, bool effective) const {
    qk::ImmutableString out;
    getString(ctx, out, effective);
    return out;
}

ZRValue PropertyBase::getVariant(const PropertyContext& ctx, bool effective) const {
    ZRValue out;
    getVariant(ctx, out, effective);
    return out;
}

bool PropertyBase::isScaledDimension() const {
    if ((hints & HintScaledDimension) != 0) return true;
    // A plain number inherits the hint from its direct parent only, not from composites further
    // up; other kinds need the hint themselves.
    return parent != nullptr && (kind == PropertyKind::Float || kind == PropertyKind::Int) &&
           (parent->hints & HintScaledDimension) != 0;
}

// This default refuses, so directAccess reports failure for GetValue unless a typed subclass
// overrides it.
bool PropertyBase::getMappedValue(const PropertyContext&, void*, bool) const { return false; }

bool PropertyBase::setMappedValue(const PropertyContext&, const void*) const { return false; }

// The type behind data depends on op and is not checked, so a mismatched pair corrupts memory.
// ArraySize and GetVariant report success whatever the virtual did; the other operations pass on
// its result.
bool PropertyBase::directAccess(const PropertyContext& ctx, TreeWalkOp op, void* data) const {
    switch (op) {
    case ArraySize: *static_cast<int*>(data) = arraySize(ctx); return true;
    case GetValue: {
        auto* request = static_cast<GetValueData*>(data);
        return getMappedValue(ctx, request->value, request->effective);
    }
    case SetValue: return setMappedValue(ctx, data);
    case GetVariant: getVariant(ctx, *static_cast<ZRValue*>(data), false); return true;
    case SetFromVariant: return setFromVariant(ctx, *static_cast<const ZRValue*>(data));
    }
    return false;
}

} // namespace zr
