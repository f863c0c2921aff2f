/*
 * Measures and places the children of a flex box. Both jobs start from collectItems, which turns
 * the children into a flat list of main-axis and cross-axis sizes, so one path serves rows and
 * columns. Layout splits that list into lines if wrapping is on, sizes and positions the items,
 * and hands the result to the widgets in placeItems. Measuring runs the same distribution only
 * when the content exceeds the main constraint, and then asks the children again for their cross
 * sizes.
 */
#include "zr/layout/zr_flex_box.h"

#include <algorithm>

namespace zr {
namespace {

// FlexAlignSelf has Auto on top of the container's alignments, so its other values sit one higher:
// self value 3 becomes FlexAlignItems 2. Both enums must keep the same order for the cast to hold.
FlexAlignItems effectiveAlign(FlexAlignSelf self, FlexAlignItems fallback) {
    return self == FlexAlignSelf::Auto ? fallback : FlexAlignItems(int(self) - 1);
}

// The constraint of the content box: padding taken off, unbounded kept.
uint16_t contentConstraint(int constraint, int padding) {
    if (constraint >= SizeConstraints::kNone)
        return SizeConstraints::kNone;
    // Padding larger than the constraint gives 0, since a negative number would wrap to a huge
    // uint16_t: 10 with 24 of padding is 0, while 500 with 20 is 480.
    const int inner = std::max(constraint - padding, 0);
    return uint16_t(inner > 29999 ? SizeConstraints::kNone : inner);
}

} // namespace

void ZRFlexBox::collectItems(SizeConstraints constraints, bool forLayout, FlexItemList& items) {
    const bool horizontal = isMainAxisHorizontal();
    for (ZRWidget* child = getFirstChild(); child; child = child->getNextSibling()) {
        // A Gone child yields no item, so it takes up no gap and no place in a line either.
        if (child->getVisibility() == Visibility::Gone)
            continue;
        const PreferredSize pref = child->getPreferredSize(constraints);
        FlexItemCalc item;
        item.widget = child;
        item.grow = getFlexGrow(child);
        item.shrink = getFlexShrink(child);
        item.mainMin = horizontal ? pref.minWidth : pref.minHeight;
        item.mainMax = horizontal ? pref.maxWidth : pref.maxHeight;
        item.crossSize = horizontal ? pref.prefHeight : pref.prefWidth;
        item.crossMin = horizontal ? pref.minHeight : pref.minWidth;
        int basis = getFlexBasis(child);
        // A negative basis selects the child's preferred main size. An explicit one gets the outer
        // insets added for layout, because placeItems passes the main size to setOuterRect: 100
        // with insets of 5 on both sides becomes 110.
        if (basis < 0) {
            basis = horizontal ? pref.prefWidth : pref.prefHeight;
        } else if (forLayout) {
            const qk::EdgeInset outer = child->getOuterInset();
            basis += horizontal ? outer.left + outer.right : outer.top + outer.bottom;
        }
        // Keeps the base within the child's limits: with a minimum of 40 and a maximum of 120, a
        // basis of 10 gives 40 and one of 200 gives 120.
        item.flexBase = basis > item.mainMax ? item.mainMax : std::max(basis, item.mainMin);
        item.mainSize = item.flexBase;
        item.order = int16_t(getOrder(child));
        item.alignSelf = getAlignSelf(child);
        items.push_back(item);
    }
    // The sort must be stable so that children of equal order stay in sibling order. It comes
    // before line breaking, so order also decides which line a child lands on.
    if (forLayout && std::any_of(items.begin(), items.end(), [](const FlexItemCalc& i) { return i.order != 0; }))
        std::stable_sort(items.begin(), items.end(),
                         [](const FlexItemCalc& a, const FlexItemCalc& b) { return a.order < b.order; });
}

void ZRFlexBox::layoutChildren(SizeConstraints constraints) {
    const qk::RectT<int> box = getPaddingRect();
    const bool horizontal = isMainAxisHorizontal();
    const int availMain = horizontal ? box.w : box.h, availCross = horizontal ? box.h : box.w;
    const int mainGapPx = scaledGap(mainGap), crossGapPx = scaledGap(crossGap);

    FlexItemList items;
    collectItems(constraints, true, items);
    if (items.empty())
        return;

    if (getWrap() == FlexWrap::NoWrap) {
        // A single line spans the whole cross extent, so items align against availCross from
        // position 0 and align-content plays no part.
        distributeMainAxis(items.data(), int(items.size()), availMain, mainGapPx);
        justifyFlexLine(items.data(), int(items.size()), availMain, mainGapPx, getJustifyContent());
        for (FlexItemCalc& item : items)
            alignFlexItem(item, 0, availCross, effectiveAlign(item.alignSelf, getAlignItems()));
    } else {
        FlexLineList lines = breakFlexLines(items, availMain, mainGapPx);
        for (FlexLine& line : lines) {
            FlexItemCalc* first = items.data() + line.first;
            distributeMainAxis(first, line.count, availMain, mainGapPx);
            justifyFlexLine(first, line.count, availMain, mainGapPx, getJustifyContent());
            for (int i = 0; i < line.count; ++i)
                line.crossSize = std::max(line.crossSize, first[i].crossSize);
        }
        // Needs the cross size of every line, so it waits for the loop above to finish; items are
        // then aligned inside their own line.
        alignFlexLines(lines, availCross, crossGapPx, getAlignContent(), getWrap() == FlexWrap::WrapReverse);
        for (const FlexLine& line : lines)
            for (int i = line.first; i < line.first + line.count; ++i)
                alignFlexItem(items[size_t(i)], line.crossPos, line.crossSize,
                              effectiveAlign(items[size_t(i)].alignSelf, getAlignItems()));
    }
    placeItems(items, box);
}

void ZRFlexBox::placeItems(FlexItemList& items, const qk::RectT<int>& box) {
    const bool horizontal = isMainAxisHorizontal();
    // Reversed directions are the odd enum values. Mirroring happens only here, so earlier steps
    // count from the unreversed start: in 300 pixels, an item at 0 with size 80 ends up at 220.
    const bool reversed = (int(getDirection()) & 1) != 0;
    const int availMain = horizontal ? box.w : box.h;
    for (const FlexItemCalc& item : items) {
        const int mainStart = reversed ? availMain - (item.mainPos + item.mainSize) : item.mainPos;
        if (horizontal)
            item.widget->setOuterRect({box.x + mainStart, box.y + item.crossPos, item.mainSize, item.crossSize});
        else
            item.widget->setOuterRect({box.x + item.crossPos, box.y + mainStart, item.crossSize, item.mainSize});
    }
}

PreferredSize ZRFlexBox::onCalculatePreferredContentSize(SizeConstraints constraints) {
    const bool horizontal = isMainAxisHorizontal();
    const bool wrapping = getWrap() != FlexWrap::NoWrap;
    const SizeConstraints content{contentConstraint(constraints.width, padding.left + padding.right),
                                  contentConstraint(constraints.height, padding.top + padding.bottom)};
    const int mainConstraint = horizontal ? content.width : content.height;

    FlexItemList items;
    collectItems(content, false, items);
    int sumMin = 0, maxMin = 0, sumBase = 0, prefCross = 0, minCross = 0, maxCross = 0;
    uint32_t flags = 0;
    for (const FlexItemCalc& item : items) {
        const PreferredSize& pref = item.widget->getPreferredSize(content);
        sumMin += item.mainMin;
        maxMin = std::max(maxMin, item.mainMin);
        sumBase += item.flexBase;
        prefCross = std::max(prefCross, item.crossSize);
        minCross = std::max(minCross, item.crossMin);
        maxCross = std::max(maxCross, horizontal ? pref.maxHeight : pref.maxWidth);
        flags |= pref.dependency;
    }
    const int mainGapPx = scaledGap(mainGap), crossGapPx = scaledGap(crossGap);
    const int count = int(items.size());
    // Items with bases 100 and 60, minimums 30 and 50 and a gap of 10 prefer 170. Their minimum is
    // 90 on one line but 50 when wrapping, since each can then take its own line.
    const int mainGaps = count >= 2 ? mainGapPx * (count - 1) : 0;
    const int prefMain = mainGaps + sumBase;
    const int minMain = wrapping ? maxMin : mainGaps + sumMin;

    // The cross sizes of items re-measured at their distributed main sizes.
    const auto remeasure = [&](FlexItemCalc* first, int n, int& linePref, int& lineMin) {
        for (int i = 0; i < n; ++i) {
            // Both clamps keep the size within what a uint16_t constraint can carry. The cross
            // constraint stays that of the content box.
            const int main = std::min(first[i].mainSize, int(SizeConstraints::kNone));
            SizeConstraints c = content;
            (horizontal ? c.width : c.height) = uint16_t(std::max(main, 0));
            const PreferredSize p = first[i].widget->getPreferredSize(c);
            linePref = std::max(linePref, horizontal ? p.prefHeight : p.prefWidth);
            lineMin = std::max(lineMin, first[i].crossMin);
        }
    };
    // Without a bound, or when everything fits, the first measurement stands. An empty box is
    // never squeezed, as its prefMain is 0.
    const bool squeezed = mainConstraint < SizeConstraints::kNone && mainConstraint < prefMain;
    if (wrapping) {
        flags |= horizontal ? 2u : 1u;
        if (squeezed) {
            FlexLineList lines = breakFlexLines(items, mainConstraint, mainGapPx);
            int sumPref = 0, sumLineMin = 0;
            for (const FlexLine& line : lines) {
                FlexItemCalc* first = items.data() + line.first;
                distributeMainAxis(first, line.count, mainConstraint, mainGapPx);
                int linePref = 0, lineMin = 0;
                remeasure(first, line.count, linePref, lineMin);
                sumPref += linePref;
                sumLineMin += lineMin;
            }
            const int crossGaps = crossGapPx * (int(lines.size()) - 1);
            // Lines stack, so their cross sizes add up: lines of 40 and 30 with a gap of 8 need
            // 78. The largest single item stays as the lower bound.
            prefCross = std::max(sumPref + crossGaps, prefCross);
            minCross = std::max(sumLineMin + crossGaps, minCross);
        }
    } else if (squeezed && count > 0) {
        distributeMainAxis(items.data(), count, mainConstraint, mainGapPx);
        int linePref = 0, lineMin = 0;
        remeasure(items.data(), count, linePref, lineMin);
        prefCross = std::max(linePref, prefCross);
    }

    const int prefMainOut = std::max(minMain, prefMain);
    const int prefCrossOut = std::max(minCross, prefCross);
    PreferredSize result;
    // These names treat the main axis as horizontal; in a column box minW, prefW and maxW refer to
    // the height fields.
    int& minW = horizontal ? result.minWidth : result.minHeight;
    int& prefW = horizontal ? result.prefWidth : result.prefHeight;
    int& maxW = horizontal ? result.maxWidth : result.maxHeight;
    int& minH = horizontal ? result.minHeight : result.minWidth;
    int& prefH = horizontal ? result.prefHeight : result.prefWidth;
    int& maxH = horizontal ? result.maxHeight : result.maxWidth;
    minW = minMain;
    prefW = prefMainOut;
    maxW = std::max(prefMainOut, 10000);
    minH = minCross;
    prefH = prefCrossOut;
    maxH = std::max({prefCrossOut, maxCross, prefCross});
    result.dependency = flags;
    return result;
}

} // namespace zr
