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

// A widget's scroll range and position in the form the fade painter takes.
inline ScrollExtent toScrollExtent(const ScrollInfo& info) {
    ScrollExtent e;
    const ScrollInfo::Axis* axes[2] = {&info.x, &info.y};
    for (int i = 0; i < 2; ++i) {
        e.minimum[i] = axes[i]->min;
        e.maximum[i] = axes[i]->max;
        e.position[i] = axes[i]->position;
    }
    return e;
}

} // namespace zr
