#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// The cells of built rows cover their column after the indent, also when
// the column only learns its width from the rows built in the same frame
// and nothing resizes the rows afterwards.

namespace zr::test {
namespace {

struct RowsCase {
    const char* name;
    int rows;
    int children;
    bool openFirst;
};
void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }

class TreeRowCells : public TreeViewFixture, public ::testing::WithParamInterface<RowsCase> {
protected:
    // The first cell of a row's header: its only child besides the expander.
    static ZRWidget* cellOf(ZRVirtualTreeRow& row) {
        for (ZRWidget* c = row.getInnerRow().getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (c != &row.getExpander()) return c;
        return nullptr;
    }
    // Why the built rows' cells do not cover column 0 after the indent;
    // empty when they all do.
    std::string cellsOffTheirColumn() {
        const ListColumn& column = view->getColumns().columns.at(0);
        if (column.width <= 0) return "column 0 has no width";
        for (ZRVirtualTreeRow* row : view->getTreeBuilder().getBuiltRows()) {
            ZRWidget* cell = cellOf(*row);
            const std::string who = "row " + std::to_string(row->getItemIndex().id);
            if (cell == nullptr) return who + " has no cell";
            const qk::RectT<int> r = cell->getRect();
            const int indent = row->getInnerRow().getIndent();
            if (r.x != column.x + indent || r.w != column.width - indent)
                return who + ": cell at " + std::to_string(r.x) + " w " + std::to_string(r.w) + ", column at " +
                       std::to_string(column.x) + " w " + std::to_string(column.width) + " indent " +
                       std::to_string(indent);
        }
        return "";
    }
};

TEST_P(TreeRowCells, CellsCoverTheirColumnOnceTheFirstRowsAreBuilt) {
    const RowsCase& c = GetParam();
    fill(c.rows, c.children);
    if (c.openFirst) view->setIndexExpanded(indexAt({0}), true);
    bind();
    frames(1);
    EXPECT_EQ(cellsOffTheirColumn(), "") << "first frame";
    frames(3);
    EXPECT_EQ(cellsOffTheirColumn(), "") << "settled";
}

INSTANTIATE_TEST_SUITE_P(Rows, TreeRowCells,
                         ::testing::Values(RowsCase{"leaves", 4, 0, false}, RowsCase{"closed_parents", 4, 2, false},
                                           RowsCase{"leaves_under_an_open_parent", 2, 3, true}),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zr::test
