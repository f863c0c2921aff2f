/*
 * Builds small style trees and contexts for the cascade tests. SheetContext parses CSS and
 * registers it with its context; NodeTree creates nodes bound to that context, links them and
 * computes their styles from the top down. The tree calls the context when it is destroyed, so the
 * context must be declared first. Styles can be read only after compute has run.
 */
#pragma once

#include "css_test_util.h"
#include "zr/styling/css/css_node.h"
#include "zr/styling/css/style_context.h"

#include <deque>
#include <initializer_list>
#include <string_view>

namespace zr::css::test {

// A style tree of plain nodes under one context, built by hand.
class NodeTree {
public:
    explicit NodeTree(StyleContext& context) : ctx(context) {}
    ~NodeTree() {
        for (CSSNode& n : nodes) {
            // Goes through the context, which must therefore still be alive.
            ctx.releaseNodeStyleTable(n);
            n.freeAttrs();
        }
    }

    CSSNode& add(CSSNode* parent, std::string_view type, std::initializer_list<std::string_view> classes = {},
                 std::string_view id = {}) {
        // A deque does not move its elements when it grows at the end, so earlier references and
        // sibling links stay valid.
        CSSNode& n = nodes.emplace_back();
        n.styleContext = &ctx;
        // Zero stands for no type or no id.
        n.typeHash = type.empty() ? 0 : cssId(type);
        n.idHash = id.empty() ? 0 : cssId(id);
        int i = 0;
        for (std::string_view c : classes)
            n.classHashes[i++] = cssId(c);
        if (parent != nullptr) link(*parent, n);
        return n;
    }

    static void link(CSSNode& parent, CSSNode& child) {
        child.parent = &parent;
        child.prevSibling = parent.lastChild;
        (parent.lastChild ? parent.lastChild->nextSibling : parent.firstChild) = &child;
        parent.lastChild = &child;
        // Takes the count before it is raised, so the first child has index 0.
        child.childIndex = parent.childCount++;
    }

    // Computes a subtree parent first, each node with its parent's style in
    // the given state.
    void compute(CSSNode& node, const ComputedStyle* parentStyle = nullptr,
                 WidgetState state = WidgetState::None) {
        ctx.computeStyle(node, parentStyle);
        // A node without a table passes null on, and its children are then computed as if they had
        // no parent style.
        const ComputedStyle* own = node.styleTable ? node.styleTable->getStyle(state) : nullptr;
        for (CSSNode* c = node.firstChild; c; c = c->nextSibling)
            compute(*c, own, state);
    }

    const ComputedStyle& style(const CSSNode& node, WidgetState state = WidgetState::None) const {
        // The table is not checked, so the node must have been computed.
        return *node.styleTable->getStyle(state);
    }

    StyleContext& ctx;
    std::deque<CSSNode> nodes;
};

// A context with one sheet at the app priority.
struct SheetContext {
    explicit SheetContext(std::string_view css, StyleProviderPriority priority = kPriorityApp) {
        add(css, priority);
    }
    StyleSheet& add(std::string_view css, StyleProviderPriority priority = kPriorityApp) {
        StyleSheet* sheet = parseSheet(css, &ctx).release();
        ctx.addProvider(sheet, priority, true);
        return *sheet;
    }
    StyleContext ctx;
};

} // namespace zr::css::test
