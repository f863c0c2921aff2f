#include "tree_window_rows.h"
#include "tree_window_app.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/tree/zr_tree_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

// Rows without an open child in a real window: leaves, and top-level rows
// whose children are closed. Their cells are measured while the first
// rows are built, which widens the column after that frame's column
// layout; every row's cell must still cover its column right of the
// expander's place, also when no scroll bar shows up to lay the rows out
// again.

namespace e2e {
namespace {

const char* const kScene = "ZRTreeView\n"
                           "\tid tree\n"
                           "\trow-spacing 0\n"
                           "\tlp\n\t\twidth 300\n\t\theight 200\n";

constexpr uint32_t kCell = 0x40D040;

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRTreeView { background-color: #202020 }"
                           ".cell { background-color: #40d040 }"
                           ".expand-btn { width: 14px; height: 14px; background-color: #f0f000 }"
                           "ZRScrollBar { width: 8px; background-color: #000000 }";

struct RowsCase {
    const char* name;
    int rows;
    int children;
};
void PrintTo(const RowsCase& c, std::ostream* out) { *out << c.name; }

class TreeLeafRowsWindowConcurrent : public TreeWindowApp, public ::testing::WithParamInterface<RowsCase> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openTree(kScene, kSheet);
        if (HasFatalFailure()) return;
        tree->setSource(&rows, zr::ItemIndex::kInvalidIndex, &cells);
        settle();
    }

    TreeRows rows{GetParam().rows, GetParam().children};
    TreeCells cells;
};

TEST_P(TreeLeafRowsWindowConcurrent, EveryRowsCellCoversItsColumn) {
    const RowsCase& c = GetParam();
    const int shown = std::min(c.rows, 10);
    for (int i = 0; i < shown; ++i) {
        zr::ZRVirtualTreeRow* row = tree->getRowWidget(rows.getIndexChild(i, rows.getRootIndex()));
        ASSERT_NE(row, nullptr) << c.name << " row " << i;
        EXPECT_FALSE(row->isExpanded()) << c.name << " row " << i;
    }
    // The expander takes 0..14; the cell's 100 pixels end at 100.
    const qk::RectT<int> r = windowRect("tree");
    const Screenshot shot = capture();
    for (int y = 10; y < shown * 20; y += 40)
        for (int x : {20, 60, 95})
            EXPECT_TRUE(nearColour(shot.at(r.x + x, r.y + y), kCell, 8))
                << c.name << " at " << x << "," << y << " " << saveLastFrame(std::string("cells-") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Rows, TreeLeafRowsWindowConcurrent,
                         ::testing::Values(RowsCase{"leaves", 6, 0}, RowsCase{"closed_parents", 6, 3},
                                           RowsCase{"scrolled_leaves", 50, 0}),
                         [](const ::testing::TestParamInfo<RowsCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
