/*
 * Checks a list box's header against real pointer input and captured frames: sorting by clicks,
 * resizing a column by its gap, and the rules painted between columns. The list reports a click on
 * a column button, and the handler added in the fixture does what an application would: it sets
 * the sort indicator and reorders the row widgets. Expected positions follow from the cell widths
 * and spacings in the scene texts, and expected colours from the style sheets, so a change to
 * either has to be carried into the tests.
 */
#include "window_app.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/list/zr_column_button.h"
#include "zr/list/zr_list_box.h"
#include "zr/list/zr_list_row.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// A list box with a header in a real window, driven through XTest: clicks
// on a column button sort the rows through the app's handler and move the
// sort arrow; dragging the gap between two buttons resizes the column.

namespace e2e {
namespace {

// Rows "b", "c", "a" (named by their class); each has its own colour so
// the order shows in the frame.
const char* const kScene = "ZRListBox\n"
                           "\tid list\n"
                           "\tshow-header true\n"
                           "\tcolumn-sizing header-fixed\n"
                           "\tcolumn-spacing 4\n"
                           "\trow-spacing 2\n"
                           "\tcolumn-distribution preferred\n"
                           "\tlp\n\t\twidth 300\n\t\theight 150\n"
                           "\theader\n\t\tid head\n"
                           "\tcolumns\n"
                           "\t\tcolumn\n\t\t\tname Name\n"
                           "\t\tcolumn\n\t\t\tname Size\n"
                           "\tZRListRow\n\t\tid row-b\n\t\tcss-class rb\n"
                           "\t\tZRWidget\n\t\t\tcss-class c0\n\t\t\tlp\n\t\t\t\twidth 80\n\t\t\t\theight 20\n"
                           "\t\tZRWidget\n\t\t\tcss-class c1\n\t\t\tlp\n\t\t\t\twidth 60\n\t\t\t\theight 20\n"
                           "\tZRListRow\n\t\tid row-c\n\t\tcss-class rc\n"
                           "\t\tZRWidget\n\t\t\tcss-class c0\n\t\t\tlp\n\t\t\t\twidth 80\n\t\t\t\theight 20\n"
                           "\t\tZRWidget\n\t\t\tcss-class c1\n\t\t\tlp\n\t\t\t\twidth 60\n\t\t\t\theight 20\n"
                           "\tZRListRow\n\t\tid row-a\n\t\tcss-class ra\n"
                           "\t\tZRWidget\n\t\t\tcss-class c0\n\t\t\tlp\n\t\t\t\twidth 80\n\t\t\t\theight 20\n"
                           "\t\tZRWidget\n\t\t\tcss-class c1\n\t\t\tlp\n\t\t\t\twidth 60\n\t\t\t\theight 20\n";

// These repeat the colours of the style sheet below and must change with it. kDown is the arrow
// for ascending order, kUp the one for descending.
constexpr uint32_t kRowA = 0xC03030, kRowB = 0x30C030, kRowC = 0x3030C0, kDown = 0xFFFF00, kUp = 0x00FFFF;

// The first column's cells are light grey; the row's own colour shows
// right of them.
const char* const kSheet = "#root { background-color: #202020 }"
                           "ZRListBox { background-color: #202020 }"
                           ".ra { background-color: #c03030 } .rb { background-color: #30c030 }"
                           ".rc { background-color: #3030c0 }"
                           ".c0 { background-color: #f0f0f0 }"
                           "ZRColumnButton { background-color: #505050; min-height: 20px }"
                           ".sort-arrow { width: 9px; height: 9px }"
                           ".sort-arrow.down { background-color: #ffff00 }"
                           ".sort-arrow.up { background-color: #00ffff }";

// Opens the sortable list and installs the handler that sorts it. The widgets belong to the
// window's tree; the fixture just points at them.
class ListBoxWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        // Comes before open, which builds the scene that names the list's widget types.
        zr::registerMenuWidgets();
        open(320, 200, kScene, kSheet);
        if (HasFatalFailure()) return;
        settle();
        list = zr::typedCast<zr::ZRListBox>(widget("list"));
        ASSERT_NE(list, nullptr);
        // The app sorts its own rows when a column button is clicked.
        list->addEventHandler(
            [this](zr::ZRWidget*, const zr::WidgetEvent& e) {
                // The cast gives null for a target of another type, so clicks on rows and cells
                // fall through with false.
                auto* b = zr::typedCast<zr::ZRColumnButton>(e.target);
                if (e.type != zr::EventType::Click || b == nullptr || b->getID() != zr::ZRColumnButton::kColumnButtonId)
                    return false;
                zr::ZRListHeader& header = list->getHeader();
                // A repeated click on the sorted column flips the direction, and a click on
                // another column starts at ascending. Clicking column 0, 0, 0, 1 gives ascending,
                // descending, ascending, ascending.
                const bool again = header.getSortIndicatorColumn() == b->getColumnIndex();
                const zr::ColumnSort d = again && header.getSortIndicatorDirection() == zr::ColumnSort::Ascending
                                             ? zr::ColumnSort::Descending
                                             : zr::ColumnSort::Ascending;
                // The comparison above reads the old indicator, so the new one may be set only
                // after d is known.
                header.setSortIndicator(b->getColumnIndex(), d);
                // The order comes from the rows' classes whichever column was clicked; the column
                // affects just the arrow and the choice of direction.
                sortRows(d == zr::ColumnSort::Ascending);
                ++sorts;
                return true;
            },
            1);
    }
    // Reorders the existing row widgets instead of building new ones, so pointers to rows stay
    // good across a sort.
    void sortRows(bool ascending) {
        zr::ZRListBoxLayout& rows = list->getListLayout();
        // The pointers are gathered first, because taking a row out changes the sibling chain that
        // the loop walks.
        std::vector<zr::ZRWidget*> order;
        for (zr::ZRWidget* r = rows.getFirstChild(); r != nullptr; r = r->getNextSibling()) order.push_back(r);
        std::sort(order.begin(), order.end(), [ascending](zr::ZRWidget* a, zr::ZRWidget* b) {
            // Rows are named by their class: "ra", "rb", "rc".
            const std::string_view x = a->getCSSClassString().view(), y = b->getCSSClassString().view();
            return ascending ? x < y : x > y;
        });
        // All rows leave before the first returns. Before with a null sibling puts a row at the
        // end, so adding them in sorted order gives that order.
        for (zr::ZRWidget* r : order) rows.removeChild(r);
        for (zr::ZRWidget* r : order) rows.addChildRelative(r, zr::WidgetZRel::Before, nullptr);
    }
    // The colour of each row in order, sampled right of the first cell.
    std::vector<uint32_t> rowColours() {
        const Screenshot shot = capture();
        std::vector<uint32_t> out;
        for (zr::ZRWidget* r = list->getListLayout().getFirstChild(); r != nullptr; r = r->getNextSibling()) {
            const qk::RectT<int> rr = r->getRectInRoot();
            // Five pixels in from the right edge lies beyond both cells, which end at 80 + 4 + 60
            // = 144. The tests compare these values exactly, without a tolerance.
            out.push_back(shot.at(rr.x + rr.w - 5, rr.y + rr.h / 2));
        }
        return out;
    }
    // Counts the pixels of r, given in root coordinates, that lie within 8 of the colour.
    int countColour(const Screenshot& shot, const qk::RectT<int>& r, uint32_t colour) {
        int n = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) n += nearColour(shot.at(x, y), colour, 8) ? 1 : 0;
        return n;
    }
    // The header's child i is taken as the button of column i; a child of another type gives null.
    zr::ZRColumnButton* columnButton(int i) { return zr::typedCast<zr::ZRColumnButton>(list->getHeader().getChild(i)); }
    qk::Vec2T<int> centreOf(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    zr::ZRListBox* list = nullptr;
    // Clicks the handler acted on, which shows that one press on a button sorts once.
    int sorts = 0;
};

