#include "tree_source.h"
#include "tree_state_forwarder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

// The tree state keeps running counts of the rows before its child nodes and
// reuses them between questions. These tests change the tree between
// questions asked in many orders and compare every answer with a plain
// recount over the source.

namespace zr {
namespace {

using test::TreeSource;

// Public: the table's changes reach the source and state through it.
class TreeStateCountsTest : public ::testing::Test {
public:
    void SetUp() override { forwarder.setSource(src); }

    // Every item with the row the state should give it: its pre-order row
    // when shown, else the row of its nearest shown ancestor.
    struct Expected {
        ItemIndex index;
        int row = 0;
        bool shown = false;
    };
    std::vector<Expected> recount() {
        std::vector<Expected> out;
        int next = 0;
        recount(src.getRootIndex(), true, -1, next, out);
        return out;
    }
    void recount(const ItemIndex& parent, bool shown, int ancestorRow, int& next, std::vector<Expected>& out) {
        for (ItemIndex c = src.getIndexFirstChild(parent); c.isValid(); c = src.getIndexNext(c)) {
            const int row = shown ? next++ : ancestorRow;
            out.push_back({c, row, shown});
            recount(c, shown && state.isExpanded(c), row, next, out);
        }
    }

    // Asks for the rows of the items in the given order.
    void expectRows(const std::vector<Expected>& items, const std::string& where) {
        for (const Expected& e : items) {
            ASSERT_EQ(state.numVisibleRowsBefore(e.index), e.row) << where << ", item id " << e.index.id;
            if (e.shown) {
                ASSERT_EQ(state.numVisibleRowBefore(state.getPositionInfoFromIndex(e.index)), e.row)
                    << where << ", position of id " << e.index.id;
                ASSERT_EQ(state.getItemIndexFromPreOrderRow(e.row), e.index) << where << ", item at row " << e.row;
            }
        }
    }

    // All items in order, backwards, and shuffled.
    void expectAllRows(const std::string& where) {
        std::vector<Expected> items = recount();
        const int shown = int(std::count_if(items.begin(), items.end(), [](auto& e) { return e.shown; }));
        ASSERT_EQ(state.numVisibleRows(), shown) << where;
        ASSERT_FALSE(state.getItemIndexFromPreOrderRow(shown).isValid()) << where;
        expectRows(items, where + " (in order)");
        std::reverse(items.begin(), items.end());
        expectRows(items, where + " (backwards)");
        std::shuffle(items.begin(), items.end(), rng);
        expectRows(items, where + " (shuffled)");
    }

    // What the shortcut claims must hold: a node it calls outside never has
    // its row among the subtree's rows, and a bare subtree holds no node.
    void expectClaimsHold(const std::string& where) {
        std::vector<Expected> items = recount();
        std::erase_if(items, [this](const Expected& e) { return state.isNone(state.findNode(e.index)); });
        for (const Expected& sub : items) {
            const ListviewTreeState::Node sn = state.findNode(sub.index);
            const int first = state.numVisibleRowsBefore(sub.index) + 1;
            const int last = first + state.numVisibleDescendants(sub.index) - 1;
            const bool bare = state.isSurelyBare(sn);
            for (const Expected& other : items) {
                const ListviewTreeState::Node on = state.findNode(other.index);
                if (other.index == sub.index) continue;
                const bool inside = other.row >= first && other.row <= last;
                if (state.isSurelyOutside(sn, on)) {
                    ASSERT_FALSE(inside) << where << ": id " << other.index.id << " under id " << sub.index.id;
                }
                if (bare) {
                    ASSERT_FALSE(inside) << where << ": bare id " << sub.index.id << " holds id " << other.index.id;
                }
                if (state.parentNode(on).getHandle() == sn.getHandle()) {
                    ASSERT_FALSE(state.isSurelyOutside(sn, on)) << where;
                }
            }
        }
    }

