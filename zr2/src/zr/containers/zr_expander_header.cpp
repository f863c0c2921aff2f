#include "zr/containers/zr_expander_header.h"

namespace zr {

ZRExpanderHeader::ZRExpanderHeader() {
    setGravity(Gravity::LeftRight);
    setToggleMode(true);
    getLabel().setAlignTextToParentRect(true);
}

ZRExpanderHeader::~ZRExpanderHeader() = default;

PreferredSize ZRExpanderHeader::onCalculatePreferredContentSize(SizeConstraints constraints) {
    SizeConstraints c;
    const bool alongX = getAxis() == LayoutAxis::X;
    if (alongX) c.width = constraints.width;
    else c.height = constraints.height;
    PreferredSize size = ZRButton::onCalculatePreferredContentSize(c);
    if (alongX) size.minHeight = size.maxHeight = size.prefHeight;
    else size.minWidth = size.maxWidth = size.prefWidth;
    return size;
}

} // namespace zr
