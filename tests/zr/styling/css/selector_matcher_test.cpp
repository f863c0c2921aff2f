/*
 * Checks selector matching against a small fixed node tree. matches() compiles a selector through
 * a one-rule sheet and runs matchSelector on one node twice, with and without the ancestor filter,
 * so the table cases also prove that the filter doesn't change the answer. The later tests edit
 * the tree, the selector or the filter by hand to reach attribute changes, part nodes, early
 * rejection and the unsupported flag.
 */
#include "cascade_fixture.h"
#include "zr/styling/css/selector_matcher.h"

#include <gtest/gtest.h>

namespace zr::css {
namespace {

using test::NodeTree;

// root: Root
//   p: Box .a            q: Box
//     c1: Item .b #x       g: Box .e
//     c2: Item .c [x=y]      h: Item .b
//     c3: Item .b .d
struct Tree {
    // Member order matters: the context must exist before the tree, and parents before their
    // children. Siblings take their position from the order of the add calls, which the + and ~
    // cases and the nth-child cases depend on.
    StyleContext ctx;
    NodeTree t{ctx};
    CSSNode& root = t.add(nullptr, "Root");
    CSSNode& p = t.add(&root, "Box", {"a"});
    CSSNode& c1 = t.add(&p, "Item", {"b"}, "x");
    CSSNode& c2 = t.add(&p, "Item", {"c"});
    CSSNode& c3 = t.add(&p, "Item", {"b", "d"});
    CSSNode& q = t.add(&root, "Box");
    CSSNode& g = t.add(&q, "Box", {"e"});
    CSSNode& h = t.add(&g, "Item", {"b"});
    // This is the attribute shown as x=y in the sketch above.
    Tree() { c2.setAttr(cssId("data-x"), "y"); }