    ItemIndex randomItem() {
        std::vector<Expected> items = recount();
        if (items.empty()) return ItemIndex::kInvalidIndex;
        return items[std::uniform_int_distribution<size_t>(0, items.size() - 1)(rng)].index;
    }
    int randomInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    TreeSource src;
    ListviewTreeState state;
    test::TreeStateForwarder forwarder{state};
    std::mt19937 rng{7};
};

// A random run of expansions, collapses, insertions, removals and sorts at
// every depth, the rows asked for in a fresh order after every step.
TEST_F(TreeStateCountsTest, RandomChangesKeepEveryCountEqualToARecount) {
    for (int seed : {1, 2, 3, 4}) {
        rng.seed(uint32_t(seed));
        src.reset(0);
        for (int t = 0; t < 12; ++t) {
            TreeSource::Node* top = src.add(&src.root, t);
            for (int c = randomInt(0, 6); c > 0; --c) {
                TreeSource::Node* child = src.add(top, c);
                for (int g = randomInt(0, 3); g > 0; --g) src.add(child, g);
            }
        }
        // Rows added unannounced: the state starts over from them.
        state.clear();
        for (int step = 0; step < 300; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const ItemIndex item = randomItem();
            const ItemIndex parent = item.isValid() ? src.getIndexParent(item) : src.getRootIndex();
            const int n = src.getNumChildren(parent);
            switch (randomInt(0, 9)) {
            case 0:
                src.insert(parent, randomInt(0, n), randomInt(1, 3));
                break;
            case 1:
                if (n > 0) {
                    const int first = randomInt(0, n - 1);
                    src.remove(parent, first, std::min(n - 1, first + randomInt(0, 2)));
                }
                break;
            case 2:
                src.sortChildren(parent.isRoot() ? ItemIndex::kInvalidIndex : parent, randomInt(0, 1) == 1);
                break;
            case 3:
                if (item.isValid()) src.insert(item, 0, randomInt(1, 4));
                break;
            default:
                if (item.isValid()) state.setExpanded(item, randomInt(0, 2) != 0);
                break;
            }
            if (src.getNumChildren(src.getRootIndex()) < 4) src.insert(src.getRootIndex(), 0, 4);
            // A few questions in a random order, then sometimes all of them.
            std::vector<Expected> items = recount();
            std::shuffle(items.begin(), items.end(), rng);
            items.resize(std::min<size_t>(items.size(), 6));
            expectRows(items, where);
            if (step % 25 == 0) {
                expectAllRows(where);
                expectClaimsHold(where);
            }
            if (HasFatalFailure()) return;
        }
        expectAllRows("seed " + std::to_string(seed) + " end");
        expectClaimsHold("seed " + std::to_string(seed) + " end");
    }
}

// One change after the counts have been run up to the last child and the
// last question ended in the middle: the counted child, the one asked for,
// and the runs around them are each changed.
TEST_F(TreeStateCountsTest, ChangesAroundTheCountedAndAskedChildren) {
    struct Case {
        const char* name;
        std::function<void(TreeStateCountsTest&)> change;
    };
    const Case cases[] = {
        {"collapse the counted child", [](auto& t) { t.state.setExpanded(t.src.at({29}), false); }},
        {"collapse one before the asked child", [](auto& t) { t.state.setExpanded(t.src.at({3}), false); }},
        {"collapse the asked child", [](auto& t) { t.state.setExpanded(t.src.at({12}), false); }},
        {"expand under an early sibling", [](auto& t) { t.state.setExpanded(t.src.at({2, 1}), true); }},
        {"expand under the counted child", [](auto& t) { t.state.setExpanded(t.src.at({29, 0}), true); }},
        {"rows added under an early sibling", [](auto& t) { t.src.insert(t.src.at({4}), 1, 5); }},
        {"rows removed under an early sibling", [](auto& t) { t.src.remove(t.src.at({4}), 0, 1); }},
        {"remove the counted child", [](auto& t) { t.src.remove(t.src.getRootIndex(), 29, 29); }},
        {"remove the asked child", [](auto& t) { t.src.remove(t.src.getRootIndex(), 12, 12); }},
        {"remove the first child", [](auto& t) { t.src.remove(t.src.getRootIndex(), 0, 0); }},
        {"remove a run over both", [](auto& t) { t.src.remove(t.src.getRootIndex(), 10, 29); }},
        {"remove every child", [](auto& t) { t.src.remove(t.src.getRootIndex(), 0, 29); }},
        {"insert before every child", [](auto& t) { t.src.insert(t.src.getRootIndex(), 0, 3); }},
        {"insert between them", [](auto& t) { t.src.insert(t.src.getRootIndex(), 13, 2); }},
        {"insert after the last", [](auto& t) { t.src.insert(t.src.getRootIndex(), 30, 2); }},
        {"sort the top level", [](auto& t) { t.src.sortChildren(ItemIndex::kInvalidIndex, true); }},
        {"sort one child list", [](auto& t) { t.src.sortChildren(t.src.at({5}), true); }},
        {"expand a later then an earlier new row",
         [](auto& t) {
             t.src.insert(t.src.getRootIndex(), 30, 2);
             t.src.insert(t.src.at({31}), 0, 2);
             t.src.insert(t.src.at({30}), 0, 2);
             t.state.setExpanded(t.src.at({31}), true);
             t.state.setExpanded(t.src.at({30}), true);
         }},
        {"reset", [](auto& t) { t.src.reset(5); }},
    };
    for (const Case& c : cases) {
        src.reset(0);
        for (int p = 0; p < 30; ++p) {
            TreeSource::Node* top = src.add(&src.root, p);
            for (int k = 0; k < 3; ++k) {
                TreeSource::Node* child = src.add(top, 10 - k);
                for (int g = 0; g < 2; ++g) src.add(child, g);
            }
        }
        // Rows added unannounced: the state starts over from them.
        state.clear();
        // Each expansion in order, asked for as it comes, then one question
        // in the middle.
        for (int p = 0; p < 30; ++p) {
            state.setExpanded(src.at({p}), true);
            ASSERT_EQ(state.numVisibleRowsBefore(src.at({p})), 4 * p) << c.name;
        }
        ASSERT_EQ(state.numVisibleRowsBefore(src.at({12, 1})), 4 * 12 + 2) << c.name;
        c.change(*this);
        expectAllRows(c.name);
        expectClaimsHold(c.name);
    }
}

// The shortcuts say "surely" only where the nodes can tell.
TEST_F(TreeStateCountsTest, ShortcutsAnswerOnlyWhereTheNodesTell) {
    for (int p = 0; p < 3; ++p) {
        TreeSource::Node* top = src.add(&src.root, p);
        for (int k = 0; k < 2; ++k) src.add(top, k);
    }
    src.add(src.root.children[0]->children[0].get(), 0);
    forwarder.setSource(src);
    const auto node = [this](std::initializer_list<int> path) { return state.findNode(src.at(path)); };
    state.setExpanded(src.at({0}), true);
    state.setExpanded(src.at({0, 0}), true);
    state.setExpanded(src.at({1}), true);
    state.setExpanded(src.at({2}), true);
    state.setExpanded(src.at({2}), false);

    EXPECT_TRUE(state.isSurelyBare(node({1}))) << "expanded, nothing under it";
    EXPECT_FALSE(state.isSurelyBare(node({0}))) << "an expanded child below";
    EXPECT_TRUE(state.isSurelyBare(node({0, 0}))) << "nested, every ancestor expanded";
    EXPECT_FALSE(state.isSurelyBare(node({2}))) << "collapsed: siblings' rows may fall in its span";
    EXPECT_FALSE(state.isSurelyBare(state.rootNode())) << "everything lies under the root";
    EXPECT_FALSE(state.isSurelyBare(state.none()));

    EXPECT_TRUE(state.isSurelyOutside(node({1}), node({0, 0})));
    EXPECT_TRUE(state.isSurelyOutside(node({0, 0}), node({1})));
    EXPECT_FALSE(state.isSurelyOutside(node({0}), node({0, 0}))) << "below it";
    EXPECT_FALSE(state.isSurelyOutside(node({0}), node({0}))) << "the subtree itself";
    EXPECT_FALSE(state.isSurelyOutside(node({2}), node({1}))) << "collapsed subtree";
    EXPECT_FALSE(state.isSurelyOutside(state.rootNode(), node({1})));

    state.setExpanded(src.at({0}), false);
    EXPECT_FALSE(state.isSurelyBare(node({0, 0}))) << "an ancestor collapsed";
    EXPECT_FALSE(state.isSurelyOutside(node({0, 0}), node({1})));

    state.setRootOverride(src.at({1}));
    EXPECT_FALSE(state.isSurelyBare(node({1}))) << "rows counted from another root";
}

} // namespace
} // namespace zr
