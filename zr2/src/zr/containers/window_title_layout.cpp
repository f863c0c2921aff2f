/*
 * Builds a non-focusable row and, after the box layout has measured it, pins the cross-axis
 * minimum and maximum to the preferred size.
 */
#include "zr/containers/window_title_layout.h"

namespace zr {

ZRWindowTitleLayout::ZRWindowTitleLayout() : ZRBoxLayout(LayoutAxis::X) {
    addCSSClass(makeZRID("title-layout"));
    setGravity(Gravity::All);
    setCrossAxisAlign(CrossAxisAlign::Center);
    setCrossAxisSize(CrossAxisSize::Available);
    setMainAxisDistribution(LayoutDistribution::Gravity);
    setIsFocusable(false);
}

PreferredSize ZRWindowTitleLayout::onCalculatePreferredSize(SizeConstraints constraints) {
    PreferredSize s = ZRBoxLayout::onCalculatePreferredSize(constraints);
    // Heights of 20 minimum, 28 preferred and 60 maximum all become 28.
    if (getAxis() == LayoutAxis::X)
        s.minHeight = s.maxHeight = s.prefHeight;
    else
        s.minWidth = s.maxWidth = s.prefWidth;
    return s;
}

} // namespace zr
