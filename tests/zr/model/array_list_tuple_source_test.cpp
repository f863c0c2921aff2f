/*
 * Checks a table whose rows are tuples, with one column per tuple element. A walk over the
 * top-level rows turns a column into strings, which the tests compare to see both the cell text
 * and the row order. Columns outside the tuple read as null, and sorting compares the elements as
 * values, not as the text shown.
 */
#include "zr/model/item_source_array_list_tuple.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace zr {
namespace {

using Row = std::tuple<qk::ImmutableString, float, int>;
using Table = ItemSourceArrayListTupleT<Row>;

// Walks from the root's first child through the next siblings until the index turns invalid, so a
// table without rows gives an empty vector.
std::vector<std::string> column(Table& table, int c) {
    std::vector<std::string> out;
    for (ItemIndex i = table.getIndexFirstChild(table.getRootIndex()); i.isValid(); i = table.getIndexNext(i))
        out.emplace_back(table.getValue(i, c).getAsString().view());
    return out;
}

TEST(ArrayListTupleSource, CellsShowTheirElementAndOutsideColumnsNothing) {
    Table table;
    EXPECT_EQ(table.getNumColumns(), 3);
    const ItemIndex row = table.addRow({qk::ImmutableString("Sans"), 12.25f, 7});
    table.addRow({qk::ImmutableString("Mono"), 11.0f, -3});
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"Sans", "Mono"}));
    EXPECT_EQ(column(table, 1), (std::vector<std::string>{"12.25", "11"})) << "%g: only the digits it needs";
    EXPECT_EQ(column(table, 2), (std::vector<std::string>{"7", "-3"}));
    EXPECT_EQ(table.getValue(row, 0).getType(), ZRValue::String);
    EXPECT_TRUE(table.getValue(row, 3).isNull());
    EXPECT_TRUE(table.getValue(row, -1).isNull());
    EXPECT_TRUE(table.getValue(table.getRootIndex(), 0).isNull());

    ColumnParameters name;
    name.name = qk::ImmutableString("Name");
    name.setExpand(true);
    table.setColumnParams(0, name);
    // Column 5 is outside the three elements: this write leaves nothing behind, and the read below
    // must clear what column 0 left in read.
    table.setColumnParams(5, name);
    ColumnParameters read;
    table.getColumnParams(0, read);
    EXPECT_EQ(read.name.view(), "Name");
    EXPECT_TRUE(read.getExpand());
    table.getColumnParams(5, read);
    EXPECT_TRUE(read.name.empty());
    EXPECT_EQ(read.flags, 0u);
}

TEST(ArrayListTupleSource, SortsByTheColumnsOwnOrder) {
    Table table;
    const int counts[] = {10, 9, 100, 2};
    const char* names[] = {"b", "a", "B", "c"};
    // Dividing by 4 gives 2.5, 2.25, 25 and 0.5, the same order as the counts.
    for (int i = 0; i < 4; ++i) table.addRow({qk::ImmutableString(names[i]), float(counts[i]) / 4, counts[i]});
    struct Case {
        int column;
        ItemSource::SortOrder order;
        std::vector<std::string> counts;
    } cases[] = {
        {2, ItemSource::SortOrder::Ascending, {"2", "9", "10", "100"}},
        {1, ItemSource::SortOrder::Descending, {"100", "10", "9", "2"}},
        {0, ItemSource::SortOrder::Ascending, {"100", "9", "10", "2"}}, // "B" < "a" < "b" < "c" by bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        ASSERT_TRUE(table.sort(c.order, c.column));
        // The counts are unique, so column 2 identifies the rows whichever column was sorted.
        EXPECT_EQ(column(table, 2), c.counts);
    }
    table.deleteAllItems();
    EXPECT_EQ(table.getRowCount(), 0);
}

} // namespace
} // namespace zr
