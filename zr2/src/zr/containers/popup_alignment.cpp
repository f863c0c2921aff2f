/*
 * Computes where a popup goes beside its anchor and how large it may be. The work runs in area
 * coordinates: the offset is added to the anchor and the bounds, and taken off the result at the
 * end. The popup is measured first, then a side is chosen, flipping when the preferred one lacks
 * room, and last come the offsets and the clamp into the area.
 */
#include "zr/containers/popup_alignment.h"

#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <climits>

namespace zr {

namespace {

constexpr int kUnconstrained = SizeConstraints::kNone;

uint16_t limit(int v) {
    // Without the lower clamp, a negative room such as -10 would wrap to 65526 as a uint16_t.
    return uint16_t(std::clamp(v, 0, kUnconstrained));
}

// Into [low, high]; when the range is empty the upper end wins for values
// above it.
int clampToRange(int v, int low, int high) {
    // std::clamp needs low <= high, which fails when the popup is larger than the area. With low 8
    // and high 3, 5 gives 3 but 2 gives 8.
    if (v > high) return high;
    return v < low ? low : v;
}

int rescale(int v, uint16_t newDpi, uint16_t oldDpi) {
    if (oldDpi == 0) return 0;
    // The product is widened to 64 bits before dividing, and the fraction is dropped: 5 from 96 to
    // 144 DPI gives 7.
    return int(int64_t(v) * newDpi / oldDpi);
}

} // namespace

qk::RectT<int> PopupAlignment::getAlignedRect(ZRWidget* popup, ZRWidget* givenTarget) const {
    ZRWidget* anchor = target.get() != nullptr ? target.get() : givenTarget;
    ZRWidget* root = anchor != nullptr ? anchor->getParentRoot() : nullptr;
    const qk::Vec2T<int> size = root != nullptr ? root->getRect().getSize() : qk::Vec2T<int>{};
    return getAlignedRect(popup, givenTarget, size, {0, 0});
}

qk::RectT<int> PopupAlignment::getAlignedRect(ZRWidget* popup, ZRWidget* givenTarget, qk::Vec2T<int> boundsSize,
                                              qk::Vec2T<int> off) const {
    ZRWidget* anchor = target.get() != nullptr ? target.get() : givenTarget;
    if (popup == nullptr || anchor == nullptr) return {};
    const int m = popup->dimConv().scaleInt(ZRSystem::getOptions().popupMargin);

    qk::RectT<int> area{0, 0, boundsSize.x, boundsSize.y};
    bool narrowed = false;
    const ZRWidget* limits = bounds.get();
    if (limits != nullptr && limits->getRect().w > 0 && limits->getRect().h > 0 && boundsSize.x > 0 &&
        boundsSize.y > 0) {
        qk::RectT<int> b = limits->getRectInRoot();
        b.x += off.x, b.y += off.y;
        const int x0 = std::max(b.x, area.x), y0 = std::max(b.y, area.y);
        const int x1 = std::min(b.x + b.w, area.x + area.w), y1 = std::min(b.y + b.h, area.y + area.h);
        // Bounds that leave no room between the margins on either axis are ignored, and the whole
        // area is used.
        if (x1 - x0 > 2 * m && y1 - y0 > 2 * m) {
            area = {x0, y0, x1 - x0, y1 - y0};
            narrowed = true;
        }
    }
    const uint16_t widthLimit = limit(area.w - 2 * m);
    PreferredSize pref = popup->getPreferredSize(SizeConstraints{widthLimit, limit(area.h - 2 * m)});

    const bool vertical = isVertical();
    const qk::RectT<int> t = anchor->getRect();
    int anchorW = t.w + targetPadding.left + targetPadding.right;
    int anchorH = t.h + targetPadding.top + targetPadding.bottom;
    if (axisInset != 0) (vertical ? anchorH : anchorW) -= 2 * axisInset;

    int w = std::min(pref.prefWidth, area.w - 2 * m);
    int h = std::min(pref.prefHeight, area.h - 2 * m);
    if (maxWidth > 0) w = std::min(w, maxWidth);

    qk::Vec2T<int> o = anchor->getRectInRoot().getPosition();
    o.x += off.x, o.y += off.y;
    // A set position is relative to the anchor's corner, and size then replaces the anchor's own
    // extent.
    if (hasPosition()) {
        o.x += position.x, o.y += position.y;
        anchorW = size.x, anchorH = size.y;
    }

    const int spaceBelow = (area.y + area.h - m) - (o.y + anchorH);
    const int spaceAbove = o.y - (area.y + m);
    if (vertical) {
        const int room = std::max({spaceBelow, spaceAbove, 0});
        // When neither side holds the full height, the popup is measured again for the larger one,
        // as its width may change with the height limit.
        if (h > room) {
            pref = popup->getPreferredSize(SizeConstraints{widthLimit, limit(room)});
            w = std::min(pref.prefWidth, area.w - 2 * m);
            h = std::min(pref.prefHeight, area.h - 2 * m);
        }
        if (!hasPosition() && atLeastTargetWidth) w = std::max(w, anchorW);
        // Widening to the anchor may pass maxWidth, so the limit is applied again.
        if (maxWidth > 0) w = std::min(w, maxWidth);
    }

    int x = o.x, y = o.y, dir = 1;
    switch (align) {
    case Align::Bottom:
        // With the area 600 high, a margin of 8, and the anchor at 500 and 30 high, a popup of 100
        // would end at 630, past 592. Below there are 62 pixels, above 492, so it opens at 400.
        if (o.y + anchorH + h <= area.y + area.h - m) {
            y = o.y + anchorH;
        } else if (spaceBelow > spaceAbove) {
            h = std::min(h, spaceBelow), y = o.y + anchorH;
        } else {
            h = std::min(h, spaceAbove), y = o.y - h, dir = -1;
        }
        break;
    case Align::Top:
        if (o.y - h >= area.y + m) {
            y = o.y - h, dir = -1;
        } else if (spaceAbove >= spaceBelow) {
            h = std::min(h, spaceAbove), y = o.y - h, dir = -1;
        } else {
            h = std::min(h, spaceBelow), y = o.y + anchorH;
        }
        break;
    case Align::Right:
        if (o.x + anchorW + w <= area.x + area.w)
            x = o.x + anchorW;
        else
            x = o.x - w, dir = -1;
        break;
    default:
        if (o.x - w >= area.x)
            x = o.x - w, dir = -1;
        else
            x = o.x + anchorW;
        break;
    }

    if (vertical) {
        // dir points away from the anchor, so an offset of 4 moves a popup opened above it from
        // 400 to 396.
        y += dir * offset, x += crossOffset;
    } else {
        x += dir * offset, y += crossOffset;
    }
    if (!vertical || offset != 0 || crossOffset != 0 || narrowed) y = clampToRange(y, area.y + m, area.y + area.h - m - h);
    x = clampToRange(x, area.x + m, area.x + area.w - m - w);
    return {x - off.x, y - off.y, w, h};
}

void PopupAlignment::rescaleDpi(uint16_t newDpi, uint16_t oldDpi) {
    if (newDpi == oldDpi) return;
    axisInset = rescale(axisInset, newDpi, oldDpi);
    offset = rescale(offset, newDpi, oldDpi);
    crossOffset = rescale(crossOffset, newDpi, oldDpi);
    if (maxWidth > 0) maxWidth = rescale(maxWidth, newDpi, oldDpi);
    size = {rescale(size.x, newDpi, oldDpi), rescale(size.y, newDpi, oldDpi)};
    // kUnset is a marker, not a length: scaled, it would no longer match and hasPosition() could
    // turn true.
    if (position.x != kUnset) position.x = rescale(position.x, newDpi, oldDpi);
    if (position.y != kUnset) position.y = rescale(position.y, newDpi, oldDpi);
}

} // namespace zr
