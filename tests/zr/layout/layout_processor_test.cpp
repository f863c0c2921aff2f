/*
 * Checks how a run of items is measured and placed along and across its axis, using tables of
 * whole-pixel results. The processor sees items only through an action object; here VectorAction
 * answers from a vector and records each rectangle it is given. The helper run does the two steps
 * in their required order, calcPrefSize and then performLayout with the totals from it, while a
 * few tests call the steps themselves to look at the totals or at single items. Expected lengths
 * depend on rounding, so the order of the items in a case matters.
 */
#include "zr/layout/layout_processor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

using Rect = qk::RectT<int>;
using LP = LayoutProcessor;

// A run of plain items; height can follow the width to model wrapping text.
struct TestItem {
    PreferredSize size;
    int gravity = 0;
    double gapDrag = 0;
    bool gone = false;
    int area = 0; // when set, the height is area / width constraint
};

// Holds the items by reference, so the vector must outlive the action and keep its size while the
// action is in use.
struct VectorAction {
    std::vector<TestItem>& items;
    // Sized from items, which therefore has to be declared first. An item that is skipped keeps a
    // default Rect, and tests use that to see that it was not placed.
    std::vector<Rect> rects = std::vector<Rect>(items.size());

    bool takesPart(int i) const { return !items[size_t(i)].gone; }
    int gravity(int i) const { return items[size_t(i)].gravity; }
    PreferredSize measure(int i, SizeConstraints c) const {
        PreferredSize s = items[size_t(i)].size;
        if (const int area = items[size_t(i)].area) {
            // Without a width constraint the preferred width is used; the lower bound of 1 keeps a
            // constraint of 0 from dividing by zero. An area of 1200 gives height 10 at width 120
            // and 40 at width 30. Minimum and preferred height become the same, the maximum stays.
            const int w = c.width == SizeConstraints::kNone ? s.prefWidth : std::max(1, int(c.width));
            s.minHeight = s.prefHeight = area / w;
        }
        return s;
    }
    double gapDragValue(int i) const { return items[size_t(i)].gapDrag; }
    void place(int i, const Rect& r) { rects[size_t(i)] = r; }
};

TestItem item(int min, int pref, int max, int gravity = 0) {
    TestItem t;
    // Width range first, then the height range 5, 10, 40 shared by all items made here, then a
    // dependency of 0.
    t.size = {min, pref, max, 5, 10, 40, 0};
    t.gravity = gravity;
    return t;
}

struct RunResult {
    std::vector<Rect> rects;
    int returned = 0;
    LP::SizeInfo info;
};

RunResult run(std::vector<TestItem> items, const LP::Params& params, Rect rect) {
    VectorAction action{items};
    RunResult r;
    LP::calcPrefSize(action, 0, int(items.size()), params, r.info);
    // The layout gets its own copy, so the result keeps the totals exactly as measuring left them.
    LP::SizeInfo measured = r.info;
    r.returned = LP::performLayout(action, 0, int(items.size()), nullptr, rect, params, measured);
    r.rects = action.rects;
    return r;
}

// Reads the width, so it gives main lengths only for a horizontal run.
std::vector<int> mainLengths(const RunResult& r) {
    std::vector<int> out;
    for (const Rect& rect : r.rects) out.push_back(rect.w);
    return out;
}
std::vector<int> mainPositions(const RunResult& r) {
    std::vector<int> out;
    for (const Rect& rect : r.rects) out.push_back(rect.x);
    return out;
}

LP::Params params(LayoutDistribution d, int avail, int spacing = 0) {
    LP::Params p;
    p.distribution = d;
    p.availMain = avail;
    p.spacing = spacing;
    // The constraint is unsigned 16 bit: -20 would wrap to 65516, so it is held at 0, while
    // availMain keeps the negative value.
    p.sizeConstraints = {uint16_t(std::max(avail, 0)), 100};
    return p;
}

// Gravity is a set of bits: 1 and 2 are the two horizontal sides, 4 is top and 8 is bottom. An
// item grows or stretches along an axis when both bits of that axis are set.
constexpr int kAll = 15, kLeftRight = 3;

struct MainCase {
    const char* name;
    LP::Params params;
    std::vector<TestItem> items;
    std::vector<int> lengths;
    std::vector<int> positions;
    int returned;
};

LP::Params squeezed(LP::Params p) {
    p.squeeze = true;
    return p;
}
LP::Params aligned(LP::Params p, MainAxisAlign a) {
    p.mainAxisAlign = a;
    return p;
}

