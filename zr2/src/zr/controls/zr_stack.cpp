/*
 * Gives each child the stack's whole padding rectangle, at once on a resize, and otherwise in the
 * next process pass or validateLayout call after an invalidation above level 1 has set the dirty
 * flag.
 */
#include "zr/controls/zr_stack.h"

namespace zr {

void ZRStack::placeChildren() {
    const qk::RectT<int> p = getPaddingRect();
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) c->setOuterRect(p);
    layoutDirty = false;
}

void ZRStack::validateLayout() {
    if (layoutDirty) placeChildren();
}

void ZRStack::onProcess(const ProcessProps& props) {
    ZRWidget::onProcess(props);
    validateLayout();
}

void ZRStack::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    placeChildren();
}

LayoutInvalidation ZRStack::onInvalidateLayout(LayoutInvalidation level) {
    if (level > 1) layoutDirty = true;
    return ZRWidget::onInvalidateLayout(level);
}

PreferredSize ZRStack::onCalculatePreferredContentSize(SizeConstraints constraints) {
    // The fixed size serves an empty stack only: a scaled 50 preferred, at most 10000.
    if (getFirstChild() != nullptr) return ZRWidget::onCalculatePreferredContentSize(constraints);
    PreferredSize s;
    s.prefWidth = s.prefHeight = dimConv().scaleInt(50);
    s.maxWidth = s.maxHeight = 10000;
    return s;
}

} // namespace zr
