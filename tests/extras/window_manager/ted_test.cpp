/*
 * Holds the tree edit distance and the window set costs built on it against a slow reference
 * recursion and hand-computed numbers. The character tree tests come first: they check the
 * distance, then expand the edit script from the same ZhangShasha object and check that it
 * accounts for that distance. The window set tests parse layouts from text, let TreeCost weigh
 * their nodes, and feed those costs to calculateEdits and to the outer tree of side layouts. Costs
 * are a snapshot, so calculate() has to run again after a set gains nodes and before their costs
 * are read.
 */
#include "extras/window_manager/ted_reference.h"
#include "window_manager/outer_tree.h"
#include "window_manager/ted.h"
#include "window_manager/treecost.h"
#include "window_manager/zr_window_registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace zr {
namespace {

using test::BruteForceDistance;
using test::CharNode;
using test::parseTree;
using test::randomTree;
using test::UnitCost;

// Gathers the nodes children first. The pointers lead into the tree itself, so it must outlive the
// list and stay unchanged.
void collect(const CharNode& n, std::vector<const CharNode*>& out) {
    for (const CharNode& c : n.getChildren()) collect(c, out);
    out.push_back(&n);
}

// The script covers every node of both trees once and adds up to the
// distance.
void expectScriptAccountsForDistance(const CharNode& a, const CharNode& b, double distance) {
    ted::ZhangShasha<char, UnitCost> ted{UnitCost()};
    // Has to run before expandChain, which reads the script out of what this computation left in
    // `ted`. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_DOUBLE_EQ(ted.treeEditDistance(a, b, true), distance);
    std::vector<ted::ZhangShasha<char, UnitCost>::Operation> script;
    // Starting from both full sizes asks for the script between the complete trees.
    ted.expandChain(ted.getSize1(), ted.getSize2(), script);
    std::map<const CharNode*, int> seen1, seen2;
    double total = 0;
    UnitCost cost;
    for (const auto& op : script) {
        // A deletion has only node1 and an insertion only node2; matches and renames have both,
        // which the switch below relies on when it dereferences them.
        if (op.node1 != nullptr) ++seen1[op.node1];
        if (op.node2 != nullptr) ++seen2[op.node2];
        switch (op.kind) {
        case TedOperationKind::Delete: total += cost.del(*op.node1); break;
        case TedOperationKind::Insert: total += cost.ins(*op.node2); break;
        // Adds nothing to the total, but a pair reported as a match must really be free.
        case TedOperationKind::Match: EXPECT_EQ(cost.ren(*op.node1, *op.node2), 0); break;
        case TedOperationKind::Rename: total += cost.ren(*op.node1, *op.node2); break;
        }
    }
    EXPECT_DOUBLE_EQ(total, distance);
    std::vector<const CharNode*> all1, all2;
    collect(a, all1);
    collect(b, all2);
    // As many distinct nodes as the tree has, together with a count of 1 for each below, means
    // that none is left out and none is used twice.
    EXPECT_EQ(seen1.size(), all1.size());
    EXPECT_EQ(seen2.size(), all2.size());
    for (const auto& [node, count] : seen1) EXPECT_EQ(count, 1);
    for (const auto& [node, count] : seen2) EXPECT_EQ(count, 1);
}

// Deleting a node lifts its children into its place, so "a(b(c d) e)" becomes "a(c d e)" for 1.
// Getting from there to "f" takes four deletions and one rename, 5. Sibling order counts: swapping
// b and c costs 2.
TEST(TreeEditDistance, AgreesWithTheDefinitionOnSmallTrees) {
    struct Case {
        const char* a;
        const char* b;
        double distance;
    } cases[] = {
        {"a", "a", 0},
        {"a", "b", 1},
        {"a(b c)", "a(c b)", 2},
        {"a(b c d)", "a(d c b)", 2},
        {"a(b(c(d(e))))", "a(e)", 3},
        {"a(b(c(d(e))))", "a(b(c(d(e))))", 0},
        {"a(b c d)", "a(b(c d))", 2},
        {"a(b(c d) e)", "a(c d e)", 1},
        {"a(b(c d) e)", "f", 5},
        {"f(d(a c(b)) e)", "f(c(d(a b)) e)", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " -> " + c.b);
        const CharNode a = parseTree(c.a), b = parseTree(c.b);
        using Reference = BruteForceDistance<CharNode, UnitCost>;
        // Tests the reference against the hand-computed number first, since the random trees below
        // have nothing else to be measured by.
        EXPECT_DOUBLE_EQ(Reference(UnitCost()).distance(a, b), c.distance);
        expectScriptAccountsForDistance(a, b, c.distance);
    }
}

TEST(TreeEditDistance, AgreesWithTheDefinitionOnRandomTrees) {
    // The fixed seed yields the same trees on every run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        // One to eight nodes: the reference remembers pairs of whole forests and soon becomes too
        // slow for larger trees.
        const CharNode a = randomTree(random, 1 + int(random() % 8));
        const CharNode b = randomTree(random, 1 + int(random() % 8));
        using Reference = BruteForceDistance<CharNode, UnitCost>;
        const double expected = Reference(UnitCost()).distance(a, b);
        SCOPED_TRACE(round);
        expectScriptAccountsForDistance(a, b, expected);
    }
}

