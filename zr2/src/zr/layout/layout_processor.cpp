/*
 * Sizes and places the items of a one-axis run, working in local terms where x is the main axis,
 * so one set of formulas serves both orientations. A measurement becomes an Item, each Item is
 * added to the totals, and finishTotals turns those into the room to give or take. calcChildWidth
 * then deals that room out item by item, eating up the pools in SizeInfo, so totals must be
 * finished first and the same items must follow with the same ranges and Params. placeCross swaps
 * the axes back at the end.
 */
#include "zr/layout/layout_processor.h"

#include "zr/widget/zr_widget.h"

namespace zr {

namespace {
constexpr int kBothMain = 3;
constexpr int kCrossEnd = 8, kBothCross = 12;
} // namespace

// The main pair always ends up in bits 0 and 1. In a vertical run, top (4) becomes 1, main start,
// and left (1) becomes 4, cross start.
int LayoutProcessor::localGravity(int gravity, LayoutAxis axis) {
    if (axis == LayoutAxis::X) return gravity & 15;
    return ((gravity >> 2) & 3) | ((gravity & 3) << 2);
}

bool LayoutProcessor::takesFreeSpace(int gravity, LayoutDistribution distribution) {
    switch (distribution) {
    case LayoutDistribution::Available:
    case LayoutDistribution::EqualAvailable: return true;
    case LayoutDistribution::Gravity: return (gravity & kBothMain) == kBothMain;
    default: return false;
    }
}

// An item that does not stretch counts with no more than its preferred size, so a large max alone
// cannot raise the run's cross max.
static int effectiveCrossMax(const LayoutProcessor::Item& item, CrossAxisSize mode) {
    const bool stretch = mode == CrossAxisSize::Available ||
                         (mode == CrossAxisSize::Gravity && (item.gravity & kBothCross) == kBothCross);
    return stretch ? item.cross.max : std::min(item.cross.max, item.cross.pref);
}

LayoutProcessor::Item LayoutProcessor::makeItem(const PreferredSize& size, int gravity, double v,
                                                const Params& params) {
    Item item;
    const Range width{size.minWidth, size.prefWidth, size.maxWidth};
    const Range height{size.minHeight, size.prefHeight, size.maxHeight};
    if (params.axis == LayoutAxis::X) {
        item.main = width;
        item.cross = height;
        item.dependency = size.dependency;
    } else {
        item.main = height;
        item.cross = width;
        // Swaps bits 0 and 1, so that bit 1 means "cross depends on main" in a vertical run too;
        // refineItem tests only that bit.
        item.dependency = ((size.dependency & 1) << 1) | ((size.dependency >> 1) & 1);
    }
    item.gravity = localGravity(gravity, params.axis);
    item.grows = takesFreeSpace(item.gravity, params.distribution);

    Range& m = item.main;
    // Growing items are left alone here because performLayout scales their advances later. For the
    // others, v = 1.5 with pref 100 and max 120 gives 120.
    if (params.gapDrag == LayoutGapDrag::Adaptive && !item.grows) {
        m.pref = std::max(std::min(roundHalfAway(v * m.pref), m.max), m.min);
        // Raising min to the scaled pref leaves no shrink room, so a dragged size is not shrunk
        // away when the run is too long.
        if (v != 1.0) m.min = m.pref;
    } else if (params.gapDrag == LayoutGapDrag::Fixed) {
        // Here v is a length in pixels, not a factor. A value that rounds below 1 keeps the
        // measured range; otherwise the three equal bounds leave nothing to grow or shrink.
        const int n = roundHalfAway(v);
        if (n >= 1) {
            const int fixed = n > m.max ? m.max : std::max(n, m.min);
            m = {fixed, fixed, fixed};
        }
    }
    item.crossMaxEffective = effectiveCrossMax(item, params.crossAxisSize);
    return item;
}

int LayoutProcessor::growRoom(const Range& main, bool grows, const Params& params) {
    if (!grows) return 0;
    // Room is capped by the available length, so a huge max does not swamp the other shares: with
    // 300 available and pref 100, max 1000 gives 200 and max 150 gives 50. The pref + 1 keeps 1 px
    // of room for an item already as long as the space, if its max allows.
    return std::max(0, std::min(std::max(params.availMain, main.pref + 1), main.max) - main.pref);
}

void LayoutProcessor::addToTotals(const Item& item, const Params& params, SizeInfo& info) {
    info.dependency |= item.dependency;
    info.maxCrossMin = std::max(info.maxCrossMin, item.cross.min);
    info.maxCrossPref = std::max(info.maxCrossPref, item.cross.pref);
    info.maxCrossMax = std::max(info.maxCrossMax, item.crossMaxEffective);
    // Equal runs only collect the largest range here; finishTotals multiplies it by the item
    // count.
    if (equalDistribution(params)) {
        info.maxMainMin = std::max(info.maxMainMin, item.main.min);
        info.maxMainPref = std::max(info.maxMainPref, item.main.pref);
        info.maxMainMax = std::max(info.maxMainMax, item.main.max);
        return;
    }
    info.growPool += growRoom(item.main, item.grows, params);
    info.shrinkPool += std::max(0, item.main.pref - item.main.min);
    // Each item brings one spacing; finishTotals takes the surplus one off again.
    info.sumMin += item.main.min + params.spacing;
    info.sumPref += item.main.pref + params.spacing;
    info.sumMax += item.main.max + params.spacing;
    if (params.squeeze) info.squeezePool += std::max(0, item.main.min);
}

void LayoutProcessor::finishTotals(const Params& params, int count, SizeInfo& info) {
    if (equalDistribution(params)) {
        if (count >= 1) {
            const Range shared{info.maxMainMin, info.maxMainPref, info.maxMainMax};
            const bool grows = params.distribution == LayoutDistribution::EqualAvailable;
            info.growPool = count * growRoom(shared, grows, params);
            info.shrinkPool = count * std::max(0, shared.pref - shared.min);
            // Three items of 50 with spacing 10 come to 3 * 60 - 10 = 170. An empty run skips
            // this, so its sums stay 0 instead of going negative.
            info.sumMin = count * (shared.min + params.spacing) - params.spacing;
            info.sumPref = count * (shared.pref + params.spacing) - params.spacing;
            info.sumMax = count * (shared.max + params.spacing) - params.spacing;
        }
    } else if (count >= 1) {
        info.sumMin -= params.spacing;
        info.sumPref -= params.spacing;
        info.sumMax -= params.spacing;
    }
    // At most one of excess and spare is above 0, so a run either shrinks or grows.
    info.excess = std::max(0, info.sumPref - params.availMain);
    info.spare = std::max(0, params.availMain - info.sumPref);
    const bool fills = params.distribution != LayoutDistribution::Preferred &&
                       params.distribution != LayoutDistribution::Equal;
    info.used = info.sumPref + (fills ? std::min(info.spare, info.growPool) : 0);
    // Squeezing covers only what shrinking to the minimums cannot: excess 100 with a shrink pool
    // of 70 leaves 30.
    if (params.squeeze)
        info.squeezeAmount = std::min(std::max(0, info.excess - info.shrinkPool), info.squeezePool);
}

int LayoutProcessor::calcChildWidth(const Range& main, int gravity, const Params& params, SizeInfo& info) {
    int len = main.pref;
    // Each item takes its share of what is left relative to the room left,
    // so the shares add up exactly and the rounding lands on later items.
    if (info.excess >= 1 && info.shrinkPool >= 1) {
        const int room = std::max(0, main.pref - main.min);
        // Three items with room 10 each and excess 10 give up 3, 4 and 3: 10 * 10 / 30, then 10 *
        // 7 / 20, then 10 * 3 / 10. The double keeps the product from overflowing int.
        const int d = std::min(room, roundHalfAway(double(room) * info.excess / info.shrinkPool));
        len = main.pref - d;
        info.shrinkPool -= room;
        info.excess -= d;
    } else if (info.spare >= 1 && info.growPool >= 1 && takesFreeSpace(gravity, params.distribution)) {
        const int room = growRoom(main, true, params);
        const int g = std::min(room, roundHalfAway(double(room) * info.spare / info.growPool));
        len = main.pref + g;
        info.growPool -= room;
        info.spare -= g;
    }
    // Takes items below their minimum, in proportion to it: minimums 40 and 60 with 30 to squeeze
    // lose 12 and 18.
    if (info.squeezeAmount >= 1 && info.squeezePool >= 1 && main.min >= 1) {
        const int s = std::min(main.min, roundHalfAway(double(main.min) * info.squeezeAmount / info.squeezePool));
        len -= s;
        info.squeezeAmount -= s;
        info.squeezePool -= main.min;
    }
    return len;
}

int LayoutProcessor::alignmentOffset(const Params& params, int used, const ZRWidget* box) {
    const int free = params.availMain - used;
    // A run that fills or overflows the space begins at the main start, whatever the alignment.
    if (free <= 0) return 0;
    switch (params.mainAxisAlign) {
    case MainAxisAlign::Start: return 0;
    case MainAxisAlign::Center: return free / 2;
    case MainAxisAlign::End: return free;
    case MainAxisAlign::ParentCenter: break;
    }
    if (box == nullptr || box->getParent() == nullptr) return free / 2;
    const qk::RectT<int> p = box->getParent()->getPaddingRect();
    const bool x = params.axis == LayoutAxis::X;
    const int own = x ? box->getRect().x : box->getRect().y;
    // Centres the run in the parent's padding area, expressed relative to the box: parent start 0
    // and length 400, box at 50 and used 100 give -50 + 150 = 100. The clamp below keeps the run
    // from starting before the rectangle.
    const int offset = ((x ? p.x : p.y) - own) + ((x ? p.w : p.h) - used) / 2;
    return std::max(0, std::min(offset, params.availMain));
}

SizeConstraints LayoutProcessor::mainConstraints(int len, const Params& params) {
    // Clamped before narrowing, since a negative length would wrap round to a large uint16_t.
    const auto main = uint16_t(std::clamp(len, 0, int(SizeConstraints::kNone)));
    if (params.axis == LayoutAxis::X) return {main, params.sizeConstraints.height};
    return {params.sizeConstraints.width, main};
}

void LayoutProcessor::raiseCross(Item& item, const PreferredSize& size, const Params& params) {
    const bool x = params.axis == LayoutAxis::X;
    const int newMin = x ? size.minHeight : size.minWidth;
    const int newPref = x ? size.prefHeight : size.prefWidth;
    item.cross.min = std::max(item.cross.min, newMin);
    item.cross.pref = std::max(item.cross.pref, newPref);
    // Max follows the new preferred size, not the new max, so it is never below what the item now
    // needs.
    item.cross.max = std::max(item.cross.max, newPref);
    item.crossMaxEffective = effectiveCrossMax(item, params.crossAxisSize);
}

qk::RectT<int> LayoutProcessor::placeCross(const Item& item, int pos, int len, const qk::RectT<int>& rect,
                                           const Params& params) {
    // rect is in local form, so h is the cross room even for a vertical run; only the returned
    // rectangle is swapped.
    const int avail = rect.h;
    const bool stretch = params.crossAxisSize == CrossAxisSize::Available ||
                         (params.crossAxisSize == CrossAxisSize::Gravity &&
                          (item.gravity & kBothCross) == kBothCross);
    const int crossLen = std::min(avail, stretch ? item.cross.max : item.cross.pref);

    CrossAxisAlign align = params.crossAxisAlign;
    if (align == CrossAxisAlign::Gravity) {
        const int bits = item.gravity & kBothCross;
        // An item with both cross bits is centred, which shows when its max is shorter than the
        // room. With neither bit it goes to the start.
        align = bits == kCrossEnd ? CrossAxisAlign::End
                : bits == kBothCross ? CrossAxisAlign::Center
                                     : CrossAxisAlign::Start;
    }
    int crossPos = rect.y;
    if (align == CrossAxisAlign::Center) crossPos += (avail - crossLen) / 2;
    else if (align == CrossAxisAlign::End) crossPos += avail - crossLen;

    if (params.axis == LayoutAxis::X) return {pos, crossPos, len, crossLen};
    return {crossPos, pos, crossLen, len};
}

} // namespace zr
