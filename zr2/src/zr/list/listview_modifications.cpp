/*
 * Collects source changes per parent until the list view applies them. The queue methods reach a
 * parent's record through mutationsOf, which creates the node on demand and marks the map as
 * holding records. While a full reset is pending the notification handlers add no records, but
 * inserts and removes still re-key the nodes.
 */
#include "zr/list/listview_modifications.h"

#include "zr/list/zr_subtree_layout.h"

namespace zr {

ListViewModifications::~ListViewModifications() {
    newSubtrees.clear();
}

void ListViewModifications::setSource(ItemSource* newSource) {
    if (newSource == source) return;
    clearRecords(newSource);
    fullResetPending = true;
}

void ListViewModifications::onBeforeSourceDelete() {
    // Runs first, while source still points at the model about to go.
    invalidateAllIndexes();
    source = nullptr;
    recorded = false;
    fullResetPending = true;
}

ListMutations* ListViewModifications::mutationsOf(const ItemIndex& parent) {
    if (source == nullptr) return nullptr;
    const Node n = findOrInsertNode(parent);
    if (isNone(n)) return nullptr;
    recorded = true;
    return &data(n).mutations;
}

void ListViewModifications::onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) {
    if (fullResetPending || !parent.isValid()) return;
    queueDataChange(parent, change);
}

void ListViewModifications::onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) {
    // Recorded before the base class re-keys, while parent still matches the node's index.
    if (!fullResetPending) queueRowInsertion(parent, insertion);
    HIndexMapT::onBeforeItemsInsert(parent, insertion);
}

void ListViewModifications::onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) {
    // The same order as for insertions: record first, then re-key.
    if (!fullResetPending) queueRowRemoval(parent, removal);
    HIndexMapT::onBeforeItemsRemove(parent, removal);
}

void ListViewModifications::queueDataChange(const ItemIndex& parent, const RowDataChange& change) {
    if (ListMutations* m = mutationsOf(parent)) m->addDataChange(change);
}

void ListViewModifications::queueRowRemoval(const ItemIndex& parent, const RowRemoval& removal) {
    if (ListMutations* m = mutationsOf(parent)) m->addRowRemoval(removal);
}

void ListViewModifications::queueRowInsertion(const ItemIndex& parent, const RowInsertion& insertion) {
    if (ListMutations* m = mutationsOf(parent)) m->addRowInsertion(insertion);
}

ZRSubtreeLayout* ListViewModifications::findSubTreeAtRow(ZRWidget* layout, int row) {
    if (layout == nullptr || row < 0) return nullptr;
    for (ZRWidget* c = layout->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        auto* s = typedCast<ZRSubtreeLayout>(c);
        if (s == nullptr) continue;
        // Only subtrees count down: row 1 passes the first subtree and returns the second,
        // whatever other children stand between.
        if (row-- == 0) return s;
    }
    return nullptr;
}

} // namespace zr