TEST(TreeEditDistance, TiesPreferDeleteThenInsert) {
    // Two roots that always pair, over one leaf each.
    struct Flat {
        // Price of pairing any two nodes that are not both 'r', even if their labels are equal.
        double r;
        // Removing a root is so dear that the two roots always pair, which leaves only the leaves
        // to decide.
        double del(const CharNode& n) const { return n.getLabel() == 'r' ? 1e30 : 1; }
        double ins(const CharNode& n) const { return del(n); }
        double ren(const CharNode& a, const CharNode& b) const {
            return a.getLabel() == 'r' && b.getLabel() == 'r' ? 0 : r;
        }
    };
    using K = TedOperationKind;
    auto script = [](double rename) {
        const CharNode a = parseTree("r(x)"), b = parseTree("r(y)");
        ted::ZhangShasha<char, Flat> ted{Flat{rename}};
        ted.treeEditDistance(a, b, true);
        std::vector<ted::ZhangShasha<char, Flat>::Operation> ops;
        ted.expandChain(ted.getSize1(), ted.getSize2(), ops);
        std::vector<K> kinds;
        // Keeps the script's order, in which the leaves come before the root; hence the Match of
        // the roots is last in each expectation.
        for (const auto& op : ops) kinds.push_back(op.kind);
        return kinds;
    };
    // Delete, insert and rename all cost 2: the leaf is deleted (the insert
    // of the other is what the delete's cell came from).
    EXPECT_EQ(script(2), (std::vector<K>{K::Insert, K::Delete, K::Match}));
    // 1.5 is less than the 2 for a deletion plus an insertion, so there is no tie and the rename
    // wins.
    EXPECT_EQ(script(1.5), (std::vector<K>{K::Rename, K::Match}));
    // The labels x and y differ, yet the pair is a Match: the kind follows from the cost being 0,
    // not from the labels.
    EXPECT_EQ(script(0), (std::vector<K>{K::Match, K::Match}));
}

// ---- Window-set costs ----

struct WindowSetCosts : ::testing::Test {
    WindowSetCosts() {
        // Gives each type an address of its own to register with; being static, the array outlives
        // every fixture's registry.
        static int tags[3];
        // The order of registration matters, because the expected weights below depend on it. The
        // factories are empty, as these tests only read layouts and open no windows.
        registry.registerInternal("Design", {}, &tags[0], {});
        registry.registerInternal("Log", {}, &tags[1], {});
    }
    WindowSet read(const char* text) {
        WindowSet set;
        // An ASSERT cannot be used in a function that returns a value, so after a failed parse the
        // test goes on with whatever was read.
        EXPECT_TRUE(set.fromStringData(text, registry));
        return set;
    }
    WindowRegistry registry;
};

// Log sits alone in a side layout, while Design and the unregistered Other share the tabs of the
// main area.
const char* const kSideBySide = "item DockContainer\n"
                                "\titem Layout\n"
                                "\t\titem Layout\n"
                                "\t\t\titem Window\n"
                                "\t\t\t\tid Log\n"
                                "\t\titem DockContainerMain\n"
                                "\t\t\titem Tabs\n"
                                "\t\t\t\titem Window\n"
                                "\t\t\t\t\tid Design\n"
                                "\t\t\t\titem Window\n"
                                "\t\t\t\t\tid Other\n";

