#pragma once

#include "qk/math/rect.h"
#include "zr/layout/layout_enums.h"
#include "zr/widget/preferred_size.h"

#include <algorithm>
#include <cstdint>

namespace zr {

class WidgetAnimationLayout;
class WidgetRunIterator;
class ZRBoxLayout;
class ZRWidget;

// The arithmetic of every one-axis layout: lines items up along the main
// axis, sizes each from its min/preferred/max and the room available, places
// it across the axis and reports the preferred size of the whole run.
// Stateless; the templates run over an item adaptor ("action") and an
// iterator. An action provides, for an iterator position:
//   bool takesPart(It)              gone items do not
//   int gravity(It)                 4-bit gravity (1 left, 2 right, 4 top, 8 bottom)
//   PreferredSize measure(It, SizeConstraints)
//   double gapDragValue(It)
//   void place(It, const qk::RectT<int>&)  the result, in the box's orientation
//   void advance(It, double)        optional: the item's length, or in the
//                                   adaptive gap-drag pass its scaled advance
// Everything below "local" means: x = main axis, y = cross axis.
class LayoutProcessor {
public:
    struct Params {
        LayoutAxis axis = LayoutAxis::X;
        CrossAxisSize crossAxisSize = CrossAxisSize::Gravity;
        CrossAxisAlign crossAxisAlign = CrossAxisAlign::Center;
        LayoutDistribution distribution = LayoutDistribution::Gravity;
        MainAxisAlign mainAxisAlign = MainAxisAlign::Start;
        LayoutGapDrag gapDrag = LayoutGapDrag::Off;
        SizeConstraints sizeConstraints;
        int spacing = 0;
        int availMain = 0;
        bool squeeze = false;
    };

    // Totals of one pass; the pools are consumed item by item while laying
    // out, so a pass that must keep them works on a copy.
    struct SizeInfo {
        int sumMin = 0, sumPref = 0, sumMax = 0;
        int maxCrossMin = 0, maxCrossPref = 0, maxCrossMax = 0;
        int maxMainMin = 0, maxMainPref = 0, maxMainMax = 0;
        uint32_t dependency = 0;
        int growPool = 0;
        int shrinkPool = 0;
        int excess = 0;
        int spare = 0;
        int used = 0;
        int squeezeAmount = 0;
        int squeezePool = 0;
    };

    struct Range {
        int min = 0, pref = 0, max = 0;
    };

    // One measured item in local terms.
    struct Item {
        Range main, cross;
        uint32_t dependency = 0; // bit 1: the cross size depends on the main length
        int gravity = 0;         // local: bit 0/1 main start/end, bit 2/3 cross start/end
        bool grows = false;      // takes free space
        int crossMaxEffective = 0;
    };

    // Gravity with the two axis pairs exchanged for a vertical run.
    static int localGravity(int gravity, LayoutAxis axis);
    static bool takesFreeSpace(int localGravity, LayoutDistribution distribution);
    // Splits a measurement into local terms and applies the gap-drag value v.
    static Item makeItem(const PreferredSize& size, int gravity, double v, const Params& params);
    static int growRoom(const Range& main, bool grows, const Params& params);
    // The main length of one item, taking its share from the pools of info.
    static int calcChildWidth(const Range& main, int localGravity, const Params& params, SizeInfo& info);
    // Offset of the run's start from the rectangle's main start.
    static int alignmentOffset(const Params& params, int used, const ZRWidget* box);
    // Constraints of the second measurement at the final main length.
    static SizeConstraints mainConstraints(int len, const Params& params);
    // Raises the cross range to a second measurement's and refreshes the
    // effective cross max.
    static void raiseCross(Item& item, const PreferredSize& remeasured, const Params& params);
    // The item's rectangle (box orientation) at main position pos and length len.
    static qk::RectT<int> placeCross(const Item& item, int pos, int len, const qk::RectT<int>& rect,
                                     const Params& params);

    // A would-be child: its preferred size, gravity and gap-drag value.
    struct PredictInput {
        PreferredSize preferredSize;
        int gravity = 0;
        double scale = 0;
    };
    // Where input would land if inserted before the index-th child of box
    // (layout order, hidden ones included), in box's child space. Nothing
    // moves. Empty without a box, for a padding area below 1 px, or when
    // index < 0.
    static qk::RectT<int> predictChildRect(const ZRBoxLayout* box, const PredictInput& input, int index);

