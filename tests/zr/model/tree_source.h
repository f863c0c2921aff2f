/*
 * Answers index queries by resolving each index to a heap node, through an id map and a check of
 * the row, and changes the tree through methods that wrap the edit in a pair of notices. The nodes
 * are owned by their parents' child arrays; the map holds plain pointers that must be entered and
 * erased along with them. Each announced change runs in the same order: before-notice, edit,
 * renumbering where rows moved, after-notice. Code that fills the tree with add() sends no
 * notices, so it has to do so before anyone watches, or reset the watcher afterwards.
 */
#pragma once

// A small in-memory tree source for tests, the model-check fuzzer and the
// benchmark: every row has a stable id and an int value, children are kept
// in arrays, and every change is announced the way real sources do.

#include "zr/model/item_source.h"

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zr::test {

class TreeSource : public ItemSource {
public:
    // Nodes are held by unique_ptr, so their addresses survive when a child array grows or is
    // sorted, and the parent pointers and byId stay valid. The row repeats the node's position in
    // its parent's array and must be renewed whenever that array changes.
    struct Node {
        uint64_t id = 0;
        int value = 0;
        int row = 0;
        uint32_t flags = 0;
        std::string text;
        ZRValue cell1;
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    // The root has a fixed id and is not entered in byId, so lookups treat it separately and
    // size() leaves it out.
    TreeSource() { root.id = ItemIndex::kRootId; }
    // The notice has to go out here, while the nodes and this class's overrides still exist; in
    // the base destructor both would be gone.
    ~TreeSource() override { invokeBeforeSourceDelete(); }

    // ---- Looking rows up --------------------------------------------------------
    Node* nodeOf(const ItemIndex& index) {
        if (!index.isValid() || index.source != this) return nullptr;
        if (index.isRoot()) return &root;
        auto it = byId.find(index.id);
        if (it == byId.end() || it->second->row != index.row) return nullptr;
        return it->second;
    }
    // Unlike nodeOf(), this goes by id alone and so finds a row wherever it has moved.
    Node* find(uint64_t id) {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }
    size_t size() const { return byId.size(); }
    ItemIndex indexOf(const Node* n) {
        if (n == nullptr) return ItemIndex::kInvalidIndex;
        if (n == &root) return getRootIndex();
        return ItemIndex{n->id, this, n->row, 0};
    }
    // The row at a path of rows from the top, e.g. {1, 0}.
    ItemIndex at(std::initializer_list<int> path) {
        // An empty path gives the root. A step out of range gives an invalid index, and it stays
        // invalid through the remaining steps because nodeOf() finds nothing for it.
        ItemIndex i = getRootIndex();
        for (int r : path) i = getIndexChild(r, i);
        return i;
    }

    // ---- ItemSource ---------------------------------------------------------------
    ZRValue getValue(const ItemIndex& index, int column) override {
        Node* n = nodeOf(index);
        ZRValue v;
        if (n == nullptr) return v;
        // Column 1 is the only one with its own cell. Any other column number shows the text, or
        // the value when the text is empty.
        if (column == 1) return n->cell1;
        if (!n->text.empty()) v.setString(qk::ImmutableString(n->text));
        else v.setInt(n->value);
        return v;
    }
    bool setValue(const ItemIndex& index, int column, const ZRValue& value) override {
        Node* n = nodeOf(index);
        if (n == nullptr || column != 1) return false;
        // Stored without a notice, so viewers are not told of the new value.
        n->cell1 = value;
        return true;
    }
    uint32_t getFlags(const ItemIndex& index) override {
        Node* n = nodeOf(index);
        return n != nullptr ? n->flags : 0;
    }
    ZRID getID(const ItemIndex& index) override {
        Node* n = nodeOf(index);
        // This is the row's value, not its unique id, so rows with equal values share it.
        return n != nullptr ? ZRID(n->value) : 0;
    }
    ZRValue getTag(const ItemIndex& index) override {
        ZRValue v;
        if (Node* n = nodeOf(index)) v.setInt(n->value);
        return v;
    }
    uint32_t getCapabilities() override { return capabilities; }
    void getColumnParams(int column, ColumnParameters& params) override {
        // The base fills the parameters first; the flags are then added to what it set. The range
        // check keeps other column numbers out of the two-entry array.
        ItemSource::getColumnParams(column, params);
        if (column >= 0 && column < 2) params.flags |= columnFlags[column];
    }
    int getNumColumns() override { return 2; }
    ItemIndex getIndexChild(int row, const ItemIndex& parent) override {
        Node* p = nodeOf(parent);
        // The other child lookups lean on this check: in an empty list the first child asks for
        // row 0 and the last for row -1, and both come back invalid.
        if (p == nullptr || row < 0 || row >= int(p->children.size())) return ItemIndex::kInvalidIndex;
        return indexOf(p->children[size_t(row)].get());
    }
    ItemIndex getIndexNext(const ItemIndex& index) override { return sibling(index, +1); }
    ItemIndex getIndexPrev(const ItemIndex& index) override { return sibling(index, -1); }
    ItemIndex getIndexParent(const ItemIndex& index) override {
        Node* n = nodeOf(index);
        if (n == nullptr || n == &root) return ItemIndex::kInvalidIndex;
        return indexOf(n->parent);
    }
    ItemIndex getIndexFirstChild(const ItemIndex& parent) override { return getIndexChild(0, parent); }
    ItemIndex getIndexLastChild(const ItemIndex& parent) override {
        Node* p = nodeOf(parent);
        return p == nullptr ? ItemIndex::kInvalidIndex : getIndexChild(int(p->children.size()) - 1, parent);
    }
    int getNumChildren(const ItemIndex& parent) override {
        Node* p = nodeOf(parent);
        return p == nullptr ? 0 : int(p->children.size());
    }
    bool getHasChildren(const ItemIndex& parent) override { return getNumChildren(parent) > 0; }

    // ---- Changes, announced -----------------------------------------------------
    // Inserts rows whose values count on from nextValue; entries in normal form.
    void insert(const ItemIndex& parent, const RowInsertion& insertion) {
        Node* p = nodeOf(parent);
        if (p == nullptr) return;
        invokeBeforeItemsInsert(parent, insertion);
        // Counts the rows already put in by earlier entries. For {0, 1} and {3, 1}, the second row
        // goes in at 3 + 1 = 4, which is still just before the old row 3.
        int shift = 0;
        for (const RowAndCount& e : insertion.entries) {
            for (int k = 0; k < e.count; ++k) {
                auto n = std::make_unique<Node>();
                n->id = nextId++;
                n->value = nextValue++;
                n->parent = p;
                // The pointer is taken before the node is moved into the array, since n is empty
                // afterwards.
                byId[n->id] = n.get();
                p->children.insert(p->children.begin() + e.row + shift + k, std::move(n));
            }
            shift += e.count;
        }
        // Until this runs, new nodes say row 0 and shifted ones their old row, so nodeOf() would
        // reject correct indices. It must come before the after-notice, whose receivers may look
        // rows up.
        renumber(p);
        invokeAfterItemsInserted();
    }
    void insert(const ItemIndex& parent, int row, int count) { insert(parent, RowInsertion{{row, count}}); }

    void remove(const ItemIndex& parent, const RowRemoval& removal) {
        Node* p = nodeOf(parent);
        if (p == nullptr) return;
        invokeBeforeItemsRemove(parent, removal);
        // Ranges go from last to first so that erasing one leaves the positions of the earlier
        // ones right. With 1 to 2 and 5 to 6, erasing 5 to 6 first doesn't move 1 and 2.
        for (size_t i = removal.ranges.size(); i-- > 0;) {
            const RowRange r = removal.ranges[i];
            // Must precede the erase, which frees the nodes and everything under them.
            for (int row = r.first; row <= r.last; ++row) forget(p->children[size_t(row)].get());
            p->children.erase(p->children.begin() + r.first, p->children.begin() + r.last + 1);
        }
        renumber(p);
        invokeAfterItemsRemoved();
    }
    void remove(const ItemIndex& parent, int first, int last) { remove(parent, RowRemoval{{first, last}}); }

    // Reorders the children of parent (the root when invalid) by value.
    void sortChildren(const ItemIndex& parent, bool descending) {
        Node* p = parent.isValid() ? nodeOf(parent) : &root;
        if (p == nullptr) return;
        // Left empty for an invalid parent, although it is the root's children that get sorted
        // then.
        std::vector<SafeItemIndex> parents;
        if (parent.isValid()) parents.emplace_back(parent);
        invokeBeforeItemsSort(parents);
        // Only direct children are reordered, each taking its own subtree along. Rows of equal
        // value keep their order, and byId needs no change because ids and addresses stay the
        // same.
        std::stable_sort(p->children.begin(), p->children.end(),
                         [descending](const auto& a, const auto& b) {
                             return descending ? a->value > b->value : a->value < b->value;
                         });
        renumber(p);
        invokeAfterItemsSorted();
    }

    // Replaces every row by `count` new top-level rows.
    void reset(int count) {
        invokeBeforeSourceReset();
        // The map entries go first, at every depth, while the nodes can still be walked.
        for (auto& c : root.children) forget(c.get());
        root.children.clear();
        for (int k = 0; k < count; ++k) {
            auto n = std::make_unique<Node>();
            // The counter runs on across resets, so an index from before can't match a new row by
            // id.
            n->id = nextId++;
            n->value = nextValue++;
            n->parent = &root;
            byId[n->id] = n.get();
            root.children.push_back(std::move(n));
        }
        renumber(&root);
        invokeAfterSourceReset();
    }

    // Builds rows without announcing, for setting a tree up.
    Node* add(Node* parent, int value, std::string text = {}) {
        auto n = std::make_unique<Node>();
        n->id = nextId++;
        n->value = value;
        n->text = std::move(text);
        n->parent = parent;
        n->row = int(parent->children.size());
        byId[n->id] = n.get();
        parent->children.push_back(std::move(n));
        return parent->children.back().get();
    }

    Node root;
    uint32_t capabilities = 0;
    uint32_t columnFlags[2] = {0, 0};
    // Used by insert() and reset(), while add() takes its value from the caller. Starting high
    // keeps generated values apart from small ones chosen by a test.
    int nextValue = 1000;

private:
    ItemIndex sibling(const ItemIndex& index, int step) {
        Node* n = nodeOf(index);
        if (n == nullptr || n == &root) return ItemIndex::kInvalidIndex;
        const int row = n->row + step;
        if (row < 0 || row >= int(n->parent->children.size())) return ItemIndex::kInvalidIndex;
        return indexOf(n->parent->children[size_t(row)].get());
    }
    // Covers direct children only; rows deeper down count within their own parents and don't
    // change.
    static void renumber(Node* p) {
        for (size_t i = 0; i < p->children.size(); ++i) p->children[i]->row = int(i);
    }
    // Erases the map entries of a whole subtree but frees nothing; the caller drops the nodes
    // afterwards.
    void forget(Node* n) {
        byId.erase(n->id);
        for (auto& c : n->children) forget(c.get());
    }

    std::unordered_map<uint64_t, Node*> byId;
    uint64_t nextId = 1;
};

} // namespace zr::test
