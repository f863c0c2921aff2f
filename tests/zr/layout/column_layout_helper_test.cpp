#include "zr/layout/column_layout_helper.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr {
namespace {

using LP = LayoutProcessor;

ListColumn column(int min, int pref, int max, bool expand, Gravity gravity = Gravity::Left) {
    ListColumn c;
    c.minWidth = min;
    c.prefWidth = pref;
    c.maxWidth = max;
    c.setExpand(expand);
    c.gravity = int(gravity);
    return c;
}

struct ColumnRun {
    std::vector<int> positions, widths;
    LP::SizeInfo info;
};

ColumnRun layOut(std::vector<ListColumn>& columns, bool useGravity, int avail) {
    ColumnLayoutHelper helper;
    helper.useColumnGravity = useGravity;
    LP::Params params;
    params.distribution = LayoutDistribution::Gravity;
    params.availMain = avail;
    params.spacing = 0;
    ColumnRun run;
    ListColumn* begin = columns.data();
    ListColumn* end = begin + columns.size();
    LP::calcPrefSize(helper, begin, end, params, run.info);
    LP::SizeInfo pools = run.info;
    LP::performLayout(helper, begin, end, nullptr, {0, 0, avail, 20}, params, pools);
    for (const ListColumn& c : columns) {
        run.positions.push_back(c.x);
        run.widths.push_back(c.width);
    }
    return run;
}

TEST(ColumnLayoutHelper, ExpandingColumnsTakeTheRestWithoutAMaximum) {
    std::vector<ListColumn> columns = {column(20, 100, 120, false), column(20, 50, 60, true),
                                       column(20, 80, 80, false)};
    columns[2].setHidden(true);
    const ColumnRun run = layOut(columns, false, 400);
    // The expanding column's max of 60 is lifted; the hidden one is untouched.
    EXPECT_EQ(run.positions, (std::vector<int>{0, 100, 0}));
    EXPECT_EQ(run.widths, (std::vector<int>{100, 300, 0}));
    EXPECT_EQ(run.info.sumPref, 150);
}

TEST(ColumnLayoutHelper, OwnGravityWhenTheListBoxAsks) {
    std::vector<ListColumn> columns = {column(20, 100, 150, false, Gravity(3)), column(20, 50, 60, true)};
    const ColumnRun run = layOut(columns, true, 400);
    // Now the first column grows up to its max and the second keeps its size.
    EXPECT_EQ(run.widths, (std::vector<int>{150, 50}));
    EXPECT_EQ(run.positions, (std::vector<int>{0, 150}));
}

TEST(ColumnLayoutHelper, NarrowListShrinksColumnsTowardsTheirMinimum) {
    std::vector<ListColumn> columns = {column(20, 100, 120, false), column(40, 100, 200, true)};
    const ColumnRun run = layOut(columns, false, 100);
    // 100 too many; rooms of 80 and 60 give up round(80 * 100 / 140) = 57
    // and the remaining 43.
    EXPECT_EQ(run.widths, (std::vector<int>{43, 57}));
}

} // namespace
} // namespace zr
