#pragma once

#include "zr/model/h_index_map.h"
#include "zr/list/zr_subtree_layout.h"
#include "zr/model/list_mutations.h"
#include "zr/widget/zr_widget.h"

#include <vector>

namespace zr {

// What a list view owes its rows: the source's changes since the last
// validation, recorded under the node of the parent they happened in. The
// nodes follow their items through later changes, so a record made for a
// parent still names it when the view gets round to applying it.
struct ListViewModificationsEntry {
    ListMutations mutations;
    WidgetSafePtr widget;
};

class ListViewModifications : public HIndexMapT<ListViewModificationsEntry> {
public:
    using EntryData = ListViewModificationsEntry;

    ListViewModifications() = default;
    ~ListViewModifications() override;

    void setSource(ItemSource* newSource);
    ItemSource* getSource() const { return source; }

    void onBeforeSourceDelete();
    void onBeforeSourceReset() { fullResetPending = true; }
    void onAfterSourceReset() { invalidateAllIndexes(); }
    void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change);
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion);
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal);
    using HIndexMapT::onAfterItemsInserted;
    using HIndexMapT::onAfterItemsRemoved;
    using HIndexMapT::onAfterItemsSorted;
    using HIndexMapT::onBeforeItemsSort;

    // Records without any check and without re-keying.
    void queueDataChange(const ItemIndex& parent, const RowDataChange& change);
    void queueRowRemoval(const ItemIndex& parent, const RowRemoval& removal);
    void queueRowInsertion(const ItemIndex& parent, const RowInsertion& insertion);

    // Whether any record waits (the root's empty node does not count).
    bool hasRecords() const { return recorded; }
    // Forgets every record and index; the map then holds the root's node.
    void clearRecords(ItemSource* current) {
        internalClear(current);
        recorded = false;
    }

    // The row-th subtree child of layout, counting only subtrees.
    static ZRSubtreeLayout* findSubTreeAtRow(ZRWidget* layout, int row);

    std::vector<WidgetSafePtrT<ZRSubtreeLayout>> newSubtrees;
    bool fullResetPending = false;
    bool validating = false;

private:
    ListMutations* mutationsOf(const ItemIndex& parent);

    bool recorded = false;
};

} // namespace zr
