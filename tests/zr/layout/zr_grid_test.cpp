/*
 * Exercises a grid through its direct methods: starting values, packed settings, change tracking,
 * track text parsing and the item data kept on each child. Item fields are reached by static
 * methods that take the child and share one 64-bit word, so the tests look for writes that spill
 * into a neighbour. The grid resets that word when a child joins and clears it when the child
 * leaves.
 */
#include "zr/layout/zr_grid.h"

#include "../widget/widget_fixture.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

// Counts the layout invalidations that reach a grid.
class CountingGrid : public ZRGrid {
public:
    // Forwarding to the base keeps the normal invalidation working while the count goes up by one
    // per call.
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override {
        ++invalidations;
        return ZRGrid::onInvalidateLayout(level);
    }
    int invalidations = 0;
};

using GridContainer = test::WidgetFixture;

TEST_F(GridContainer, DefaultsAfterConstruction) {
    ZRGrid grid;
    EXPECT_TRUE(grid.isLayoutInvalid());
    EXPECT_EQ(grid.getAutoFlow(), GridAutoFlow::Row);
    EXPECT_EQ(grid.getJustifyItems(), GridAlignItems::Stretch);
    EXPECT_EQ(grid.getAlignItems(), GridAlignItems::Stretch);
    EXPECT_EQ(grid.getJustifyContent(), GridAlignContent::Start);
    EXPECT_EQ(grid.getAlignContent(), GridAlignContent::Start);
    EXPECT_EQ(grid.getColumnGap(), 0);
    EXPECT_EQ(grid.getRowGap(), 0);
    EXPECT_EQ(grid.getGravity(), Gravity::All);
    EXPECT_EQ(grid.getAutoColumnSize(), (GridTrackMinMax{}));
    EXPECT_EQ(grid.getEditorHintsForChild(nullptr), 1u);
    EXPECT_EQ(grid.cssTypeName(), "ZRGrid");
    EXPECT_STREQ(grid.className(), "ZRGrid");
    EXPECT_TRUE(grid.isOfTypeId(ZRWidget::staticTypeId()));
}

// Settings fields share one word: each setter must leave the others alone.
TEST_F(GridContainer, SettingsFieldsAreIndependent) {
    ZRGrid grid;
    grid.setAlignContent(GridAlignContent::SpaceEvenly);
    grid.setAutoFlow(GridAutoFlow::ColumnDense);
    grid.setJustifyItems(GridAlignItems::End);
    grid.setAlignItems(GridAlignItems::Center);
    grid.setJustifyContent(GridAlignContent::SpaceAround);
    EXPECT_EQ(grid.getAutoFlow(), GridAutoFlow::ColumnDense);
    EXPECT_EQ(grid.getJustifyItems(), GridAlignItems::End);
    EXPECT_EQ(grid.getAlignItems(), GridAlignItems::Center);
    EXPECT_EQ(grid.getJustifyContent(), GridAlignContent::SpaceAround);
    EXPECT_EQ(grid.getAlignContent(), GridAlignContent::SpaceEvenly);
    EXPECT_TRUE(grid.isLayoutInvalid());
}

TEST_F(GridContainer, GapsKeepLow16Bits) {
    ZRGrid grid;
    // 70000 does not fit in 16 bits and wraps to 70000 - 65536 = 4464; a small negative gap keeps
    // its sign.
    grid.setColumnGap(70000);
    EXPECT_EQ(grid.getColumnGap(), 4464);
    grid.setRowGap(-3);
    EXPECT_EQ(grid.getRowGap(), -3);
}

TEST_F(GridContainer, ComparingSettersInvalidateOnlyOnChange) {
    CountingGrid grid;
    grid.invalidations = 0;
    grid.setAutoFlow(GridAutoFlow::Column);
    grid.setAutoFlow(GridAutoFlow::Column);
    EXPECT_EQ(grid.invalidations, 1);
    grid.setColumnGap(4);
    grid.setColumnGap(4);
    EXPECT_EQ(grid.invalidations, 2);

    GridTrackList defs;
    ZRGrid::parseTrackList("1fr 1fr", defs);
    grid.setColumnDefs(defs);
    // Track lists are not compared with the stored ones: setting equal definitions twice
    // invalidates twice, taking the count from 2 to 4. The scalar setters above skip a repeat.
    grid.setColumnDefs(defs);
    EXPECT_EQ(grid.invalidations, 4);
}

TEST_F(GridContainer, TemplateTextKeepsTracksBeforeFault) {
    ZRGrid grid;
    grid.setColumnDefsFromString("10px 20px 5%");
    EXPECT_EQ(grid.getColumnDefs().size(), 3u); // 5 was read before the percent sign
    // The comma ends the parse, so auto is kept and 1fr is dropped.
    grid.setRowDefsFromString("auto, 1fr");
    ASSERT_EQ(grid.getRowDefs().size(), 1u);
    EXPECT_EQ(grid.getRowDefs()[0].max.kind, GridTrackKind::Auto);
}

