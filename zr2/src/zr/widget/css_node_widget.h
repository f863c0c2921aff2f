#pragma once

#include "zr/styling/css/css_node.h"
#include "zr/widget/widget_enums.h"

namespace zr::css {

// What the cascade asks of the widget behind a node.

// True for a node without a parent node, or whose widget owns its context.
bool cssNodeIsStyleRoot(const CSSNode& node);
// The state the matcher sees: the widget's automatic state.
WidgetState cssNodeWidgetState(const CSSNode& node);
// The style context changed below this node: recompute the widget's
// selector-relevance bits and mark its CSS dirty.
void cssNodeOnSubtreeInvalidated(CSSNode& node);
// Lets the cascade reach the three functions above; done once, before a
// widget first gets a style context.
void installWidgetCSSNodeHooks();

} // namespace zr::css
