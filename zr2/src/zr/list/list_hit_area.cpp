/*
 * Tests a point in the widget's own coordinates, then lets the two input flags narrow a hit.
 */
#include "zr/list/list_hit_area.h"

namespace zr {

HitStatus hitStatusGrownBySpacing(const ZRWidget& w, qk::Vec2T<int> point, int spacing) {
    if (w.getIgnoreInput() || w.hasState(WidgetState::Disabled) || w.isDying() ||
        w.getVisibility() != Visibility::Visible || !(w.getOpacity() > 0))
        return HitStatus::None;
    // Division truncates towards zero: spacing 7 starts the area at -3 and ends it 4 past the
    // widget's width.
    const int half = spacing / -2;
    const qk::RectT<int> area(half, half, w.getRect().w + spacing, w.getRect().h + spacing);
    if (!area.contains(point)) return HitStatus::None;
    const bool direct = w.getIgnoreDirectInput(), children = w.getNoInputToChildren();
    if (direct && children) return HitStatus::None;
    if (direct) return HitStatus::HitChildrenOnly;
    if (children) return HitStatus::HitNoChildren;
    return HitStatus::Hit;
}

} // namespace zr