// The room to grow ends at the available length, even when the item's max is larger. In the first
// case the rooms are 90 and 70 and the spare is 60: the first item gets 60 * 90 / 160 = 33.75,
// rounded to 34, and the second the 26 left over. Thirds work the same way: 33, then half of 67
// rounded to 34, then 33. The lengths thus add up to the space exactly.
TEST(LayoutProcessorMain, LengthsAndPositions) {
    const MainCase cases[] = {
        // Growth shares are relative to the room left, so the rounding lands on later items.
        {"available shares room", params(LayoutDistribution::Available, 100),
         {item(0, 10, 10000), item(0, 30, 10000)}, {44, 56}, {0, 44}, 100},
        {"fractional thirds", params(LayoutDistribution::Available, 100),
         {item(0, 0, 10000), item(0, 0, 10000), item(0, 0, 10000)}, {33, 34, 33}, {0, 33, 67}, 100},
        // Rooms 10 and 90 split the spare 80 in proportion, not first come.
        {"growth in proportion to room", params(LayoutDistribution::Available, 100),
         {item(0, 10, 20), item(0, 10, 10000)}, {18, 82}, {0, 18}, 100},
        {"preferred keeps lengths", params(LayoutDistribution::Preferred, 100),
         {item(0, 20, 10000), item(0, 30, 10000)}, {20, 30}, {0, 20}, 50},
        {"preferred end aligned", aligned(params(LayoutDistribution::Preferred, 100), MainAxisAlign::End),
         {item(0, 20, 10000), item(0, 30, 10000)}, {20, 30}, {50, 70}, 50},
        {"odd free centre truncates", aligned(params(LayoutDistribution::Preferred, 101), MainAxisAlign::Center),
         {item(0, 20, 10000), item(0, 30, 10000)}, {20, 30}, {25, 45}, 50},
        {"parent centre without box", aligned(params(LayoutDistribution::Preferred, 100), MainAxisAlign::ParentCenter),
         {item(0, 20, 10000)}, {20}, {40}, 20},
        {"gravity: only both-sided grows", params(LayoutDistribution::Gravity, 100),
         {item(0, 20, 10000, kLeftRight), item(0, 30, 10000, 1)}, {70, 30}, {0, 70}, 100},
        {"spacing between items", params(LayoutDistribution::Preferred, 100, 5),
         {item(0, 20, 10000), item(0, 30, 10000), item(0, 10, 10000)}, {20, 30, 10}, {0, 25, 60}, 70},
        {"shrink proportional to room", params(LayoutDistribution::Preferred, 50),
         {item(10, 40, 100), item(20, 40, 100)}, {22, 28}, {0, 22}, 50},
        {"over-constrained stops at min", params(LayoutDistribution::Available, 20),
         {item(15, 40, 100), item(15, 40, 100)}, {15, 15}, {0, 15}, 30},
        {"squeeze below min", squeezed(params(LayoutDistribution::Preferred, 10)),
         {item(20, 20, 100), item(20, 20, 100)}, {5, 5}, {0, 5}, 10},
        {"squeeze proportional to min", squeezed(params(LayoutDistribution::Preferred, 30)),
         {item(10, 10, 100), item(30, 30, 100)}, {7, 23}, {0, 7}, 30},
        {"equal takes largest pref", params(LayoutDistribution::Equal, 300),
         {item(0, 20, 10000), item(0, 50, 10000), item(0, 30, 10000)}, {50, 50, 50}, {0, 50, 100}, 150},
        {"equal-available grows all", params(LayoutDistribution::EqualAvailable, 160),
         {item(0, 20, 10000), item(0, 50, 10000)}, {80, 80}, {0, 80}, 160},
        {"equal is never squeezed", squeezed(params(LayoutDistribution::Equal, 10)),
         {item(20, 20, 100), item(10, 10, 100)}, {20, 20}, {0, 20}, 40},
        {"zero space: growers stay preferred", params(LayoutDistribution::Available, 0),
         {item(10, 10, 10000), item(0, 0, 10000)}, {10, 0}, {0, 10}, 10},
        {"zero space shrinks to min", params(LayoutDistribution::Available, 0),
         {item(0, 10, 10000), item(4, 10, 10000)}, {0, 4}, {0, 0}, 4},
        {"negative space shrinks to min", params(LayoutDistribution::Preferred, -20),
         {item(5, 30, 100), item(5, 30, 100)}, {5, 5}, {0, 5}, 10},
    };
    // Shrinking mirrors growth: 80 preferred in 50 lacks 30, and with rooms of 30 and 20 above the
    // minimum the first item gives up 18 and the second 12. Once all stand at their minimum the
    // run overflows, and the returned length says so: 30 for a space of 20. Only squeeze goes
    // below the minimum, and not under an equal distribution.
    for (const MainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run(c.items, c.params, {0, 0, c.params.availMain, 100});
        EXPECT_EQ(mainLengths(r), c.lengths);
        EXPECT_EQ(mainPositions(r), c.positions);
        EXPECT_EQ(r.returned, c.returned);
    }
}

