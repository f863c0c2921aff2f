/*
 * Keeps a small tree of nodes for the items callers ask about, creating missing ancestor nodes on
 * the way, and finds them again through a hash map keyed by item index. A key depends on the row,
 * so the owner must bracket changes of the source: a before-call records, while the old rows still
 * hold, which nodes will move or vanish, and the matching after-call deletes and re-keys them. New
 * children are appended and sorted by row only when sortChildNodes runs. Derived classes follow
 * the tree through the virtual hooks. No node can be inserted until internalClear has set a
 * source.
 */
#pragma once

#include "qk/container/block_config.h"
#include "qk/container/data_tree.h"
#include "qk/container/stable_dyn_handle_hash_map.h"
#include "zr/model/item_source.h"
#include "zr/model/safe_index.h"
#include "zr/model/temp_std_allocator.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace zr {

// The per-node data of an index map: the caller's state plus the item the
// node stands for.
template <typename State>
struct HIndexMapNodeDataT : State {
    ItemIndex index;
    // Starts true because a list of no children or one child is in order by itself.
    bool childrenSorted = true;
    // Hung under the root because its parent's node could not be made.
    bool strayParent = false;
};

// Key of an item in an index map: a mix of id, extra and row (the source is
// left out, one map serves one source). Never the empty-slot key.
uint64_t indexKey(const ItemIndex& index);

// A map from items to the nodes of a small tree that mirrors part of a
// source's tree: an item's node hangs under the node of its parent item.
// The map follows the source's changes through the before/after calls its
// owner forwards, re-keying nodes whose rows move.
template <typename State>
class HIndexMapT {
public:
    using NodeData = HIndexMapNodeDataT<State>;
    using Tree = qk::DataTreeOf<NodeData>;
    using Node = qk::DataTreeNodeDefault<Tree>;
    using Handle = uint16_t;
    static constexpr Handle kNone = 0xFFFF;

    HIndexMapT() { tree.getData(tree.getRoot()) = NodeData(); }
    HIndexMapT(const HIndexMapT&) = delete;
    HIndexMapT& operator=(const HIndexMapT&) = delete;
    // By now the derived part is gone, so the hooks reached from here are this class's empty ones.
    // A derived class that needs onNodeDelete for its remaining nodes has to clear the map in its
    // own destructor.
    virtual ~HIndexMapT() { internalClear(nullptr); }

    // onNodeInserted runs once the node is linked, onNodeRemove while it is still linked to its
    // parent, and onNodeDelete after unlinking but before the handle is released. The node's index
    // is already invalid in onNodeDelete, so an override cannot learn the item from it.
    virtual void onNodeInserted(Node) {}
    virtual void onNodeRemove(Node) {}
    virtual void onNodeDelete(Node) {}
    // The child nodes of parent may stand in another order now.
    virtual void onChildOrderChanged(Node /*parent*/) {}

    ItemSource* getSource() const { return source; }
    Node none() const { return Node(nullptr, kNone); }
    Node node(Handle h) { return Node(&tree, h); }
    Node rootNode() { return node(tree.getRoot()); }
    NodeData& data(Node n) { return tree.getData(n.getHandle()); }
    bool isNone(Node n) const { return n.getTree() == nullptr || n.getHandle() == kNone; }
    Node parentNode(Node n) {
        if (isNone(n)) return none();
        const Handle p = tree.parentOf(n.getHandle());
        return p == kNone ? none() : node(p);
    }
    Node firstChildNode(Node n) { return isNone(n) ? none() : wrap(tree.firstChildOf(n.getHandle())); }
    Node nextSiblingNode(Node n) { return isNone(n) ? none() : wrap(tree.nextSiblingOf(n.getHandle())); }
    Node prevSiblingNode(Node n) { return isNone(n) ? none() : wrap(tree.prevSiblingOf(n.getHandle())); }
    int childNodeCount(Node n) const { return isNone(n) ? 0 : tree.childCountOf(n.getHandle()); }
    size_t keyCount() const { return size_t(keyMap.getCount()); }
    // Whether a node may hang under the root in place of its parent's.
    bool mayHaveStrayNodes() const { return strayNodes; }

    Node findNode(const ItemIndex& index) const {
        if (!index.isValid()) return none();
        const auto bucket = keyMap.find(indexKey(index));
        if (!bucket) return none();
        const Handle h = keyMap.valueAt(*bucket);
        return h == kNone ? none() : Node(const_cast<Tree*>(&tree), h);
    }

