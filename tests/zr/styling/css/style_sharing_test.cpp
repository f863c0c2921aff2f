// Shared tables must hold exactly what a node would compute on its own:
// random sheets over random trees, every node's shared or private style
// compared with a style built for that node alone, before and after token
// changes.
#include "cascade_fixture.h"
#include "zr/styling/css/state_mapping.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace zr::css {
namespace {

using test::NodeTree;

const char* const kSelectors[] = {
    ".a",
    ".b",
    ".c",
    "Item",
    "Box",
    "#x",
    ".a .b",
    ".a > .b",
    "Box .c",
    ".b + .c",
    ".a ~ .b",
    ".b:first-child",
    ".c:nth-child(2n+1)",
    ".a:hover .b",
    ".b:hover",
    "[data-k=v] .c",
    ".a:not(.b)",
    ".c:last-child",
    "Box > Item",
    ":root .a",
    ".c ~ .c",
    "Item:empty",
    ".a .a .c",
    "Box:hover > .c",
    "[data-k]",
    ".a + .b + .c",
    ".a ~ .b ~ .c",
    ".a + .b ~ .c",
    ".b:nth-last-child(2)",
    ".a:first-child .c",
    ".b:hover ~ .c",
    "#x .a",
    ".a > .b > .c",
    ".a:not(.c) .b",
    "Box:not(.a) > .c",
    "* > .b",
    ".c:only-child",
};
const char* const kDeclarations[] = {
    "opacity: 0.5",
    "padding-top: 3px",
    "color: #102030",
    "border-top: 1px solid currentcolor",
    "padding-left: inherit",
    "margin-left: 2em",
    "background-color: currentcolor",
    "padding-top: 7px",
};

std::string randomSheet(std::mt19937& rng) {
    std::string css;
    const int rules = 3 + int(rng() % 10);
    for (int i = 0; i < rules; ++i) {
        css += kSelectors[rng() % std::size(kSelectors)];
        css += " { ";
        css += kDeclarations[rng() % std::size(kDeclarations)];
        css += "; ";
        css += kDeclarations[rng() % std::size(kDeclarations)];
        css += " }\n";
    }
    return css;
}

void randomTokens(CSSNode& n, std::mt19937& rng) {
    n.typeHash = cssId(rng() % 2 ? "Item" : "Box");
    int k = 0;
    for (const char* c : {"a", "b", "c"})
        if (rng() % 3 == 0) n.classHashes[k++] = cssId(c);
    for (int i = k; i < CSSNode::kClassSlots; ++i)
        n.classHashes[i] = 0;
    n.idHash = rng() % 8 == 0 ? cssId("x") : 0;
    n.setAttr(cssId("data-k"), rng() % 6 == 0 ? "v" : "");
}

// The node's style in a state, built from its matched rules alone. The
// previous siblings are in the same state: states the node also tests on
// them are set on their copy bits too.
bool matchesOwnBuild(StyleContext& ctx, CSSNode& node, WidgetState state) {
    MatchedRules all, main;
    ctx.matchRules(node, all);
    for (const MatchedRule& m : all)
        if (m.pseudoElement == 0) main.push_back(m);
    const uint32_t shared = node.styleTable->siblingSharedStates;
    state = WidgetState(uint32_t(state) | siblingCopyOf(uint32_t(state), shared));
    // Every variant inherits from the parent's base style.
    const ComputedStyle* parent = node.parent ? node.parent->styleTable->baseStyle() : nullptr;
    ctx.currentNode = &node;
    ComputedStyle* own = main.empty() ? ctx.allocComputedStyle()
                                      : ctx.buildComputedStyle(main, state, parent, 0, false, shared);
    ctx.currentNode = nullptr;
    const bool same = own->contentEquals(*node.styleTable->getStyle(state));
    ctx.freeComputedStyle(own);
    return same;
}

TEST(StyleSharing, SharedTablesMatchOwnBuilds) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 150; ++round) {
        const std::string sheetText = randomSheet(rng);
        test::SheetContext sc(sheetText);
        NodeTree t(sc.ctx);
        CSSNode& root = t.add(nullptr, "Box");
        std::vector<CSSNode*> all{&root};
        for (int i = 0; i < 40; ++i) {
            CSSNode& n = t.add(all[rng() % all.size()], "Item");
            randomTokens(n, rng);
            all.push_back(&n);
        }
        for (int change = 0; change < 3; ++change) {
            t.compute(root);
            for (size_t i = 0; i < all.size(); ++i) {
                for (WidgetState s : {WidgetState::None, WidgetState::Hovered | WidgetState::ParentHovered}) {
                    ASSERT_TRUE(matchesOwnBuild(sc.ctx, *all[i], s))
                        << "round " << round << " change " << change << " node " << i << " state "
                        << uint32_t(s) << "\n"
                        << sheetText;
                }
            }
            // A token change: the node, its subtree and what follows it
            // are marked, as the widget marks them.
            CSSNode& changed = *all[1 + rng() % (all.size() - 1)];
            randomTokens(changed, rng);
            cssNodeTokensMutated(&sc.ctx);
            for (CSSNode* s = &changed; s; s = s->nextSibling) {
                for (CSSNode* n : all)
                    for (CSSNode* a = n; a; a = a->parent)
                        if (a == s) sc.ctx.invalidateNode(*n);
            }
        }
    }
}

} // namespace
} // namespace zr::css