TEST(LayoutProcessorMain, TotalsOfAMeasuredRun) {
    std::vector<TestItem> items = {item(5, 20, 100, kAll), item(10, 30, 10000)};
    items[1].size.prefHeight = 25;
    VectorAction action{items};
    LP::SizeInfo info;
    LP::calcPrefSize(action, 0, 2, params(LayoutDistribution::Gravity, 80, 4), info);
    EXPECT_EQ(info.sumMin, 19);
    EXPECT_EQ(info.sumPref, 54);
    EXPECT_EQ(info.sumMax, 10104);
    EXPECT_EQ(info.maxCrossMin, 5);
    EXPECT_EQ(info.maxCrossPref, 25);
    EXPECT_EQ(info.maxCrossMax, 40); // the stretching item counts with its max
    // Only the item with both horizontal sides grows. Its max of 100 is capped at the 80
    // available, which leaves 80 - 20 = 60.
    EXPECT_EQ(info.growPool, 60);
    // Both items can shrink, whatever their gravity: 15 and 20 above their minimum.
    EXPECT_EQ(info.shrinkPool, 35);
    EXPECT_EQ(info.spare, 26);
    // The spare 26 fits into the grow pool, so the run fills all 80.
    EXPECT_EQ(info.used, 80);
}

TEST(LayoutProcessorMain, EmptyRunAndGoneItems) {
    std::vector<TestItem> none = {item(0, 20, 100), item(0, 30, 100)};
    none[0].gone = none[1].gone = true;
    const RunResult empty = run(none, params(LayoutDistribution::Available, 100, 6), {0, 0, 100, 50});
    // The layout adds up lengths with one spacing each and takes one off at the end, so an empty
    // run returns minus the spacing. The measured totals stay at 0 instead.
    EXPECT_EQ(empty.returned, -6);
    EXPECT_EQ(empty.info.sumPref, 0);
    EXPECT_EQ(empty.info.sumMin, 0);
    EXPECT_EQ(empty.info.used, 0);

    std::vector<TestItem> some = {item(0, 20, 100), item(0, 30, 100), item(0, 10, 100)};
    some[1].gone = true;
    const RunResult r = run(some, params(LayoutDistribution::Preferred, 100, 6), {10, 0, 100, 50});
    EXPECT_EQ(r.rects[0].x, 10);
    // The gone item leaves no double gap: 10 + 20 + 6 = 36. The returned length is also 36, but as
    // 20 + 6 + 10, without the start of the rectangle.
    EXPECT_EQ(r.rects[2].x, 36);
    EXPECT_EQ(r.rects[1], Rect()); // never placed
    EXPECT_EQ(r.returned, 36);
}

TEST(LayoutProcessorMain, VerticalRunUsesTopBottomGravity) {
    LP::Params p = params(LayoutDistribution::Gravity, 100);
    p.axis = LayoutAxis::Y;
    p.sizeConstraints = {50, 100};
    TestItem grows, fixed;
    grows.size = {10, 20, 40, 0, 20, 10000, 0};
    grows.gravity = 4 | 8;
    fixed.size = {10, 20, 40, 0, 30, 10000, 0};
    fixed.gravity = kLeftRight; // both sides across the axis: stretches, does not grow
    // The rectangle is given in axis terms, main length 100 first and cross length 50 second,
    // whereas sizeConstraints above stays in width and height. The placed rectangles come back in
    // ordinary x and y.
    const RunResult r = run({grows, fixed}, p, {0, 0, 100, 50});
    // The spare 100 - 50 goes to this item alone, so its height is 20 + 50. Its width stays at the
    // preferred 20, centred in 50.
    EXPECT_EQ(r.rects[0], Rect(15, 0, 20, 70));
    EXPECT_EQ(r.rects[1], Rect(5, 70, 40, 30)); // stretched to its max, centred
}

