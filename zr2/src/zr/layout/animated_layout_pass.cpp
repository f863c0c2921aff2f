/*
 * Measures and places the children of a box while some of them are appearing or disappearing. Each
 * animating child counts by its expansion, a weight that scales its length together with its gap,
 * so the box changes size gradually. calPrefSizeAnimated fills the size information, with a
 * separate path for the equal distributions, and performLayoutAnimated then places children from
 * the lengths held per slot in the animation processor. Sums stay in double and are rounded late,
 * so that fractions are not lost child by child.
 */
#include "zr/layout/layout_processor.h"
#include "zr/layout/widget_animation_layout.h"
#include "zr/layout/widget_layout_action.h"
#include "zr/layout/zr_box_layout.h"

#include <algorithm>

namespace zr {

namespace {

using Item = LayoutProcessor::Item;
using Params = LayoutProcessor::Params;

double lerp(double a, double b, double w) {
    return a + (b - a) * w;
}

int roundHalfAway(double v) {
    return LayoutProcessor::roundHalfAway(v);
}

Item measureChild(ZRWidget* child, const WidgetAnimationLayout& layout, const Params& params) {
    return LayoutProcessor::makeItem(child->getPreferredSize(params.sizeConstraints), int(child->getGravity()),
                                     layout.getGapDragScale(child), params);
}

// One cross metric of a group of animating children: the value whose weight
// by expansion is the largest seen.
struct WeightedPeak {
    // The value and its expansion are kept apart, because blendFrom needs the expansion as its
    // blending weight.
    double value = 0, weight = 0;
    bool set = false;

    void offer(double v, double e) {
        // Compares the products, not the values: 100 at expansion 0.2 scores 20 and loses to 40 at
        // 0.8, which scores 32. With a static base of 30 that winner blends to 38. The first offer
        // is taken even when its product is zero.
        if (!set || v * e > value * weight) *this = {v, e, true};
    }
    // The static maximum blended towards the peak by its weight.
    double blendFrom(double base) const { return set ? lerp(base, value, weight) : base; }
};

// Cross sizes of the static children and of the two animating groups.
struct CrossBlend {
    // These start at zero, so with no static child the groups blend up from nothing.
    double staticMin = 0, staticPref = 0, staticMax = 0;
    WeightedPeak groupMin[2], groupPref[2], groupMax[2]; // 0 other, 1 contracting

