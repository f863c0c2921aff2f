/*
 * Relays an item source's structural notifications to a ListviewTreeState, so that a test can
 * drive the state without a view. Inserts, removals and sorts are passed on in both their before
 * and after halves, while item data changes and the other before callbacks are dropped. A change
 * of source rebinds the state to whatever getSource() then returns.
 */
#pragma once

#include "zr/model/item_source_viewer.h"
#include "zr/model/listview_treestate.h"

namespace zr::test {

// Forwards a source's changes to a tree state the way a tree view does.
class TreeStateForwarder : public ItemSourceViewer {
public:
    explicit TreeStateForwarder(ListviewTreeState& state) : state(state) {}

    void onBeforeSourceDelete() override {}
    void onBeforeSourceChange() override {}
    void onAfterSourceChanged() override { state.setSource(getSource()); }
    void onBeforeSourceReset() override {}
    void onAfterSourceReset() override { state.onAfterSourceReset(); }
    void onAfterItemDataChanged(const ItemIndex&, const RowDataChange&) override {}
    void onBeforeItemsInsert(const ItemIndex& p, const RowInsertion& i) override { state.onBeforeItemsInsert(p, i); }
    void onAfterItemsInserted(const ItemIndex& p, const RowInsertion& i) override { state.onAfterItemsInserted(p, i); }
    void onBeforeItemsRemove(const ItemIndex& p, const RowRemoval& r) override { state.onBeforeItemsRemove(p, r); }
    void onAfterItemsRemoved(const ItemIndex& p, const RowRemoval& r) override { state.onAfterItemsRemoved(p, r); }
    void onBeforeItemsSort(std::span<const SafeItemIndex> p) override { state.onBeforeItemsSort(p); }
    void onAfterItemsSorted(std::span<const SafeItemIndex> p) override { state.onAfterItemsSorted(p); }

    // Held by reference, so the state has to outlive the forwarder.
    ListviewTreeState& state;
};

} // namespace zr::test
