/*
 * Presents a tree of linked nodes as an item source by turning each navigation request into a step
 * along the nodes' own links. LinkedTreeNode gives ZRNode and ZRWidget the same set of static
 * steps, and the source template is written against those alone. A request turns its index into a
 * node pointer through nodeOf, takes one or two steps, and packs the result with its row through
 * indexOf. Nothing is cached, so answers follow the links as they stand at the call, and no row
 * can be reached until a root is set.
 */
#pragma once

#include "qk/container/link_list.h"
#include "zr/model/item_source.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_base.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// How the linked-list source walks a kind of tree node.
template <typename T>
struct LinkedTreeNode;

template <>
struct LinkedTreeNode<ZRNode> {
    static ZRNode* parent(const ZRNode* n) { return n->getParent(); }
    static ZRNode* firstChild(const ZRNode* n) { return n->getFirstChild(); }
    static ZRNode* lastChild(const ZRNode* n) { return n->getLastChild(); }
    static ZRNode* next(const ZRNode* n) { return n->getNextSibling(); }
    static ZRNode* prev(const ZRNode* n) { return static_cast<ZRNode*>(n->getPrev()); }
    static int childCount(const ZRNode* n) { return n->getChildCount(); }
    // The list is reached through the first child, so a node without children gives null. The row
    // is not checked here; getIndexChild compares it with childCount first.
    static ZRNode* childAt(const ZRNode* n, int row) {
        const ZRNode* first = n->getFirstChild();
        return first != nullptr ? static_cast<ZRNode*>(first->getList()->getLink(row)) : nullptr;
    }
    // A node that is in no list counts as row 0.
    static int position(const ZRNode* n) { return n->getList() != nullptr ? n->getList()->getPosition(n) : 0; }
};

template <>
struct LinkedTreeNode<ZRWidget> {
    static ZRWidget* parent(const ZRWidget* n) { return n->getParent(); }
    static ZRWidget* firstChild(const ZRWidget* n) { return n->getFirstChild(); }
    static ZRWidget* lastChild(const ZRWidget* n) { return n->getLastChild(); }
    static ZRWidget* next(const ZRWidget* n) { return n->getNextSibling(); }
    static ZRWidget* prev(const ZRWidget* n) { return n->getPrevSibling(); }
    static int childCount(const ZRWidget* n) { return n->getChildCount(); }
    static ZRWidget* childAt(const ZRWidget* n, int row) { return n->getChild(row); }
    // Counts the siblings in front, so the cost grows with the row: a third child takes two steps
    // back and gets 2.
    static int position(const ZRWidget* n) {
        int row = 0;
        for (const ZRWidget* p = n->getPrevSibling(); p != nullptr; p = p->getPrevSibling()) ++row;
        return row;
    }
};

// Shows a tree of intrusively linked nodes that lives elsewhere, without
// copying or watching it: the owner sets the root and resets or replaces the
// source when the tree changes. An index's id is its node's address.
//
// UI thread only.
template <typename T>
class ItemSourceLinkedListT : public ItemSource {
    ZR_TYPED_OBJECT(ZROBJECT_TEMPLATE(ItemSourceLinkedListT<T>), ItemSource)
    using Node = LinkedTreeNode<T>;

public:
    void setRoot(T* node) { root = node; }
    T* getRoot() const { return root; }

    ItemIndex getIndexChild(int row, const ItemIndex& parent) override {
        const T* p = parent.source != nullptr && row >= 0 ? nodeOf(parent) : nullptr;
        // With 3 children, rows 0 to 2 pass and row 3 gives the invalid index, so childAt is asked
        // only for rows that exist.
        if (p == nullptr || row >= Node::childCount(p)) return ItemIndex::kInvalidIndex;
        return indexOf(Node::childAt(p, row), row);
    }
    ItemIndex getIndexFirstChild(const ItemIndex& parent) override {
        const T* p = parent.isValid() ? nodeOf(parent) : nullptr;
        return p != nullptr ? indexOf(Node::firstChild(p), 0) : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexLastChild(const ItemIndex& parent) override {
        const T* p = parent.isValid() ? nodeOf(parent) : nullptr;
        // Without children the last child is null, and indexOf returns the invalid index before
        // the row of -1 matters.
        return p != nullptr ? indexOf(Node::lastChild(p), Node::childCount(p) - 1) : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexNext(const ItemIndex& index) override {
        const T* n = rowNode(index);
        // The new row is derived from the old one rather than counted, so it is right only if
        // index.row was. Past the last sibling the node is null and the row is dropped.
        return n != nullptr ? indexOf(Node::next(n), index.row + 1) : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexPrev(const ItemIndex& index) override {
        const T* n = rowNode(index);
        return n != nullptr ? indexOf(Node::prev(n), index.row - 1) : ItemIndex::kInvalidIndex;
    }
    ItemIndex getIndexParent(const ItemIndex& index) override {
        const T* n = rowNode(index);
        const T* p = n != nullptr ? Node::parent(n) : nullptr;
        if (p == nullptr) return ItemIndex::kInvalidIndex;
        // The root must come back under its root id; an index built from its address would not
        // compare as the root in rowNode.
        if (p == root) return getRootIndex();
        return indexOf(p, Node::position(p));
    }
    int getNumChildren(const ItemIndex& index) override {
        const T* n = index.isValid() ? nodeOf(index) : nullptr;
        return n != nullptr ? Node::childCount(n) : 0;
    }
    bool getHasChildren(const ItemIndex& index) override {
        const T* n = index.isValid() ? nodeOf(index) : nullptr;
        return n != nullptr && Node::firstChild(n) != nullptr;
    }

protected:
    // The node of an index: the root for the root id (and for id 0), else
    // the node at the address in the id; null without a root.
    T* nodeOf(const ItemIndex& index) const {
        if (root == nullptr) return nullptr;
        if (index.id == ItemIndex::kRootId || index.id == 0) return root;
        // The address is cast back unchecked, so an index must not be used after its node is gone.
        return reinterpret_cast<T*>(static_cast<uintptr_t>(index.id));
    }

private:
    // Turns the root index away from sibling and parent steps, which could otherwise walk out of
    // the shown tree when the root node has siblings or a parent of its own.
    const T* rowNode(const ItemIndex& index) const {
        if (!index.isValid() || index.id == ItemIndex::kRootId || root == nullptr) return nullptr;
        return nodeOf(index);
    }
    ItemIndex indexOf(const T* node, int row) {
        if (node == nullptr) return ItemIndex::kInvalidIndex;
        return ItemIndex{static_cast<uint64_t>(reinterpret_cast<uintptr_t>(node)), this, row, 0};
    }

    T* root = nullptr;
};

} // namespace zr
