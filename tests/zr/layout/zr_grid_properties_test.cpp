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

std::vector<std::string> keywordsAfter(const PropertyList& list, int first) {
    std::vector<std::string> out;
    for (int i = first; i < list.count(); ++i)
        out.push_back(list.get(i)->keyword.toString());
    return out;
}

TEST_F(GridProperties, OwnAndLentPropertiesFollowTheInheritedOnes) {
    const WidgetTypeProperties& base = ZRWidget::staticTypeProperties();
    const WidgetTypeProperties& grid = ZRGrid::staticTypeProperties();
    EXPECT_EQ(keywordsAfter(grid.ownProps, base.ownProps.count()),
              (std::vector<std::string>{"grid-auto-flow", "justify-items", "align-items", "justify-content",
                                        "align-content", "column-gap", "row-gap"}));
    EXPECT_EQ(keywordsAfter(grid.childProps, base.childProps.count()),
              (std::vector<std::string>{"grid-column-start", "grid-column-end", "grid-row-start", "grid-row-end",
                                        "justify-self", "align-self", "order"}));
    EXPECT_EQ(grid.ownProps.getProp("row-gap")->ownerClassName, "ZRGrid");
    EXPECT_EQ(grid.ownProps.getProp("row-gap")->displayName, "Row Gap");
    EXPECT_EQ(grid.childProps.getProp("order")->ownerClassName, "ZRWidget");
    EXPECT_EQ(grid.childProps.getProp("justify-self")->displayName, "Justify Self");
    // The base class keeps its own set untouched.
    EXPECT_EQ(ZRWidget::staticTypeProperties().ownProps.getProp("row-gap"), nullptr);
    ZRGrid instance;
    EXPECT_EQ(&instance.getTypeProperties(), &grid);
}

TEST_F(GridProperties, WritesReachTheSetters) {
    ZRGrid grid;
    ZRWidget child;
    const WidgetTypeProperties& props = ZRGrid::staticTypeProperties();
    const int gap = 12;
    const PropertyBase* gapProp = props.ownProps.getProp("column-gap");
    gapProp->setValueFromBuffer(PropertyContext(&grid, gapProp, -1), &gap);
    EXPECT_EQ(grid.getColumnGap(), 12);
    const int line = 200;
    const PropertyBase* startProp = props.childProps.getProp("grid-column-start");
    startProp->setValueFromBuffer(PropertyContext(&child, startProp, -1), &line);
    EXPECT_EQ(ZRGrid::getColStart(&child), 127);
}

} // namespace
} // namespace zr