    // Static children count in full, by plain maximum.
    void addStatic(const Item& item) {
        staticMin = std::max(staticMin, double(item.cross.min));
        staticPref = std::max(staticPref, double(item.cross.pref));
        staticMax = std::max(staticMax, double(item.crossMaxEffective));
    }
    void addAnimating(const Item& item, double e, bool contracting) {
        const int g = contracting ? 1 : 0;
        groupMin[g].offer(item.cross.min, e);
        groupPref[g].offer(item.cross.pref, e);
        groupMax[g].offer(item.crossMaxEffective, e);
    }
    // Taking the base into the maximum means an animating child can raise the cross size but not
    // lower it: a base of 50 with a peak of 20 at 0.5 blends to 35, and 50 is kept.
    static double blended(double base, const WeightedPeak (&groups)[2]) {
        return std::max({base, groups[1].blendFrom(base), groups[0].blendFrom(base)});
    }
    // Minimum and maximum are blended independently of the preferred size, so they are clamped
    // here to keep minimum <= preferred <= maximum.
    void finish(LayoutProcessor::SizeInfo& info) const {
        const double crossMin = blended(staticMin, groupMin);
        const double crossPref = blended(staticPref, groupPref);
        const double crossMax = blended(staticMax, groupMax);
        info.maxCrossMin = roundHalfAway(std::min(crossPref, crossMin));
        info.maxCrossPref = roundHalfAway(crossPref);
        info.maxCrossMax = roundHalfAway(std::max(crossPref, crossMax));
    }
};

struct MainSums {
    double min = 0, pref = 0, max = 0, grow = 0, shrink = 0;
};

// At most one of excess and spare is above zero. The used length includes growth only for
// distributions that fill: a preferred sum of 300 in 400 with a grow pool of 60 uses 360,
// otherwise 300.
void finishSums(const MainSums& sums, const Params& params, LayoutProcessor::SizeInfo& info) {
    info.sumMin = roundHalfAway(sums.min);
    info.sumPref = roundHalfAway(sums.pref);
    info.sumMax = roundHalfAway(sums.max);
    info.growPool = roundHalfAway(sums.grow);
    info.shrinkPool = roundHalfAway(sums.shrink);
    info.excess = std::max(0, info.sumPref - params.availMain);
    info.spare = std::max(0, params.availMain - info.sumPref);
    const bool fills =
        params.distribution != LayoutDistribution::Preferred && params.distribution != LayoutDistribution::Equal;
    info.used = info.sumPref + (fills ? std::min(info.spare, info.growPool) : 0);
}

// Takes the cross sizes unweighted, so in the equal distributions an animating child counts with
// its whole cross size.
void raiseCrossMaxima(const Item& item, LayoutProcessor::SizeInfo& info) {
    info.maxCrossMin = std::max(info.maxCrossMin, item.cross.min);
    info.maxCrossPref = std::max(info.maxCrossPref, item.cross.pref);
    info.maxCrossMax = std::max(info.maxCrossMax, item.crossMaxEffective);
}

// The equal distributions: one shared main size, the animating children
// folded in by their expansion.
void measureEqual(WidgetRunIterator first, WidgetRunIterator last, const WidgetAnimationLayout& layout,
                  const Params& params, LayoutProcessor::SizeInfo& info) {
    double maxMin = 0, maxPref = 0, maxMax = 0, count = 0;
    bool visited = false;
    for (WidgetRunIterator it = first; it != last; ++it) {
        ZRWidget* child = *it;
        if (child->getVisibility() == Visibility::Gone) continue;
        visited = true;
        const Item item = measureChild(child, layout, params);
        info.dependency |= item.dependency;
        // Animating children are left to the second loop, which needs the static maxima complete
        // before it blends towards them. Their dependency has already been recorded above.
        if (layout.isWidgetAnimating(child)) continue;
        maxMin = std::max(maxMin, double(item.main.min));
        maxPref = std::max(maxPref, double(item.main.pref));
        maxMax = std::max(maxMax, double(item.main.max));
        raiseCrossMaxima(item, info);
        count += 1;
    }
    const LayoutAnimationProcessor& p = layout.processor;
    // Each child pulls the shared size from its current maximum by its expansion, and adds that
    // expansion to the count. With a static maximum of 100, a child of 160 at 0.5 makes the shared
    // preferred size 130, and two static children become a count of 2.5.
    for (int32_t a : p.order) {
        const LayoutAnimationProcessor::Animation& anim = p.animations[size_t(a)];
        if (anim.slot < 0) continue;
        ZRWidget* child = p.refs[size_t(anim.slot)].widget;
        if (child == nullptr) continue;
        double e = 1.0;
        layout.isWidgetAnimating(child, e);
        const Item item = measureChild(child, layout, params);
        raiseCrossMaxima(item, info);
        maxMin = std::max(maxMin, lerp(maxMin, item.main.min, e));
        maxPref = std::max(maxPref, lerp(maxPref, item.main.pref, e));
        maxMax = std::max(maxMax, lerp(maxMax, item.main.max, e));
        count += e;
    }
    // With every child gone, info keeps whatever the caller put in it.
    if (!visited) return;
    const double sp = params.spacing;
    // Keeps the shared minimum at or below the preferred size and the shared maximum at or above
    // it.
    const double r = std::min(maxPref, maxMin), effMax = std::max(maxPref, maxMax);
    info.maxMainMin = roundHalfAway(r);
    info.maxMainPref = roundHalfAway(maxPref);
    info.maxMainMax = roundHalfAway(effMax);
    MainSums sums;
    sums.shrink = std::max(maxPref - r, 0.0) * count;
    // Each child may grow towards the whole available length, capped by the shared maximum:
    // preferred 50, available 200 and maximum 120 give 70 per child. The +1 leaves one pixel of
    // growth when the preferred size already fills the space, if the maximum allows it.
    if (params.distribution == LayoutDistribution::EqualAvailable)
        sums.grow = std::max(std::min(std::max(double(params.availMain), maxPref + 1), effMax) - maxPref, 0.0) * count;
    // Every child carries one gap and the surplus one comes off: a count of 2.5 at size 130 with
    // spacing 10 gives 2.5 * 140 - 10 = 340.
    sums.pref = count * (maxPref + sp) - sp;
    sums.min = (r + sp) * count - sp;
    sums.max = (effMax + sp) * count - sp;
    finishSums(sums, params, info);
}

} // namespace

void LayoutProcessor::calPrefSizeAnimated(WidgetRunIterator first, WidgetRunIterator last,
                                          const WidgetAnimationLayout& layout, const Params& params, SizeInfo& info) {
    if (equalDistribution(params)) {
        measureEqual(first, last, layout, params, info);
        return;
    }
    const double sp = params.spacing;
    CrossBlend cross;
    MainSums sums;
    bool visited = false;
    for (WidgetRunIterator it = first; it != last; ++it) {
        ZRWidget* child = *it;
        if (child->getVisibility() == Visibility::Gone) continue;
        visited = true;
        const Item item = measureChild(child, layout, params);
        info.dependency |= item.dependency;
        bool contracting = false;
        double e = 1.0;
        if (layout.isWidgetAnimating(child, contracting, e))
            cross.addAnimating(item, e, contracting);
        else
            cross.addStatic(item);
        sums.grow += growRoom(item.main, item.grows, params);
        sums.shrink += std::max(0, item.main.pref - item.main.min);
        // The gap is weighted along with the child, so it opens and closes smoothly. A static 100
        // and a child of 60 at 0.5 with spacing 10 give 110 + 35 - 10 = 135.
        sums.min += e * (item.main.min + sp);
        sums.pref += e * (item.main.pref + sp);
        sums.max += e * (item.main.max + sp);
    }
    if (!visited) return;
    cross.finish(info);
    sums.pref -= sp;
    // Compared after the surplus gap has been taken off the preferred sum, so both sides are on
    // the same footing.
    sums.min = std::min(sums.pref, sums.min - sp);
    sums.max = std::max(sums.pref, sums.max - sp);
    finishSums(sums, params, info);
}

// Places the children along the main axis from the slot lengths, which include the gap after each
// child. The lengths must already be computed when this runs.
void LayoutProcessor::performLayoutAnimated(ZRBoxLayout* box, const qk::RectT<int>& rect, const Params& params,
                                            int used, const WidgetAnimationLayout& layout) {
    const LayoutAnimationProcessor& p = layout.processor;
    const double sp = params.spacing;
    // Adaptive gap dragging: the growing children share their combined
    // length by length times gap-drag value.
    double factor = 1.0;
    if (params.gapDrag == LayoutGapDrag::Adaptive) {
        double sum = 0, weighted = 0;
        for (size_t s = 0; s < p.refs.size() && s < p.prefs.size(); ++s) {
            if (p.refs[s].collapsed || !LayoutAnimationProcessor::takesFreeSpace(p.prefs[s], params)) continue;
            sum += p.sizes[s];
            weighted += p.sizes[s] * p.refs[s].gapDragScale;
        }
        // Dividing by the weighted sum keeps the combined length unchanged: two lengths of 100
        // with scales 1 and 0.5 give 200 / 150, so they become about 133.3 and 66.7. A weighted
        // sum near zero leaves the factor at 1 instead of blowing it up.
        if (weighted >= 0.001 && sum > 0) factor = sum / weighted;
    }
    double f = rect.x + alignmentOffset(params, used, box);
    for (ZRWidget* child = box->getFirstNonCollapsedWidget(); child != nullptr;
         child = box->getNextNonCollapsedWidget(child)) {
        const int32_t slot = layout.getWidgetSlot(child);
        // A child the processor has no slot for keeps its previous rectangle.
        if (slot < 0) continue;
        const Item item = measureChild(child, layout, params);
        double advance = p.sizes[size_t(slot)];
        if (params.gapDrag == LayoutGapDrag::Adaptive && item.grows)
            advance *= factor * p.refs[size_t(slot)].gapDragScale;
        // Both edges are rounded from the running position, so rounding errors do not add up.
        // Three advances of 33.4 without spacing start at 0, 33 and 67 and have lengths 33, 34 and
        // 33.
        const int pos = roundHalfAway(f);
        f += advance;
        const int len = roundHalfAway(f) - pos - int(sp);
        child->setOuterRect(placeCross(item, pos, len, rect, params));
    }
}

} // namespace zr