    Node findOrInsertNode(const ItemIndex& index) {
        const Node n = findNode(index);
        return isNone(n) ? insertNode(index) : n;
    }

    // Climbs by recursion until it meets an ancestor that has a node; the root's key, set by
    // internalClear, normally ends the climb. Inserting a grandchild of the root into an empty map
    // thus makes its parent's node too, and onNodeInserted fires for the parent first. The item
    // must not have a node yet; findOrInsertNode checks that.
    Node insertNode(const ItemIndex& index) {
        if (!index.isValid() || source == nullptr) return none();
        const Handle h = tree.allocNode();
        if (h == kNone) return none();
        NodeData& d = tree.getData(h);
        d = NodeData();
        d.index = index;
        keyMap.insert(indexKey(index), h);
        const ItemIndex parent = index.source->getIndexParent(index);
        Node pn = findNode(parent);
        if (isNone(pn) && parent.isValid()) pn = insertNode(parent);
        // Reached when the parent index is invalid or no node could be allocated for it. The node
        // then hangs under the root although its row counts within another parent.
        if (isNone(pn)) {
            pn = rootNode();
            tree.getData(h).strayParent = true;
            strayNodes = true;
        }
        internalAddChildNode(pn, node(h));
        onNodeInserted(node(h));
        return node(h);
    }

    void internalAddChildNode(Node parent, Node child) {
        const Handle last = tree.lastChildOf(parent.getHandle());
        tree.insertChildBefore(parent.getHandle(), child.getHandle(), kNone);
        // Comparing with the former last child is enough to notice a break in the order. With rows
        // 2 and 5 present, adding 7 keeps the list sorted, while adding 3 marks it unsorted
        // because 5 > 3.
        if (last != kNone && tree.getData(last).index.row > data(child).index.row) markUnsorted(parent);
    }

    void internalRemoveFromParent(Node n) {
        const Node p = parentNode(n);
        if (isNone(p)) return;
        onNodeRemove(n);
        tree.removeChild(p.getHandle(), n.getHandle());
        if (tree.childCountOf(p.getHandle()) <= 1) data(p).childrenSorted = true;
    }

    void internalRemoveChildren(Node n) {
        Handle c = tree.firstChildOf(n.getHandle());
        while (c != kNone) {
            // The next sibling is read first because removeChild unlinks c.
            const Handle next = tree.nextSiblingOf(c);
            onNodeRemove(node(c));
            tree.removeChild(n.getHandle(), c);
            c = next;
        }
        data(n).childrenSorted = true;
    }

    // Relinks the children in row order without onNodeRemove or onNodeInserted, since no node
    // leaves the map. The flag is set before onChildOrderChanged, so a hook that asks for sorting
    // again returns at once.
    void sortChildNodes(Node n) {
        if (isNone(n) || data(n).childrenSorted) return;
        TempVector<Handle> kids;
        for (Handle c = tree.firstChildOf(n.getHandle()); c != kNone; c = tree.nextSiblingOf(c)) kids.push_back(c);
        std::sort(kids.begin(), kids.end(),
                  [this](Handle a, Handle b) { return tree.getData(a).index.row < tree.getData(b).index.row; });
        for (Handle c : kids) tree.removeChild(n.getHandle(), c);
        for (Handle c : kids) tree.insertChildBefore(n.getHandle(), c, kNone);
        data(n).childrenSorted = true;
        onChildOrderChanged(n);
    }

    void addChildrenRecursive(Node n, std::vector<Handle>& out) {
        for (Handle c = tree.firstChildOf(n.getHandle()); c != kNone; c = tree.nextSiblingOf(c)) {
            out.push_back(c);
            addChildrenRecursive(node(c), out);
        }
    }

    void invalidateAllIndexes() {
        // Handles are copied out first, so the hooks and the unlinking below do not run in the
        // middle of a walk over the map.
        TempVector<Handle> handles;
        handles.reserve(size_t(keyMap.getCount()));
        keyMap.forEach([&handles](uint64_t, uint64_t, Handle h) {
            if (h != kNone) handles.push_back(h);
        });
        const Handle root = tree.getRoot();
        for (Handle h : handles) {
            internalRemoveFromParent(node(h));
            // Children are detached rather than deleted with their parent: each keyed child has
            // its own turn in this loop, with its own onNodeDelete and release.
            internalRemoveChildren(node(h));
            tree.getData(h).index = ItemIndex::kInvalidIndex;
            tree.getData(h).childrenSorted = true;
            // The root node is never released. It only loses its index and its key, and
            // internalClear gives it both back.
            if (h == root) continue;
            onNodeDelete(node(h));
            tree.deleteAllChildrenRecursive(h);
            tree.releaseNode(h);
        }
        keyMap.clear();
        // Every node is gone: what pending changes would still move is too.
        forgetPendingWork();
    }

