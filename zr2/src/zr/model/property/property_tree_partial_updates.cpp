// Target switches that keep the rows the old and the new property lists
// share, so views keep their expansion, scroll position and live editors.

#include "zr/model/property/property_tree_item_source.h"

#include "zr/resource/property/property_list.h"

#include <algorithm>

namespace zr {

namespace {

// Carries a property tree from one target or pair of property lists to the next, given n, the
// count of leading own properties both lists share. In both modes the lent rows are settled first,
// then own rows from index n on are removed, the lists and context stored, the surviving rows
// refreshed, and the missing rows inserted. ownHandles ties list positions to rows throughout,
// with kNone for a position without a row. Each structural change sits between a before and an
// after notification, so row counts are worked out before the tree is touched.
int nonNullCount(const PropertyList* list, int from, int to) {
    int count = 0;
    for (int i = from; i < to; ++i) count += list->get(i) != nullptr ? 1 : 0;
    return count;
}

int listCount(const PropertyList* list) { return list != nullptr ? list->count() : 0; }

} // namespace

void PropertyTreeItemSource::setContext(const PropertyContext& context) {
    // An equal context returns before anything is notified. Otherwise the new context is stored
    // first, because the refresh copies its fields out of rootContext.
    if (context == rootContext) return;
    rootContext = context;
    refreshAllContexts();
    startListeners();
}

void PropertyTreeItemSource::storeLists(const PropertyList* own, const PropertyList* lent,
                                        const PropertyContext& context) {
    ownList = own;
    lentList = lent;
    rootContext = context;
}

void PropertyTreeItemSource::refreshAllContexts() { updateNodesContextRecursive(tree.getRoot()); }

void PropertyTreeItemSource::regroup() {
    // Reads ownList and rootContext, so storeLists has to run first. Flat mode leaves groups as
    // they are.
    if (groupBy == GroupBy::ClassHierarchy) groups.makeClassHierarchyGroups(ownList, rootContext);
    else if (groupBy == GroupBy::Category) groups.makeCategoryGroups(ownList);
}

void PropertyTreeItemSource::updateNodesContextRecursive(Handle row) {
    if (row == kNone) return;
    if (row != tree.getRoot()) {
        // The property pointer stays, and just the target fields are replaced. immediateTarget is
        // cleared because it belonged to the previous target.
        PropertyTreeData& data = tree.getData(row);
        data.context.target = rootContext.target;
        data.context.childPropsOwner = rootContext.childPropsOwner;
        data.context.targetType = rootContext.targetType;
        data.context.immediateTarget = nullptr;
        computeFlags(row);
        const PropertyBase* property = data.context.property;
        if (property != nullptr && !data.isGroup() && !data.isArrayItem && !data.isFlagItem)
            data.metadataHandle = lookupMetadataHandle(property);
        // Children that depend on the target (array items, recursive
        // values) are built again for it.
        if (data.isArrayHeader() || (property != nullptr && property->recursive && !data.isGroup())) {
            // The return matters: the rebuilt children come from the context just written, so they
            // need no second refresh, and the removal and insertion announce themselves.
            removeChildRows(row);
            addChildRows(row, true);
            return;
        }
    }
    if (tree.childCountOf(row) == 0) return;
    notifyChildrenChanged(row);
    for (Handle child = tree.firstChildOf(row); child != kNone; child = tree.nextSiblingOf(child))
        updateNodesContextRecursive(child);
}

void PropertyTreeItemSource::removeChildRows(Handle row) {
    const int count = tree.childCountOf(row);
    if (count == 0) return;
    // Ranges are inclusive, so 3 children are announced as 0 to 2. The announcement comes first,
    // while the index and the children still exist.
    invokeBeforeItemsRemove(indexFromNode(row), RowRemoval{{0, count - 1}});
    tree.deleteAllChildrenRecursive(row);
    invokeAfterItemsRemoved();
}

void PropertyTreeItemSource::removeRows(Handle parent, std::span<const Handle> rows) {
    if (rows.empty()) return;
    // Row numbers are collected before the first deletion, since deleting a row shifts those after
    // it. Sorted and merged, rows 4, 2, 3 and 7 become the ranges 2 to 4 and 7 to 7.
    std::vector<int> numbers;
    for (Handle h : rows) numbers.push_back(rowOf(h));
    std::sort(numbers.begin(), numbers.end());
    RowRemoval removal;
    for (int number : numbers) {
        if (!removal.ranges.empty() && removal.ranges.back().last + 1 == number) removal.ranges.back().last = number;
        else removal.ranges.push_back(RowRange{number, number});
    }
    invokeBeforeItemsRemove(indexFromNode(parent), removal);
    for (Handle h : rows) {
        // Forgets the lent group's row along with the node, so a later update builds a new group
        // instead of using a dead handle.
        if (h == parentGroupRow) parentGroupRow = kNone;
        tree.deleteNode(h);
    }
    invokeAfterItemsRemoved();
}

// ---- Flat mode ----------------------------------------------------------------

void PropertyTreeItemSource::setListPartialFlat(const PropertyList* own, const PropertyList* lent,
                                                const PropertyContext& context, int n) {
    // With 5 old and 7 new own properties and n = 3, the rows of indexes 3 and 4 go, the handles
    // shrink to 3 and then grow to 7, and up to 4 rows are appended. removeAbove needs the
    // untrimmed handles, so the resize follows it.
    updateExtPropsFlat(lent, context);
    removeAbove(n);
    ownHandles.resize(size_t(n));
    storeLists(own, lent, context);
    // Runs before the new own rows are added, so it visits just the lent rows and the kept own
    // rows.
    refreshAllContexts();
    const int count = listCount(own);
    ownHandles.resize(size_t(count), kNone);
    // Null entries get no row, so they are left out of the announced count.
    if (const int added = nonNullCount(own, n, count); added > 0) {
        invokeBeforeItemsInsert(getRootIndex(), RowInsertion{{tree.childCountOf(tree.getRoot()), added}});
        addOwnPropsFlat(n);
        invokeAfterItemsInserted();
    }
    startListeners();
}

void PropertyTreeItemSource::updateExtPropsFlat(const PropertyList* lent, const PropertyContext& context) {
    if (lent == lentList) return; // a new context alone is refreshed with every row
    // Lists are compared by pointer, and a different lent list has its rows replaced as a whole,
    // with no search for a shared part.
    std::vector<Handle> old;
    for (uint16_t h : lentHandles) {
        if (h != kNone) old.push_back(h);
    }
    removeRows(tree.getRoot(), old);
    lentHandles.clear();
    // Stored ahead of the insertion because addExtPropsFlat is handed neither the list nor the
    // context.
    lentList = lent;
    rootContext = context;
    const int added = nonNullCount(lent, 0, listCount(lent));
    if (added == 0) return;
    invokeBeforeItemsInsert(getRootIndex(), RowInsertion{{0, added}});
    // With the old lent rows gone, the first child is an own row, or kNone in an empty tree, so
    // the lent rows land at position 0 as announced.
    addExtPropsFlat(tree.firstChildOf(tree.getRoot()));
    invokeAfterItemsInserted();
}

void PropertyTreeItemSource::removeAbove(int n) {
    // Leaves the handles of the deleted rows in ownHandles; the caller must cut the vector to n
    // afterwards.
    std::vector<Handle> rows;
    for (size_t i = size_t(n); i < ownHandles.size(); ++i) {
        if (ownHandles[i] != kNone) rows.push_back(ownHandles[i]);
    }
    removeRows(tree.getRoot(), rows);
}

// ---- Grouped modes --------------------------------------------------------------

void PropertyTreeItemSource::updateExtPropNodes(const PropertyList* lent, const PropertyContext& context) {
    // Lent properties share one group row. It is removed when the lent list is empty, kept when
    // the list is the same, created at row 0 when absent, and otherwise kept while its children
    // are replaced, so the group row itself survives.
    const Handle root = tree.getRoot();
    const int count = listCount(lent);
    if (count == 0) {
        if (parentGroupRow != kNone) {
            const Handle row = parentGroupRow;
            removeRows(root, std::span<const Handle>(&row, 1));
        }
        lentHandles.clear();
        lentList = lent;
        return;
    }
    if (lent == lentList && parentGroupRow != kNone) return;
    lentList = lent;
    rootContext = context;
    if (parentGroupRow == kNone) {
        invokeBeforeItemsInsert(getRootIndex(), RowInsertion{{0, 1}});
        addExtGroupNodes(root);
        invokeAfterItemsInserted();
        return;
    }
    removeChildRows(parentGroupRow);
    lentHandles.assign(size_t(count), kNone);
    invokeBeforeItemsInsert(indexFromNode(parentGroupRow), RowInsertion{{0, nonNullCount(lent, 0, count)}});
    PropertyContext scratch;
    void* scratchTarget = &scratch;
    for (int i = 0; i < count; ++i)
        addTopLevelProperty(scratch, scratchTarget, lent->get(i), parentGroupRow, kNone, lentHandles, i);
    invokeAfterItemsInserted();
}

void PropertyTreeItemSource::partialRemove(Handle groupRow, int n) {
    // ownHandles runs in list order across groups, so the parent test picks out this group's rows.
    std::vector<Handle> rows;
    for (size_t i = size_t(n); i < ownHandles.size(); ++i) {
        const Handle h = ownHandles[i];
        if (h != kNone && tree.parentOf(h) == groupRow) rows.push_back(h);
    }
    removeRows(groupRow, rows);
}

void PropertyTreeItemSource::partialInsert(Handle groupRow, int group, int n) {
    const GroupedPropertyList::Group& g = groups.getGroups()[size_t(group)];
    // Properties below n already have rows in this group. For indexes 1, 4 and 6 with n = 4, the
    // last two are announced, provided neither is null, and go to the end of the group.
    int added = 0;
    for (int k = 0; k < g.count; ++k) {
        if (groups.getPropertyIdx(g, k) >= n && groups.getProperty(g, k) != nullptr) ++added;
    }
    if (added == 0) return;
    invokeBeforeItemsInsert(indexFromNode(groupRow), RowInsertion{{tree.childCountOf(groupRow), added}});
    PropertyContext scratch;
    void* scratchTarget = &scratch;
    for (int k = 0; k < g.count; ++k) {
        const int i = groups.getPropertyIdx(g, k);
        if (i >= n) addTopLevelProperty(scratch, scratchTarget, groups.getProperty(g, k), groupRow, kNone, ownHandles, i);
    }
    invokeAfterItemsInserted();
}

void PropertyTreeItemSource::setListPartial(const PropertyList* own, const PropertyList* lent,
                                            const PropertyContext& context, int n) {
    const Handle root = tree.getRoot();
    updateExtPropNodes(lent, context);
    // A copy, because regroup() refills groups while the rows still carry indexes into the old
    // grouping.
    const std::vector<GroupedPropertyList::Group> oldGroups = groups.getGroups();
    auto oldGroupOf = [&](Handle h) -> const GroupedPropertyList::Group* {
        const uint16_t g = tree.getData(h).groupIndex;
        return g < oldGroups.size() ? &oldGroups[g] : nullptr;
    };
    for (Handle h = tree.firstChildOf(root); h != kNone;) {
        // Read before h can be deleted, as the loop could not step on from a removed row.
        const Handle following = tree.nextSiblingOf(h);
        if (const GroupedPropertyList::Group* g = h != parentGroupRow ? oldGroupOf(h) : nullptr) {
            // A group that starts at or past n has no shared member and goes entirely; one that
            // straddles n loses just its tail. With n = 4, a group spanning 5 to 8 is removed and
            // one spanning 2 to 6 is trimmed.
            if (g->first >= n) removeRows(root, std::span<const Handle>(&h, 1));
            else if (g->last >= n) partialRemove(h, n);
        }
        h = following;
    }
    ownHandles.resize(size_t(n));
    storeLists(own, lent, context);
    refreshAllContexts();
    regroup();
    ownHandles.resize(size_t(listCount(own)), kNone);

    const auto& newGroups = groups.getGroups();
    auto firstGroupRow = [&] {
        Handle h = tree.firstChildOf(root);
        return h != kNone && h == parentGroupRow ? tree.nextSiblingOf(h) : h;
    };
    auto isNewGroupName = [&](const qk::ImmutableString& name, size_t from) {
        for (size_t k = from; k < newGroups.size(); ++k) {
            if (newGroups[k].name.view() == name.view()) return true;
        }
        return false;
    };
    // Walks the surviving group rows alongside the new groups. Rows from next on still hold old
    // group indexes, which is what oldGroupOf expects; a matched row gets its new index just
    // before the walk passes it.
    Handle next = firstGroupRow();
    for (int i = 0; i < int(newGroups.size()); ++i) {
        const int g = vendGroupAt(i);
        if (g < 0 || g >= int(newGroups.size()) || !vendGroup(g)) continue;
        // Rows of groups the new list no longer has would hold stale members.
        while (next != kNone && (oldGroupOf(next) == nullptr || !isNewGroupName(oldGroupOf(next)->name, size_t(i)))) {
            const Handle stale = next;
            next = tree.nextSiblingOf(next);
            removeRows(root, std::span<const Handle>(&stale, 1));
        }
        if (next != kNone && oldGroupOf(next)->name.view() == newGroups[size_t(g)].name.view()) {
            tree.getData(next).groupIndex = uint16_t(g);
            partialInsert(next, g, n);
            next = tree.nextSiblingOf(next);
            continue;
        }
        // The new group goes in front of next, or at the end when no old row is left, and next
        // stays put for the following group.
        const int at = next != kNone ? rowOf(next) : tree.childCountOf(root);
        invokeBeforeItemsInsert(getRootIndex(), RowInsertion{{at, 1}});
        addGroupNodes(root, g, next);
        invokeAfterItemsInserted();
    }
    startListeners();
}

} // namespace zr
