/*
 * Keeps properties in order and writes each one's place in the property tree into the property
 * itself. Both add and replace go through adopt, which fills in parent, index, depth and array
 * flags, and then store an entry carrying the keyword hash that look-ups compare. Changing a
 * composite's list also clears the composite's subPropsCache.
 */
#include "zr/resource/property/property_list.h"

#include "zr/resource/property/multi_property_base.h"

namespace zr {

PropertyList::PropertyList(const PropertyList& other) : isChildList(other.isChildList) {
    // Entries are copied with their overrideIndex, so both lists name the same metadata records.
    // The parent is not copied.
    for (const Entry& e : other.entries)
        entries.push_back(e);
}

PropertyList& PropertyList::operator=(const PropertyList& other) {
    if (this == &other) return *this;
    entries.clear();
    for (const Entry& e : other.entries)
        entries.push_back(e);
    isChildList = other.isChildList;
    // The assigned list belongs to no composite, so find scans it instead of using the properties'
    // own index.
    parent = nullptr;
    return *this;
}

PropertyList::PropertyList(PropertyList&& other) noexcept
    : entries(static_cast<qk::SmallVector<Entry, 8>&&>(other.entries)), parent(other.parent),
      isChildList(other.isChildList) {
    other.parent = nullptr;
    other.isChildList = false;
}

PropertyList& PropertyList::operator=(PropertyList&& other) noexcept {
    if (this == &other) return *this;
    entries = static_cast<qk::SmallVector<Entry, 8>&&>(other.entries);
    parent = other.parent;
    isChildList = other.isChildList;
    other.parent = nullptr;
    other.isChildList = false;
    return *this;
}

void PropertyList::adopt(PropertyBase& property, int index) {
    // A property keeps the place its first composite gave it; a later adoption leaves parent,
    // index and depth alone.
    if (property.parent != nullptr) {
        // Added before: only note that it sits inside its own subtree.
        for (const PropertyBase* up = parent; up != nullptr; up = up->parent) {
            if (up == &property) property.recursive = true;
        }
    } else {
        property.parent = parent;
        property.index = int32_t(index);
        property.inArray = parent != nullptr && (parent->isArray || parent->inArray);
        if (property.isArray && !property.inArray) property.topLevelArray = true;
        // The parent's depth is read once, here: under a parent of depth 1 the property gets 2,
        // and without a parent 1.
        property.depth = parent != nullptr ? parent->depth + 1 : 1;
    }
}

void PropertyList::add(PropertyBase& property) {
    // Runs before push_back, while the size still equals the index the new entry will have.
    adopt(property, int(entries.size()));
    entries.push_back(Entry{&property, kNoOverride, property.keywordHash});
    if (parent != nullptr) parent->subPropsCache = nullptr;
}

void PropertyList::replace(int i, PropertyBase& property) {
    adopt(property, i);
    entries[size_t(i)] = Entry{&property, kNoOverride, property.keywordHash};
    if (parent != nullptr) parent->subPropsCache = nullptr;
}

void PropertyList::setRecursive(PropertyBase& property) { property.recursive = true; }

int PropertyList::findByKeyword(std::string_view keyword) const {
    uint32_t hash = PropertyBase::hashKeyword(keyword);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].keywordHash == hash && entries[i].property->keyword.view() == keyword) return int(i);
    }
    return -1;
}

PropertyBase* PropertyList::getProp(std::string_view keyword) const {
    int i = findByKeyword(keyword);
    return i >= 0 ? entries[size_t(i)].property : nullptr;
}

int PropertyList::findById(std::string_view id) const {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].property->id.view() == id) return int(i);
    }
    return -1;
}

int PropertyList::find(const PropertyBase* property) const {
    // The stored index counts only under a parent. Properties of a list without one keep a null
    // parent, so each such list that adds them overwrites their index.
    if (parent != nullptr && property->parent == parent) return property->index;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].property == property) return int(i);
    }
    return -1;
}

} // namespace zr
