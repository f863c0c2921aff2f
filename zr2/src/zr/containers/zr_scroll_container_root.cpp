#include "zr/containers/zr_scroll_container_root.h"

#include <algorithm>

namespace zr {

ZRScrollContainerRoot::ZRScrollContainerRoot(const ScrollInfo& info) : scrollInfo(info) {
    setGravity(Gravity::All);
}

qk::Vec2T<int> ZRScrollContainerRoot::getChildTranslation() const {
    return {(lockX & 1) ? 0 : int(-scrollInfo.x.position), (lockY & 1) ? 0 : int(-scrollInfo.y.position)};
}

namespace {

uint16_t shrinkConstraint(uint16_t c, int by) {
    if (c >= SizeConstraints::kNone) return SizeConstraints::kNone;
    const int v = std::max(0, int(c) - by);
    return uint16_t(v > 29999 ? SizeConstraints::kNone : v);
}

} // namespace

PreferredSize ZRScrollContainerRoot::onCalculatePreferredContentSize(SizeConstraints constraints) {
    ZRWidget* child = getFirstChild();
    if (child == nullptr) return PreferredSize{0, 0, 0, 0, 0, 0, 0};
    const qk::EdgeInset& p = getPadding();
    SizeConstraints inner;
    inner.width = shrinkConstraint(constraints.width, int(p.left + p.right));
    inner.height = shrinkConstraint(constraints.height, int(p.top + p.bottom));
    return child->getPreferredSize(inner);
}

} // namespace zr