    CSSNode& byName(char name) {
        switch (name) {
        case 'r':
            return root;
        case 'p':
            return p;
        case '1':
            return c1;
        case '2':
            return c2;
        case '3':
            return c3;
        case 'q':
            return q;
        case 'g':
            return g;
        // Any letter not listed above lands on h, so a mistyped case would be tested against that
        // node.
        default:
            return h;
        }
    }
};

bool matches(std::string_view selector, const CSSNode& node) {
    const auto sheet = test::parseSheet(std::string(selector) + " { opacity: 0.5 }");
    EXPECT_TRUE(sheet->errors().empty()) << selector;
    // A selector whose rule was dropped counts as no match.
    if (sheet->rules().empty()) return false;
    const Selector& sel = sheet->selectors()[sheet->rules()[0].selector];
    const AttrMatcher* attrs = sheet->attrMatchers().empty() ? nullptr : sheet->attrMatchers().data();
    // A fresh cache per call keeps a filter computed for one node from being used for another.
    AncestorBloomCache cache;
    const bool cached =
        matchSelector(node, sel, sheet->segments().data(), sheet->parts().data(), attrs, &cache);
    // The filter is just a shortcut; the full walk has to reach the same result.
    EXPECT_EQ(cached,
              matchSelector(node, sel, sheet->segments().data(), sheet->parts().data(), attrs, nullptr));
    return cached;
}

TEST(SelectorMatching, EveryCombinatorAndStructuralTest) {
    struct Case {
        const char* selector;
        char node;
        bool expected;
    };
    // The sibling rows turn on c2 standing between c1 and c3: .b + .b fails on c3 because its
    // direct neighbour is .c, while #x ~ .b may skip over it. -n+2 covers positions 1 and 2, so c3
    // fails. The root passes :first-child and both nth forms for 1, but not :last-child or
    // :only-child. The hover row matches although no hover state is set here, so matching doesn't
    // decide on state.
    const Case cases[] = {
        {".b", '1', true},
        {".a .b", '1', true},
        {".a .b", 'h', false},
        {".a > .b", '1', true},
        {"Root > .b", '1', false},
        {"Root .b", 'h', true},
        {"Box .b", 'h', true},
        {".a .e .b", 'h', false},
        {"Root Box > Box > .b", 'h', true},
        {".b + .c", '2', true},
        {".b + .c", '3', false},
        {".b ~ .d", '3', true},
        {".c ~ .b", '3', true},
        {".c ~ .b", '1', false},
        {".a > .c ~ .d", '3', true},
        {".b + .b", '3', false},
        {"#x ~ .b", '3', true},
        {"#x + .c + .b", '3', true},
        {".b:first-child", '1', true},
        {".b:first-child", '3', false},
        {".b:last-child", '3', true},
        {".b:only-child", 'h', true},
        {".b:only-child", '1', false},
        {":nth-child(2n+1)", '1', true},
        {":nth-child(2n+1)", '2', false},
        {":nth-child(2n+1)", '3', true},
        {":nth-child(-n+2)", '2', true},
        {":nth-child(-n+2)", '3', false},
        {":nth-last-child(1)", '3', true},
        {":nth-last-child(3)", '1', true},
        {"Item:empty", '1', true},
        {"Box:empty", 'p', false},
        {".b:not(.d)", '1', true},
        {".b:not(.d)", '3', false},
        {"[data-x=y]", '2', true},
        {"[data-x=z]", '2', false},
        {"[data-x]", '2', true},
        {"[data-x]", '1', false},
        {"#x", '1', true},
        {"#x", '3', false},
        {"Root:root", 'r', true},
        {":root", 'p', false},
        {":first-child", 'r', true},
        {":last-child", 'r', false},
        {":only-child", 'r', false},
        {":nth-child(1)", 'r', true},
        {":nth-last-child(1)", 'r', true},
        {".a:hover .b", '1', true},
    };
    Tree tree;
    for (const Case& c : cases)
        EXPECT_EQ(matches(c.selector, tree.byName(c.node)), c.expected) << c.selector << " on " << c.node;
}

TEST(SelectorMatching, AttributeChangesAndPartNodes) {
    Tree tree;
    tree.c2.setAttr(cssId("data-x"), "other");
    EXPECT_TRUE(matches("[data-x]", tree.c2)) << "presence survives a changed value";
    EXPECT_FALSE(matches("[data-x=y]", tree.c2));
    // A part node sits inside its widget: no position, but it can be empty.
    int widget = 0;
    CSSNode& part = tree.t.add(&tree.h, "Part");
    // Sharing its parent's widget pointer is what makes the child a part node. The pointer leads
    // to an int, so the test relies on matching not reading through it.
    tree.h.widget = part.widget = reinterpret_cast<ZRWidget*>(&widget);
    EXPECT_FALSE(matches(":first-child", part));
    EXPECT_FALSE(matches(":nth-child(1)", part));
    EXPECT_FALSE(matches(":root", part));
    EXPECT_TRUE(matches("Part:empty", part));
}

TEST(SelectorMatching, AncestorFilterSkipsTheWalkButNotOneCompound) {
    Tree tree;
    // The filter gathers tokens from the ancestors of h: g with class e, q, and the root.
    const uint64_t bloom = ancestorTokenBloom(tree.h);
    EXPECT_NE(bloom & tokenBit(cssId("e")), 0u);
    EXPECT_NE(bloom & tokenBit(cssId("Root")), 0u);
    EXPECT_EQ(ancestorTokenBloom(tree.root), 0u) << "a node contributes nothing to its own filter";
    // A filter that demands a token no ancestor has rejects at once.
    const auto sheet = test::parseSheet(".zz .b { opacity: 1 }");
    Selector sel = sheet->selectors()[0];
    // A hand-made filter with every bit set but the one for zz, the token the ancestor compound
    // asks for.
    AncestorBloomCache cache{~tokenBit(cssId("zz")), 1};
    EXPECT_FALSE(
        matchSelector(tree.h, sel, sheet->segments().data(), sheet->parts().data(), nullptr, &cache));
    // Narrows the copied selector to the sheet's second segment, .b. Segments are stored left to
    // right, so index 1 is the subject.
    sel.segmentCount = 1;
    sel.firstSegment = 1;
    // An empty filter would turn away any selector that requires an ancestor token.
    cache = {0, 1};
    EXPECT_TRUE(matchSelector(tree.h, sel, sheet->segments().data(), sheet->parts().data(), nullptr, &cache))
        << "one compound never reads the filter";
    // The same selector matched just above, so the flag alone causes the refusal.
    sel.unsupported = 1;
    EXPECT_FALSE(
        matchSelector(tree.h, sel, sheet->segments().data(), sheet->parts().data(), nullptr, nullptr));
}

} // namespace
} // namespace zr::css
