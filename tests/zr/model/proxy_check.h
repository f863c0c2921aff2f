/*
 * Each byte-driven step changes the input tree or a proxy setting, and the resulting notifications
 * update the mirror at once. The check that follows builds the expected tree from the input, reads
 * the proxy's rows, and compares those two before it turns to the mirror. Problems seen inside a
 * notification and problems found by the check share one error string, where the first one stays
 * and ends the run. The tree and the settings carry over from step to step, so a failure can
 * depend on the whole sequence.
 */
#pragma once

// Drives a filter and sort proxy over a small tree with operations decoded
// from bytes (input inserts, removals, data changes, sorts and resets; filter
// texts, filter modes and sort columns) and after each step compares the
// proxy with the input filtered and sorted naively, and with a mirror that
// learns the tree only from the proxy's notifications and safe indexes.
// Shared by the proxy tests and the fuzzer.

#include "tree_source.h"
#include "zr/model/item_source_viewer.h"
#include "zr/model/proxy_source_filter_sort.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zr::test {

// A tree whose column-0 text is a word picked by the row's value unless the
// row has a text of its own, so that inserted rows match filters too.
class WordTree : public TreeSource {
public:
    static constexpr const char* kWords[] = {"ab", "ba", "abc", "c", "Bab"};
    ZRValue getValue(const ItemIndex& index, int column) override {
        Node* n = nodeOf(index);
        // Other columns, and rows with a text of their own, keep the base behaviour.
        if (n == nullptr || column != 0 || !n->text.empty()) return TreeSource::getValue(index, column);
        ZRValue v;
        // The remainder picks the word: value 21 gives 21 % 5 = 1, "ba". Converting to size_t
        // first keeps the index in range for a negative value too.
        v.setString(qk::ImmutableString(kWords[size_t(n->value) % 5]));
        return v;
    }
};

class ProxyCheck {
public:
    struct Expected {
        // An input row's id. The top node stands for the root and keeps 0 in both trees, so
        // comparing it is harmless.
        uint64_t id = 0;
        std::vector<Expected> children;
    };

    // What a view keeps: one node per shown row, learnt from notifications,
    // with a safe index on its row.
    struct MirrorNode {
        uint64_t inputId = 0;
        SafeItemIndex safe;
        // Held by pointer, so a node keeps its address while the vector shifts; pendingParent
        // depends on that.
        std::vector<std::unique_ptr<MirrorNode>> children;
    };