TEST_F(ListBoxWindowConcurrent, HeaderClicksSortTheRowsAndMoveTheArrow) {
    ASSERT_NE(columnButton(0), nullptr);
    ASSERT_NE(columnButton(1), nullptr);
    ASSERT_GT(list->getHeader().getRect().h, 0) << saveLastFrame("no-header");
    // The order of the scene text, before a click has sorted anything.
    EXPECT_EQ(rowColours(), (std::vector<uint32_t>{kRowB, kRowC, kRowA})) << saveLastFrame("start");

    // Worked out once and used for two clicks, since sorting moves the rows and leaves the buttons
    // in place.
    qk::Vec2T<int> at = centreOf(columnButton(0));
    click(at.x, at.y);
    settle();
    EXPECT_EQ(sorts, 1);
    EXPECT_EQ(columnButton(0)->getSortDirection(), zr::ColumnSort::Ascending);
    std::vector<uint32_t> colours = rowColours();
    EXPECT_EQ(colours, (std::vector<uint32_t>{kRowA, kRowB, kRowC})) << saveLastFrame("ascending");
    Screenshot shot = capture();
    // The arrow is a filled 9 x 9 box of 81 pixels, so more than 20 proves it is there without
    // fixing its exact edges.
    EXPECT_GT(countColour(shot, columnButton(0)->getRectInRoot(), kDown), 20) << saveLastFrame("down-arrow");

    // The same column again: the direction turns to descending, the rows reverse, and the yellow
    // arrow must give way to the cyan one.
    click(at.x, at.y);
    settle();
    EXPECT_EQ(rowColours(), (std::vector<uint32_t>{kRowC, kRowB, kRowA})) << saveLastFrame("descending");
    shot = capture();
    EXPECT_GT(countColour(shot, columnButton(0)->getRectInRoot(), kUp), 20) << saveLastFrame("up-arrow");
    EXPECT_EQ(countColour(shot, columnButton(0)->getRectInRoot(), kDown), 0);

    // A different column starts at ascending again, so its arrow is the down one, and the cyan
    // arrow has to vanish from column 0.
    at = centreOf(columnButton(1));
    click(at.x, at.y);
    settle();
    shot = capture();
    EXPECT_EQ(countColour(shot, columnButton(0)->getRectInRoot(), kUp), 0) << saveLastFrame("moved-arrow");
    EXPECT_GT(countColour(shot, columnButton(1)->getRectInRoot(), kDown), 20) << saveLastFrame("moved-arrow");
}

