#include "zr/widget/css_node_widget.h"

#include "zr/widget/zr_widget.h"

namespace zr::css {

namespace {
ZRWidget* widgetOf(const CSSNode& node) {
    return static_cast<ZRWidget*>(node.owner);
}
} // namespace

bool cssNodeIsStyleRoot(const CSSNode& node) {
    if (node.parent == nullptr) return true;
    const ZRWidget* widget = widgetOf(node);
    return widget != nullptr && widget->getFlag(wflag::kStyleRoot);
}

WidgetState cssNodeWidgetState(const CSSNode& node) {
    const ZRWidget* widget = widgetOf(node);
    return widget ? widget->getAutoState() : WidgetState::None;
}

void cssNodeOnSubtreeInvalidated(CSSNode& node) {
    if (ZRWidget* widget = widgetOf(node)) {
        widget->refreshCSSBloomBits();
        widget->invalidateCSS();
    }
}

} // namespace zr::css
