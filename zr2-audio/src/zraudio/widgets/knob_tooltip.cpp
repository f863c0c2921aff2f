/*
 * Places a tooltip box beside an anchor rectangle of its target and keeps it within the root
 * widget's bounds. The base tooltip opens first and supplies the box size; placedRect then chooses
 * anchor, gap and side, and leaves the arithmetic to the static place, which reads no widget
 * state.
 */
#include "zraudio/widgets/knob_tooltip.h"

#include "zraudio/widgets/zr_knob.h"

#include <algorithm>
#include <cmath>

namespace zr {

ZRKnobTooltip::ZRKnobTooltip(ZRWidget* target) : ZRTooltip(target) {
    addCSSClass(makeZRID("knob-readout"));
    setGroupOpacity(true);
}

bool ZRKnobTooltip::show(qk::Vec2T<int> point) {
    if (!ZRTooltip::show(point)) return false;
    updateRect();
    return true;
}

qk::Vec2T<int> ZRKnobTooltip::place(const qk::RectT<int>& a, int tw, int th, int g, TooltipSide side, int pw, int ph) {
    int x = 0, y = 0;
    if (side == TooltipSide::Left || side == TooltipSide::Right) {
        const int left = a.x - tw - g, right = a.x + a.w + g;
        x = side == TooltipSide::Left ? left : right;
        if (pw >= 1) {
            // The second test sees the x left by the first, so a box that fits on neither side
            // ends up left and the clamp decides. With a.x 20, a.w 30, tw 50, g 10 and pw 80, Left
            // gives -40, then 60, then -40, then 0.
            if (x < 0) x = right;
            if (x + tw > pw) x = left;
            // The max keeps the upper limit from dropping below 0, which std::clamp does not
            // allow; a box wider than the parent starts at 0.
            x = std::clamp(x, 0, std::max(pw - tw, 0));
        }
        y = a.y + (a.h - th) / 2;
        if (ph >= 1) y = std::clamp(y, 0, std::max(ph - th, 0));
        return {x, y};
    }
    const int above = a.y - th - g, below = a.y + a.h + g;
    if (side == TooltipSide::Above) y = above;
    else if (side == TooltipSide::Below) y = below;
    else y = above >= 0 && ph >= 1 && below + th > ph ? above : below;
    if (ph >= 1) y = std::clamp(y, 0, std::max(ph - th, 0));
    x = a.x + (a.w - tw) / 2;
    if (pw >= 1) x = std::clamp(x, 0, std::max(pw - tw, 0));
    return {x, y};
}

qk::RectT<int> ZRKnobTooltip::placedRect() {
    const qk::RectT<int> fitted = ZRTooltip::placedRect();
    ZRWidget* target = getTarget();
    const ZRWidget* root = target != nullptr ? target->getParentRoot() : nullptr;
    if (root == nullptr) return fitted;
    const ZRKnob* knob = typedCast<ZRKnob>(target);
    qk::RectT<int> anchor = anchorRect;
    // An anchor rectangle is in the target's own coordinates, so whichever one wins is converted
    // to root coordinates below.
    if (anchor.w < 1 || anchor.h < 1) {
        if (knob != nullptr && knob->tooltipAnchor.w >= 1 && knob->tooltipAnchor.h >= 1) anchor = knob->tooltipAnchor;
        else anchor = {0, 0, target->getRect().w, target->getRect().h};
    }
    anchor = target->convertToRoot(anchor);
    const double gapDips = knob != nullptr && gap == kDefaultGap ? knob->tooltipGap : gap;
    const int g = int(target->dimConv().scaleDouble(gapDips));
    TooltipSide s = sideSet ? side : knob != nullptr ? knob->tooltipSide() : TooltipSide::Auto;
    const qk::RectT<int>& within = root->getRect();
    const qk::Vec2T<int> at = place(anchor, fitted.w, fitted.h, g, s, within.w, within.h);
    return {at.x, at.y, fitted.w, fitted.h};
}

} // namespace zr