struct CrossCase {
    const char* name;
    CrossAxisSize size;
    CrossAxisAlign align;
    int gravity;
    int y, h;
};

TEST(LayoutProcessorCross, SizeAndAlignment) {
    // The item: cross min 5, preferred 10, max 40; the run is 30 high at y 100.
    const CrossCase cases[] = {
        {"preferred centred", CrossAxisSize::Preferred, CrossAxisAlign::Center, kAll, 110, 10},
        {"available capped by room", CrossAxisSize::Available, CrossAxisAlign::Start, 0, 100, 30},
        {"gravity stretches with both sides", CrossAxisSize::Gravity, CrossAxisAlign::Start, 4 | 8, 100, 30},
        {"gravity keeps pref with one side", CrossAxisSize::Gravity, CrossAxisAlign::Start, 4, 100, 10},
        {"end", CrossAxisSize::Preferred, CrossAxisAlign::End, 0, 120, 10},
        {"gravity align bottom", CrossAxisSize::Preferred, CrossAxisAlign::Gravity, 8, 120, 10},
        {"gravity align both", CrossAxisSize::Preferred, CrossAxisAlign::Gravity, 12, 110, 10},
        {"gravity align top", CrossAxisSize::Preferred, CrossAxisAlign::Gravity, 4, 100, 10},
        {"gravity align none", CrossAxisSize::Preferred, CrossAxisAlign::Gravity, 0, 100, 10},
    };
    for (const CrossCase& c : cases) {
        SCOPED_TRACE(c.name);
        LP::Params p = params(LayoutDistribution::Preferred, 50);
        p.crossAxisSize = c.size;
        p.crossAxisAlign = c.align;
        // One item in a cross room of 30 from 100: centred at 100 + (30 - 10) / 2 = 110, at the
        // end 100 + 30 - 10 = 120. Its max of 40 does not fit, so stretching stops at 30.
        const RunResult r = run({item(0, 20, 100, c.gravity)}, p, {0, 100, 50, 30});
        EXPECT_EQ(r.rects[0].y, c.y);
        EXPECT_EQ(r.rects[0].h, c.h);
    }
}

TEST(LayoutProcessorCross, DependentHeightMeasuredAtFinalWidth) {
    // 1200 square pixels: 60 wide before growing, 40 high; at 120 wide, 10 high.
    TestItem text = item(20, 60, 10000, kAll);
    // Marks the height as depending on the width.
    text.size.dependency = 2;
    text.area = 1200;
    LP::Params p = params(LayoutDistribution::Available, 120);
    // The main constraint equals the width the item will grow to, so the first measurement already
    // has the final height of 10 and not the 40 of the preferred width.
    p.sizeConstraints = {120, 80};
    p.crossAxisSize = CrossAxisSize::Preferred;
    std::vector<TestItem> items = {text};
    VectorAction action{items};
    LP::SizeInfo info;
    LP::calcPrefSize(action, 0, 1, p, info);
    EXPECT_EQ(info.dependency, 2u);
    EXPECT_EQ(info.maxCrossPref, 10); // measured at the 120 constraint
    LP::performLayout(action, 0, 1, nullptr, {0, 0, 120, 80}, p, info);
    EXPECT_EQ(action.rects[0], Rect(0, 35, 120, 10));

    // In a narrower run the second measurement at 30 wide raises the height.
    p.availMain = 30;
    LP::SizeInfo narrow;
    // The constraint is still 120 here, so this step sees height 10 although the item will be only
    // 30 wide. Only the refining step measures again at the constrained length and raises the
    // totals.
    LP::calcPrefSize(action, 0, 1, p, narrow);
    EXPECT_EQ(narrow.maxCrossPref, 10);
    LP::refineCrossForMainConstrained(action, 0, 1, p, narrow);
    EXPECT_EQ(narrow.maxCrossPref, 40);
    EXPECT_EQ(narrow.maxCrossMin, 40);
}

struct GapCase {
    const char* name;
    LayoutGapDrag mode;
    LayoutDistribution distribution;
    std::vector<double> values;
    std::vector<int> lengths;
};

