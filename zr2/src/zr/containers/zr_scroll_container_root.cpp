/*
 * Shifts scrolled content by the container's position and clips it while painting. Position and
 * limits are read live from a ScrollInfo held by reference, so scrolling needs no call into this
 * widget. Measuring passes the padding-reduced constraints on to the first child.
 */
#include "zr/containers/zr_scroll_container_root.h"

#include "zr/containers/zr_scroll_container.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/edge_fade.h"

#include <cmath>

#include <algorithm>

namespace zr {

// The reference is kept, not a copy, so the ScrollInfo must outlive this widget.
ZRScrollContainerRoot::ZRScrollContainerRoot(const ScrollInfo& info) : scrollInfo(info) {
    setGravity(Gravity::All);
}

qk::Vec2T<int> ZRScrollContainerRoot::getChildTranslation() const {
    // Scrolling forward moves content back: position 40 gives -40. Fractions are cut toward zero.
    return {(lockX & 1) ? 0 : int(-scrollInfo.x.position), (lockY & 1) ? 0 : int(-scrollInfo.y.position)};
}

namespace {

uint16_t shrinkConstraint(uint16_t c, int by) {
    // An unlimited constraint must stay unlimited, so it is returned before the subtraction.
    // Otherwise 300 less 20 gives 280, and 10 less 20 stops at 0.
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

void ZRScrollContainerRoot::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                            ZRWidget* firstChild) {
    auto* owner = typedCast<ZRScrollContainer>(getParent());
    // Another root under the same container, one that is not its scroll root, paints its children
    // without the container's hooks.
    if (owner != nullptr && owner->getScrollRoot() != this) owner = nullptr;
    const ScrollInfo::Axis& x = scrollInfo.x;
    const ScrollInfo::Axis& y = scrollInfo.y;
    auto inside = [](const ScrollInfo::Axis& a) { return a.position >= a.min && a.position <= a.max; };
    // The range test matters even when neither axis scrolls, since an overscrolled position still
    // needs the clip and fill below.
    if (!x.isScrollable() && !y.isScrollable() && inside(x) && inside(y)) {
        if (owner != nullptr) owner->onPaintRoot(list, props, clip);
        ZRWidget::onPaintChildren(list, props, clip, firstChild);
        return;
    }
    // Content resting against an edge may paint past it (shadows, focus rings).
    const int spare = int(std::lround(96.0f * uiScale));
    qk::RectT<int> cut = getPaddingRect();
    const int left = x.position <= x.min ? spare : 0;
    const int top = y.position <= y.min ? spare : 0;
    const int right = x.position >= x.max ? spare : 0;
    const int bottom = y.position >= y.max ? spare : 0;
    // With 96 to spare and x at its minimum but not its maximum, a cut from 0 to 200 becomes -96
    // to 200.
    cut = {cut.x - left, cut.y - top, cut.w + left + right, cut.h + top + bottom};
    list->pushState();
    list->intersectScissor(cut);
    if (owner != nullptr) {
        if (!getPaintNoBackground() && !owner->getPaintNoBackground()) {
            auto over = [](const ScrollInfo::Axis& a) {
                // Signed overshoot: for a range of 0 to 500, -12 gives -12, 530 gives 30 and 200
                // gives 0.
                return int(a.position < a.min ? a.position - a.min : a.position > a.max ? a.position - a.max : 0);
            };
            paintFillOverscroll(list, props, {0, 0, rect.w, rect.h}, {over(x), over(y)});
        }
        owner->onPaintRoot(list, props, clip);
    }
    ZRWidget::onPaintChildren(list, props, clip, firstChild);
    list->popState();
}

} // namespace zr
