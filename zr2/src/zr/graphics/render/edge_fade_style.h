#pragma once

#include "zr/graphics/render/edge_fade.h"
#include "zr/widget/zr_widget.h"

// The edge fade of a widget, from its current computed style at its UI
// scale. Inline so that the render library itself does not need the widget
// library; its callers are widgets.

namespace zr {

inline EdgeFadeStyle resolveEdgeFadeStyle(const ZRWidget* widget) {
    if (widget == nullptr) return {};
    return resolveEdgeFadeStyle(widget->cssCurrentStyle(), widget->childUIScale());
}

} // namespace zr
