/*
 * Inflates a grid and its child from small resource texts, mixing good values with faulty ones to
 * pin down what a bad value leaves behind. Container keys set tracks, named areas, alignment and
 * gaps; item keys go to the child's layout data, and a grid-area name is looked up in the areas
 * the grid already holds.
 */
#include "zr/layout/zr_grid.h"

#include "inflate_fixture.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using GridInflate = test::InflateFixture;

TEST_F(GridInflate, ContainerKeys) {
    ZRNode root;
    ZRGrid grid;
    grid.onInflate(infoFor(root, "G\n"
                                 "\tgrid-template-columns: \"100px 1fr 5%\"\n"
                                 "\tgrid-auto-columns: \"30px 40px\"\n"
                                 "\tgrid-auto-rows: \"bogus\"\n"
                                 "\tgrid-template-areas: \"a b / c c\"\n"
                                 "\tgrid-auto-flow: \"column-dense\"\n"
                                 "\tjustify-items: \"center\"\n"
                                 "\talign-content: \"unknown\"\n"
                                 "\tcolumn-gap: 12\n"
                                 "\trow-gap: \"x\"\n"));
    EXPECT_EQ(grid.getColumnDefs().size(), 3u); // kept up to the fault
    EXPECT_EQ(grid.getAutoColumnSize().min.value, 30.0f); // first track only
    EXPECT_EQ(grid.getAutoRowSize(), GridTrackMinMax{}); // invalid text changes nothing
    EXPECT_EQ(grid.getNamedAreas().size(), 3u);
    EXPECT_EQ(grid.getAutoFlow(), GridAutoFlow::ColumnDense);
    EXPECT_EQ(grid.getJustifyItems(), GridAlignItems::Center);
    EXPECT_EQ(grid.getAlignContent(), GridAlignContent::Start);
    EXPECT_EQ(grid.getColumnGap(), 12);
    // Text that is no number leaves the gap at its starting 0, just as the unknown align-content
    // keyword leaves Start.
    EXPECT_EQ(grid.getRowGap(), 0);
}

TEST_F(GridInflate, ChildKeysAndNamedAreas) {
    ZRGrid grid;
    GridAreaList areas;
    int rows = 0, columns = 0;
    parseGridTemplateAreas("\"head head\" \"side main\"", areas, rows, columns);
    // The areas must be in place before the child is inflated, or the names below would not
    // resolve.
    grid.setNamedAreas(areas);
    auto* child = new ZRWidget;
    grid.addChildRelative(child, WidgetZRel::Before, nullptr);

    struct Case {
        const char* text;
        int colStart, colEnd, rowStart, rowEnd, order;
        GridAlignSelf justify;
    } cases[] = {
        {"C\n\tgrid-column-start 2\n\tgrid-row-end 3\n\torder 5000\n\tjustify-self: \"end\"\n", 2, 0, 0, 3, 2047,
         GridAlignSelf::End},
        {"C\n\tgrid-column-start 2\n\tgrid-area: \"head\"\n", 1, 3, 1, 2, 2047, GridAlignSelf::End},
        {"C\n\tgrid-column-start 2\n\tgrid-area: \"nowhere\"\n", 2, 3, 1, 2, 2047, GridAlignSelf::End},
        {"C\n\tgrid-area: \"main\"\n\tjustify-self: \"nope\"\n", 2, 3, 2, 3, 2047, GridAlignSelf::End},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ZRNode root;
        grid.onInflateChild(child, infoFor(root, c.text));
        EXPECT_EQ(ZRGrid::getColStart(child), c.colStart);
        EXPECT_EQ(ZRGrid::getColEnd(child), c.colEnd);
        EXPECT_EQ(ZRGrid::getRowStart(child), c.rowStart);
        EXPECT_EQ(ZRGrid::getRowEnd(child), c.rowEnd);
        EXPECT_EQ(ZRGrid::getOrder(child), c.order);
        EXPECT_EQ(ZRGrid::getJustifySelf(child), c.justify);
    }
    grid.deleteAllChildren();
}

} // namespace
} // namespace zr
