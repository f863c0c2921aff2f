/*
 * Checks the flex container through direct setters and getters, the reflected property tables and
 * the keyword tables of its enums. Container settings live in the box, while grow, shrink, basis,
 * order and self alignment are packed into one 64-bit value in the child's layout data, which
 * static methods of the box read and write. Joining a box resets that value and leaving clears it,
 * so item fields that should last are set after the child is added.
 */
#include "support/property_table.h"
#include "zr/layout/zr_flex_box.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/widget_type_properties.h"

#include "../widget/widget_fixture.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace zr {
namespace {

// Counts calls of the invalidation hook so a test can tell a write that changed something from one
// that did not; the level still goes on to the base class, whose result is returned unchanged.
class CountingFlexBox : public ZRFlexBox {
public:
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override {
        ++invalidations;
        return ZRFlexBox::onInvalidateLayout(level);
    }
    int invalidations = 0;
};

using FlexBoxContainer = test::WidgetFixture;

TEST_F(FlexBoxContainer, DefaultsAndIndependentFields) {
    ZRFlexBox box;
    EXPECT_TRUE(box.isLayoutInvalid());
    EXPECT_EQ(box.getDirection(), FlexDirection::Row);
    EXPECT_EQ(box.getWrap(), FlexWrap::NoWrap);
    EXPECT_EQ(box.getJustifyContent(), FlexJustify::Start);
    EXPECT_EQ(box.getAlignItems(), FlexAlignItems::Stretch);
    EXPECT_EQ(box.getAlignContent(), FlexAlignContent::Stretch);
    EXPECT_EQ(box.getGravity(), Gravity::All);
    EXPECT_TRUE(box.isMainAxisHorizontal());
    EXPECT_EQ(box.cssTypeName(), "ZRFlexBox");

    box.setAlignContent(FlexAlignContent::SpaceAround);
    box.setDirection(FlexDirection::ColumnReverse);
    box.setWrap(FlexWrap::WrapReverse);
    box.setJustifyContent(FlexJustify::SpaceEvenly);
    box.setAlignItems(FlexAlignItems::End);
    EXPECT_EQ(box.getDirection(), FlexDirection::ColumnReverse);
    EXPECT_EQ(box.getWrap(), FlexWrap::WrapReverse);
    EXPECT_EQ(box.getJustifyContent(), FlexJustify::SpaceEvenly);
    EXPECT_EQ(box.getAlignItems(), FlexAlignItems::End);
    EXPECT_EQ(box.getAlignContent(), FlexAlignContent::SpaceAround);
    EXPECT_FALSE(box.isMainAxisHorizontal());

    box.setMainGap(70000);
    box.setCrossGap(-7);
    // Gaps keep their low 16 bits as a signed number: 70000 - 65536 = 4464, with no clamping, and
    // -7 survives with its sign.
    EXPECT_EQ(box.getMainGap(), 4464);
    EXPECT_EQ(box.getCrossGap(), -7);
}

TEST_F(FlexBoxContainer, SettersInvalidateOnlyOnChange) {
    CountingFlexBox box;
    box.invalidations = 0;
    box.setDirection(FlexDirection::Column);
    box.setDirection(FlexDirection::Column);
    box.setMainGap(3);
    box.setMainGap(3);
    // Two of the four writes repeat the stored value, so column counts once and gap 3 counts once.
    EXPECT_EQ(box.invalidations, 2);
}

TEST_F(FlexBoxContainer, ItemFieldCoding) {
    ZRWidget child;
    // A widget that was never in a box has no item data yet and reads as the default word, which
    // is why shrink is 1 and basis is -1 instead of 0.
    EXPECT_EQ(ZRFlexBox::getItemData(&child), kDefaultFlexItemData);
    EXPECT_EQ(ZRFlexBox::getFlexGrow(&child), 0.0f);
    EXPECT_EQ(ZRFlexBox::getFlexShrink(&child), 1.0f);
    EXPECT_EQ(ZRFlexBox::getFlexBasis(&child), -1);
    EXPECT_EQ(ZRFlexBox::getOrder(&child), 0);
    EXPECT_EQ(ZRFlexBox::getAlignSelf(&child), FlexAlignSelf::Auto);

    // Factors are stored in 16 bits as 1/256 steps, rounded down: 1.3 * 256 = 332.8 gives 332,
    // which reads back as 332 / 256 = 1.296875. Negative input, NaN and values below one step give
    // 0. Large input is held just under 256: 1000 is stored as 65533, or 255.98828125.
    struct Case {
        float in;
        uint64_t stored;
        float readBack;
    } factors[] = {{1.5f, 384, 1.5f},       {1000.0f, 65533, 255.98828125f},
                   {-2.0f, 0, 0.0f},        {0.001f, 0, 0.0f},
                   {1.3f, 332, 1.296875f},  {0.1f, 25, 0.09765625f},
                   {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f}};
    for (const auto& c : factors) {
        ZRFlexBox::setFlexGrow(&child, c.in);
        // Grow sits in the lowest 16 bits, so the mask separates it from the shrink value left by
        // the previous round.
        EXPECT_EQ(ZRFlexBox::getItemData(&child) & 0xFFFF, c.stored) << c.in;
        EXPECT_EQ(ZRFlexBox::getFlexGrow(&child), c.readBack) << c.in;
        ZRFlexBox::setFlexShrink(&child, c.in);
        EXPECT_EQ(ZRFlexBox::getFlexShrink(&child), c.readBack) << c.in;
    }
    ZRFlexBox::setFlexBasis(&child, 40000);
    // Basis is cut to 16 signed bits and wraps: 40000 - 65536 = -25536. Order, by contrast, is
    // clamped to its range, so -3000 becomes -2048.
    EXPECT_EQ(ZRFlexBox::getFlexBasis(&child), -25536);
    ZRFlexBox::setOrder(&child, -3000);
    EXPECT_EQ(ZRFlexBox::getOrder(&child), -2048);
    ZRFlexBox::setAlignSelf(&child, FlexAlignSelf::End);
    EXPECT_EQ(ZRFlexBox::getAlignSelf(&child), FlexAlignSelf::End);
    // The neighbours kept their values.
    EXPECT_EQ(ZRFlexBox::getFlexBasis(&child), -25536);
    EXPECT_EQ(ZRFlexBox::getOrder(&child), -2048);
    // The last factor in the table was NaN, so shrink was left at 0; adding a row after it would
    // change what this line must expect.
    EXPECT_EQ(ZRFlexBox::getFlexShrink(&child), 0.0f);
}

TEST_F(FlexBoxContainer, ChildDataFollowsMembership) {
    ZRFlexBox a, b;
    auto* child = new ZRWidget;
    ZRFlexBox::setFlexGrow(child, 3);
    a.addChildRelative(child, WidgetZRel::Before, nullptr);
    // Adding overwrites the grow of 3 set beforehand with the default word, so nothing set outside
    // a box is carried in.
    EXPECT_EQ(child->getLayoutData().getUint64(), kDefaultFlexItemData);
    ZRFlexBox::setFlexBasis(child, 20);
    a.removeChild(child);
    // Removal hands the child back alive and nulls its data, so the basis of 20 cannot travel to
    // the next box.
    EXPECT_TRUE(child->getLayoutData().isNull());
    b.addChildRelative(child, WidgetZRel::Before, nullptr);
    EXPECT_EQ(ZRFlexBox::getFlexBasis(child), -1);
    b.deleteAllChildren();
}

TEST_F(FlexBoxContainer, ReflectedProperties) {
    const WidgetTypeProperties& base = ZRWidget::staticTypeProperties();
    const WidgetTypeProperties& box = ZRFlexBox::staticTypeProperties();
    std::vector<std::string> own, lent;
    // Inherited entries come first in each list, so starting at the base count leaves just what
    // the flex box adds.
    for (int i = base.ownProps.count(); i < box.ownProps.count(); ++i)
        own.push_back(box.ownProps.get(i)->keyword.toString());
    for (int i = base.childProps.count(); i < box.childProps.count(); ++i)
        lent.push_back(box.childProps.get(i)->keyword.toString());
    EXPECT_EQ(own, (std::vector<std::string>{"direction", "wrap", "justify-content", "align-items", "align-content",
                                             "main-gap", "cross-gap"}));
    EXPECT_EQ(lent, (std::vector<std::string>{"flex-grow", "flex-shrink", "flex-basis", "align-self", "order"}));
    EXPECT_EQ(box.ownProps.getProp("wrap")->ownerClassName, "ZRFlexBox");
    // Item properties name ZRWidget as their owner because their target is the child, not the box
    // that lists them.
    EXPECT_EQ(box.childProps.getProp("flex-basis")->ownerClassName, "ZRWidget");

    ZRWidget child;
    const float grow = 2.0f;
    const PropertyBase* growProp = box.childProps.getProp("flex-grow");
    // The buffer is passed as a bare address, so it has to hold the property's own type, a float
    // here. The child is in no box, which works since the value goes into its own layout data.
    growProp->setValueFromBuffer(PropertyContext(&child, growProp, -1), &grow);
    EXPECT_EQ(ZRFlexBox::getFlexGrow(&child), 2.0f);
}

TEST_F(FlexBoxContainer, PropertyTablesAndKeywords) {
    const WidgetTypeProperties& base = ZRWidget::staticTypeProperties();
    const WidgetTypeProperties& box = ZRFlexBox::staticTypeProperties();
    test::expectPropertyTable(
        box, base,
        {{"direction", "Direction", "Main axis direction for flex layout.", PropertyKind::Enum},
         {"wrap", "Wrap", "Whether flex items wrap onto multiple lines.", PropertyKind::Enum},
         {"justify-content", "Justify Content", "Distribution of items along the main axis.", PropertyKind::Enum},
         {"align-items", "Align Items", "Default cross-axis alignment for items.", PropertyKind::Enum},
         {"align-content", "Align Content", "Distribution of lines along the cross axis.", PropertyKind::Enum},
         {"main-gap", "Main Gap", "Gap between items along the main axis.", PropertyKind::Int},
         {"cross-gap", "Cross Gap", "Gap between lines along the cross axis.", PropertyKind::Int}},
        "ZRFlexBox");
    test::expectPropertyRows(
        box.childProps, base.childProps,
        {{"flex-grow", "Flex Grow", "Flex grow factor for this item.", PropertyKind::Float},
         {"flex-shrink", "Flex Shrink", "Flex shrink factor for this item.", PropertyKind::Float},
         {"flex-basis", "Flex Basis", "Initial main size before flex distribution (-1 = auto).", PropertyKind::Int},
         {"align-self", "Align Self", "Cross-axis alignment override for this item.", PropertyKind::Enum},
         {"order", "Order", "Layout order override for this item.", PropertyKind::Int}},
        "ZRWidget");
    constexpr int kU32 = test::kUnsigned32;
    test::expectKeywords(VirtualEnumInfoT<FlexDirection>::instance(),
                         {{"row", 0}, {"row-reverse", 1}, {"column", 2}, {"column-reverse", 3}}, kU32);
    test::expectKeywords(VirtualEnumInfoT<FlexWrap>::instance(), {{"nowrap", 0}, {"wrap", 1}, {"wrap-reverse", 2}},
                         kU32);
    test::expectKeywords(VirtualEnumInfoT<FlexJustify>::instance(),
                         {{"start", 0},
                          {"center", 1},
                          {"end", 2},
                          {"space-between", 3},
                          {"space-around", 4},
                          {"space-evenly", 5}},
                         kU32);
    test::expectKeywords(VirtualEnumInfoT<FlexAlignItems>::instance(),
                         {{"stretch", 0}, {"start", 1}, {"center", 2}, {"end", 3}}, kU32);
    test::expectKeywords(
        VirtualEnumInfoT<FlexAlignContent>::instance(),
        {{"stretch", 0}, {"start", 1}, {"center", 2}, {"end", 3}, {"space-between", 4}, {"space-around", 5}}, kU32);
    // Auto takes 0 here and shifts the rest by one against align-items, where stretch is 0, so the
    // two enums cannot be cast into each other.
    test::expectKeywords(VirtualEnumInfoT<FlexAlignSelf>::instance(),
                         {{"auto", 0}, {"stretch", 1}, {"start", 2}, {"center", 3}, {"end", 4}}, kU32);

    ZRFlexBox flex;
    test::expectTexts(flex, box.ownProps,
                      {{"direction", "row"},
                       {"wrap", "nowrap"},
                       {"justify-content", "start"},
                       {"align-items", "stretch"},
                       {"align-content", "stretch"},
                       {"main-gap", "0"},
                       {"cross-gap", "0"}});
    auto* child = new ZRWidget;
    flex.addChildRelative(child, WidgetZRel::Before, nullptr);
    test::expectTexts(*child, box.childProps,
                      {{"flex-grow", "0"}, {"flex-shrink", "1"}, {"flex-basis", "-1"}, {"align-self", "auto"},
                       {"order", "0"}},
                      &flex);
    // 300 is over the limit and is stored just under 256, yet its text is 256: the text form is
    // rounded and does not show the exact stored factor.
    ZRFlexBox::setFlexGrow(child, 300.0f);
    test::expectTexts(*child, box.childProps, {{"flex-grow", "256"}}, &flex);
    const PropertyBase* direction = box.ownProps.getProp("direction");
    const PropertyContext ctx(&flex, direction, 0);
    // An unknown keyword leaves the direction as it was. An integer is refused outright, even
    // though 2 is the number of column.
    direction->setFromVariant(ctx, test::textValue("diagonal"));
    EXPECT_EQ(flex.getDirection(), FlexDirection::Row);
    EXPECT_FALSE(direction->setFromVariant(ctx, test::intValue(2)));
    flex.deleteAllChildren();
}

} // namespace
} // namespace zr
