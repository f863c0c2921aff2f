/*
 * Runs the handle-based trees through edits and checks the resulting links by walking them again.
 * Nodes are 16-bit handles, and the sibling lists, parent links, cached child indices and stale
 * marks live inside the tree. The fixture supplies a fresh tree per test plus helpers that append
 * a child and read a child list in both directions. Tests that look at a stale mark or a raw
 * cached index do so before they ask for an index, because that query renumbers the children and
 * clears the mark. The later tests cover the trees that carry a data value per node: release on
 * deletion, growth, the deletion hook and copying.
 */
#include "qk/container/data_tree.h"
#include "qk/container/tree_of.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using H = uint16_t;
// Ends every sibling and pre-order walk here, and as a sibling argument means that there is no
// neighbour to insert next to.
constexpr H kNone = qk::kInvalidHandle;

// Declared ahead because the tree names its node type as a template argument while the node's base
// names the tree.
struct PlainNode;
struct PlainTree : qk::TreeOf<PlainTree, PlainNode> {};
struct PlainNode : qk::TreeNodeOf<PlainTree, PlainNode> {
    using TreeNodeOf::TreeNodeOf;
};

using TextTree = qk::DataTreeOf<std::string>;

// A data tree that remembers which nodes its delete operations freed.
struct HookedNode;
struct HookedTree : qk::DataTreeT<HookedTree, std::shared_ptr<int>, HookedNode> {
    // Records handles in call order, so a test can check the order of deletion as well as the set
    // of freed nodes.
    void onNodeDeleted(H h) { forgotten.push_back(h); }
    std::vector<H> forgotten;
};
struct HookedNode : qk::TreeNodeOf<HookedTree, HookedNode> {
    using TreeNodeOf::TreeNodeOf;
};

class TreeFixture : public ::testing::Test {
protected:
    // Inserting before kNone appends, so successive calls with the same parent create children in
    // call order, at indices 0, 1, 2 and so on.
    H add(H parent) {
        const H h = tree.allocHandle();
        tree.insertChildBefore(parent, h, kNone);
        return h;
    }
    // Reads links only and never asks for an index, so it leaves a stale mark as it found it.
    std::vector<H> children(H parent) {
        std::vector<H> out;
        for (H c = tree.firstChildOf(parent); c != kNone; c = tree.nextSiblingOf(c)) out.push_back(c);
        return out;
    }
    std::vector<H> childrenBackwards(H parent) {
        std::vector<H> out;
        for (H c = tree.lastChildOf(parent); c != kNone; c = tree.prevSiblingOf(c)) out.push_back(c);
        return out;
    }
    // Compares the next links with the prev links, then checks count, parents and indices against
    // the forward list. With at least one child, the index queries renumber a stale parent, so a
    // test that expects the mark to be set must check it before calling this.
    void expectConsistent(H parent) {
        std::vector<H> forward = children(parent);
        std::vector<H> backward = childrenBackwards(parent);
        std::vector<H> reversed(backward.rbegin(), backward.rend());
        EXPECT_EQ(forward, reversed);
        EXPECT_EQ(tree.childCountOf(parent), forward.size());
        for (H c : forward) EXPECT_EQ(tree.parentOf(c), parent);
        for (size_t i = 0; i < forward.size(); ++i) EXPECT_EQ(tree.getIndexInParent(forward[i]), i);
    }
    // The mark sits on the parent and speaks for the cached indices of its children, not for the
    // node's own index.
    bool stale(H h) { return tree.links(h).stale != 0; }

    PlainTree tree;
    // Must stay declared after tree, since members are initialised in declaration order and this
    // initialiser reads the tree.
    H root = tree.getRoot();
};

} // namespace