    void internalClear(ItemSource* newSource) {
        invalidateAllIndexes();
        tree.clear();
        strayNodes = false;
        tree.getData(tree.getRoot()) = NodeData();
        source = newSource;
        if (source != nullptr) {
            data(rootNode()).index = source->getRootIndex();
            // Keying the root like any other item lets findNode answer for top-level parents, so
            // their children need no special case.
            keyMap.insert(indexKey(data(rootNode()).index), tree.getRoot());
        }
    }

    // ---- Following the source ------------------------------------------------------

    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) {
        applyPendingWork();
        // The entry is pushed before any early return, because onAfterItemsInserted pops one entry
        // whether or not there was something to record.
        pending.emplace_back();
        if (insertion.empty() || source == nullptr) return;
        if (source->getNumChildren(parent) < insertion.entries[0].row) return;
        const Node pn = findNode(parent);
        if (isNone(pn)) return;
        sortChildNodes(pn);
        auto& record = pending.back().shifts;
        for (Handle c = tree.firstChildOf(pn.getHandle()); c != kNone; c = tree.nextSiblingOf(c)) {
            const int32_t shift = insertion.calculateOffsetAfterInsert(tree.getData(c).index.row);
            if (shift > 0) record.push_back({c, shift});
        }
    }

    void onAfterItemsInserted() { popPendingWork(); }

    // Walks the sorted children and the removed ranges side by side. With ranges 1-2 and 5-5 and
    // children at rows 0, 2, 4 and 6, row 0 stays, row 2 is deleted, row 4 moves by -2 to 2 and
    // row 6 by -3 to 3. The ranges must ascend without overlap.
    void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) {
        applyPendingWork();
        pending.emplace_back();
        const Node pn = findNode(parent);
        if (isNone(pn)) return;
        // Needed for the result: s and passed only move forward, so a child out of row order would
        // be measured against the wrong ranges.
        sortChildNodes(pn);
        auto& shifts = pending.back().shifts;
        auto& removed = pending.back().deletions;
        const auto& spans = removal.ranges;
        size_t s = 0;
        int32_t passed = 0;
        for (Handle c = tree.firstChildOf(pn.getHandle()); c != kNone; c = tree.nextSiblingOf(c)) {
            const int32_t r = tree.getData(c).index.row;
            for (; s < spans.size() && spans[s].last < r; ++s) passed += spans[s].last - spans[s].first + 1;
            if (s < spans.size() && spans[s].first <= r) {
                removed.push_back(c);
                // Descendants are listed too, because applyWork deletes exactly the handles it is
                // given and detaches children instead of following them.
                addChildrenRecursive(node(c), removed);
            } else if (passed != 0) {
                shifts.push_back({c, -passed});
            }
        }
    }

    void onAfterItemsRemoved() { popPendingWork(); }

    void onBeforeItemsSort(std::span<const SafeItemIndex> parents) {
        applyPendingWork();
        sortRecords.emplace_back();
        auto& record = sortRecords.back();
        // No parents means that any item may move, so each keyed node is recorded.
        if (parents.empty()) {
            keyMap.forEach([this, &record](uint64_t, uint64_t, Handle h) {
                if (h == kNone) return;
                const ItemIndex index = tree.getData(h).index;
                record.push_back({index, SafeItemIndex(index)});
            });
            return;
        }
        // Every child node of a sorted parent is followed, tracked by a safe
        // index of its own whether or not anyone else tracks it.
        for (const SafeItemIndex& p : parents) {
            const Node pn = findNode(p.get());
            if (isNone(pn)) continue;
            for (Handle c = tree.firstChildOf(pn.getHandle()); c != kNone; c = tree.nextSiblingOf(c)) {
                const ItemIndex index = tree.getData(c).index;
                record.push_back({index, SafeItemIndex(index)});
            }
        }
    }

    void onAfterItemsSorted() {
        if (sortRecords.empty()) return;
        auto record = std::move(sortRecords.back());
        sortRecords.pop_back();
        TempVector<Handle> moved;
        for (const SortEntry& e : record) {
            // The lookup still goes by the old index, which is why no new key may be inserted
            // during this loop: a later entry could otherwise find a node that has just moved into
            // its old place.
            const Node n = findNode(e.oldIndex);
            if (isNone(n) || e.follower.get() == e.oldIndex) continue;
            eraseKey(n.getHandle());
            data(n).index = e.follower.get();
            moved.push_back(n.getHandle());
        }
        // New keys go in only after the old keys of all moved nodes are gone. When rows 0 and 1
        // swap, each node takes the key the other one held.
        for (Handle h : moved) {
            NodeData& d = tree.getData(h);
            if (d.index.isValid()) keyMap.insert(indexKey(d.index), h);
            markUnsorted(node(h));
            const Handle p = tree.parentOf(h);
            if (p != kNone) markUnsorted(node(p));
        }
    }

