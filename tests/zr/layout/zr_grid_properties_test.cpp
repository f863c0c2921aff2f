/*
 * Checks how the grid publishes its settings for generic access: which properties it lists, how
 * they are described, which keywords the enums accept, and that values written or read through a
 * property reach the same state as the direct setters and getters. The container's own properties
 * act on the grid and the lent ones on a child widget, so two separate lists are compared against
 * those of the base widget.
 */
#include "support/property_table.h"
#include "zr/layout/zr_grid.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/widget_type_properties.h"

#include "../widget/widget_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr {
namespace {

using GridProperties = test::WidgetFixture;

// Collects keywords from index first to the end in list order. Passing the base class count skips
// the inherited entries, which sit at the front; a first at or past the count gives an empty list.
std::vector<std::string> keywordsAfter(const PropertyList& list, int first) {
    std::vector<std::string> out;
    for (int i = first; i < list.count(); ++i)
        out.push_back(list.get(i)->keyword.toString());
    return out;
}

TEST_F(GridProperties, OwnAndLentPropertiesFollowTheInheritedOnes) {
    const WidgetTypeProperties& base = ZRWidget::staticTypeProperties();
    const WidgetTypeProperties& grid = ZRGrid::staticTypeProperties();
    // The track templates, auto track sizes and named areas that onInflate reads are absent from
    // this list, so they cannot be reached through these properties.
    EXPECT_EQ(keywordsAfter(grid.ownProps, base.ownProps.count()),
              (std::vector<std::string>{"grid-auto-flow", "justify-items", "align-items", "justify-content",
                                        "align-content", "column-gap", "row-gap"}));
    EXPECT_EQ(keywordsAfter(grid.childProps, base.childProps.count()),
              (std::vector<std::string>{"grid-column-start", "grid-column-end", "grid-row-start", "grid-row-end",
                                        "justify-self", "align-self", "order"}));
    EXPECT_EQ(grid.ownProps.getProp("row-gap")->ownerClassName, "ZRGrid");
    EXPECT_EQ(grid.ownProps.getProp("row-gap")->displayName, "Row Gap");
    // The lent entries belong to ZRWidget since a child is what they write to; the grid is merely
    // where they are listed.
    EXPECT_EQ(grid.childProps.getProp("order")->ownerClassName, "ZRWidget");
    EXPECT_EQ(grid.childProps.getProp("justify-self")->displayName, "Justify Self");
    // The base class keeps its own set untouched.
    EXPECT_EQ(ZRWidget::staticTypeProperties().ownProps.getProp("row-gap"), nullptr);
    ZRGrid instance;
    // Compared by address: the instance hands out the one static table and does not build its own.
    EXPECT_EQ(&instance.getTypeProperties(), &grid);
}

TEST_F(GridProperties, WritesReachTheSetters) {
    ZRGrid grid;
    ZRWidget child;
    const WidgetTypeProperties& props = ZRGrid::staticTypeProperties();
    const int gap = 12;
    const PropertyBase* gapProp = props.ownProps.getProp("column-gap");
    // The buffer is passed as a bare address, so it has to hold an int, the kind this property
    // has.
    gapProp->setValueFromBuffer(PropertyContext(&grid, gapProp, -1), &gap);
    EXPECT_EQ(grid.getColumnGap(), 12);
    const int line = 200;
    const PropertyBase* startProp = props.childProps.getProp("grid-column-start");
    startProp->setValueFromBuffer(PropertyContext(&child, startProp, -1), &line);
    // The write goes through the setter's clamp, which keeps line numbers within -127 to 127, so
    // 200 becomes 127.
    EXPECT_EQ(ZRGrid::getColStart(&child), 127);
}

TEST_F(GridProperties, TablesKeywordsAndStartingValues) {
    const WidgetTypeProperties& base = ZRWidget::staticTypeProperties();
    const WidgetTypeProperties& props = ZRGrid::staticTypeProperties();
    test::expectPropertyTable(
        props, base,
        {{"grid-auto-flow", "Auto Flow", "Direction and density of auto-placement algorithm.", PropertyKind::Enum},
         {"justify-items", "Justify Items", "Default inline-axis alignment for grid items.", PropertyKind::Enum},
         {"align-items", "Align Items", "Default block-axis alignment for grid items.", PropertyKind::Enum},
         {"justify-content", "Justify Content", "Distribution of columns within the container.", PropertyKind::Enum},
         {"align-content", "Align Content", "Distribution of rows within the container.", PropertyKind::Enum},
         {"column-gap", "Column Gap", "Gap between columns.", PropertyKind::Int},
         {"row-gap", "Row Gap", "Gap between rows.", PropertyKind::Int}},
        "ZRGrid");
    const char* line = "(0=auto, positive=line, negative=span).";
    // These strings must outlive the call below, whose rows are built from their c_str pointers.
    const std::string colStart = std::string("Grid column start line ") + line;
    const std::string colEnd = std::string("Grid column end line ") + line;
    const std::string rowStart = std::string("Grid row start line ") + line;
    const std::string rowEnd = std::string("Grid row end line ") + line;
    test::expectPropertyRows(
        props.childProps, base.childProps,
        {{"grid-column-start", "Column Start", colStart.c_str(), PropertyKind::Int},
         {"grid-column-end", "Column End", colEnd.c_str(), PropertyKind::Int},
         {"grid-row-start", "Row Start", rowStart.c_str(), PropertyKind::Int},
         {"grid-row-end", "Row End", rowEnd.c_str(), PropertyKind::Int},
         {"justify-self", "Justify Self", "Inline-axis alignment override for this item.", PropertyKind::Enum},
         {"align-self", "Align Self", "Block-axis alignment override for this item.", PropertyKind::Enum},
         {"order", "Order", "Layout order override for this item.", PropertyKind::Int}},
        "ZRWidget");
    constexpr int kU32 = test::kUnsigned32;
    test::expectKeywords(VirtualEnumInfoT<GridAutoFlow>::instance(),
                         {{"row", 0}, {"column", 1}, {"row-dense", 2}, {"column-dense", 3}}, kU32);
    test::expectKeywords(VirtualEnumInfoT<GridAlignItems>::instance(),
                         {{"stretch", 0}, {"start", 1}, {"center", 2}, {"end", 3}}, kU32);
    // Stretch is 3 here but 0 in GridAlignItems, so the same keyword has different numbers in the
    // two enums. The zero value is start, which matches the starting text of both content
    // properties below.
    test::expectKeywords(VirtualEnumInfoT<GridAlignContent>::instance(),
                         {{"start", 0},
                          {"center", 1},
                          {"end", 2},
                          {"stretch", 3},
                          {"space-between", 4},
                          {"space-around", 5},
                          {"space-evenly", 6}},
                         kU32);
    test::expectKeywords(VirtualEnumInfoT<GridAlignSelf>::instance(),
                         {{"auto", 0}, {"stretch", 1}, {"start", 2}, {"center", 3}, {"end", 4}}, kU32);

    ZRGrid grid;
    test::expectTexts(grid, props.ownProps,
                      {{"grid-auto-flow", "row"},
                       {"justify-items", "stretch"},
                       {"align-items", "stretch"},
                       {"justify-content", "start"},
                       {"align-content", "start"},
                       {"column-gap", "0"},
                       {"row-gap", "0"}});
    auto* child = new ZRWidget;
    grid.addChildRelative(child, WidgetZRel::Before, nullptr);
    // Adding the child has reset its item data to zero, which is why the line numbers read 0 and
    // both self alignments read auto, the keyword numbered 0.
    test::expectTexts(*child, props.childProps,
                      {{"grid-column-start", "0"},
                       {"grid-column-end", "0"},
                       {"grid-row-start", "0"},
                       {"grid-row-end", "0"},
                       {"justify-self", "auto"},
                       {"align-self", "auto"},
                       {"order", "0"}},
                      &grid);
    // Negative lines clamp the same way, to -127 and not -128, and the property text reports the
    // clamped value.
    ZRGrid::setColStart(child, -200);
    test::expectTexts(*child, props.childProps, {{"grid-column-start", "-127"}}, &grid);
    grid.deleteAllChildren();
}

} // namespace
} // namespace zr