TEST_F(GridContainer, ItemFieldsClampAndSignExtend) {
    ZRWidget child;
    EXPECT_EQ(ZRGrid::getItemData(&child), 0u);
    EXPECT_EQ(ZRGrid::getColStart(&child), 0);

    // Each row pairs a setter with its getter. Lines clamp to -127..127 and order to -2048..2047.
    // The writes pile up on one child, so the last one per field is what the checks after the loop
    // expect, such as -127 for the column start.
    struct Case {
        void (*set)(ZRWidget*, int);
        int (*get)(ZRWidget*);
        int in, want;
    } cases[] = {
        {ZRGrid::setColStart, ZRGrid::getColStart, 200, 127},
        {ZRGrid::setColStart, ZRGrid::getColStart, -500, -127},
        {ZRGrid::setColEnd, ZRGrid::getColEnd, -3, -3},
        {ZRGrid::setRowStart, ZRGrid::getRowStart, 4, 4},
        {ZRGrid::setRowEnd, ZRGrid::getRowEnd, -1, -1},
        {ZRGrid::setOrder, ZRGrid::getOrder, 5000, 2047},
        {ZRGrid::setOrder, ZRGrid::getOrder, -5000, -2048},
        {ZRGrid::setOrder, ZRGrid::getOrder, -1, -1},
    };
    for (const auto& c : cases) {
        c.set(&child, c.in);
        EXPECT_EQ(c.get(&child), c.want) << c.in;
    }
    ZRGrid::setJustifySelf(&child, GridAlignSelf::End);
    ZRGrid::setAlignSelf(&child, GridAlignSelf::Stretch);
    // Every field kept its value through the others' writes.
    EXPECT_EQ(ZRGrid::getColStart(&child), -127);
    EXPECT_EQ(ZRGrid::getColEnd(&child), -3);
    EXPECT_EQ(ZRGrid::getRowStart(&child), 4);
    EXPECT_EQ(ZRGrid::getRowEnd(&child), -1);
    EXPECT_EQ(ZRGrid::getOrder(&child), -1);
    EXPECT_EQ(ZRGrid::getJustifySelf(&child), GridAlignSelf::End);
    EXPECT_EQ(ZRGrid::getAlignSelf(&child), GridAlignSelf::Stretch);

    // Unused bits survive a field write.
    const uint64_t spare = (uint64_t(1) << 40) | (uint64_t(1) << 62);
    ZRGrid::setItemData(&child, spare);
    ZRGrid::setRowEnd(&child, 9);
    // Bits 40 and 62 belong to no field. Row end starts at bit 24, so writing 9 adds 9 << 24 and
    // must leave both alone.
    EXPECT_EQ(ZRGrid::getItemData(&child), spare | (uint64_t(9) << 24));

    // Other content of the value reads as no data.
    child.getLayoutData().setDouble(2.5);
    // The word counts only while the value holds a Uint64; a double is not reinterpreted as bits
    // and reads as 0.
    EXPECT_EQ(ZRGrid::getItemData(&child), 0u);
}

TEST_F(GridContainer, ChildDataResetOnAddAndClearedOnRemove) {
    ZRGrid grid;
    auto* child = new ZRWidget;
    ZRGrid::setColStart(child, 3);
    grid.addChildRelative(child, WidgetZRel::After, nullptr);
    EXPECT_EQ(child->getLayoutData().getType(), ZRValue::Uint64);
    // The column start of 3 set before joining is gone: adding writes a fresh zero word, stored as
    // Uint64 and not left null.
    EXPECT_EQ(ZRGrid::getItemData(child), 0u);

    ZRGrid::setColStart(child, 2);
    grid.removeChild(child);
    EXPECT_TRUE(child->getLayoutData().isNull());
    // Removal does not free the widget, so the test has to.
    delete child;
}

// Children are placed by the layout pass, never moved by their gravity.
TEST_F(GridContainer, ResizeDoesNotMoveChildren) {
    ZRGrid grid;
    grid.setRect(0, 0, 100, 100);
    auto* child = new ZRWidget;
    grid.addChildRelative(child, WidgetZRel::After, nullptr);
    child->setGravity(Gravity(10));
    child->setRect(5, 6, 10, 10);
    grid.setRect(0, 0, 400, 300);
    // The grid grew from 100x100 to 400x300, yet the child keeps its rectangle, and the grid is
    // still marked as needing a layout pass.
    EXPECT_EQ(child->getRect(), (qk::RectT<int>(5, 6, 10, 10)));
    EXPECT_TRUE(grid.isLayoutInvalid());
}

} // namespace
} // namespace zr