TEST_F(TreeFixture, AppendingKeepsIndicesAndInsertingBeforeMarksThemStale) {
    const H a = add(root), b = add(root), c = add(root);
    // Reads the stored field directly, because getIndexInParent could renumber first and hide a
    // wrong cached value.
    EXPECT_EQ(tree.links(a).indexInParent, 0);
    EXPECT_EQ(tree.links(b).indexInParent, 1);
    EXPECT_EQ(tree.links(c).indexInParent, 2);
    EXPECT_FALSE(stale(root));
    const H d = tree.allocHandle();
    // Placing d in front of b moves b from 1 to 2 and c from 2 to 3, so their cached values no
    // longer hold and the root is marked.
    tree.insertChildBefore(root, d, b);
    EXPECT_TRUE(stale(root));
    EXPECT_EQ(children(root), (std::vector<H>{a, d, b, c}));
    EXPECT_EQ(tree.getIndexInParent(a), 0);
    EXPECT_FALSE(stale(root));  // the first query renumbers
    EXPECT_EQ(tree.getIndexInParent(d), 1);
    EXPECT_EQ(tree.getIndexInParent(b), 2);
    EXPECT_EQ(tree.getIndexInParent(c), 3);
    expectConsistent(root);
}

TEST_F(TreeFixture, InsertAfterAndPrependMaintainIndicesOnTheCheapPaths) {
    const H a = tree.allocHandle();
    tree.insertChildAfter(root, a, kNone);  // prepend into an empty parent
    EXPECT_EQ(tree.links(a).indexInParent, 0);
    EXPECT_FALSE(stale(root));
    const H b = tree.allocHandle();
    tree.insertChildAfter(root, b, a);  // after the last child
    EXPECT_EQ(tree.links(b).indexInParent, 1);
    EXPECT_FALSE(stale(root));
    const H c = tree.allocHandle();
    // Lands between a and b, so b's cached index 1 is out of date. The two inserts before it
    // shifted no sibling and left the mark clear.
    tree.insertChildAfter(root, c, a);  // in the middle
    EXPECT_TRUE(stale(root));
    expectConsistent(root);
    // The consistency check just above cleared the mark, so the one expected below can only come
    // from this next insert.
    const H d = tree.allocHandle();
    tree.insertChildAfter(root, d, 999);  // not a live handle: prepends
    EXPECT_TRUE(stale(root));
    EXPECT_EQ(children(root), (std::vector<H>{d, a, c, b}));
    expectConsistent(root);
}

TEST_F(TreeFixture, InsertBeforeTheFirstChildAndWithADeadSiblingAppends) {
    const H a = add(root);
    const H b = tree.allocHandle();
    // The new node becomes the first child, which means the parent's first-child link has to move
    // as well as the sibling links.
    tree.insertChildBefore(root, b, a);
    EXPECT_EQ(children(root), (std::vector<H>{b, a}));
    const H c = tree.allocHandle();
    // A sibling handle that is not live acts like kNone. For insertChildBefore that means append,
    // whereas insertChildAfter prepends in the same situation.
    tree.insertChildBefore(root, c, 777);
    EXPECT_EQ(children(root), (std::vector<H>{b, a, c}));
    expectConsistent(root);
}

