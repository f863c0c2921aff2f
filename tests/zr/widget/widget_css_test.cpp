/*
 * Tests the style data a widget keeps itself, with no sheet parsed: classes from a string or from
 * code, data attributes, the context a node sees, the variant chosen for a state, and inline fonts
 * handed down the tree. Trees are put together by hand from a root on the stack and children on
 * the heap. Where restyling is tested the root is given a context, the marks are cleared, one
 * change is made and the marks are read again. Contexts are reference counted, so those tests take
 * the root's context off at the end.
 */
#include "widget_fixture.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_context.h"
#include "zr/widget/css_node_widget.h"

#include <gtest/gtest.h>

#include <span>

namespace zr::test {
namespace {

class WidgetCssTest : public WidgetFixture {
protected:
    // Counts how often the widget's CSS was marked dirty (needs a context).
    static void clearDirty(ZRWidget& w) {
        // Resets both marks and gives the stamp a nonzero value, so dirty() stays false until the
        // next invalidation puts the stamp back to 0.
        w.setFlag(wflag::kCssDirty, false);
        w.setFlag(wflag::kNeedsPaint, false);
        w.getCSSNode().validStamp = 1;
    }
    static bool dirty(const ZRWidget& w) {
        return w.getFlag(wflag::kCssDirty) && w.getCSSNode().validStamp == 0;
    }

