#pragma once

#include "qk/container/small_vector.h"

#include <cstdint>
#include <string_view>

namespace zr {

class MultiPropertyBase;
class PropertyBase;

// The ordered properties of a class or of a composite value. The list never
// owns its properties (they are static objects). Keyword look-ups compare the
// stored hash before the text; the first match wins.
class PropertyList {
public:
    static constexpr uint32_t kNoOverride = 0xFFFFFFFFu;

    struct Entry {
        PropertyBase* property;
        // Index of the class's own metadata override, or kNoOverride.
        uint32_t overrideIndex;
        uint32_t keywordHash;
    };

    PropertyList() = default;
    PropertyList(const PropertyList& other);
    PropertyList& operator=(const PropertyList& other);
    PropertyList(PropertyList&& other) noexcept;
    PropertyList& operator=(PropertyList&& other) noexcept;

    void add(PropertyBase& property);
    // Puts the property in entry i's place, with no metadata override.
    void replace(int i, PropertyBase& property);
    void setRecursive(PropertyBase& property);
    void clearProps() { entries.clear(); }

    PropertyBase* getProp(std::string_view keyword) const;
    int findByKeyword(std::string_view keyword) const;
    int findById(std::string_view id) const;
    int find(const PropertyBase* property) const;

    int count() const { return int(entries.size()); }
    PropertyBase* get(int i) const { return entries[size_t(i)].property; }
    Entry& entry(int i) { return entries[size_t(i)]; }
    const Entry& entry(int i) const { return entries[size_t(i)]; }

    qk::SmallVector<Entry, 8> entries;
    MultiPropertyBase* parent = nullptr;
    bool isChildList = false;

private:
    void adopt(PropertyBase& property, int index);
};

// The sub-property list of one composite.
class SubPropertyList : public PropertyList {
public:
    explicit SubPropertyList(MultiPropertyBase* owner) { parent = owner; }
};

} // namespace zr
