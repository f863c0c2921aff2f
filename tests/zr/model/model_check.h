/*
 * Turns a byte string into a run of tree edits and stops at the first disagreement. run() takes an
 * opcode from the bytes, step() reads that operation's arguments, applies it and records the
 * expected outcome, and check() then compares the two sides. Expected selection and expansion are
 * kept by node id, because row numbers shift with edits, while ref follows only the top level by
 * position. The queue and ref must restart together, and ids must leave the expected sets before
 * their nodes are removed.
 */
#pragma once

// Replays operations decoded from bytes on a small tree source and checks,
// after every step, the safe indexes, a selection source, a tree state and a
// queue of the top level's changes against plain references kept beside
// them. Extra viewers detach, delete and re-create each other inside
// callbacks. Shared by the model-check test and the fuzzer.

#include "mutation_reference.h"
#include "tree_source.h"
#include "tree_state_forwarder.h"
#include "zr/model/item_selection_source.h"
#include "zr/model/list_mutations.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zr::test {

class ModelCheck {
public:
    // Queues the top level's changes as a list view would.
    class QueueViewer : public ItemSourceViewer {
    public:
        explicit QueueViewer(ModelCheck& owner) : owner(owner) {}
        void onBeforeSourceDelete() override {}
        void onBeforeSourceChange() override {}
        void onAfterSourceChanged() override {}
        void onBeforeSourceReset() override {}
        void onAfterSourceReset() override { owner.queue.setFullReset(); }
        void onAfterItemDataChanged(const ItemIndex& p, const RowDataChange& c) override {
            // Changes to nested rows are left out here and in the insert and remove callbacks, as
            // ref models the root's children only.
            if (p.isRoot()) owner.queue.addDataChange(c);
        }
        void onBeforeItemsInsert(const ItemIndex&, const RowInsertion&) override {}
        void onAfterItemsInserted(const ItemIndex& p, const RowInsertion& i) override {
            if (p.isRoot()) owner.queue.addRowInsertion(i);
        }
        void onBeforeItemsRemove(const ItemIndex&, const RowRemoval&) override {}
        void onAfterItemsRemoved(const ItemIndex& p, const RowRemoval& r) override {
            if (p.isRoot()) owner.queue.addRowRemoval(r);
        }
        void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
        void onAfterItemsSorted(std::span<const SafeItemIndex> parents) override {
            // A sort moves rows, which insertions and removals cannot express, so a top-level
            // sort, reported with no parents, becomes a full reset. Sorts of named parents leave
            // the queue alone.
            if (parents.empty()) owner.queue.setFullReset();
        }
        ModelCheck& owner;
    };

    // A viewer that, when armed, detaches itself or deletes a neighbour in
    // the middle of a pass.
    class ChaosViewer : public ItemSourceViewer {
    public:
        ChaosViewer(ModelCheck& owner, int slot) : owner(owner), slot(slot) {}
        void onBeforeSourceDelete() override {}
        void onBeforeSourceChange() override {}
        void onAfterSourceChanged() override {}
        void onBeforeSourceReset() override { act(); }
        void onAfterSourceReset() override { act(); }
        void onAfterItemDataChanged(const ItemIndex&, const RowDataChange&) override { act(); }
        void onBeforeItemsInsert(const ItemIndex&, const RowInsertion&) override { act(); }
        void onAfterItemsInserted(const ItemIndex&, const RowInsertion&) override { act(); }
        void onBeforeItemsRemove(const ItemIndex&, const RowRemoval&) override { act(); }
        void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override { act(); }
        void onBeforeItemsSort(std::span<const SafeItemIndex>) override { act(); }
        void onAfterItemsSorted(std::span<const SafeItemIndex>) override { act(); }

        int mode = 0; // 0 nothing, 1 detach itself, 2 delete the next slot, 3 delete itself
        ModelCheck& owner;
        int slot;

    private:
        // The mode is copied and cleared first, so each arming acts once and a callback that comes
        // in during the deletion does nothing. With mode 3 this object is gone when reset()
        // returns, so no member may be touched after it. Slot 2 wraps round to slot 0, and an
        // empty neighbour slot is left as it is.
        void act() {
            const int m = mode;
            mode = 0;
            if (m == 1) setSource(nullptr);
            if (m == 2) owner.chaos[size_t((slot + 1) % 3)].reset();
            if (m == 3) owner.chaos[size_t(slot)].reset(); // the last thing it does
        }
    };

    // The viewers are attached while the source is still empty, then six rows are built: four at
    // the top and two under the second. restartQueue() must come after them, so that ref starts
    // from four rows and not from the 0 it is constructed with.
    ModelCheck() : queueViewer(*this), ref(0) {
        selection = std::make_unique<ItemSelectionSource>(&src);
        forwarder.setSource(src);
        queueViewer.setSource(src);
        for (int i = 0; i < 4; ++i) src.add(&src.root, i);
        src.add(src.root.children[1].get(), 10);
        src.add(src.root.children[1].get(), 11);
        restartQueue();
        // The tree state was bound before the rows existed.
        state.clear();
    }

