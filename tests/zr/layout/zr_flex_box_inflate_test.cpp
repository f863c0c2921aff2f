/*
 * Feeds small resource texts through onInflate and onInflateChild and reads the results back
 * through the getters. Container keys land in the box itself, while item keys land in the layout
 * data of the child, so the child joins the box before its keys are read.
 */
#include "zr/layout/zr_flex_box.h"

#include "inflate_fixture.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using FlexInflate = test::InflateFixture;

TEST_F(FlexInflate, ContainerAndChildKeys) {
    ZRNode boxRoot;
    ZRFlexBox box;
    box.onInflate(infoFor(boxRoot, "F\n"
                                   "\tdirection: \"column-reverse\"\n"
                                   "\twrap: \"Wrap\"\n" // keywords are case-sensitive
                                   "\tjustify-content: \"space-evenly\"\n"
                                   "\tmain-gap: 6\n"
                                   "\tcross-gap: \"none\"\n"));
    EXPECT_EQ(box.getDirection(), FlexDirection::ColumnReverse);
    EXPECT_EQ(box.getWrap(), FlexWrap::NoWrap);
    EXPECT_EQ(box.getJustifyContent(), FlexJustify::SpaceEvenly);
    EXPECT_EQ(box.getMainGap(), 6);
    // The word none gives no number, and the gap reads as its starting 0.
    EXPECT_EQ(box.getCrossGap(), 0);

    auto* child = new ZRWidget;
    box.addChildRelative(child, WidgetZRel::Before, nullptr);
    ZRNode childRoot;
    box.onInflateChild(child, infoFor(childRoot, "C\n"
                                                 "\tflex-grow 1.5\n"
                                                 "\tflex-basis 40\n"
                                                 "\talign-self: \"center\"\n"
                                                 "\torder -3000\n"));
    EXPECT_EQ(ZRFlexBox::getFlexGrow(child), 1.5f);
    EXPECT_EQ(ZRFlexBox::getFlexShrink(child), 1.0f); // absent: kept
    EXPECT_EQ(ZRFlexBox::getFlexBasis(child), 40);
    EXPECT_EQ(ZRFlexBox::getAlignSelf(child), FlexAlignSelf::Center);
    // Order holds 12 signed bits, and -3000 is clamped to -2048 rather than wrapped to 1096.
    EXPECT_EQ(ZRFlexBox::getOrder(child), -2048);
    box.deleteAllChildren();
}

} // namespace
} // namespace zr
