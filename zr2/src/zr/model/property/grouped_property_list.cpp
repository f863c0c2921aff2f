/*
 * Sorts the indices of one property list into named groups and answers lookups both ways, from
 * group and position to property and back. A make call fills three tables that must agree: member
 * indices in group order, the group number of each list index, and the groups with their ranges.
 * Later lookups read these and the kept list pointer, which is borrowed: the list has to stay
 * alive until clear() or a call for another list.
 */
#include "zr/model/property/grouped_property_list.h"

#include "zr/resource/property/property_base.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/property_list.h"
#include "zr/model/property/property_tree.h"
#include "zr/object/typed_object.h"

#include <algorithm>
#include <numeric>
#include <string_view>

namespace zr {

namespace {

// The class names of a context's target, base class first.
int targetClassNames(const PropertyContext& context, const char** out) {
    const TypedObject* object = typedTargetOf(context);
    // Without a typed target there are no class names, and the class grouping builds its groups
    // from the owner names alone.
    if (object == nullptr) return 0;
    object->classNameList(out);
    return object->typeLevel() + 1;
}

} // namespace

// Resetting list and mode drops the cache key too, so the next make call regroups even the same
// list.
void GroupedPropertyList::clear() {
    members.clear();
    groupOfIndex.clear();
    groups.clear();
    groupedList = nullptr;
    lastMode = None;
}

void GroupedPropertyList::makeCategoryGroups(const PropertyList* list) {
    if (isCached(list, Category)) return;
    clear();
    groupedList = list;
    lastMode = Category;
    if (list == nullptr) return;
    const int n = list->count();
    members.resize(size_t(n));
    groupOfIndex.assign(size_t(n), -1);
    std::iota(members.begin(), members.end(), 0);
    auto category = [list](int i) { return list->get(i)->category.view(); };
    // The stable sort keeps list order inside a category. Categories B, A, B give members 1, 0, 2:
    // group A starts at 0 with one member, group B at 1 with two, first 0 and last 2.
    std::stable_sort(members.begin(), members.end(), [&](int a, int b) { return category(a) < category(b); });
    for (int position = 0; position < n; ++position) {
        const int i = members[size_t(position)];
        if (groups.empty() || category(i) != groups.back().name.view()) {
            Group group;
            group.name = list->get(i)->category;
            group.start = position;
            group.first = i;
            groups.push_back(group);
        }
        Group& group = groups.back();
        ++group.count;
        group.last = i;
        groupOfIndex[size_t(i)] = int(groups.size()) - 1;
    }
}

void GroupedPropertyList::makeClassHierarchyGroups(const PropertyList* list, const PropertyContext& context) {
    const char* names[64] = {};
    const int count = targetClassNames(context, names);
    makeClassHierarchyGroups(list, std::span<const char* const>(names, size_t(count)));
}

void GroupedPropertyList::makeClassHierarchyGroups(const PropertyList* list, std::span<const char* const> classNames) {
    if (isCached(list, ClassHierarchy)) return;
    clear();
    groupedList = list;
    lastMode = ClassHierarchy;
    // Most derived class first.
    for (auto it = classNames.rbegin(); it != classNames.rend(); ++it) {
        Group group;
        group.name = qk::ImmutableString(*it);
        groups.push_back(group);
    }
    if (list == nullptr) return;
    const int n = list->count();
    groupOfIndex.assign(size_t(n), -1);
    // The search starts at the previous property's group, so a run of one class matches at the
    // first try. It then goes on towards the derived classes, and last to the groups behind the
    // start.
    int lastMatch = 0;
    for (int i = 0; i < n; ++i) {
        const std::string_view owner = list->get(i)->ownerClassName.view();
        int found = -1;
        for (int g = std::min(lastMatch, int(groups.size()) - 1); g >= 0 && found < 0; --g) {
            if (groups[size_t(g)].name.view() == owner) found = g;
        }
        for (int g = lastMatch + 1; g < int(groups.size()) && found < 0; ++g) {
            if (groups[size_t(g)].name.view() == owner) found = g;
        }
        // An owner missing from classNames gets its own group after the named ones, so no property
        // is left without a group.
        if (found < 0) {
            Group group;
            group.name = list->get(i)->ownerClassName;
            groups.push_back(group);
            found = int(groups.size()) - 1;
        }
        lastMatch = found;
        groupOfIndex[size_t(i)] = found;
    }
    members.resize(size_t(n));
    std::iota(members.begin(), members.end(), 0);
    // countGroups() reads each group as one unbroken run, so this sort has to come before it.
    std::stable_sort(members.begin(), members.end(),
                     [this](int a, int b) { return groupOfIndex[size_t(a)] < groupOfIndex[size_t(b)]; });
    countGroups();
}

void GroupedPropertyList::countGroups() {
    int position = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        Group& group = groups[g];
        group.start = position;
        group.count = 0;
        while (position < int(members.size()) && groupOfIndex[size_t(members[size_t(position)])] == int(g)) {
            const int i = members[size_t(position)];
            if (group.count == 0) group.first = i;
            group.last = i;
            ++group.count;
            ++position;
        }
    }
    // An empty class gets the place after the next (base) class's members,
    // where its properties would go in list order.
    for (int g = int(groups.size()) - 2; g >= 0; --g) {
        Group& group = groups[size_t(g)];
        if (group.count != 0) continue;
        const Group& next = groups[size_t(g) + 1];
        group.first = group.last = next.last + (next.count > 0 ? 1 : 0);
    }
}

int GroupedPropertyList::getPropertyIdx(const Group& group, int i) const {
    if (i < 0 || i >= group.count || group.start < 0) return -1;
    return members[size_t(group.start + i)];
}

PropertyBase* GroupedPropertyList::getProperty(const Group& group, int i) const {
    const int index = getPropertyIdx(group, i);
    return index >= 0 && groupedList != nullptr ? groupedList->get(index) : nullptr;
}

const GroupedPropertyList::Group* GroupedPropertyList::getGrpAndIdxInGroup(const PropertyBase* property,
                                                                          int& i) const {
    // Set up front, so that each null return below leaves -1 in i.
    i = -1;
    const int index = groupedList != nullptr ? groupedList->find(property) : -1;
    const int g = groupOf(index);
    if (g < 0) return nullptr;
    const Group& group = groups[size_t(g)];
    for (int k = 0; k < group.count; ++k) {
        if (members[size_t(group.start + k)] == index) {
            i = k;
            return &group;
        }
    }
    return nullptr;
}

} // namespace zr