    // Returns an empty string while everything agrees, else what differs.
    std::string run(const uint8_t* data, size_t size) {
        size_t pos = 0;
        // Past the end each read gives 0, so an operation cut short still completes and any input
        // is valid, whatever its length.
        auto next = [&]() -> int { return pos < size ? data[pos++] : 0; };
        while (pos < size) {
            const int op = next() % 12;
            std::string failure;
            step(op, next, failure);
            if (!failure.empty()) return failure;
            failure = check();
            if (!failure.empty()) return "after op " + std::to_string(op) + ": " + failure;
        }
        return {};
    }

    // Declared first and so destroyed last: the selection, the viewers and the handles refer to
    // it. In the same way state stands before forwarder, which is built on it.
    TreeSource src;
    ListviewTreeState state;
    TreeStateForwarder forwarder{state};
    std::unique_ptr<ItemSelectionSource> selection;
    ListMutations queue;
    QueueViewer queueViewer;
    MutationReference ref;
    std::unique_ptr<ChaosViewer> chaos[3];
    std::vector<std::pair<SafeItemIndex, uint64_t>> handles; // handle, id it was made on
    std::set<uint64_t> selected;
    std::set<uint64_t> expanded;

private:
    std::vector<TreeSource::Node*> allNodes() {
        std::vector<TreeSource::Node*> out;
        collect(&src.root, out);
        return out;
    }
    static void collect(TreeSource::Node* n, std::vector<TreeSource::Node*>& out) {
        for (auto& c : n->children) {
            out.push_back(c.get());
            collect(c.get(), out);
        }
    }
    // A parent: the root or any row.
    TreeSource::Node* pickParent(int b) {
        // One choice more than there are rows, the last being the root. With the six starting
        // rows, 6 and 13 both pick the root, and an empty tree leaves only the root.
        const auto nodes = allNodes();
        const size_t k = size_t(b) % (nodes.size() + 1);
        return k == nodes.size() ? &src.root : nodes[k];
    }
    TreeSource::Node* pickRow(int b) {
        const auto nodes = allNodes();
        return nodes.empty() ? nullptr : nodes[size_t(b) % nodes.size()];
    }
    // ref takes the present row count as its base, so the queue has to be emptied at the same
    // moment or the two would number rows from different starting points.
    void restartQueue() {
        queue.clear();
        ref = MutationReference(int(src.root.children.size()));
    }

