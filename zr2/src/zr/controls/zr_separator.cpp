/*
 * Puts the CSS class x or y on a separator line to match its parent's axis or its own; onAdded
 * repeats this, since the parent may decide from then on.
 */
#include "zr/controls/zr_separator.h"

namespace zr {

namespace {
constexpr ZRID kX = makeZRID("x"), kY = makeZRID("y");
} // namespace

ZRSeparator::ZRSeparator() {
    setIgnoreInput(true);
    updateAxisCSSClass();
}

LayoutAxis ZRSeparator::effectiveAxis() const {
    const ZRWidget* parent = getParent();
    return useParentAxis && parent != nullptr ? parent->getAxis() : axis;
}

void ZRSeparator::updateAxisCSSClass() {
    const bool y = effectiveAxis() == LayoutAxis::Y;
    removeCSSClass(y ? kX : kY);
    addCSSClass(y ? kY : kX);
}

void ZRSeparator::setAxis(LayoutAxis value) {
    axis = value;
    updateAxisCSSClass();
}

void ZRSeparator::setUseParentAxis(bool on) {
    // Layout is redone only if the line turns: an X separator under an X parent keeps its
    // direction either way.
    const LayoutAxis before = effectiveAxis();
    useParentAxis = on;
    if (effectiveAxis() != before) invalidateLayout(3, true);
    updateAxisCSSClass();
}

void ZRSeparator::onAdded(InvokeInfo info) {
    ZRWidget::onAdded(info);
    updateAxisCSSClass();
}

} // namespace zr