TEST_F(WindowSetCosts, WindowsWeighByTypeAndContainersByTheirWindows) {
    WindowSet set = read(kSideBySide);
    TreeCost cost;
    cost.calculate(set, false, registry);
    const WindowSetNode tabs = set.dockContainerMainNode().first();
    // The three window weights fit 100 + 0.1 * place / 2 for two registered types: Design at place
    // 0 gives 100, Log at 1 gives 100.05, and an unknown type counts as place 2, 100.1.
    EXPECT_DOUBLE_EQ(cost.get(tabs.first().getHandle()).weight, 100.0);       // first registered
    EXPECT_DOUBLE_EQ(cost.get(tabs.last().getHandle()).weight, 100.1);        // unknown
    EXPECT_DOUBLE_EQ(cost.get(tabs.last().getHandle()).positionCost, 0.05);   // last of two
    EXPECT_DOUBLE_EQ(cost.get(tabs.getHandle()).weight, 200.1);
    // The tabs weigh 100.0 + 100.1 = 200.1. Without the heaviest child 100.0 remains, then comes 1
    // for the node itself and 0.0 for its position.
    EXPECT_DOUBLE_EQ(cost.get(tabs.getHandle()).deleteCost, 100.0 + 1 + 0.0); // all but the heaviest
    // Infinite, so that no edit script can drop the main container.
    EXPECT_DOUBLE_EQ(cost.get(set.getDockContainerMain()).deleteCost, kTedInfinity);
    const WindowSetNode side = set.dockContainerNode().first().first();
    EXPECT_DOUBLE_EQ(cost.get(side.first().getHandle()).weight, 100.05); // second of two types

    WindowSetNode empty = set.appendNode(set.dockContainerMainNode(), WindowSetNodeKind::Layout);
    // The new node has no costs until they are calculated again.
    cost.calculate(set, false, registry);
    EXPECT_DOUBLE_EQ(cost.get(empty.getHandle()).weight, 0);
    EXPECT_DOUBLE_EQ(cost.get(empty.getHandle()).deleteCost, 1 + 0.06);
    // With the flag set, position costs drop out: the empty layout falls from 1.06 to 1 and the
    // last tab's 0.05 becomes 0.
    cost.calculate(set, true, registry);
    EXPECT_DOUBLE_EQ(cost.get(empty.getHandle()).deleteCost, 1);
    EXPECT_DOUBLE_EQ(cost.get(tabs.last().getHandle()).positionCost, 0);
}

TEST_F(WindowSetCosts, RenameCostsFollowKindTypeAndAxis) {
    WindowSetCostModel model;
    // Builds a bare label without any set behind it, so each case below varies just the fields it
    // is about.
    auto label = [](WindowSetNodeKind kind, int32_t key, uint8_t axis, double weight) {
        WLabel l;
        l.kind = uint8_t(kind);
        l.typeKey = key;
        l.axisState = axis;
        l.weight = weight;
        return WNode(l);
    };
    using K = WindowSetNodeKind;
    EXPECT_EQ(model.ren(label(K::Window, 1, 0, 0), label(K::Window, 1, 0, 0)), 0);
    // Windows of different types never turn into one another; the script has to delete one and
    // insert the other.
    EXPECT_EQ(model.ren(label(K::Window, 1, 0, 0), label(K::Window, 2, 0, 0)), kTedInfinity);
    EXPECT_EQ(model.ren(label(K::Window, 1, 0, 0), label(K::Tabs, 1, 0, 0)), kTedInfinity);
    EXPECT_EQ(model.ren(label(K::Layout, 5, 1, 10), label(K::Layout, 5, 0, 20)), 0); // one child: no axis
    // Two definite axes that differ cost 20, the larger of the weights 10 and 20, where an axis
    // state of 0 on one side made the change free.
    EXPECT_EQ(model.ren(label(K::Layout, 5, 1, 10), label(K::Layout, 5, 2, 20)), 20);
    // A different key rules out the pair even though axis and weight agree.
    EXPECT_EQ(model.ren(label(K::Layout, 5, 1, 10), label(K::Layout, 6, 1, 10)), kTedInfinity);
    EXPECT_EQ(model.del(label(K::DockContainerMain, 0, 0, 0)), kTedInfinity);
}

