/*
 * Connects CSS nodes to the widgets behind them by handing the cascade three functions that answer
 * from node.widget.
 */
#include "zr/widget/css_node_widget.h"

#include "zr/widget/zr_widget.h"

namespace zr::css {

namespace {
ZRWidget* widgetOf(const CSSNode& node) {
    return node.widget;
}
} // namespace

bool cssNodeIsStyleRoot(const CSSNode& node) {
    if (node.parent == nullptr) return true;
    const ZRWidget* widget = widgetOf(node);
    // A node that has a parent but no widget is not a root.
    return widget != nullptr && widget->getFlag(wflag::kStyleRoot);
}

WidgetState cssNodeWidgetState(const CSSNode& node) {
    const ZRWidget* widget = widgetOf(node);
    // The node's own states; the parent-* bits the automatic state derives
    // from them are the ancestors' business.
    return widget ? WidgetState(uint32_t(widget->getAutoState()) & ~0xA848u) : WidgetState::None;
}

void cssNodeOnSubtreeInvalidated(CSSNode& node) {
    // Nodes without a widget have no bits or dirty mark to update.
    if (ZRWidget* widget = widgetOf(node)) {
        widget->refreshCSSBloomBits();
        widget->invalidateCSS();
    }
}

void installWidgetCSSNodeHooks() {
    // The initialiser of a function-local static runs once, even with concurrent callers, so
    // giveContext() can call this each time.
    static const bool installed = [] {
        CSSNodeHooks hooks;
        hooks.widgetState = cssNodeWidgetState;
        hooks.widgetIsStyleRoot = cssNodeIsStyleRoot;
        hooks.onSubtreeInvalidated = cssNodeOnSubtreeInvalidated;
        setCSSNodeHooks(hooks);
        return true;
    }();
    (void)installed;
}

} // namespace zr::css
