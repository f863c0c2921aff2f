/*
 * Exercises the attribute storage of a node: setting, replacing, removing and freeing entries, and
 * the hash over all of them. A node starts without a block, gets one through attrHandle when the
 * first value is stored, and keeps it until freeAttrs, which each test calls on its nodes at the
 * end.
 */
#include "zr/styling/css/css_node.h"
#include "zr/styling/css/css_value.h"

#include <gtest/gtest.h>

namespace zr::css {
namespace {

TEST(CSSNodeAttributes, SetChangeRemoveAndFree) {
    CSSNode node;
    const uint32_t x = cssId("data-x"), y = cssId("data-y");
    EXPECT_EQ(node.getAttr(x), "");
    EXPECT_EQ(node.getAttrValueHash(x), 0u);
    EXPECT_EQ(node.attrsContentHash(), 0u);
    EXPECT_FALSE(node.setAttr(x, "")) << "removing what is absent";
    EXPECT_EQ(node.attrHandle, CSSNode::kNoAttrs) << "no block for a removal";
    EXPECT_TRUE(node.setAttr(x, "one"));
    // The result tells whether anything changed, so storing the same value again returns false.
    EXPECT_FALSE(node.setAttr(x, "one"));
    EXPECT_TRUE(node.setAttr(x, "two"));
    EXPECT_EQ(node.getAttr(x), "two");
    EXPECT_EQ(node.getAttrValueHash(x), attrValueHash("two"));
    EXPECT_TRUE(node.setAttr(y, "3"));
    EXPECT_TRUE(node.hasAttr(y));
    EXPECT_TRUE(node.setAttr(x, ""));
    EXPECT_FALSE(node.hasAttr(x));
    EXPECT_EQ(node.getAttr(y), "3") << "the last entry moved into the hole";
    EXPECT_TRUE(node.setAttr(y, ""));
    EXPECT_NE(node.attrHandle, CSSNode::kNoAttrs) << "an emptied block stays until freed";
    EXPECT_EQ(node.attrsContentHash(), 0u);
    node.freeAttrs();
    EXPECT_EQ(node.attrHandle, CSSNode::kNoAttrs);
    // A second free finds no block and must do nothing.
    node.freeAttrs();
}

TEST(CSSNodeAttributes, ContentHashIgnoresOrderAndSeesValues) {
    CSSNode a, b, c;
    a.setAttr(cssId("k1"), "v1");
    a.setAttr(cssId("k2"), "v2");
    b.setAttr(cssId("k2"), "v2");
    b.setAttr(cssId("k1"), "v1");
    // Same keys and same values as a, but paired the other way round. Hashing keys and values
    // separately would make them equal.
    c.setAttr(cssId("k1"), "v2");
    c.setAttr(cssId("k2"), "v1");
    EXPECT_EQ(a.attrsContentHash(), b.attrsContentHash());
    EXPECT_NE(a.attrsContentHash(), c.attrsContentHash());
    // Zero is the hash of a node without attributes, so a node that has some must never produce
    // it.
    EXPECT_GE(a.attrsContentHash(), 1u);
    for (CSSNode* n : {&a, &b, &c})
        n->freeAttrs();
}

TEST(CSSNodeAttributes, ManyNodesKeepTheirBlocks) {
    std::vector<CSSNode> nodes(200);
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].setAttr(cssId("n"), std::to_string(i));
    // Reads begin only after all 200 writes, so an early block damaged by later growth would be
    // noticed.
    for (size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].getAttr(cssId("n")), std::to_string(i))
            << "blocks never move while the pool grows";
    for (CSSNode& n : nodes)
        n.freeAttrs();
    cssNodeTokensMutated(nullptr);
}

} // namespace
} // namespace zr::css
