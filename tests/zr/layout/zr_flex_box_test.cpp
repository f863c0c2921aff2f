#include "zr/layout/zr_flex_box.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/widget_type_properties.h"

#include "../widget/widget_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr {
namespace {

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
    EXPECT_EQ(box.invalidations, 2);
}

TEST_F(FlexBoxContainer, ItemFieldCoding) {
    ZRWidget child;
    EXPECT_EQ(ZRFlexBox::getItemData(&child), kDefaultFlexItemData);
    EXPECT_EQ(ZRFlexBox::getFlexGrow(&child), 0.0f);
    EXPECT_EQ(ZRFlexBox::getFlexShrink(&child), 1.0f);
    EXPECT_EQ(ZRFlexBox::getFlexBasis(&child), -1);
    EXPECT_EQ(ZRFlexBox::getOrder(&child), 0);
    EXPECT_EQ(ZRFlexBox::getAlignSelf(&child), FlexAlignSelf::Auto);

    struct Case {
        float in;
        uint64_t stored;
        float readBack;
    } factors[] = {{1.5f, 384, 1.5f}, {1000.0f, 65533, 255.98828125f}, {-2.0f, 0, 0.0f}, {0.001f, 0, 0.0f}};
    for (const auto& c : factors) {
        ZRFlexBox::setFlexGrow(&child, c.in);
        EXPECT_EQ(ZRFlexBox::getItemData(&child) & 0xFFFF, c.stored) << c.in;
        EXPECT_EQ(ZRFlexBox::getFlexGrow(&child), c.readBack) << c.in;
        ZRFlexBox::setFlexShrink(&child, c.in);
        EXPECT_EQ(ZRFlexBox::getFlexShrink(&child), c.readBack) << c.in;
    }
    ZRFlexBox::setFlexBasis(&child, 40000);
    EXPECT_EQ(ZRFlexBox::getFlexBasis(&child), -25536);
    ZRFlexBox::setOrder(&child, -3000);
    EXPECT_EQ(ZRFlexBox::getOrder(&child), -2048);
    ZRFlexBox::setAlignSelf(&child, FlexAlignSelf::End);
    EXPECT_EQ(ZRFlexBox::getAlignSelf(&child), FlexAlignSelf::End);
    // The neighbours kept their values.
    EXPECT_EQ(ZRFlexBox::getFlexBasis(&child), -25536);
    EXPECT_EQ(ZRFlexBox::getOrder(&child), -2048);
    EXPECT_EQ(ZRFlexBox::getFlexShrink(&child), 0.0f);
}

TEST_F(FlexBoxContainer, ChildDataFollowsMembership) {
    ZRFlexBox a, b;
    auto* child = new ZRWidget;
    ZRFlexBox::setFlexGrow(child, 3);
    a.addChildRelative(child, WidgetZRel::Before, nullptr);
    EXPECT_EQ(child->getLayoutData().getUint64(), kDefaultFlexItemData);
    ZRFlexBox::setFlexBasis(child, 20);
    a.removeChild(child);
    EXPECT_TRUE(child->getLayoutData().isNull());
    b.addChildRelative(child, WidgetZRel::Before, nullptr);
    EXPECT_EQ(ZRFlexBox::getFlexBasis(child), -1);
    b.deleteAllChildren();
}

TEST_F(FlexBoxContainer, ReflectedProperties) {
    const WidgetTypeProperties& base = ZRWidget::staticTypeProperties();
    const WidgetTypeProperties& box = ZRFlexBox::staticTypeProperties();
    std::vector<std::string> own, lent;
    for (int i = base.ownProps.count(); i < box.ownProps.count(); ++i)
        own.push_back(box.ownProps.get(i)->keyword.toString());
    for (int i = base.childProps.count(); i < box.childProps.count(); ++i)
        lent.push_back(box.childProps.get(i)->keyword.toString());
    EXPECT_EQ(own, (std::vector<std::string>{"direction", "wrap", "justify-content", "align-items", "align-content",
                                             "main-gap", "cross-gap"}));
    EXPECT_EQ(lent, (std::vector<std::string>{"flex-grow", "flex-shrink", "flex-basis", "align-self", "order"}));
    EXPECT_EQ(box.ownProps.getProp("wrap")->ownerClassName, "ZRFlexBox");
    EXPECT_EQ(box.childProps.getProp("flex-basis")->ownerClassName, "ZRWidget");

    ZRWidget child;
    const float grow = 2.0f;
    const PropertyBase* growProp = box.childProps.getProp("flex-grow");
    growProp->setValueFromBuffer(PropertyContext(&child, growProp, -1), &grow);
    EXPECT_EQ(ZRFlexBox::getFlexGrow(&child), 2.0f);
}

} // namespace
} // namespace zr
