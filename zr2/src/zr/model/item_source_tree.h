#pragma once

#include "zr/model/item_source.h"

#include <cstdint>

namespace zr {

// An item source over a pooled handle tree (qk::TreeOf): an index's id is
// the row's handle, the root's id is the root id with row 0. With the
// reversed flag, rows count from the last child and the sibling and
// first/last child steps swap.
//
// UI thread only.
template <typename TreeT>
class ItemSourceTreeT : public ItemSource {
    ZR_TYPED_OBJECT(ItemSourceTreeT<TreeT>, ItemSource)

public:
    using Handle = typename TreeT::Handle;
    static constexpr Handle kNone = TreeT::kNone;

    void setTree(TreeT* value) { tree = value; }
    TreeT* getTree() const { return tree; }
    void setReversed(bool on) { reversed = on; }
    bool isReversed() const { return reversed; }

    // The index of a live handle; the root index for the tree's root.
    ItemIndex indexFromNode(Handle h) {
        if (tree == nullptr || h == kNone) return ItemIndex::kInvalidIndex;
        if (h == tree->getRoot()) return getRootIndex();
        return makeIndex(h, rowOf(h));
    }
    // The handle of an index; kNone for invalid indexes.
    Handle nodeFromIndex(const ItemIndex& index) const {
        if (tree == nullptr || index.source != this || index.row < 0) return kNone;
        if (index.id == ItemIndex::kRootId) return tree->getRoot();
        return index.id <= 0xFFFF ? Handle(index.id) : kNone;
    }

    ItemIndex getIndexChild(int row, const ItemIndex& parent) override {
        const Handle p = nodeFromIndex(parent);
        if (p == kNone || row < 0) return ItemIndex::kInvalidIndex;
        const int count = tree->childCountOf(p);
        if (row >= count) return ItemIndex::kInvalidIndex;
        // Position counted from the first child.
        const int position = reversed ? count - 1 - row : row;
        Handle h;
        if (position <= count / 2) {
            h = tree->firstChildOf(p);
            for (int i = 0; i < position; ++i) h = tree->nextSiblingOf(h);
        } else {
            h = tree->lastChildOf(p);
            for (int i = count - 1; i > position; --i) h = tree->prevSiblingOf(h);
        }
        return makeIndex(h, row);
    }
    ItemIndex getIndexNext(const ItemIndex& index) override {
        const Handle h = rowNode(index);
        if (h == kNone) return ItemIndex::kInvalidIndex;
        return makeIndex(reversed ? tree->prevSiblingOf(h) : tree->nextSiblingOf(h), index.row + 1);
    }
    ItemIndex getIndexPrev(const ItemIndex& index) override {
        const Handle h = rowNode(index);
        if (h == kNone) return ItemIndex::kInvalidIndex;
        return makeIndex(reversed ? tree->nextSiblingOf(h) : tree->prevSiblingOf(h), index.row - 1);
    }
    ItemIndex getIndexParent(const ItemIndex& index) override {
        const Handle h = rowNode(index);
        if (h == kNone) return ItemIndex::kInvalidIndex;
        return indexFromNode(tree->parentOf(h));
    }
    ItemIndex getIndexFirstChild(const ItemIndex& parent) override {
        const Handle p = nodeFromIndex(parent);
        if (p == kNone) return ItemIndex::kInvalidIndex;
        return makeIndex(reversed ? tree->lastChildOf(p) : tree->firstChildOf(p), 0);
    }
    ItemIndex getIndexLastChild(const ItemIndex& parent) override {
        const Handle p = nodeFromIndex(parent);
        if (p == kNone) return ItemIndex::kInvalidIndex;
        return makeIndex(reversed ? tree->firstChildOf(p) : tree->lastChildOf(p), tree->childCountOf(p) - 1);
    }
    int getNumChildren(const ItemIndex& index) override {
        const Handle p = nodeFromIndex(index);
        return p != kNone ? tree->childCountOf(p) : 0;
    }
    bool getHasChildren(const ItemIndex& index) override {
        const Handle p = nodeFromIndex(index);
        return p != kNone && tree->firstChildOf(p) != kNone;
    }

protected:
    ItemIndex makeIndex(Handle h, int row) {
        if (h == kNone || row < 0) return ItemIndex::kInvalidIndex;
        return ItemIndex{uint64_t(h), this, row, 0};
    }
    // Row number of a handle under its parent, honouring the reversed flag.
    int rowOf(Handle h) {
        const Handle p = tree->parentOf(h);
        const int position = tree->getIndexInParent(h);
        return reversed && p != kNone ? tree->childCountOf(p) - 1 - position : position;
    }

private:
    Handle rowNode(const ItemIndex& index) const {
        const Handle h = nodeFromIndex(index);
        return h != kNone && h != tree->getRoot() ? h : kNone;
    }

    TreeT* tree = nullptr;
    bool reversed = false;
};

} // namespace zr