TEST_F(TreeFixture, RemovalKeepsIndicesValidWhereItCan) {
    struct Case { const char* name; int removed; bool staleAfter; };
    // Removing index 0 or 1 of three leaves a later sibling whose cached index is one too high.
    // Removing index 2 leaves 0 and 1 correct, so no mark is needed.
    const Case cases[] = {{"middle of three", 1, true}, {"first of three", 0, true}, {"last of three", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainTree t;
        H kids[3];
        for (H& k : kids) {
            k = t.allocHandle();
            t.insertChildBefore(t.getRoot(), k, kNone);
        }
        // The parent is given as kNone, yet the child must still leave the list of its real
        // parent.
        t.removeChild(kNone, kids[c.removed]);
        EXPECT_EQ(t.links(t.getRoot()).stale != 0, c.staleAfter);
        // A removed node must not keep links into its old list, or a later walk or insert starting
        // from it would reach its former siblings.
        EXPECT_TRUE(t.links(kids[c.removed]).parent == kNone && t.links(kids[c.removed]).nextSibling == kNone &&
                    t.links(kids[c.removed]).prevSibling == kNone);
        EXPECT_EQ(t.childCountOf(t.getRoot()), 2);
    }
    // Removing one of two leaves the survivor at index 0 with a clear mark.
    for (int removed = 0; removed < 2; ++removed) {
        PlainTree t;
        const H first = t.allocHandle(), second = t.allocHandle();
        t.insertChildBefore(t.getRoot(), second, kNone);
        // Sets the mark on purpose, so the check below proves that the removal clears it and not
        // merely that it was never set.
        t.insertChildBefore(t.getRoot(), first, second);  // marks stale
        t.removeChild(kNone, removed == 0 ? first : second);
        const H survivor = removed == 0 ? second : first;
        // A single remaining child can only have index 0, so the removal can settle the index and
        // drop the mark without a renumbering walk.
        EXPECT_FALSE(t.links(t.getRoot()).stale) << removed;
        EXPECT_EQ(t.links(survivor).indexInParent, 0) << removed;
        EXPECT_EQ(t.firstChildOf(t.getRoot()), survivor);
        EXPECT_EQ(t.lastChildOf(t.getRoot()), survivor);
    }
}

TEST_F(TreeFixture, RandomEditsKeepTheChildListsConsistent) {
    std::vector<H> linked;
    uint32_t seed = 7;
    // The multiplication wraps modulo 2^32, and the fixed seed makes each run perform the same
    // edits. The shift by 8 below drops the low bits, which repeat quickly in this kind of
    // generator.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int step = 0; step < 600; ++step) {
        const uint32_t r = next() >> 8;
        // Two of three residues insert, so the list tends to grow while removals still occur
        // throughout. An empty list forces an insert, which also keeps the modulo by linked.size()
        // from dividing by zero.
        if (linked.empty() || r % 3 != 0) {
            const H h = tree.allocHandle();
            const H sibling = linked.empty() ? kNone : linked[r % linked.size()];
            // The kNone test comes first so that parentOf is asked only about a linked node.
            const bool sameParent = sibling != kNone && tree.parentOf(sibling) == root;
            if (r % 2 == 0) tree.insertChildBefore(root, h, sameParent ? sibling : kNone);
            else tree.insertChildAfter(root, h, sameParent ? sibling : kNone);
            linked.push_back(h);
        } else {
            const size_t i = r % linked.size();
            // Unlink before freeing, so no sibling still points at the freed handle. The handle
            // must also leave the list, since a later allocHandle may return the same number for a
            // new node.
            tree.removeChild(root, linked[i]);
            tree.getStore().free(linked[i]);
            linked.erase(linked.begin() + static_cast<long>(i));
        }
        // Checking renumbers the children, so doing it only every 50 steps lets stale marks and
        // cached indices pass through many edits in between.
        if (step % 50 == 0) expectConsistent(root);
    }
    expectConsistent(root);
}

TEST_F(TreeFixture, PreOrderWalksStayInsideTheirSubtree) {
    // root -> x(x1(x11), x2), y(y1)
    const H x = add(root), y = add(root);
    const H x1 = add(x), x2 = add(x), x11 = add(x1), y1 = add(y);
    std::vector<H> sub;
    // The second argument bounds the walk. After x2 the next node in the whole tree would be y,
    // but the walk within x ends with kNone. Starting at the first child leaves x itself out.
    for (H h = tree.firstChildOf(x); h != kNone; h = tree.getNextPreOrder(h, x)) sub.push_back(h);
    EXPECT_EQ(sub, (std::vector<H>{x1, x11, x2}));
    std::vector<H> all;
    for (auto n = tree.rootNode(); n.getHandle() != kNone; n = n.nextPreOrder()) all.push_back(n.getHandle());
    EXPECT_EQ(all, (std::vector<H>{root, x, x1, x11, x2, y, y1}));
}