    // Plays the part of a view: it applies insertions, removals and sorts to its own nodes and
    // reads the proxy just for new rows or a full reload. A wrong notification therefore leaves it
    // different from the proxy.
    class Mirror : public ItemSourceViewer {
    public:
        explicit Mirror(ProxyCheck& owner) : owner(owner) {}
        void onBeforeSourceDelete() override {}
        void onBeforeSourceChange() override {}
        void onAfterSourceChanged() override { reload(); }
        void onBeforeSourceReset() override {}
        void onAfterSourceReset() override { reload(); }
        // The mirror stores no cell contents, so the check is limited to whether the parent is
        // known and the ranges lie within its rows.
        void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) override {
            MirrorNode* p = nodeAt(parent);
            if (p == nullptr) return owner.fail("data change under an unknown parent");
            for (const RowRange& r : change.ranges)
                if (r.first < 0 || r.last >= int(p->children.size()) || r.first > r.last)
                    owner.fail("data change outside the parent's rows");
        }
        void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override {
            // Found here and kept for onAfterItemsInserted, which ignores its own parent argument.
            pendingParent = nodeAt(parent);
            if (pendingParent == nullptr) owner.fail("insertion under an unknown parent");
            int last = -1;
            for (const RowAndCount& run : insertion.entries) {
                // Run rows are counted as they were before the insertion, so a run may start at
                // most at the old row count, and runs must come in ascending order.
                if (run.count <= 0 || run.row < last || (pendingParent && run.row > int(pendingParent->children.size())))
                    owner.fail("insertion runs out of order or range");
                last = run.row;
            }
        }
        void onAfterItemsInserted(const ItemIndex&, const RowInsertion& insertion) override {
            MirrorNode* p = pendingParent;
            pendingParent = nullptr;
            if (p == nullptr) return;
            int shift = 0;
            std::vector<int> newRows;
            for (const RowAndCount& run : insertion.entries) {
                for (int k = 0; k < run.count; ++k) {
                    // Turns a row counted before the insertion into one after it by adding the
                    // rows of earlier runs. With four rows and the runs {1, 2} and {3, 1}, the new
                    // rows are 1, 2 and 3 + 2 = 5. The min keeps the insert position inside the
                    // vector after a run that was already reported as too far.
                    const int at = std::min(int(p->children.size()), run.row + shift + k);
                    p->children.insert(p->children.begin() + at, std::make_unique<MirrorNode>());
                    newRows.push_back(at);
                }
                shift += run.count;
            }
            const ItemIndex parentIndex = indexOfNode(p);
            // A second pass, because the proxy already has its final rows: the row numbers match
            // once all the placeholders are in place.
            for (int row : newRows) load(*p->children[size_t(row)], owner.proxy.getIndexChild(row, parentIndex));
        }
        void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) override {
            MirrorNode* p = nodeAt(parent);
            if (p == nullptr) return owner.fail("removal under an unknown parent");
            // Goes from the last range to the first so that the earlier row numbers stay valid.
            // Removing {1, 1} and {3, 4} from five rows erases 3 and 4, then 1, and leaves the old
            // rows 0 and 2.
            for (size_t i = removal.ranges.size(); i-- > 0;) {
                const RowRange r = removal.ranges[i];
                if (r.first < 0 || r.last >= int(p->children.size()) || r.first > r.last)
                    return owner.fail("removal outside the parent's rows");
                // The last row of a range is inclusive, while erase wants the position after it.
                p->children.erase(p->children.begin() + r.first, p->children.begin() + r.last + 1);
            }
        }
        void onAfterItemsRemoved(const ItemIndex&, const RowRemoval&) override {}
        void onBeforeItemsSort(std::span<const SafeItemIndex>) override {}
        // Reorders the whole mirror whichever parents were sorted; the safe indexes must already
        // hold their new rows by now.
        void onAfterItemsSorted(std::span<const SafeItemIndex>) override { reorder(root); }

        void reload() {
            root.children.clear();
            // After a detach there is no source, so the mirror just ends up empty.
            if (getSource() != nullptr) load(root, owner.proxy.getRootIndex());
        }

        MirrorNode root;

    private:
        // Reads a new row and everything below it, as a view building it would.
        void load(MirrorNode& node, const ItemIndex& index) {
            // The root has no row of its own, so it gets neither a safe index nor an input id.
            if (&node != &root) {
                node.safe = index;
                node.inputId = owner.proxy.mapToInputIndex(index).id;
            }
            node.children.clear();
            for (ItemIndex c = owner.proxy.getIndexFirstChild(index); c.isValid(); c = owner.proxy.getIndexNext(c)) {
                node.children.push_back(std::make_unique<MirrorNode>());
                load(*node.children.back(), c);
            }
        }
        // Rows keep their nodes across a sort; their safe indexes say where
        // they went.
        void reorder(MirrorNode& node) {
            std::stable_sort(node.children.begin(), node.children.end(),
                             [](const auto& a, const auto& b) { return a->safe.get().row < b->safe.get().row; });
            for (auto& c : node.children) reorder(*c);
        }
        ItemIndex indexOfNode(MirrorNode* node) { return node == &root ? owner.proxy.getRootIndex() : node->safe.get(); }
        MirrorNode* nodeAt(const ItemIndex& index) {
            if (index.id == ItemIndex::kRootId) return &root;
            // Collects row numbers from the item up to the root, then walks the mirror in reverse.
            // For row 2 below top row 3 the path is {2, 3}, read as child 3, then its child 2. The
            // parents come from the proxy, so this holds as long as mirror and proxy agree on the
            // rows above the item.
            std::vector<int> path;
            for (ItemIndex i = index; i.isValid() && i.id != ItemIndex::kRootId; i = owner.proxy.getIndexParent(i))
                path.push_back(i.row);
            MirrorNode* node = &root;
            for (size_t k = path.size(); k-- > 0;) {
                // The proxy knows a row that the mirror was never told of; callers report the null
                // as an unknown parent.
                if (path[k] >= int(node->children.size())) return nullptr;
                node = node->children[size_t(path[k])].get();
            }
            return node;
        }

        ProxyCheck& owner;
        // Set just between the two insertion callbacks.
        MirrorNode* pendingParent = nullptr;
    };

    ProxyCheck() {
        // Top rows 0 to 3 get as many children as their number, valued 10, then 20 and 21, then 30
        // to 32. That makes ten rows, including a childless one.
        for (int i = 0; i < 4; ++i) {
            TreeSource::Node* top = input.add(&input.root, i);
            for (int j = 0; j < i; ++j) input.add(top, 10 * i + j);
        }
        proxy.setInputSource(input);
        // Attached last, so the mirror's first load sees the filled tree through a working proxy.
        mirror.setSource(proxy);
    }
    // Detaches while all the members still exist. The error string is declared after the mirror
    // and so would be gone before the mirror's own destructor runs.
    ~ProxyCheck() { mirror.setSource(nullptr); }

    // Runs the operations of the bytes; false with `error` set at the first
    // disagreement.
    bool run(const uint8_t* data, size_t size) {
        bytes = data;
        left = size;
        // A step reads at least its operation byte, so the loop ends. It also stops on an error
        // raised by a notification.
        while (left > 0 && error.empty()) {
            step(next());
            check();
        }
        return error.empty();
    }

    void fail(const std::string& what) {
        // Later mismatches tend to follow from the first one, so that is the one kept.
        if (error.empty()) error = what;
    }

    // The input filtered and sorted by plain rules.
    Expected expected() {
        Expected top;
        expand(top, input.getRootIndex(), false);
        return top;
    }

    // The proxy's rows, all of them (which maps every shown parent).
    Expected shown(const ItemIndex& parent) {
        Expected e;
        for (ItemIndex c = proxy.getIndexFirstChild(parent); c.isValid(); c = proxy.getIndexNext(c)) {
            Expected child = shown(c);
            child.id = proxy.mapToInputIndex(c).id;
            e.children.push_back(std::move(child));
        }
        return e;
    }

    void check() {
        const Expected want = expected();
        const Expected got = shown(proxy.getRootIndex());
        // Returns early because the mirror comparison below relies on the proxy's rows matching
        // the reference.
        if (!same(got, want)) return fail("proxy rows " + describe(got) + " differ from the reference " + describe(want));
        compareMirror(mirror.root, proxy.getRootIndex(), want);
    }

    WordTree input;
    ProxySourceFilterSort proxy;
    Mirror mirror{*this};
    std::string error;
    // Names of the operations done so far, in order, to go with the error.
    std::string log;

