/*
 * Checks the plan that turns one node tree into another, along with the node hash and the widget
 * paths. For the plans, two texts are parsed, compared and written out as short strings, so a
 * table can state the exact steps and their order. A filter decides which nodes are widgets; the
 * other nodes count as content of the widget that holds them.
 */
#include "resource_editor/node_reconcile.h"

#include "support/runtime_fixture.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

class NodeReconcile : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The filter asks the widget registry, so without this call names such as ZRLabel would
        // not count as widgets.
        registerDefaultWidgets();
    }

    // Writes each step as kind, class, "#", id and new index, for example "insert ZRBox# 1" for a
    // box without an id. A removal has no index, as it has no place in the new tree.
    static std::vector<std::string> steps(const char* oldText, const char* newText) {
        // The steps point into these two trees, so the plan is turned into strings before the
        // trees go away.
        ZRNode oldRoot, newRoot;
        oldRoot.readStringData(oldText, NodeReadFlags::None);
        newRoot.readStringData(newText, NodeReadFlags::None);
        ReconcilePlan plan;
        computeReconcilePlan(&oldRoot, &newRoot, filter, plan);
        // Indexed by op.kind, so the order must match the values of the enum.
        static const char* const kinds[] = {"keep", "replace", "insert", "remove"};
        std::vector<std::string> out;
        for (const ReconcileOp& op : plan) {
            std::string key;
            nodeMatchKey(op.newNode != nullptr ? op.newNode : op.oldNode, key);
            std::string step = std::string(kinds[op.kind]) + " " + key;
            if (op.kind != ReconcileOp::Remove) step += " " + std::to_string(op.index);
            // Every step names its nodes and the level it compares.
            EXPECT_EQ(op.oldNode == nullptr, op.kind == ReconcileOp::Insert) << step;
            EXPECT_EQ(op.newNode == nullptr, op.kind == ReconcileOp::Remove) << step;
            if (op.newNode != nullptr) {
                EXPECT_EQ(op.newNode->getParent(), op.newParent) << step;
            }
            out.push_back(step);
        }
        return out;
    }

    // Static because steps() is static and uses it too.
    inline static const WidgetNodeFilter filter = [](const ZRNode* n) { return isRegisteredWidgetNode(n); };
};