    template <typename Next>
    void step(int op, Next& next, std::string& failure) {
        switch (op) {
        case 0: { // insert one or two runs
            TreeSource::Node* p = pickParent(next());
            if (src.size() > 80) return;
            const int n = int(p->children.size());
            RowInsertion ins;
            const int first = next() % (n + 1);
            ins.entries.push_back({first, 1 + next() % 3});
            // Both positions count rows before the insert. With n = 4 and first = 2, second is 3,
            // 4 or 5, and 5 is dropped because it lies past the end; starting at first + 1 keeps
            // the entries in rising order.
            const int second = first + 1 + next() % 3;
            if (next() % 2 == 0 && second <= n) ins.entries.push_back({second, 1 + next() % 2});
            if (p == &src.root) ref.insert(ins);
            src.insert(src.indexOf(p), ins);
            return;
        }
        case 1: { // remove one or two spans
            TreeSource::Node* p = pickParent(next());
            const int n = int(p->children.size());
            if (n == 0) return;
            RowRemoval rem;
            const int a = next() % n;
            const int b = std::min(n - 1, a + next() % 3);
            rem.ranges.push_back({a, b});
            // Leaves at least one row between the spans, so they stay separate ranges: with a = 1
            // and b = 2, c is 4 or 5 and row 3 survives.
            const int c = b + 2 + next() % 2;
            if (next() % 2 == 0 && c < n) rem.ranges.push_back({c, std::min(n - 1, c + next() % 2)});
            // Must run before the removal, which takes away the nodes whose ids are read here.
            for (const RowRange& r : rem.ranges)
                for (int row = r.first; row <= r.last; ++row) forgetSubtree(p->children[size_t(row)].get());
            if (p == &src.root) ref.remove(rem);
            src.remove(src.indexOf(p), rem);
            return;
        }
        case 2: { // sort a child list or the top level
            TreeSource::Node* p = pickParent(next());
            const bool descending = next() % 2 == 0;
            const bool top = p == &src.root;
            // The top level is named by an invalid index and not by the root's own. Selection and
            // expansion are expected to follow the ids, so the two sets stay unchanged.
            src.sortChildren(top ? ItemIndex::kInvalidIndex : src.indexOf(p), descending);
            if (top) restartQueue();
            return;
        }
        case 3: // reset
            src.reset(next() % 5);
            handlesAfterReset();
            restartQueue();
            return;
        case 4: { // data change
            TreeSource::Node* n = pickRow(next());
            if (n == nullptr) return;
            if (n->parent == &src.root) {
                RowDataChange c;
                c.ranges.push_back({n->row, n->row});
                ref.change(c);
            }
            src.invokeAfterItemDataChanged(src.indexOf(n));
            return;
        }
        case 5: { // create a handle
            TreeSource::Node* n = pickRow(next());
            if (n != nullptr && handles.size() < 40) handles.emplace_back(SafeItemIndex(src.indexOf(n)), n->id);
            return;
        }
        case 6: // release a handle
            if (!handles.empty()) handles.erase(handles.begin() + long(size_t(next()) % handles.size()));
            return;
        case 7: { // select or deselect rows under one parent
            TreeSource::Node* p = pickParent(next());
            const int n = int(p->children.size());
            if (n == 0) return;
            const int a = next() % n;
            const int b = std::min(n - 1, a + next() % 4);
            const int kind = next() % 3;
            const Op ops[] = {Op::Add, Op::Subtract, Op::Toggle};
            selection->select(ItemIndexRange(src.indexOf(p), a, b), ops[kind], ItemSelectReason::Unknown, false);
            selection->commitWorkSelection();
            for (int r = a; r <= b; ++r) {
                const uint64_t id = p->children[size_t(r)]->id;
                // Toggle relies on erase() returning 0 for an id that was absent, and only then
                // inserts it.
                if (kind == 0) selected.insert(id);
                else if (kind == 1) selected.erase(id);
                else if (!selected.erase(id)) selected.insert(id);
            }
            return;
        }
        case 8: { // expand or collapse
            TreeSource::Node* n = pickRow(next());
            if (n == nullptr) return;
            const bool on = next() % 3 != 0;
            // Rows without children may be expanded too; children inserted later must then show at
            // once.
            state.setExpanded(src.indexOf(n), on);
            if (on) expanded.insert(n->id);
            else expanded.erase(n->id);
            return;
        }
        // The first hit on an empty slot attaches a viewer; later hits set its mode, where 0
        // disarms it. The viewer acts only inside the callbacks of a later operation.
        case 9: { // arm, create or drop a chaos viewer
            const size_t slot = size_t(next()) % 3;
            if (!chaos[slot]) {
                chaos[slot] = std::make_unique<ChaosViewer>(*this, int(slot));
                chaos[slot]->setSource(src);
            } else {
                chaos[slot]->mode = next() % 4;
            }
            return;
        }
        case 10: { // a view applies its queue
            // The comparison works on a copy, so preparing it leaves queue untouched. After a full
            // reset the queue no longer describes single rows, and a difference means nothing.
            const std::string diff = ref.check(queue);
            if (!queue.fullReset && !diff.empty()) failure = "queued changes: " + diff;
            restartQueue();
            return;
        }
        default: { // select all
            selection->selectAll(ItemSelectReason::Key);
            for (TreeSource::Node* n : allNodes()) selected.insert(n->id);
            return;
        }
        }
    }
    using Op = ItemSelectionSource::SelectOperation;

    // Descendants go with their parent, or their ids would stay expected. The handles keep their
    // entries, since check() wants those to turn invalid.
    void forgetSubtree(TreeSource::Node* n) {
        selected.erase(n->id);
        expanded.erase(n->id);
        for (auto& c : n->children) forgetSubtree(c.get());
    }
    void handlesAfterReset() {
        selected.clear();
        expanded.clear();
    }

    std::string check() {
        for (auto& [handle, id] : handles) {
            TreeSource::Node* n = src.find(id);
            const ItemIndex expected = n != nullptr ? src.indexOf(n) : ItemIndex::kInvalidIndex;
            if (!(handle.get() == expected)) return "safe index of row id " + std::to_string(id);
        }
        const auto nodes = allNodes();
        for (TreeSource::Node* n : nodes) {
            const ItemIndex i = src.indexOf(n);
            if (selection->isSelected(i) != (selected.count(n->id) != 0))
                return "selection of row id " + std::to_string(n->id);
            if (state.isExpanded(i) != (expanded.count(n->id) != 0))
                return "expansion of row id " + std::to_string(n->id);
        }
        std::vector<ItemIndex> rows;
        walk(&src.root, rows);
        if (state.numVisibleRows() != int(rows.size())) return "visible row count";
        // Tests the mapping in both directions. Expanding the second of the starting rows gives
        // six visible rows and moves the third from row 2 to row 4.
        for (size_t r = 0; r < rows.size(); ++r) {
            if (state.numVisibleRowsBefore(rows[r]) != int(r)) return "row number of visible row " + std::to_string(r);
            if (!(state.getItemIndexFromPreOrderRow(int(r)) == rows[r])) return "item of row " + std::to_string(r);
        }
        return {};
    }
    // Lists rows in pre-order. A collapsed row is listed but its subtree is skipped, even if rows
    // inside it are still marked as expanded.
    void walk(TreeSource::Node* n, std::vector<ItemIndex>& out) {
        for (auto& c : n->children) {
            out.push_back(src.indexOf(c.get()));
            if (expanded.count(c->id) != 0) walk(c.get(), out);
        }
    }
};

} // namespace zr::test