private:
    // The empty text turns filtering off, "x" occurs in none of the tree's words, and "B" differs
    // from "b" just in case, so both must give the same rows.
    static constexpr const char* kFilters[] = {"", "a", "ab", "b", "abc", "B", "x", "ba"};

    int next() {
        // Past the end the arguments read as 0, so an operation cut short still has a defined
        // meaning.
        if (left == 0) return 0;
        --left;
        return *bytes++;
    }

    // Every input row, in pre-order, with the root first.
    void collect(const ItemIndex& parent, std::vector<ItemIndex>& out) {
        out.push_back(parent);
        for (ItemIndex c = input.getIndexFirstChild(parent); c.isValid(); c = input.getIndexNext(c)) collect(c, out);
    }
    ItemIndex pick(int byte, bool withRoot) {
        // Listed anew for each pick, so a byte is mapped onto the rows that exist now, whatever
        // was removed before.
        std::vector<ItemIndex> all;
        collect(input.getRootIndex(), all);
        if (!withRoot) all.erase(all.begin());
        // Happens when the tree has no rows and the root is excluded; with the root the list
        // cannot be empty.
        if (all.empty()) return ItemIndex::kInvalidIndex;
        return all[size_t(byte) % all.size()];
    }

    void step(int op) {
        switch (op % 10) {
        case 0: { // insert one or two runs
            const ItemIndex parent = pick(next(), true);
            const int n = input.getNumChildren(parent);
            // The n + 1 allows appending after the last row and avoids a division by zero for an
            // empty parent.
            const int row = next() % (n + 1);
            RowInsertion insertion{{row, 1 + next() % 3}};
            // The second run starts after the first, at row + 1 to n: with n = 4 and row = 1 that
            // is 2 to 4. The test row < n also keeps the divisor above zero.
            if (next() % 2 == 0 && row < n) insertion.entries.push_back({row + 1 + next() % (n - row), 1});
            log += "insert;";
            input.insert(parent, insertion);
            break;
        }
        case 1: { // remove a range, or two
            const ItemIndex parent = pick(next(), true);
            const int n = input.getNumChildren(parent);
            if (n == 0) break;
            const int first = next() % n;
            const int last = first + next() % (n - first);
            RowRemoval removal{{first, last}};
            // Leaves one row between the two ranges: with five rows and the first range {1, 1},
            // the second is row 3 and row 2 stays.
            if (last + 2 < n && next() % 2 == 0) removal.ranges.push_back({last + 2, last + 2});
            log += "remove;";
            input.remove(parent, removal);
            break;
        }
        case 2: { // new text for a row
            const ItemIndex row = pick(next(), false);
            TreeSource::Node* n = input.nodeOf(row);
            if (n == nullptr) break;
            // Written straight into the node, which tells no one, so the notification below is
            // what lets the proxy filter and sort the row again.
            n->text = WordTree::kWords[size_t(next()) % 5];
            log += "text;";
            input.invokeAfterItemDataChanged(row);
            break;
        }
        case 3: { // the input sorts one parent
            const ItemIndex parent = pick(next(), true);
            log += "inputSort;";
            input.sortChildren(parent, next() % 2 == 1);
            break;
        }
        case 4:
            log += "reset;";
            input.reset(next() % 5);
            break;
        case 5: {
            const char* filter = kFilters[size_t(next()) % 8];
            log += std::string("filter ") + filter + ";";
            proxy.setFilterString(qk::ImmutableString(filter));
            break;
        }
        case 6:
            log += "recursive;";
            proxy.setFilterIsRecursive(!proxy.getFilterIsRecursive());
            break;
        case 7:
            log += "children;";
            proxy.setFilterAcceptChildrenOfAccepted(!proxy.getFilterAcceptChildrenOfAccepted());
            break;
        case 8: {
            const int byte = next();
            log += "sort;";
            // One byte sets both: the remainder gives the order and the next base-3 digit the
            // column, from -1 for none to 1. Byte 7 gives order 1 and column 7 / 3 % 3 - 1 = 1.
            proxy.sort(ItemSource::SortOrder(byte % 3), byte / 3 % 3 - 1);
            break;
        }
        default: { // a second-column value, with ties
            const ItemIndex row = pick(next(), false);
            if (!row.isValid()) break;
            ZRValue v;
            // Three possible values for all rows, so equal keys are common and the order of ties
            // gets tested.
            v.setInt(next() % 3);
            input.setValue(row, 1, v);
            log += "cell;";
            input.invokeAfterItemDataChanged(row);
            break;
        }
        }
    }

    // ---- The plain rules ----------------------------------------------------------
    bool ownPass(const ItemIndex& row) {
        // Asks the proxy for the filter it has applied, so the reference follows what is in force
        // and not merely what was last set.
        const std::string filter(proxy.getAppliedFilterString().view());
        if (filter.empty()) return true;
        const ZRValue v = input.getValue(row, 0);
        // With a filter set, a cell that is not a string cannot match.
        if (v.getType() != ZRValue::String) return false;
        std::string text(v.stringValue().view());
        std::string f = filter;
        // Both sides are upper-cased, so "B" finds "ab". The cast is needed because toupper is
        // undefined for negative values, which a plain char may have.
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : f) c = char(std::toupper(static_cast<unsigned char>(c)));
        return text.find(f) != std::string::npos;
    }
    bool subtreePass(const ItemIndex& row) {
        // The row's own match is tried first, so the subtree is searched just when it is needed.
        if (ownPass(row)) return true;
        for (ItemIndex c = input.getIndexFirstChild(row); c.isValid(); c = input.getIndexNext(c))
            if (subtreePass(c)) return true;
        return false;
    }
    bool passes(const ItemIndex& row, bool ancestorPassed) {
        if (proxy.getAppliedFilterString().empty()) return true;
        // An accepted ancestor settles the matter before the row's own text is looked at.
        if (proxy.getFilterAcceptChildrenOfAccepted() && ancestorPassed) return true;
        return proxy.getFilterIsRecursive() ? subtreePass(row) : ownPass(row);
    }
    void expand(Expected& out, const ItemIndex& parent, bool ancestorPassed) {
        struct Row {
            ItemIndex index;
            ZRValue key;
            bool selfPassed;
        };
        std::vector<Row> rows;
        const int column = proxy.getSortColumn();
        for (ItemIndex c = input.getIndexFirstChild(parent); c.isValid(); c = input.getIndexNext(c)) {
            // A rejected row is dropped with its whole subtree, since the recursion below visits
            // kept rows only.
            if (!passes(c, ancestorPassed)) continue;
            // SelfPassed is the row's own match, which may be false for a kept row.
            rows.push_back({c, column >= 0 ? input.getValue(c, column) : ZRValue(), ownPass(c)});
        }
        const bool descending = proxy.getSortOrder() == ItemSource::SortOrder::Descending;
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            // Neither key being less than the other counts as a tie and falls through to the input
            // row.
            if (column >= 0 && (a.key < b.key || b.key < a.key)) return descending ? b.key < a.key : a.key < b.key;
            // Descending order reverses ties as well: keys 1, 2, 1 in rows 0, 1, 2 come out as
            // rows 1, 2, 0. Without a sort column this line alone decides, so descending simply
            // reverses the input.
            return descending ? a.index.row > b.index.row : a.index.row < b.index.row;
        });
        for (const Row& r : rows) {
            Expected e;
            e.id = r.index.id;
            // Passes on own matches, not mere presence. With filter "abc" and both options on, a
            // row "ba" kept for its child "abc" does not bring in another child "ab".
            expand(e, r.index, ancestorPassed || r.selfPassed);
            out.children.push_back(std::move(e));
        }
    }

    static std::string describe(const Expected& e) {
        std::string out;
        for (const Expected& c : e.children) {
            out += std::to_string(c.id);
            // Children follow in brackets, so a row 3 with children 7 and 8 reads "3(7 8 ) ".
            if (!c.children.empty()) out += "(" + describe(c) + ")";
            out += " ";
        }
        return out;
    }

    static bool same(const Expected& a, const Expected& b) {
        // Comparing the sizes first keeps the loop below within both vectors.
        if (a.id != b.id || a.children.size() != b.children.size()) return false;
        for (size_t i = 0; i < a.children.size(); ++i)
            if (!same(a.children[i], b.children[i])) return false;
        return true;
    }

    void compareMirror(const MirrorNode& node, const ItemIndex& index, const Expected& want) {
        if (node.children.size() != want.children.size()) return fail("mirror rows differ from the reference");
        for (size_t i = 0; i < want.children.size(); ++i) {
            const MirrorNode& child = *node.children[i];
            const ItemIndex at = proxy.getIndexChild(int(i), index);
            // Checks which item the node stands for; the next line checks that its safe index
            // still points to the row where the proxy now shows it. Either one can fail alone.
            if (child.inputId != want.children[i].id) return fail("mirror row holds another item");
            if (!(child.safe.get() == at)) return fail("a safe index left its row");
            compareMirror(child, at, want.children[i]);
        }
    }

    const uint8_t* bytes = nullptr;
    size_t left = 0;
};

} // namespace zr::test