TEST_F(NodeReconcile, PlansKeepReplaceInsertAndRemove) {
    struct Case {
        const char* name;
        const char* oldText;
        const char* newText;
        std::vector<std::string> steps;
    };
    // A kept widget is followed by the steps for its children, while a replaced one stands for its
    // whole subtree: the ZRLabel below the changed opacity gets no step. Widgets are matched by
    // class and id. With "ids moved", b is kept at 0, and a, now behind it, is removed and
    // inserted again at 1. Twins without ids match by position, so swapping their texts replaces
    // both. Indices count widgets only, which is why "id top" does not shift the labels.
    const Case cases[] = {
        {"one property changed",
         "ZRWidget\n\tid top\n\tZRLabel\n\t\ttext hi\n\tZRLabel\n\t\ttext yo\n",
         "ZRWidget\n\tid top\n\tZRLabel\n\t\ttext ho\n\tZRLabel\n\t\ttext yo\n",
         {"keep ZRWidget#top 0", "replace ZRLabel# 0", "keep ZRLabel# 1"}},
        {"a parent's property rebuilds it whole",
         "ZRWidget\n\topacity 0.5\n\tZRLabel\n", "ZRWidget\n\topacity 0.25\n\tZRLabel\n",
         {"replace ZRWidget# 0"}},
        {"inserted between siblings without id",
         "ZRWidget\n\tZRLabel\n\tZRButton\n", "ZRWidget\n\tZRLabel\n\tZRBox\n\tZRButton\n",
         {"keep ZRWidget# 0", "keep ZRLabel# 0", "insert ZRBox# 1", "keep ZRButton# 2"}},
        {"swapped twins stay in place",
         "ZRLabel\n\ttext a\nZRLabel\n\ttext b\n", "ZRLabel\n\ttext b\nZRLabel\n\ttext a\n",
         {"replace ZRLabel# 0", "replace ZRLabel# 1"}},
        {"a widget child leaves its parent kept",
         "ZRWidget\n\tid p\n", "ZRWidget\n\tid p\n\tZRLabel\n", {"keep ZRWidget#p 0", "insert ZRLabel# 0"}},
        {"a tie removes before it inserts", "ZRLabel\n", "ZRButton\n", {"remove ZRLabel#", "insert ZRButton# 0"}},
        {"removed first sibling", "ZRLabel\nZRButton\n", "ZRButton\n", {"remove ZRLabel#", "keep ZRButton# 0"}},
        {"ids moved", "ZRLabel\n\tid a\nZRLabel\n\tid b\n", "ZRLabel\n\tid b\nZRLabel\n\tid a\n",
         {"remove ZRLabel#a", "keep ZRLabel#b 0", "insert ZRLabel#a 1"}},
        {"keywords take no part", "WindowInfo\n\ttitle x\nZRLabel\n", "WindowInfo\n\ttitle y\nZRLabel\n",
         {"keep ZRLabel# 0"}},
        {"empty trees", "", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(steps(c.oldText, c.newText), c.steps) << c.name;
}

TEST_F(NodeReconcile, SelfHashFollowsOwnContentOnly) {
    // Hashes the first top-level node of the text and returns a plain number, so the tree may die
    // with the call.
    const auto hashOf = [](const char* text) {
        ZRNode root;
        root.readStringData(text, NodeReadFlags::None);
        return nodeSelfHash(root.getFirstChild(), filter);
    };
    const uint64_t base = hashOf("ZRWidget\n\topacity 0.5\n");
    EXPECT_EQ(hashOf("ZRWidget\n\topacity 0.5\n\tZRLabel\n\t\ttext x\n"), base) << "widget children";
    EXPECT_NE(hashOf("ZRWidget\n\topacity 0.25\n"), base);
    // Here lp is no widget, so its whole subtree belongs to the ZRWidget, and a change two levels
    // down must still alter the hash.
    EXPECT_NE(hashOf("ZRWidget\n\tlp\n\t\twidth 3\n"), hashOf("ZRWidget\n\tlp\n\t\twidth 4\n")) << "nested keyword";
    EXPECT_NE(hashOf("ZRWidget 1\n"), hashOf("ZRWidget 2\n")) << "own value";
    EXPECT_NE(hashOf("ZRBox\n"), hashOf("ZRWidget\n"));
    ZRNode root;
    root.readStringData("ZRWidget\n\tZRLabel\n", NodeReadFlags::None);
    EXPECT_NE(nodeSelfHash(root.getFirstChild(), WidgetNodeFilter()), base) << "without a filter every child counts";
}

TEST_F(NodeReconcile, WidgetPathsCountOnlyWidgetSiblings) {
    ZRNode root;
    root.readStringData("ZRWidget\n\tid top\n\tZRLabel\n\tlp\n\t\twidth 3\n\tZRButton\n\t\tZRLabel\n",
                        NodeReadFlags::None);
    ZRNode* top = root.getFirstChild();
    ZRNode* inner = top->getNode("ZRButton>ZRLabel");
    ASSERT_NE(inner, nullptr);
    std::vector<uint32_t> path;
    nodeWidgetPath(&root, inner, filter, path);
    // Read from the root: 0 is ZRWidget, 1 is ZRButton as the second widget below it (id and lp
    // are skipped), and 0 is the label inside the button.
    EXPECT_EQ(path, (std::vector<uint32_t>{0, 1, 0}));
    EXPECT_EQ(nodeFromWidgetPath(&root, path, filter), inner);

    // The path still holds {0, 1, 0} on the first round, so it has to be cleared, not just left
    // alone, for a node that is no widget, for the root and for null.
    for (ZRNode* none : {top->getNode("lp"), top->getNode("lp>width"), &root, static_cast<ZRNode*>(nullptr)}) {
        nodeWidgetPath(&root, none, filter, path);
        EXPECT_TRUE(path.empty());
    }
    // With an empty filter nothing counts as a widget here, whereas the hash then counts every
    // child.
    nodeWidgetPath(&root, inner, WidgetNodeFilter(), path);
    EXPECT_TRUE(path.empty()) << "no filter";
    // An empty path finds nothing instead of the root, so the empty result for a node without a
    // path does not lead back to a wrong node.
    EXPECT_EQ(nodeFromWidgetPath(&root, {}, filter), nullptr);
    // The top widget has two widget children, at 0 and 1, so 2 is the first index out of range.
    EXPECT_EQ(nodeFromWidgetPath(&root, {0, 2}, filter), nullptr) << "past the widget children";
    EXPECT_EQ(nodeFromWidgetPath(&root, {0, 1, 0, 0}, filter), nullptr) << "below a leaf";
}

} // namespace
} // namespace zr
