#pragma once

#include "qk/container/list_backend.h"
#include "zr/model/item_source.h"
#include "zr/model/temp_std_allocator.h"
#include "zr/resource/property/property_base.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A source over a tree of heap items that it owns. ItemT provides
// `qk::ListAutoDeleteOf<ItemT> children` and `ItemT* parent`. An index's id
// is its item's address (the root index keeps the usual all-ones id) and its
// row is trusted as given: after the list holding an item changes, indexes
// into that list must be fetched again.
//
// UI thread only.
template <typename ItemT>
class ItemSourceArrayListBaseT : public ItemSource {
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(ItemSourceArrayListBaseT<ItemT>), ItemSource)

public:
    ItemSourceArrayListBaseT() = default;
    ~ItemSourceArrayListBaseT() override { clearItems(); }

    bool canSort() override { return true; }
    bool sort(SortOrder order, int column) override {
        if (column >= 0) sort(&root, order, column);
        return true;
    }

    ItemIndex getIndexChild(int row, const ItemIndex& parent) override {
        const ItemT* item = itemOf(parent);
        if (item == nullptr || row < 0 || row >= item->children.getCount()) return ItemIndex::kInvalidIndex;
        return indexOf(item->children.get(row), row);
    }
    ItemIndex getIndexFirstChild(const ItemIndex& parent) override { return getIndexChild(0, parent); }
    ItemIndex getIndexLastChild(const ItemIndex& parent) override {
        const ItemT* item = itemOf(parent);
        return item != nullptr ? getIndexChild(item->children.getCount() - 1, parent) : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexNext(const ItemIndex& index) override { return sibling(index, index.row + 1); }
    ItemIndex getIndexPrev(const ItemIndex& index) override { return sibling(index, index.row - 1); }
    ItemIndex getIndexParent(const ItemIndex& index) override {
        const ItemT* item = itemOf(index);
        if (item == nullptr || item == &root || item->parent == nullptr) return ItemIndex::kInvalidIndex;
        return indexOfItem(item->parent);
    }
    int getNumChildren(const ItemIndex& index) override {
        const ItemT* item = itemOf(index);
        return item != nullptr ? item->children.getCount() : 0;
    }
    bool getHasChildren(const ItemIndex& index) override { return getNumChildren(index) > 0; }

    // Appends item under the parent and takes it; invalid (item not taken)
    // when the parent is invalid or the list cannot grow.
    virtual ItemIndex addItemBefore(const ItemIndex& index, ItemT* item, bool silent) {
        if (itemOf(index) == nullptr || index.id == ItemIndex::kRootId || index.source != this) {
            return ItemIndex::kInvalidIndex;
        }
        const ItemIndex parentIndex = getIndexParent(index);
        ItemT* parent = itemOf(parentIndex);
        if (parent == nullptr || index.row > parent->children.getCount()) return ItemIndex::kInvalidIndex;
        return insertAt(parentIndex, parent, index.row, item, silent);
    }
    virtual ItemIndex addItem(const ItemIndex& parentIndex, ItemT* item, bool silent) {
        ItemT* parent = itemOf(parentIndex);
        if (parent == nullptr || parentIndex.source != this) return ItemIndex::kInvalidIndex;
        return insertAt(parentIndex, parent, parent->children.getCount(), item, silent);
    }
    // Deletes the item and its subtree; ignores the root and rows that are
    // not (or no longer) inside their parent's list.
    virtual void deleteItem(const ItemIndex& index, bool silent) {
        ItemT* item = itemOf(index);
        if (item == nullptr || item == &root || item->parent == nullptr) return;
        ItemT* parent = item->parent;
        if (index.row >= parent->children.getCount() || parent->children.get(index.row) != item) return;
        if (silent) {
            delete parent->children.remove(index.row);
            return;
        }
        const ItemIndex parentIndex = getIndexParent(index);
        invokeBeforeItemsRemove(parentIndex, RowRemoval{{index.row, index.row}});
        delete parent->children.remove(index.row);
        invokeAfterItemsRemoved();
    }
    virtual void deleteAllItems() { clearItems(); }
    // Stable reorder of item's direct children; always true.
    virtual bool sort(ItemT* item, SortOrder order, int column) {
        if (item == nullptr || order == SortOrder::None || item->children.getCount() < 2) return true;
        TempVector<SafeItemIndex> parents;
        if (item != &root) parents.emplace_back(indexOfItem(item));
        invokeBeforeItemsSort(std::span<const SafeItemIndex>(parents.data(), parents.size()));
        insertionSort(item->children, order, column);
        invokeAfterItemsSorted();
        return true;
    }
    // Three-way comparison for sorting; all items are equal here.
    virtual int sortCompare(const ItemT*, const ItemT*, int) const { return 0; }

    // The item an index names, or null.
    ItemT* itemOf(const ItemIndex& index) {
        if (!index.isValid()) return nullptr;
        if (index.id == ItemIndex::kRootId) return &root;
        return reinterpret_cast<ItemT*>(static_cast<uintptr_t>(index.id));
    }
    const ItemT* itemOf(const ItemIndex& index) const { return const_cast<ItemSourceArrayListBaseT*>(this)->itemOf(index); }
    ItemT& getRootItem() { return root; }

protected:
    ItemIndex indexOf(const ItemT* item, int row) {
        return ItemIndex{static_cast<uint64_t>(reinterpret_cast<uintptr_t>(item)), this, row, 0};
    }
    // The index of any item, its row found among its siblings.
    ItemIndex indexOfItem(const ItemT* item) {
        if (item == &root) return getRootIndex();
        if (item->parent == nullptr) return ItemIndex::kInvalidIndex;
        const int row = item->parent->children.find(item);
        return row >= 0 ? indexOf(item, row) : ItemIndex::kInvalidIndex;
    }
    // Destructors of derived sources call this so viewers still see the
    // reset while the derived answers are available.
    void clearItems() {
        if (root.children.getCount() == 0) return;
        invokeBeforeSourceReset();
        root.children.deleteAll();
        invokeAfterSourceReset();
    }

private:
    ItemIndex sibling(const ItemIndex& index, int row) {
        const ItemT* item = itemOf(index);
        if (item == nullptr || item == &root || item->parent == nullptr || row < 0) return ItemIndex::kInvalidIndex;
        if (row >= item->parent->children.getCount()) return ItemIndex::kInvalidIndex;
        return indexOf(item->parent->children.get(row), row);
    }
    ItemIndex insertAt(const ItemIndex& parentIndex, ItemT* parent, int row, ItemT* item, bool silent) {
        if (item == nullptr || !parent->children.reserve(parent->children.getCount() + 1)) {
            return ItemIndex::kInvalidIndex;
        }
        if (!silent) invokeBeforeItemsInsert(parentIndex, RowInsertion{{row, 1}});
        parent->children.add(item, row);
        item->parent = parent;
        if (!silent) invokeAfterItemsInserted();
        return indexOf(item, row);
    }
    void insertionSort(qk::ListOf<ItemT>& list, SortOrder order, int column) const {
        const int sign = order == SortOrder::Ascending ? 1 : -1;
        for (int i = 1; i < list.getCount(); ++i) {
            ItemT* x = list.get(i);
            int j = i;
            for (; j > 0 && sign * sortCompare(x, list.get(j - 1), column) < 0; --j) list.set(list.get(j - 1), j);
            list.set(x, j);
        }
    }

    ItemT root;
};