TEST(LayoutProcessorGapDrag, ValuesAdjustLengths) {
    // Items: min 40 pref 50 max 100, and min 0 pref 20 max 10000; room 200.
    const GapCase cases[] = {
        {"fixed zero keeps measure", LayoutGapDrag::Fixed, LayoutDistribution::Preferred, {0, 0}, {50, 20}},
        {"fixed below half keeps measure", LayoutGapDrag::Fixed, LayoutDistribution::Preferred, {0.4, 0.4}, {50, 20}},
        {"fixed above max gives max", LayoutGapDrag::Fixed, LayoutDistribution::Preferred, {500, 75}, {100, 75}},
        {"fixed below min gives min", LayoutGapDrag::Fixed, LayoutDistribution::Preferred, {10, 1}, {40, 1}},
        {"fixed wins over growth", LayoutGapDrag::Fixed, LayoutDistribution::Available, {60, 30}, {60, 30}},
        {"adaptive scales preferred", LayoutGapDrag::Adaptive, LayoutDistribution::Preferred, {1.5, 2.0}, {75, 40}},
        {"adaptive clamps to range", LayoutGapDrag::Adaptive, LayoutDistribution::Preferred, {0.1, 1.0}, {40, 20}},
        // The plain pass gives growing items 78 and 122; they share those 200
        // by length times value.
        {"adaptive growing share", LayoutGapDrag::Adaptive, LayoutDistribution::Available, {1.2, 0.8}, {98, 102}},
        // By 117 : 61 the first would pass its max of 100: it stops there and
        // the other takes the rest.
        {"adaptive share stops at max", LayoutGapDrag::Adaptive, LayoutDistribution::Available, {1.5, 0.5}, {100, 100}},
        {"adaptive share stops at min", LayoutGapDrag::Adaptive, LayoutDistribution::Available, {0.0, 1.0}, {40, 160}},
        {"adaptive unchanged at one", LayoutGapDrag::Adaptive, LayoutDistribution::Available, {1.0, 1.0}, {78, 122}},
    };
    // A value means pixels in fixed mode and a factor in adaptive mode. A fixed value that rounds
    // to 0 counts as not set, which is why 0.4 keeps the measure; others are clamped to the item's
    // range. In the growing share the weights are 78 * 1.2 = 93.6 and 122 * 0.8 = 97.6, so the
    // first gets 200 * 93.6 / 191.2, rounded to 98.
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        LP::Params p = params(c.distribution, 200);
        p.gapDrag = c.mode;
        std::vector<TestItem> items = {item(40, 50, 100), item(0, 20, 10000)};
        items[0].gapDrag = c.values[0];
        items[1].gapDrag = c.values[1];
        const RunResult r = run(items, p, {0, 0, 200, 50});
        EXPECT_EQ(mainLengths(r), c.lengths);
    }
}

TEST(LayoutProcessorGapDrag, AdaptiveMinFollowsScaledPreference) {
    LP::Params p = params(LayoutDistribution::Preferred, 10);
    p.gapDrag = LayoutGapDrag::Adaptive;
    const PreferredSize s{10, 30, 100, 0, 0, 10000, 0};
    EXPECT_EQ(LP::makeItem(s, 0, 1.0, p).main.min, 10);
    // A factor other than 1 lifts the minimum to the scaled preference, so the item does not
    // shrink below the dragged length: 2.0 gives 60 and 0.5 gives 15, both above the measured 10
    // and above the 10 available.
    EXPECT_EQ(LP::makeItem(s, 0, 2.0, p).main.min, 60);
    EXPECT_EQ(LP::makeItem(s, 0, 0.5, p).main.min, 15);
    // Growing items keep their measure; the layout pass scales them instead.
    p.distribution = LayoutDistribution::Available;
    EXPECT_EQ(LP::makeItem(s, 0, 2.0, p).main.pref, 30);
}

TEST(LayoutProcessorGapDrag, AdaptiveWithSpacingKeepsRunLength) {
    LP::Params p = params(LayoutDistribution::Available, 210, 10);
    p.gapDrag = LayoutGapDrag::Adaptive;
    std::vector<TestItem> items = {item(0, 0, 10000), item(0, 0, 10000)};
    // The factors weigh advances, spacing included. Weighing the bare lengths of 100 would split
    // 200 into 150 and 50 instead.
    items[0].gapDrag = 3.0;
    items[1].gapDrag = 1.0;
    const RunResult r = run(items, p, {0, 0, 210, 50});
    // Advances of 110 each become 165 and 55; lengths exclude the spacing.
    EXPECT_EQ(mainLengths(r), (std::vector<int>{155, 45}));
    EXPECT_EQ(mainPositions(r), (std::vector<int>{0, 165}));
    EXPECT_EQ(r.returned, 210);
}

} // namespace
} // namespace zr