TEST_F(WindowSetCosts, EditsKeepSharedWindowsAndReplaceOthers) {
    // Between the two sets Design stays in the tabs, Log moves there from the side and Other
    // disappears.
    WindowSet from = read(kSideBySide);
    WindowSet to = read("item DockContainer\n"
                        "\titem Layout\n"
                        "\t\titem DockContainerMain\n"
                        "\t\t\titem Tabs\n"
                        "\t\t\t\titem Window\n"
                        "\t\t\t\t\tid Log\n"
                        "\t\t\t\titem Window\n"
                        "\t\t\t\t\tid Design\n");
    TreeCost fromCost, toCost;
    fromCost.calculate(from, false, registry);
    toCost.calculate(to, false, registry);
    std::vector<TedOperation> ops;
    const double distance = calculateEdits(from.dockContainerNode(), to.dockContainerNode(), fromCost, toCost, ops);
    double total = 0;
    int designPairs = 0;
    for (const TedOperation& op : ops) {
        total += op.cost;
        // Counts Design only as a Match, so deleting and reinserting it would leave the count at
        // 0.
        if (op.kind == TedOperationKind::Match && op.from.isValid() && op.from.kind() == WindowSetNodeKind::Window &&
            op.from.data().regId == makeZRID("Design"))
            ++designPairs;
        // The edits name source and target nodes only; the output node is still unset at this
        // stage.
        EXPECT_FALSE(op.output.isValid());
    }
    EXPECT_DOUBLE_EQ(total, distance);
    EXPECT_EQ(designPairs, 1);
    using Reference = BruteForceDistance<WNode, WindowSetCostModel>;
    // Kept in named variables because the reference works on pointers into these trees.
    const WNode t1 = makeWindowSetLabelTree(from.dockContainerNode(), fromCost);
    const WNode t2 = makeWindowSetLabelTree(to.dockContainerNode(), toCost);
    EXPECT_DOUBLE_EQ(Reference(WindowSetCostModel()).distance(t1, t2), distance);
    ASSERT_FALSE(ops.empty());
    // Children precede their parents in the script, so the pair of roots closes it.
    EXPECT_EQ(ops.back().from, from.dockContainerNode());
    EXPECT_EQ(ops.back().to, to.dockContainerNode());
}

TEST_F(WindowSetCosts, OuterTreeListsSideLayoutsInnermostFirst) {
    // The inner layout runs along y with a layout after the main area, which makes it the bottom
    // side. The outer one has its layout before, the left side. Bottom is nearer to the main area
    // and therefore comes first.
    WindowSet set = read("item DockContainer\n"
                         "\titem Layout\n"
                         "\t\titem Layout\n"
                         "\t\t\titem Window\n"
                         "\t\titem Layout\n"
                         "\t\t\taxis y\n"
                         "\t\t\titem DockContainerMain\n"
                         "\t\t\titem Layout\n"
                         "\t\t\t\titem Window\n");
    TreeCost cost;
    cost.calculate(set, false, registry);
    OuterTree outer;
    outer.init(set, cost);
    std::vector<OuterSide> sides;
    for (uint16_t h = outer.firstChildOf(outer.getRoot()); h != OuterTree::kNone; h = outer.nextSiblingOf(h))
        sides.push_back(outer.getData(h).side);
    EXPECT_EQ(sides, (std::vector<OuterSide>{OuterSide::Bottom, OuterSide::Left}));

    WindowSet plain = read("item DockContainer\n\titem DockContainerMain\n");
    TreeCost plainCost;
    plainCost.calculate(plain, false, registry);
    OuterTree alone;
    alone.init(plain, plainCost);
    // A main container with no layouts around it yields a root without children.
    EXPECT_EQ(alone.childCountOf(alone.getRoot()), 0);

    std::vector<TedOuterOperation> ops;
    // Against itself: every side pairs with itself, for nothing.
    EXPECT_DOUBLE_EQ(calculateOuterEdits(outer, outer, cost, cost, ops), 0);
    // The two sides and the root, one operation each.
    EXPECT_EQ(ops.size(), 3u);
    // Against no sides: both go, at their subtree costs.
    const double gone = calculateOuterEdits(outer, alone, cost, plainCost, ops);
    // Pairing the roots is free, so the total is nothing but the costs of the two sides.
    EXPECT_DOUBLE_EQ(gone, outer.getData(outer.firstChildOf(outer.getRoot())).cost +
                               outer.getData(outer.lastChildOf(outer.getRoot())).cost);

    // A side whose layout was deleted pairs only with another such side.
    OuterCostModel model(cost, cost);
    // The first child is the bottom side, whose layout stays in the set.
    const OuterNode live(OuterTreeNode{&outer, outer.firstChildOf(outer.getRoot())});
    // Removes the left side's layout from the set after the outer tree was built, so the outer
    // tree still lists a side whose node is gone.
    set.deleteSubtree(WindowSetNode(&set, outer.getData(outer.lastChildOf(outer.getRoot())).node));
    const OuterNode dead(OuterTreeNode{&outer, outer.lastChildOf(outer.getRoot())});
    EXPECT_EQ(model.ren(dead, dead), 0);
    EXPECT_EQ(model.ren(live, dead), kTedInfinity);
}

} // namespace
} // namespace zr