TEST_F(TreeFixture, AncestryAndLowestCommonAncestor) {
    const H p = add(root);
    const H x = add(p), y = add(p);
    const H yChild = add(y);
    const H g = add(yChild);
    EXPECT_TRUE(tree.isAncestorOf(p, g));
    // The relation is inclusive: a live node counts as its own ancestor.
    EXPECT_TRUE(tree.isAncestorOf(g, g));
    EXPECT_FALSE(tree.isAncestorOf(x, g));
    EXPECT_FALSE(tree.isAncestorOf(kNone, g));

    // The two handles are read and written. Afterwards each holds the child of the common ancestor
    // on its own path, or the ancestor itself if the path starts there. For x and g the answer is
    // p, x stays x, and g climbs through yChild to y.
    struct Case { const char* name; H a, b, lca, aOut, bOut; };
    const Case cases[] = {
        {"siblings", x, y, p, x, y},
        {"node and grandchild of its sibling", x, g, p, x, y},
        {"ancestor and descendant", p, g, p, p, y},
        {"descendant and ancestor", g, p, p, y, p},
        {"same node", g, g, g, g, g},
        {"dead node", x, 4000, kNone, x, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copies, because the call overwrites both arguments. For a dead handle it returns kNone
        // and leaves them unchanged.
        H a = c.a, b = c.b;
        EXPECT_EQ(tree.lowestCommonAncestorOut(a, b), c.lca);
        EXPECT_EQ(a, c.aOut);
        EXPECT_EQ(b, c.bOut);
    }

    tree.deleteNode(g);
    // Even the inclusive case needs a live handle, so the same query that held above now fails.
    EXPECT_FALSE(tree.isAncestorOf(g, g));  // freed
}

TEST_F(TreeFixture, DeleteNodeFreesTheSubtreeAndUnlinksIt) {
    const H a = add(root), b = add(root), c = add(root);
    const H b1 = add(b), b2 = add(b);
    add(b1);
    const H sizeBefore = tree.getStore().getSize();
    tree.deleteNode(b);
    // Four nodes go: b, b1, b2 and the unnamed child of b1.
    EXPECT_EQ(tree.getStore().getSize(), sizeBefore - 4);
    for (H h : {b, b1, b2}) EXPECT_FALSE(tree.isLive(h));
    EXPECT_EQ(children(root), (std::vector<H>{a, c}));
    expectConsistent(root);
    // The freed handles come back unlinked.
    const H reused = tree.allocHandle();
    EXPECT_TRUE(tree.links(reused).isUnlinked());
}

TEST_F(TreeFixture, EditsDuringAWalkUseTheSuccessorTakenBeforeTheEdit) {
    // Deleting the node just visited is safe when its successor outside its
    // subtree was read first.
    std::vector<H> kids;
    for (int i = 0; i < 6; ++i) {
        kids.push_back(add(root));
        add(kids.back());
    }
    std::vector<H> visited;
    H h = tree.firstChildOf(root);
    while (h != kNone) {
        // Read before the deletion, because deleteNode clears h out of the list and frees its
        // subtree. A sibling lies outside that subtree, so the handle remains valid.
        const H following = tree.nextSiblingOf(h);
        visited.push_back(h);
        // Deletes the second, fourth and sixth node visited, which are kids 1, 3 and 5.
        if (visited.size() % 2 == 0) tree.deleteNode(h);
        h = following;
    }
    EXPECT_EQ(visited, kids);
    EXPECT_EQ(children(root), (std::vector<H>{kids[0], kids[2], kids[4]}));
    expectConsistent(root);
}

TEST_F(TreeFixture, ChildrenAddedDuringAPreOrderWalkAreVisitedNext) {
    // Each visited node of depth below 2 gets two children while the walk
    // stands on it; the walk reaches them before moving on.
    const H top = add(root);
    std::vector<H> visited;
    // Indexed by handle, so it is sized above the 65536 values a 16-bit handle can take.
    std::vector<int> depth(70000, 0);
    for (H h = top; h != kNone; h = tree.getNextPreOrder(h, root)) {
        visited.push_back(h);
        if (depth[h] < 2) {
            for (int i = 0; i < 2; ++i) {
                // Added after h was visited but before the loop asks for its successor, so the
                // step descends into the new children instead of moving past h.
                const H child = add(h);
                depth[child] = depth[h] + 1;
            }
        }
    }
    EXPECT_EQ(visited.size(), 7u);  // 1 + 2 + 4
    std::vector<H> walkedAgain;
    for (H h = top; h != kNone; h = tree.getNextPreOrder(h, root)) walkedAgain.push_back(h);
    EXPECT_EQ(walkedAgain, visited);
}

TEST_F(TreeFixture, UnlinkingTheCurrentNodeAfterTakingItsSuccessorKeepsTheWalkWhole) {
    // root -> a(a1, a2), b(b1): remove every leaf as the walk passes it.
    const H a = add(root), b = add(root);
    const H a1 = add(a), a2 = add(a), b1 = add(b);
    std::vector<H> visited;
    for (H h = tree.firstChildOf(root); h != kNone;) {
        // Must be taken while h is still linked. Once a2 is removed it has no parent link, and the
        // climb from it to b would be lost.
        const H next = tree.getNextPreOrder(h, root);
        visited.push_back(h);
        // Node a has two children when it is visited, so it stays even though it is childless by
        // the time the walk reaches b.
        if (tree.childCountOf(h) == 0) tree.removeChild(kNone, h);
        h = next;
    }
    EXPECT_EQ(visited, (std::vector<H>{a, a1, a2, b, b1}));
    EXPECT_EQ(tree.childCountOf(a), 0);
    EXPECT_EQ(tree.childCountOf(b), 0);
    expectConsistent(root);
}

TEST_F(TreeFixture, AdoptionMovesAllChildrenUnderTheNewChild) {
    const H a = add(root), b = add(root), c = add(root);
    const H wrapper = tree.allocHandle();
    // The wrapper goes in as the only child of root, and the previous children move below it in
    // unchanged order.
    tree.node(root).insertAndAdoptChildren(tree.node(wrapper));
    EXPECT_EQ(children(root), (std::vector<H>{wrapper}));
    EXPECT_EQ(children(wrapper), (std::vector<H>{a, b, c}));
    // Reads the stored field: c was third under root and is still third under the wrapper, so its
    // cached index carries over.
    EXPECT_EQ(tree.links(c).indexInParent, 2);
    expectConsistent(root);
    expectConsistent(wrapper);
}

TEST_F(TreeFixture, NodeViewsNavigateAndInsert) {
    auto r = tree.rootNode();
    // A view pairs a tree pointer with a handle. A default-constructed one names no node and works
    // as kNone does in the handle interface.
    PlainNode a(&tree, tree.allocHandle()), b(&tree, tree.allocHandle());
    r.insertChildBefore(a, PlainNode());  // empty before view: append
    r.insertChildBefore(b, a);
    EXPECT_EQ(r.firstChild(), b);
    EXPECT_EQ(b.parent(), r);
    EXPECT_EQ(b.nextSibling(), a);
    // Stepping off the tree yields a view whose handle is kNone, so callers test the handle.
    EXPECT_EQ(r.parent().getHandle(), kNone);
    EXPECT_EQ(a.firstChild().getHandle(), kNone);
}

TEST(TreeOf, ClearLeavesOneRootAtHandleZero) {
    PlainTree tree;
    H parent = tree.getRoot();
    for (int i = 0; i < 999; ++i) {
        const H h = tree.allocHandle();
        tree.insertChildBefore(parent, h, kNone);
        // Every tenth new node becomes the next parent, which gives the tree both depth and
        // sibling lists.
        if (i % 10 == 0) parent = h;
    }
    EXPECT_EQ(tree.getStore().getSize(), 1000);
    tree.clear();
    EXPECT_EQ(tree.getRoot(), 0);
    EXPECT_EQ(tree.getStore().getSize(), 1);
    EXPECT_TRUE(tree.links(0).isUnlinked());
    // Handle 1 was in use before the clear, so its links must come back empty rather than point
    // into the old tree.
    EXPECT_EQ(tree.allocHandle(), 1);
    EXPECT_TRUE(tree.links(1).isUnlinked());
}

TEST(TreeOf, FullStoreGivesTheInvalidHandle) {
    auto tree = std::make_unique<PlainTree>();
    // The root holds one handle and this loop takes 65534 more, so all 65535 values other than the
    // invalid one are in use before the next call.
    for (int i = 1; i < 65535; ++i) ASSERT_NE(tree->allocHandle(), kNone) << i;
    EXPECT_EQ(tree->allocHandle(), kNone);
}

TEST(DataTree, DeletingChildrenResetsTheirDataAndKeepsTheRoots) {
    TextTree tree;
    const H root = tree.getRoot();
    // Data slots exist in bulk before nodes are allocated, so this counts capacity and not live
    // nodes.
    EXPECT_EQ(tree.getDataCount(), 256u);
    tree.getData(root) = "root";
    std::vector<H> freed;
    for (int i = 0; i < 3; ++i) {
        const H child = tree.allocNode();
        tree.insertChildBefore(root, child, kNone);
        tree.getData(child) = std::string(50, static_cast<char>('a' + i));
        const H grandchild = tree.allocNode();
        tree.insertChildBefore(child, grandchild, kNone);
        tree.getData(grandchild) = "grandchild";
        freed.push_back(child);
        freed.push_back(grandchild);
    }
    tree.deleteAllChildrenRecursive(root);
    EXPECT_EQ(tree.getData(root), "root");
    EXPECT_EQ(tree.childCountOf(root), 0);
    for (H h : freed) {
        // The slot of a freed handle can still be read, which lets the test see that the string
        // was reset at deletion and not left until reuse.
        EXPECT_TRUE(tree.getData(h).empty()) << h;
        EXPECT_FALSE(tree.isLive(h));
    }
    EXPECT_EQ(tree.rootNode().data(), "root");
}

TEST(DataTree, DataGrowsWithTheStoreAndSurvivesGrowth) {
    TextTree tree;
    const H first = tree.allocNode();
    tree.getData(first) = "kept";
    std::string* address = &tree.getData(first);
    // With the root and the first node this makes 602 nodes, more than 512 slots can hold, and the
    // capacity ends at 1024.
    for (int i = 0; i < 600; ++i) tree.allocNode();
    EXPECT_EQ(tree.getDataCount(), 1024u);
    // Growth must not move existing values, otherwise a reference obtained from getData would
    // dangle after a later allocNode.
    EXPECT_EQ(&tree.getData(first), address);
    EXPECT_EQ(tree.getData(first), "kept");
}

TEST(DataTree, DeletionHookSeesEveryFreedNodeAndDataIsReleased) {
    auto resource = std::make_shared<int>(1);
    HookedTree tree;
    const H root = tree.getRoot();
    const H a = tree.allocNode();
    tree.insertChildBefore(root, a, kNone);
    const H a1 = tree.allocNode();
    tree.insertChildBefore(a, a1, kNone);
    const H b = tree.allocNode();
    tree.insertChildBefore(root, b, kNone);
    for (H h : {a, a1, b}) tree.getData(h) = resource;
    // One owner is the local variable and three are the node slots. Deleting a releases two of
    // them, and clearing the tree releases the one held by b.
    EXPECT_EQ(resource.use_count(), 4);
    tree.deleteNode(a);
    EXPECT_EQ(tree.forgotten, (std::vector<H>{a1, a}));  // descendants first
    EXPECT_EQ(resource.use_count(), 2);
    tree.clear();
    EXPECT_EQ(resource.use_count(), 1);
    EXPECT_EQ(tree.getRoot(), 0);
}

TEST(DataTree, CopyKeepsHandlesAndData) {
    TextTree tree;
    const H a = tree.allocNode();
    tree.insertChildBefore(tree.getRoot(), a, kNone);
    tree.getData(a) = "alpha";
    TextTree copy;
    copy = tree;
    EXPECT_EQ(copy.firstChildOf(copy.getRoot()), a);
    EXPECT_EQ(copy.getData(a), "alpha");
    // Changing the source after the assignment shows that the copy holds its own string under the
    // same handle.
    tree.getData(a) = "changed";
    EXPECT_EQ(copy.getData(a), "alpha");
}