TEST_F(ListBoxWindowConcurrent, DraggingTheGapInTheHeaderResizesTheColumn) {
    // A reference into the list's own columns, so the values needed from before the drag are used
    // before the button goes down. The width of 80 comes from the first cell.
    const zr::ListColumn& first = list->getColumns().columns[0];
    ASSERT_EQ(first.width, 80) << saveLastFrame("start");
    zr::ZRWidget* row = list->getListLayout().getFirstChild();
    const qk::RectT<int> rr = row->getRectInRoot();
    const int rowY = rr.y + rr.h / 2;
    Screenshot shot = capture();
    // At 70 the sample hits the grey first cell. At 100 it lies in the second column, 84 to 143,
    // whose cells have no background, so the row's green shows.
    EXPECT_TRUE(nearColour(shot.at(rr.x + 70, rowY), 0xF0F0F0, 8)) << saveLastFrame("cell");
    EXPECT_TRUE(nearColour(shot.at(rr.x + 100, rowY), kRowB, 8)) << saveLastFrame("cell");

    const qk::RectT<int> head = list->getHeader().getRectInRoot();
    // The middle of the 4 pixel gap: 0 + 80 + 2 = 82 from the row's left edge.
    const int gapX = rr.x + first.x + first.width + 2, y = head.y + head.h / 2;
    pointerTo(gapX, y);
    settle(1);
    button(1, true);
    settle(1);
    EXPECT_TRUE(list->isGapDragActive());
    // Four moves of 10 pixels with the button held make 40 in all, so the width goes from 80 to
    // 120 and the second column starts at 120 + 4 = 124.
    for (int i = 1; i <= 4; ++i) {
        pointerTo(gapX + 10 * i, y);
        settle(1);
    }
    button(1, false);
    settle();
    EXPECT_FALSE(list->isGapDragActive());
    EXPECT_EQ(list->getColumns().columns[0].width, 120);
    EXPECT_EQ(list->getColumns().columns[1].x, 124);
    shot = capture();
    // The point at 100 was green before the drag and is now inside the widened grey cell; 122
    // falls in the new gap, 120 to 123, where the row shows through.
    EXPECT_TRUE(nearColour(shot.at(rr.x + 100, rowY), 0xF0F0F0, 8)) << saveLastFrame("dragged");
    EXPECT_TRUE(nearColour(shot.at(rr.x + 122, rowY), kRowB, 8)) << saveLastFrame("dragged");
    const qk::RectT<int> b1 = columnButton(1)->getRectInRoot();
    // Accepts a button starting anywhere from 120 to 124, that is, from the start of the gap to
    // the start of the column.
    EXPECT_NEAR(b1.x - rr.x, 124 - 2, 2) << "the button follows its column";
}

