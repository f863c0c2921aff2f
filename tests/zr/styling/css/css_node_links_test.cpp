/*
 * Compares a node's child links and child indexes with a plain vector that receives the same
 * inserts and removals, then checks that selectors see the same positions. Nodes are joined by
 * linkChildNode and taken out by unlinkChildNode, and childIndexOf reads a position that may need
 * renumbering first. The random test therefore mixes edits with occasional reads, so that indexes
 * become outdated in many different ways before somebody asks for them.
 */
#include "cascade_fixture.h"
#include "zr/styling/css/css_node_links.h"
#include "zr/styling/css/selector_matcher.h"

#include <deque>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace zr::css {
namespace {

// Checks every link of parent's children against the expected order.
void expectLinks(const CSSNode& parent, const std::vector<CSSNode*>& order) {
    // Stops here on a wrong count, as the loop below relies on the list having this many linked
    // children.
    ASSERT_EQ(parent.childCount, order.size());
    EXPECT_EQ(parent.firstChild, order.empty() ? nullptr : order.front());
    EXPECT_EQ(parent.lastChild, order.empty() ? nullptr : order.back());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->parent, &parent);
        EXPECT_EQ(order[i]->prevSibling, i == 0 ? nullptr : order[i - 1]);
        EXPECT_EQ(order[i]->nextSibling, i + 1 == order.size() ? nullptr : order[i + 1]);
    }
}

TEST(CSSNodeLinks, IndexesFollowRandomInsertsAndRemovalsWithReadsInBetween) {
    // The fixed seed repeats the same sequence of steps, so a reported step number can be
    // reproduced.
    std::mt19937 rng(7);
    // Siblings point at each other, so nodes must not move. A deque keeps its elements in place on
    // emplace_back, where a growing vector would relocate them.
    std::deque<CSSNode> pool;
    CSSNode parent;
    std::vector<CSSNode*> order;
    for (int step = 0; step < 3000; ++step) {
        // Out of eight values, 0 to 4 insert, 5 and 6 remove, and 7 reads one index. An empty list
        // always inserts, because the other branches take a remainder by its size.
        const unsigned op = rng() % 8;
        if (op < 5 || order.empty()) {
            // Front, back and middle inserts.
            const size_t at = op == 0 ? 0 : op == 1 ? order.size() : rng() % (order.size() + 1);
            CSSNode& child = pool.emplace_back();
            CSSNode* prev = at == 0 ? nullptr : order[at - 1];
            CSSNode* next = at == order.size() ? nullptr : order[at];
            linkChildNode(parent, child, prev, next);
            order.insert(order.begin() + std::ptrdiff_t(at), &child);
        } else if (op < 7) {
            const size_t at = rng() % order.size();
            unlinkChildNode(parent, *order[at]);
            EXPECT_EQ(order[at]->parent, nullptr);
            // A detached node reports 0, the same as a first child, so the index alone does not
            // show that a node is linked.
            EXPECT_EQ(childIndexOf(*order[at]), 0);
            order.erase(order.begin() + std::ptrdiff_t(at));
        } else {
            const size_t at = rng() % order.size();
            ASSERT_EQ(childIndexOf(*order[at]), at) << "step " << step;
        }
        // The full check reads every index and so may bring them all up to date; doing it rarely
        // leaves outdated indexes for the steps between.
        if (step % 97 == 0) {
            expectLinks(parent, order);
            for (size_t i = 0; i < order.size(); ++i)
                ASSERT_EQ(childIndexOf(*order[i]), i) << "step " << step;
        }
    }
}

TEST(CSSNodeLinks, UnlinkingFromAnotherParentChangesNothing) {
    CSSNode a, b, child;
    linkChildNode(a, child, nullptr, nullptr);
    // The child belongs to a, so the call must leave both counts and the parent pointer alone.
    unlinkChildNode(b, child);
    EXPECT_EQ(child.parent, &a);
    EXPECT_EQ(a.childCount, 1);
    EXPECT_EQ(b.childCount, 0);
}

// Structural selectors read positions that front inserts left to renumber.
TEST(CSSNodeLinks, StructuralSelectorsSeeFrontInserts) {
    StyleContext ctx;
    test::NodeTree tree(ctx);
    CSSNode& parent = tree.add(nullptr, "Box");
    std::vector<CSSNode*> items;
    for (int i = 0; i < 4; ++i) {
        // Created without a parent so that the loop can link it by hand at the front. The second
        // one made gets class b and ends up at index 2.
        CSSNode& n = tree.add(nullptr, "Item", {i == 1 ? "b" : "a"});
        linkChildNode(parent, n, nullptr, parent.firstChild); // each new one goes first
        items.insert(items.begin(), &n);
    }
    // Sibling order, classes: a a b a.
    const struct {
        const char* selector;
        // Counted from 0, while :nth-child counts from 1: item 2 is the third child.
        int node;
        bool expected;
    } cases[] = {
        {":nth-child(1)", 0, true},      {":nth-child(3)", 2, true},      {":nth-child(3)", 1, false},
        {":nth-last-child(1)", 3, true}, {":nth-last-child(2)", 2, true}, {":nth-last-child(2)", 0, false},
        {":first-child", 0, true},       {":last-child", 3, true},        {".b + Item", 3, true},
        {".b ~ .a", 1, false},           {".b ~ .a", 3, true},            {":nth-child(2n)", 1, true},
    };
    for (const auto& c : cases) {
        const auto sheet = test::parseSheet(std::string(c.selector) + " { opacity: 0.5 }");
        ASSERT_FALSE(sheet->rules().empty()) << c.selector;
        // A reference into the sheet, which must stay alive until the match is done.
        const Selector& sel = sheet->selectors()[sheet->rules()[0].selector];
        const bool matched = matchSelector(*items[size_t(c.node)], sel, sheet->segments().data(),
                                           sheet->parts().data(), nullptr, nullptr);
        EXPECT_EQ(matched, c.expected) << c.selector << " on item " << c.node;
    }
}

} // namespace
} // namespace zr::css
