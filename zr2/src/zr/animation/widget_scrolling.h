#pragma once

#include "zr/animation/scroller.h"

#include "qk/math/rect.h"
#include "qk/math/vec2.h"

namespace zr {

// How widgets find, take and drive the kinetic scrollers of the current
// context's scroller manager. A scroller is started while it is not idle.

// The widget's scroller, or null.
Scroller* getScroller(const ZRWidget* widget);
// The widget's scroller, taken from the pool when it has none (null when
// the pool is exhausted or there is no current context).
Scroller* getOrCreateScroller(ZRWidget* widget);
void deleteScroller(ZRWidget* widget);
// The first started scroller of the widget or an ancestor.
Scroller* findStartedScroller(const ZRWidget* widget);
// A started scroller on the chain, else the scroller of the nearest
// scrollable widget (made when needed); null when nothing scrolls.
Scroller* getReadyScroller(ZRWidget* widget, bool x, bool y, bool stopAtBarrier);
// The nearest widget from here up that scrolls on either axis and whose
// scrolled content holds this widget (or lies past a search barrier when
// stopAtBarrier); the axis arguments do not narrow the search.
ZRWidget* findScrollableWidget(ZRWidget* widget, bool x, bool y, bool stopAtBarrier);
// The nearest widget from here up that can zoom.
ZRWidget* findZoomableWidget(ZRWidget* widget);

// Smooth scroll to a position; false when it is already there.
bool scrollToSmooth(ZRWidget* widget, qk::Vec2T<int64_t> position);
// Smooth scroll by delta within the widget's range; false when that does
// not move it. The dominant-axis lock of the widget's options applies.
bool scrollBySmooth(ZRWidget* widget, qk::Vec2T<int> delta, const qk::Vec2T<double>& speed);
// Content of widget moved by delta: an ancestor may take care of it, else
// the widget and its ancestors scroll along; answers what nobody took.
qk::Vec2T<int> reportScrollCorrection(ZRWidget* widget, qk::Vec2T<int> delta);
// Smooth zoom of a zoomable widget to zoom (clamped) around anchor.
void zoomSmooth(ZRWidget* widget, double zoom, qk::Vec2T<int> anchor);

// Scrolls so that rect (in the scrolled content's coordinates) is visible.
void scrollIntoView(ZRWidget* widget, const qk::RectT<int>& rect, bool smooth);
// Makes widget visible through every scrollable ancestor, laying each out
// first so that its scroll range is current.
void scrollIntoViewRecursive(ZRWidget* widget);
void scrollDescendantIntoView(ZRWidget* widget, ZRWidget* descendant, ScrollIntoViewAlign alignX,
                              ScrollIntoViewAlign alignY);
void scrollDescendantIntoViewSmooth(ZRWidget* widget, ZRWidget* descendant, ScrollIntoViewAlign alignX,
                                    ScrollIntoViewAlign alignY, double duration);

} // namespace zr