    // Measures a box whose children animate: each child's main-axis share
    // is weighted by how far it has expanded, so the box grows and shrinks
    // with them; cross sizes blend the same way (animated_layout_pass.cpp).
    static void calPrefSizeAnimated(WidgetRunIterator first, WidgetRunIterator last,
                                    const WidgetAnimationLayout& layout, const Params& params, SizeInfo& info);
    // Places the children of an animating box at the slot sizes of its
    // animation layout; rect in local form, used the rounded used length.
    static void performLayoutAnimated(ZRBoxLayout* box, const qk::RectT<int>& rect, const Params& params, int used,
                                      const WidgetAnimationLayout& layout);

    template <class Action, class It>
    static void calcPrefSize(Action& action, It begin, It end, const Params& params, SizeInfo& info);
    template <class Action, class It>
    static int performLayout(Action& action, It begin, It end, const ZRWidget* box, const qk::RectT<int>& rect,
                             const Params& params, SizeInfo& info);
    template <class Action, class It>
    static void refineCrossForMainConstrained(Action& action, It begin, It end, const Params& params,
                                              SizeInfo& info);

    // Halves round away from zero.
    static int roundHalfAway(double v) { return v >= 0 ? int(v + 0.5) : int(v - 0.5); }

private:
    static constexpr int kGrowRatioRounds = 8;
    // A growing item's advance scaled by its gap-drag value stays within its
    // min and max (or its plain length, where that lies outside them).
    static double limitScaledAdvance(double scaled, double plainAdvance, const Range& main, int spacing) {
        const double plain = plainAdvance - spacing;
        const double lo = std::min(double(main.min), plain) + spacing;
        const double hi = std::max(double(main.max), plain) + spacing;
        return std::clamp(scaled, lo, std::max(lo, hi));
    }
    // The ratio by which the growing items' weighted advances are scaled so
    // that, each kept within its limits, they still add up to growSum.
    template <class Action, class It>
    static double limitedGrowRatio(Action& action, It begin, It end, const Params& params, const SizeInfo& measured,
                                   double growSum, double ratio);
    static bool equalDistribution(const Params& p) {
        return p.distribution == LayoutDistribution::Equal || p.distribution == LayoutDistribution::EqualAvailable;
    }
    static void finishTotals(const Params& params, int count, SizeInfo& info);
    static void addToTotals(const Item& item, const Params& params, SizeInfo& info);
    // The main range an item is sized with: its own, or the run's largest
    // for the equal distributions.
    static Range sizingRange(const Item& item, const Params& params, const SizeInfo& info) {
        return equalDistribution(params) ? Range{info.maxMainMin, info.maxMainPref, info.maxMainMax} : item.main;
    }
    template <class Action, class It> static Item measure(Action& action, It it, const Params& params) {
        return makeItem(action.measure(it, params.sizeConstraints), action.gravity(it), action.gapDragValue(it),
                        params);
    }
    // Actions that want it learn how far each item moved the run on.
    template <class Action, class It> static void reportAdvance(Action& action, It it, double advance) {
        if constexpr (requires { action.advance(it, advance); }) action.advance(it, advance);
    }
    // Second measurement for items whose cross size follows their main length.
    template <class Action, class It>
    static void refineItem(Action& action, It it, int len, const Params& params, Item& item) {
        if (item.dependency & 2) raiseCross(item, action.measure(it, mainConstraints(len, params)), params);
    }
};

template <class Action, class It>
void LayoutProcessor::calcPrefSize(Action& action, It begin, It end, const Params& params, SizeInfo& info) {
    int count = 0;
    for (It it = begin; it != end; ++it) {
        if (!action.takesPart(it)) continue;
        addToTotals(measure(action, it, params), params, info);
        ++count;
    }
    finishTotals(params, count, info);
}

template <class Action, class It>
int LayoutProcessor::performLayout(Action& action, It begin, It end, const ZRWidget* box,
                                   const qk::RectT<int>& rect, const Params& params, SizeInfo& info) {
    const int start = rect.x + alignmentOffset(params, info.used, box);
    if (params.gapDrag != LayoutGapDrag::Adaptive) {
        int pos = start;
        for (It it = begin; it != end; ++it) {
            if (!action.takesPart(it)) continue;
            Item item = measure(action, it, params);
            const int len = calcChildWidth(sizingRange(item, params, info), item.gravity, params, info);
            refineItem(action, it, len, params, item);
            action.place(it, placeCross(item, pos, len, rect, params));
            reportAdvance(action, it, len);
            pos += len + params.spacing;
        }
        return pos - start - params.spacing;
    }

    // Adaptive gap dragging: growing items share their plain combined length
    // in proportion to length times their gap-drag value.
    SizeInfo second = info;
    int total = 0;
    double growSum = 0, scaledSum = 0;
    for (It it = begin; it != end; ++it) {
        if (!action.takesPart(it)) continue;
        const Item item = measure(action, it, params);
        const int adv = calcChildWidth(sizingRange(item, params, info), item.gravity, params, info) + params.spacing;
        total += adv;
        if (item.grows) {
            growSum += adv;
            scaledSum += adv * action.gapDragValue(it);
        }
    }
    double ratio = scaledSum >= 0.001 && growSum > 0 ? growSum / scaledSum : 1.0;
    ratio = limitedGrowRatio(action, begin, end, params, second, growSum, ratio);
    double x = start;
    for (It it = begin; it != end; ++it) {
        if (!action.takesPart(it)) continue;
        Item item = measure(action, it, params);
        const Range range = sizingRange(item, params, second);
        double adv = calcChildWidth(range, item.gravity, params, second) + params.spacing;
        if (item.grows) adv = limitScaledAdvance(adv * action.gapDragValue(it) * ratio, adv, range, params.spacing);
        const int itemStart = roundHalfAway(x);
        x += adv;
        const int len = roundHalfAway(x) - (itemStart + params.spacing);
        refineItem(action, it, len, params, item);
        action.place(it, placeCross(item, itemStart, len, rect, params));
        reportAdvance(action, it, adv);
    }
    return total - params.spacing;
}

template <class Action, class It>
double LayoutProcessor::limitedGrowRatio(Action& action, It begin, It end, const Params& params,
                                         const SizeInfo& measured, double growSum, double ratio) {
    // The items that hit a limit keep it; the others share what is left.
    // The sum of limited advances grows with the ratio, so a few rounds
    // settle it; the limit itself is applied whatever the last round gives.
    for (int round = 0; round < kGrowRatioRounds; ++round) {
        SizeInfo pools = measured;
        double limitedSum = 0, freeWeight = 0;
        bool limited = false;
        for (It it = begin; it != end; ++it) {
            if (!action.takesPart(it)) continue;
            const Item item = measure(action, it, params);
            const Range range = sizingRange(item, params, pools);
            const double adv = calcChildWidth(range, item.gravity, params, pools) + params.spacing;
            if (!item.grows) continue;
            const double weight = adv * action.gapDragValue(it);
            const double scaled = weight * ratio;
            const double kept = limitScaledAdvance(scaled, adv, range, params.spacing);
            if (kept != scaled) {
                limitedSum += kept;
                limited = true;
            } else {
                freeWeight += weight;
            }
        }
        if (!limited || freeWeight < 0.001) return ratio;
        const double next = std::max(0.0, growSum - limitedSum) / freeWeight;
        if (next == ratio) return ratio;
        ratio = next;
    }
    return ratio;
}

template <class Action, class It>
void LayoutProcessor::refineCrossForMainConstrained(Action& action, It begin, It end, const Params& params,
                                                    SizeInfo& info) {
    SizeInfo lengths = info;
    for (It it = begin; it != end; ++it) {
        if (!action.takesPart(it)) continue;
        Item item = measure(action, it, params);
        const int len = calcChildWidth(sizingRange(item, params, lengths), item.gravity, params, lengths);
        if (!(item.dependency & 2)) continue;
        refineItem(action, it, len, params, item);
        info.maxCrossMin = std::max(info.maxCrossMin, item.cross.min);
        info.maxCrossPref = std::max(info.maxCrossPref, item.cross.pref);
        info.maxCrossMax = std::max(info.maxCrossMax, item.crossMaxEffective);
    }
}

} // namespace zr
