#pragma once

#include "zr/layout/gap_highlight_blend.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class Context;
class ZRBoxLayout;

// The one gap drag and the one lit gap of a UI context, so that plug-in
// editors in one process never share a drag. Every widget reference is weak
// and reads null once its widget is deleted. UI thread only.
struct GapDragState {
    // The box that runs the drag and the child before the dragged gap.
    WidgetSafePtrT<ZRBoxLayout> dragOwner;
    WidgetSafePtrT<ZRWidget> dragGap;
    // Where a crosswise box sits in the child before or after the dragged gap
    // and its own gap lines up with it: that inner gap follows the drag.
    WidgetSafePtrT<ZRWidget> dragInnerBefore, dragInnerAfter;
    // The pointer's distance past the end of each gap child when the drag began.
    int dragOffset = 0, dragInnerBeforeOffset = 0, dragInnerAfterOffset = 0;

    WidgetSafePtrT<ZRBoxLayout> hotOwner;
    WidgetSafePtrT<ZRWidget> hotGap;
    WidgetSafePtrT<ZRWidget> hotInnerBefore, hotInnerAfter;
    GapHighlightBlend highlight;

    // The state of the current context, made on first use; null without one.
    static GapDragState* current();
    static void forget(Context* context);
};

} // namespace zr