protected:
    struct Shift {
        Handle handle;
        int32_t delta;
    };
    struct SortEntry {
        ItemIndex oldIndex;
        SafeItemIndex follower;
    };
    // The re-keying one insertion or removal owes until its after-call.
    struct PendingWork {
        std::vector<Shift> shifts;
        std::vector<Handle> deletions;
    };

    void applyWork(PendingWork& work) {
        // Deletions come before shifts because a moving node may take over a deleted node's key:
        // with row 2 removed, the item at row 3 becomes row 2.
        for (Handle h : work.deletions) {
            internalRemoveFromParent(node(h));
            internalRemoveChildren(node(h));
            // Has to happen before the index is reset, since eraseKey computes the key from it.
            eraseKey(h);
            tree.getData(h).index = ItemIndex::kInvalidIndex;
            tree.getData(h).childrenSorted = true;
            onNodeDelete(node(h));
            tree.deleteAllChildrenRecursive(h);
            tree.releaseNode(h);
        }
        applyShifts(work.shifts);
        // Emptied so that work done early by applyPendingWork is not done again when its
        // after-call pops the entry.
        work.shifts.clear();
        work.deletions.clear();
    }

    void popPendingWork() {
        if (pending.empty()) return;
        // Taken off the stack before it is applied, so a hook that starts another change does not
        // find this work still pending.
        PendingWork work = std::move(pending.back());
        pending.pop_back();
        applyWork(work);
    }

    // A change that begins while others wait for their after-calls comes
    // from a viewer reacting to them: the source has already made them, so
    // their re-keying is done now, before the new change's rows are read.
    void applyPendingWork() {
        for (PendingWork& work : pending) applyWork(work);
    }

    void forgetPendingWork() {
        // The entries themselves stay, only emptied, so the after-calls still to come pop the
        // entries that belong to them.
        for (PendingWork& work : pending) {
            work.shifts.clear();
            work.deletions.clear();
        }
    }

    Node wrap(Handle h) { return h == kNone ? none() : node(h); }

    void markUnsorted(Node n) {
        data(n).childrenSorted = false;
        onChildOrderChanged(n);
    }

    void eraseKey(Handle h) {
        const ItemIndex& index = tree.getData(h).index;
        if (!index.isValid()) return;
        const auto bucket = keyMap.find(indexKey(index));
        // The key is removed only if it still leads to h; another node may have taken it over.
        if (bucket && keyMap.valueAt(*bucket) == h) keyMap.removeIndex(*bucket);
    }

    void applyShifts(const std::vector<Shift>& shifts) {
        // All old keys go first. If rows 1 and 2 both shift by 1, keying the first node as row 2
        // would otherwise meet the second node's old key.
        for (const Shift& s : shifts) eraseKey(s.handle);
        for (const Shift& s : shifts) {
            ItemIndex& index = tree.getData(s.handle).index;
            index.row += s.delta;
            index.source = source;
            if (source != nullptr && index.row >= 0) keyMap.insert(indexKey(index), s.handle);
        }
    }

    // Maps indexKey of a node's index to its handle. Whoever changes the id, extra or row of a
    // keyed node must call eraseKey before the change and insert the new key after it.
    qk::StableDynHandleHashMap<uint64_t, Handle, qk::BlockConfig{256, 16}> keyMap;
    Tree tree;
    // One entry per insertion or removal in progress, innermost last.
    std::vector<PendingWork> pending;
    std::vector<std::vector<SortEntry>> sortRecords;
    ItemSource* source = nullptr;
    // Once set, stays set until internalClear, even if the stray nodes are deleted earlier.
    bool strayNodes = false;
};

} // namespace zr