// Column rules: the list's rule sits in each gap between laid-out columns,
// min(rule, spacing) wide and centred (truncating); the header paints its
// own rule only when its own spacing is above 0.
const char* const kRuled = "ZRListBox\n"
                           "\tid ruled\n"
                           "\tshow-header true\n"
                           "\tpaint-column-spaces true\n"
                           "\tcolumn-spacing 4\n"
                           "\tcolumn-distribution preferred\n"
                           "\tlp\n\t\twidth 300\n\t\theight 100\n"
                           "\tcolumns\n"
                           "\t\tcolumn\n\t\t\tname One\n"
                           "\t\tcolumn\n\t\t\tname Two\n"
                           "\t\tcolumn\n\t\t\tname Three\n"
                           "\tZRListRow\n"
                           "\t\tZRWidget\n\t\t\tlp\n\t\t\t\twidth 80\n\t\t\t\theight 20\n"
                           "\t\tZRWidget\n\t\t\tlp\n\t\t\t\twidth 60\n\t\t\t\theight 20\n"
                           "\t\tZRWidget\n\t\t\tlp\n\t\t\t\twidth 40\n\t\t\t\theight 20\n";

// The list's rule is magenta and the header's is green, so a sample tells which of the two painted
// it.
const char* const kRuledSheet = "#root { background-color: #202020 }"
                                "ZRListBox { column-rule: 1px solid #ff00ff }"
                                "ZRListHeader { column-rule: 1px solid #00ff00 }"
                                "ZRColumnButton { min-height: 20px }";

// Adds no set-up of its own, so the test registers the widgets and opens its scene itself.
class ListRulesWindowConcurrent : public WindowApp {};

TEST_F(ListRulesWindowConcurrent, ColumnRulesSitInTheGapsAndTheHeaderNeedsItsOwnSpacing) {
    zr::registerMenuWidgets();
    open(320, 140, kRuled, kRuledSheet);
    if (HasFatalFailure()) return;
    settle();
    auto* list = zr::typedCast<zr::ZRListBox>(widget("ruled"));
    ASSERT_NE(list, nullptr);
    // The header's spacing is set apart from the list's, which stays at 4. The rules between the
    // rows' columns must therefore still show.
    list->getHeader().setSpacing(0);
    settle();
    const qk::RectT<int> rows = list->getListLayout().getRectInRoot();
    const int y = rows.y + 10;
    const Screenshot shot = capture();
    // Gaps at 80..83 and 144..147; a 1 px rule lands 1 px into each.
    for (int x : {81, 145}) EXPECT_TRUE(nearColour(shot.at(rows.x + x, y), 0xFF00FF, 8)) << x << " " << saveLastFrame("rules");
    // The other pixels of the gaps stay free of the rule, as do a point inside the first column
    // and one past the last, which ends at 148 + 40 = 188.
    for (int x : {80, 82, 83, 144, 146, 40, 200})
        EXPECT_FALSE(nearColour(shot.at(rows.x + x, y), 0xFF00FF, 8)) << x << " " << saveLastFrame("rules");
    const qk::RectT<int> head = list->getHeader().getRectInRoot();
    int green = 0;
    // Walks one line of pixels across the header at half its height, so a vertical rule 1 pixel
    // wide adds one to the count.
    for (int x = head.x; x < head.x + head.w; ++x) green += nearColour(shot.at(x, head.y + head.h / 2), 0x00FF00, 8);
    EXPECT_EQ(green, 0) << "header spacing 0 paints no rule " << saveLastFrame("header");

    list->getHeader().setSpacing(4);
    settle();
    const Screenshot spaced = capture();
    green = 0;
    for (int x = head.x; x < head.x + head.w; ++x) green += nearColour(spaced.at(x, head.y + head.h / 2), 0x00FF00, 8);
    // Three columns have two gaps, and none follows the last column, so a rule at the outer edge
    // would make this 3.
    EXPECT_EQ(green, 2) << "one pixel in each of the two gaps " << saveLastFrame("header-spaced");
    // With equal spacings the header's rule stands right above the list's, 81 pixels from the
    // rows' left edge.
    EXPECT_TRUE(nearColour(spaced.at(rows.x + 81, head.y + head.h / 2), 0x00FF00, 8)) << saveLastFrame("header-spaced");
}

} // namespace
} // namespace e2e