// The array-list source for items with the usual data fields: `string`,
// `id`, `image`, `subSource` and `tag`. Every column shows the text.
template <typename ItemT>
class ItemSourceArrayListT : public ItemSourceArrayListBaseT<ItemT> {
    using Base = ItemSourceArrayListBaseT<ItemT>;
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(ItemSourceArrayListT<ItemT>), Base)

public:
    ZRValue getValue(const ItemIndex& index, int) override {
        const ItemT* item = index.id != 0 ? anyItem(index) : nullptr;
        return item != nullptr ? ZRValue(qk::ImmutableString(item->string)) : ZRValue();
    }
    ItemSource* getSubSource(const ItemIndex& index) override {
        const ItemT* item = this->itemOf(index);
        return item != nullptr ? item->subSource : nullptr;
    }
    ZRID getImage(const ItemIndex& index, int column) override {
        const ItemT* item = this->itemOf(index);
        return item != nullptr && column == 0 ? item->image : 0;
    }
    ZRID getID(const ItemIndex& index) override {
        const ItemT* item = this->itemOf(index);
        return item != nullptr ? item->id : 0;
    }
    ZRValue getTag(const ItemIndex& index) override {
        const ItemT* item = this->itemOf(index);
        return item != nullptr ? item->tag : ZRValue();
    }
    int sortCompare(const ItemT* a, const ItemT* b, int) const override { return a->string.compare(b->string); }
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override {
        const ItemT* item = this->itemOf(index);
        if (item == nullptr) return nullptr;
        ZRWidget* widget = ItemSource::createItemWidget(index, column, reuse, viewer, columnSpan);
        if (widget != nullptr && widget->getID() != item->id) widget->setID(item->id);
        return widget;
    }

private:
    // The text is read from the id alone, whatever row the index holds.
    const ItemT* anyItem(const ItemIndex& index) {
        if (index.id == ItemIndex::kRootId) return &this->getRootItem();
        return reinterpret_cast<const ItemT*>(static_cast<uintptr_t>(index.id));
    }
};

} // namespace zr