    // As a fixture member the context outlives the widgets that the test bodies declare as locals.
    css::StyleContext styles;
};

TEST_F(WidgetCssTest, ClassStringsKeepFourDistinctClasses) {
    // A repeated class takes no second slot, so "a b a" is stored whole with two classes. Once
    // four are held, the stored text ends after the fourth, even if only a repeat follows: "a b c
    // d a" becomes "a b c d".
    struct Case {
        const char* text;
        int classes;
        const char* stored;
    } cases[] = {
        {"a b a", 2, "a b a"},
        {"a b c d e", 4, "a b c d"},
        {"a b c d a", 4, "a b c d"},
        {"  a\tb\n", 2, "  a\tb\n"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        LogWidget w("w");
        w.setCSSClassString(qk::ImmutableString(c.text));
        int count = 0;
        // Unused slots hold 0, so the nonzero hashes are the classes kept.
        for (uint32_t h : std::span(w.getCSSNode().classStringClasses(), css::CSSNode::kClassSlots))
            count += h != 0;
        EXPECT_EQ(count, c.classes) << c.text;
        EXPECT_EQ(w.getCSSClassString().view(), c.stored) << c.text;
    }
}

TEST_F(WidgetCssTest, OnlyRealClassChangesRestyle) {
    LogWidget root("root");
    root.setOwnStyleContext(&styles);
    auto* w = new LogWidget("w");
    root.addChildRelative(w, WidgetZRel::Before, nullptr);
    EXPECT_EQ(w->getStyleContext(), &styles);
    w->setCSSClassString("a b");
    clearDirty(*w);
    w->setCSSClassString("a b");
    EXPECT_FALSE(dirty(*w)) << "the same string";
    // The classes and their order are unchanged, so nothing is restyled, yet the new text still
    // replaces the stored one.
    w->setCSSClassString("a  b ");
    EXPECT_FALSE(dirty(*w)) << "only white space changed";
    EXPECT_EQ(w->getCSSClassString().view(), "a  b ");
    w->setCSSClassString("b a");
    EXPECT_TRUE(dirty(*w)) << "another order";
    EXPECT_TRUE(root.getFlag(wflag::kChildCssDirty));

    clearDirty(*w);
    w->addCSSClass(makeZRID("a"));
    EXPECT_FALSE(dirty(*w)) << "already a class of the string";
    // These four fill the slots for classes added from code. They are separate from the string's
    // slots, so a and b take none of them.
    for (const char* cls : {"c1", "c2", "c3", "c4"})
        w->addCSSClass(makeZRID(cls));
    clearDirty(*w);
    w->addCSSClass(makeZRID("c5"));
    EXPECT_TRUE(dirty(*w)) << "a fifth code class is not kept but still restyles";
    EXPECT_FALSE(w->getCSSNode().hasClass(makeZRID("c5")));
    w->removeCSSClass(makeZRID("c2"));
    // Removal closes the gap: c1 c2 c3 c4 becomes c1 c3 c4 and an empty last slot, which holds 0.
    EXPECT_EQ(w->getCSSNode().addedClasses()[1], makeZRID("c3"));
    EXPECT_EQ(w->getCSSNode().addedClasses()[3], 0u);
    w->removeCSSClass(makeZRID("a"));
    EXPECT_TRUE(w->getCSSNode().hasClass(makeZRID("a"))) << "string classes go only with the string";

    clearDirty(*w);
    // The return value says whether the attribute changed; setting an equal value again returns
    // false and restyles nothing.
    EXPECT_TRUE(w->setDataAttr(makeZRID("k"), "v"));
    EXPECT_TRUE(dirty(*w));
    clearDirty(*w);
    EXPECT_FALSE(w->setDataAttr(makeZRID("k"), "v"));
    EXPECT_FALSE(dirty(*w));
    EXPECT_EQ(w->getDataAttr(makeZRID("k")), "v");
    root.deleteAllChildren();
    root.setOwnStyleContext(nullptr);
}

TEST_F(WidgetCssTest, StyleContextsFollowTheTreeAndStopAtStyleRoots) {
    css::StyleContext inner;
    LogWidget root("root");
    root.setOwnStyleContext(&styles);
    auto* a = new LogWidget("a");
    auto* island = new LogWidget("island");
    auto* deep = new LogWidget("deep");
    island->setOwnStyleContext(&inner);
    island->addChildRelative(deep, WidgetZRel::Before, nullptr);
    a->addChildRelative(island, WidgetZRel::Before, nullptr);
    // Only island holds a reference to inner. deep sees the same context through its parent and
    // adds nothing to the count.
    EXPECT_EQ(inner.refCount, 1u);
    // The outer context spreads down from root to a and stops at island, which has its own.
    root.addChildRelative(a, WidgetZRel::Before, nullptr);
    EXPECT_EQ(a->getStyleContext(), &styles);
    EXPECT_EQ(island->getStyleContext(), &inner);
    EXPECT_EQ(deep->getStyleContext(), &inner);
    // A detached child keeps its context with a reference of its own.
    const uint32_t before = styles.refCount;
    root.removeChild(a);
    EXPECT_EQ(styles.refCount, before + 1);
    EXPECT_EQ(a->getStyleContext(), &styles);
    root.addChildRelative(a, WidgetZRel::Before, nullptr);
    EXPECT_EQ(styles.refCount, before) << "re-attached under the same context, the reference goes";
    root.removeChild(a);
    // Deleting a gives back the reference it took when it was detached, and island, deleted with
    // it, lets go of inner.
    delete a;
    EXPECT_EQ(styles.refCount, before);
    EXPECT_EQ(inner.refCount, 0u);
    root.setOwnStyleContext(nullptr);
    EXPECT_EQ(styles.refCount, 0u);
}

TEST_F(WidgetCssTest, TheCascadeSeesRootsAndStatesThroughTheNode) {
    LogWidget root("root");
    root.setOwnStyleContext(&styles);
    auto* child = new LogWidget("child");
    root.addChildRelative(child, WidgetZRel::Before, nullptr);
    EXPECT_TRUE(css::cssNodeIsStyleRoot(root.getCSSNode()));
    EXPECT_FALSE(css::cssNodeIsStyleRoot(child->getCSSNode()));
    child->setState(WidgetState::Selected, true);
    child->setIsFocusable(true);
    ZRWidget::setFocusedWidget(child, 1);
    // The focused widget heads the focus chain, which counts as :focus-within.
    EXPECT_EQ(css::cssNodeWidgetState(child->getCSSNode()),
              WidgetState::Selected | WidgetState::Focused | WidgetState::ChildFocused);
    clearDirty(*child);
    // The call is made on the CSS node, but the marks must land on the widget that owns it.
    css::cssNodeOnSubtreeInvalidated(child->getCSSNode());
    EXPECT_TRUE(dirty(*child));
    root.deleteAllChildren();
    root.setOwnStyleContext(nullptr);
}

TEST_F(WidgetCssTest, CurrentStyleDependsOnStateAndVersion) {
    css::ComputedStyle base, hovered;
    css::StyleTable table;
    // One relevant state bit makes two variants: index 0 for Hovered clear and index 1 for Hovered
    // set.
    table.variants[0] = &base;
    table.variants[1] = &hovered;
    table.stateMask = uint32_t(WidgetState::Hovered);
    table.relevantBitCount = 1;
    table.variantCount = 2;
    table.relevantBits[0] = 14;
    LogWidget w("w");
    w.setStyleTable(&table);
    EXPECT_EQ(w.cssCurrentStyle(), &base);
    w.setState(WidgetState::ChildHovered, true);
    EXPECT_EQ(w.cssCurrentStyle(), &hovered) << "a hovered child counts as hovered";
    w.setState(WidgetState::ChildHovered, false);
    w.setState(WidgetState::ParentHovered, true);
    EXPECT_EQ(w.cssCurrentStyle(), &base) << "parent states are not told apart";
    EXPECT_EQ(w.cssLayoutStyle(&table, false), &base);
    // Once the table's version has moved on, the widget gives no style at all rather than one from
    // an outdated table, so callers must be ready for null.
    table.version = 2;
    EXPECT_EQ(w.cssCurrentStyle(), nullptr);
    w.setStyleTable(nullptr);
}

TEST_F(WidgetCssTest, InlineFontsReachDescendantsUntilCut) {
    LogWidget root("root");
    auto* mid = new LogWidget("mid");
    auto* leaf = new LogWidget("leaf");
    root.addChildRelative(mid, WidgetZRel::Before, nullptr);
    mid->addChildRelative(leaf, WidgetZRel::Before, nullptr);
    FontSpec big;
    big.setSize(20);
    big.family = 3;
    big.setWeight(FontWeight::Bold);
    big.setStyle(FontStyle::Normal);
    big.setStretch(FontStretch::Normal);
    root.setFontSpec(big);
    EXPECT_TRUE(mid->getFlag(wflag::kAncestorInlineFont));
    EXPECT_TRUE(leaf->getFlag(wflag::kAncestorInlineFont));
    EXPECT_EQ(leaf->getFontSpec().getSize(), 20.0f);
    // The cut takes effect below mid: leaf loses the mark, while mid keeps its own because it
    // still stands under root's inline font.
    mid->setInheritFont(false);
    EXPECT_FALSE(leaf->getFlag(wflag::kAncestorInlineFont));
    EXPECT_TRUE(mid->getFlag(wflag::kAncestorInlineFont));
    // An empty spec takes the inline font off root, and the mark on mid goes with it.
    root.setFontSpec(FontSpec());
    EXPECT_FALSE(mid->getFlag(wflag::kAncestorInlineFont));

    // Added under an inline font, a child takes the mark at once.
    root.setFontSpec(big);
    auto* late = new LogWidget("late");
    root.addChildRelative(late, WidgetZRel::Before, nullptr);
    EXPECT_TRUE(late->getFlag(wflag::kAncestorInlineFont));
    root.removeChild(late);
    EXPECT_FALSE(late->getFlag(wflag::kAncestorInlineFont));
    // After removeChild the tree no longer owns late, so the test has to delete it.
    delete late;
}

} // namespace
} // namespace zr::test
