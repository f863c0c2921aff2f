#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zr {

class PropertyBase;
class PropertyContext;
class PropertyList;

// The properties of one list arranged in groups, by category or by the
// class that declares them. Each grouping is kept until another list or
// mode is asked for.
class GroupedPropertyList {
public:
    struct Group {
        qk::ImmutableString name;
        // First position in the member list; -1 until counted.
        int start = -1;
        int count = 0;
        // First and last list index of the members; for an empty group both
        // name where its members would go.
        int first = -1;
        int last = -1;
        uint8_t spare = 0;
    };
    enum Mode : uint8_t { Category = 0, ClassHierarchy = 1, None = 0xFF };

    void clear();
    void makeCategoryGroups(const PropertyList* list);
    void makeClassHierarchyGroups(const PropertyList* list, const PropertyContext& context);
    void makeClassHierarchyGroups(const PropertyList* list, std::span<const char* const> classNames);

    // The list index of member i of a group; -1 for i < 0.
    int getPropertyIdx(const Group& group, int i) const;
    PropertyBase* getProperty(const Group& group, int i) const;
    // The property's group and its position in it; null and -1 for
    // properties that are not members.
    const Group* getGrpAndIdxInGroup(const PropertyBase* property, int& i) const;

    const std::vector<Group>& getGroups() const { return groups; }
    const std::vector<int>& getMembers() const { return members; }
    // The group of list index i.
    int groupOf(int i) const { return i >= 0 && i < int(groupOfIndex.size()) ? groupOfIndex[size_t(i)] : -1; }

private:
    bool isCached(const PropertyList* list, Mode mode) const { return list == groupedList && mode == lastMode; }
    void countGroups();

    std::vector<int> members;
    std::vector<int> groupOfIndex;
    std::vector<Group> groups;
    const PropertyList* groupedList = nullptr;
    Mode lastMode = None;
};

} // namespace zr
