/*
 * Tests the expander, a header and a content container whose open state follows one value. Clicks
 * on the header and calls to setValue must keep the header, the container and the expander in step
 * and send a single Changed event upwards. Further tests cover the property table, the side the
 * content slides from, and loading from resource text, where child widgets go to the container and
 * named blocks to the parts.
 */
#include "zr/containers/zr_expander.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_event.h"

#include "containers_fixture.h"
#include "support/property_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr {
namespace {

using Toggle = ZRToggleContainer::Toggle;

// Keeps the targets of the Changed events that reach it.
class ChangeLog : public ZRWidget {
public:
    // Returns false so that the event counts as unhandled; the log watches without taking part.
    bool onEvent(const WidgetEvent& e) override {
        if (e.type == EventType::Changed) targets.push_back(e.target);
        return false;
    }
    std::vector<ZRWidget*> targets;
};

// The expander is a child of the log, so Changed events that leave the expander pass through the
// log on their way up.
class ExpanderTest : public test::ContainersFixture {
protected:
    void SetUp() override {
        ContainersFixture::SetUp();
        log = add(new ChangeLog(), {0, 0, 400, 300});
        expander = add(new ZRExpander(), {0, 0, 200, 200}, log);
    }
    ChangeLog* log = nullptr;
    ZRExpander* expander = nullptr;
};

TEST_F(ExpanderTest, PropertyTableAndADurationOfZeroReadingEmpty) {
    const WidgetTypeProperties& props = ZRExpander::staticTypeProperties();
    test::expectPropertyTable(
        props, ZRWidget::staticTypeProperties(),
        {{"animation-easing", "Animation Easing", "Animation easing function. Default uses the global default.",
          PropertyKind::Enum},
         {"animation-duration", "Animation Duration", "Animation duration. 0 uses the global default.",
          PropertyKind::Float},
         {"reverse-order", "Reverse Order", "Reverse the layout order.", PropertyKind::Bool},
         {"move-content", "Move Content", "Move the content with the animation.", PropertyKind::Bool}},
        "ZRExpander");
    // A fresh local expander hides the fixture's member, so the values read first are the
    // defaults.
    ZRExpander expander;
    const auto read = [&](const char* key) {
        const PropertyContext ctx(static_cast<ZRWidget*>(&expander), props.ownProps.getProp(key), 0);
        return ctx.property->getString(ctx, false).toString();
    };
    EXPECT_EQ(read("animation-easing"), "Default");
    EXPECT_EQ(read("animation-duration"), "");
    EXPECT_EQ(read("reverse-order"), "false");
    EXPECT_EQ(read("move-content"), "true");
    expander.setAnimationDuration(0.25f);
    EXPECT_EQ(read("animation-duration"), "0.25");
    // Zero stands for the global default, so the property goes back to reading as empty text and a
    // null variant, and not as the number 0.
    expander.setAnimationDuration(0);
    const PropertyContext duration(static_cast<ZRWidget*>(&expander), props.ownProps.getProp("animation-duration"), 0);
    EXPECT_TRUE(duration.property->getVariant(duration, false).isNull());
}

TEST_F(ExpanderTest, ContainerSlidesFromTheSideItsSettingsPick) {
    // Content that moves slides from the top or left, and content that stays put from the bottom
    // or right; reversing the order swaps the two. The near side is therefore picked exactly when
    // moveContent and reverse differ.
    struct Case {
        LayoutAxis axis;
        bool moveContent;
        bool reverse;
        Toggle toggle;
    } cases[] = {
        {LayoutAxis::Y, true, false, Toggle::DrawerTop},     {LayoutAxis::Y, false, false, Toggle::DrawerBottom},
        {LayoutAxis::Y, true, true, Toggle::DrawerBottom},   {LayoutAxis::Y, false, true, Toggle::DrawerTop},
        {LayoutAxis::X, true, false, Toggle::DrawerLeft},    {LayoutAxis::X, false, false, Toggle::DrawerRight},
        {LayoutAxis::X, true, true, Toggle::DrawerRight},    {LayoutAxis::X, false, true, Toggle::DrawerLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.axis) << c.moveContent << c.reverse);
        // One expander runs through all cases, so each setter has to update the container's toggle
        // again from the settings left by the case before.
        expander->setAxis(c.axis);
        expander->setMoveContent(c.moveContent);
        expander->setReverseLayoutOrder(c.reverse);
        EXPECT_EQ(expander->getContainer().getToggle(), c.toggle);
        EXPECT_NE(expander->getHeader().getAxis(), c.axis) << "the header runs across the expander's axis";
        EXPECT_TRUE(expander->getContainer().getDrawerMatchesLayout());
    }
}

TEST_F(ExpanderTest, ClickingTheHeaderClosesTheContentAndTheExpanderReportsIt) {
    // Without animations the container is Gone as soon as the value changes, so visibility can be
    // checked right after the click.
    AnimationBlocker blocker(true);
    ASSERT_EQ(expander->getValue(), 1);
    ASSERT_EQ(expander->getHeader().getValue(), 1);
    WidgetEvent click(EventType::Click);
    click.target = &expander->getHeader();
    // A click of the primary button: repeated clicks without one never toggle.
    click.button = MouseButton::Left;
    expander->getHeader().invokeEvent(click);
    EXPECT_EQ(expander->getValue(), 0);
    EXPECT_EQ(expander->getContainer().getVisibility(), Visibility::Gone);
    // The header has a value of its own that changes too. An event from it reaching the log would
    // show up here as a second target.
    EXPECT_EQ(log->targets, (std::vector<ZRWidget*>{expander})) << "one change, from the expander itself";

    log->targets.clear();
    // The opposite direction: the value is set on the expander and has to reach the header and
    // container, again with one event.
    expander->setValue(1);
    EXPECT_EQ(expander->getHeader().getValue(), 1);
    EXPECT_EQ(expander->getContainer().getVisibility(), Visibility::Visible);
    EXPECT_EQ(log->targets, (std::vector<ZRWidget*>{expander}));
}

TEST_F(ExpanderTest, ResourceChildrenBecomeTheContentAndBlocksReachTheParts) {
    // The reader is given widgets by type name, so the types are registered before the text is
    // loaded.
    registerDefaultWidgets();
    WidgetsReader reader;
    // Tabs give the nesting. header and container name existing parts of the expander, while the
    // ZRWidget at their level is an ordinary child and becomes content.
    ASSERT_TRUE(reader.loadStringData(root, "ZRExpander\n"
                                            "\tvalue 0\n"
                                            "\treverse-order true\n"
                                            "\tanimation-duration 0.5\n"
                                            "\theader\n"
                                            "\t\ttext Details\n"
                                            "\t\tZRWidget\n"
                                            "\t\t\tid icon\n"
                                            "\tcontainer\n"
                                            "\t\talways-clip true\n"
                                            "\tZRWidget\n"
                                            "\t\tid body\n"));
    // The log added in SetUp comes first under the root, so the loaded expander is child 1.
    auto* e = typedCast<ZRExpander>(root->getChild(1));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getValue(), 0);
    EXPECT_EQ(e->getHeader().getValue(), 0);
    EXPECT_EQ(e->getText().view(), "Details");
    EXPECT_TRUE(e->getContainer().getAlwaysClip());
    EXPECT_FLOAT_EQ(e->getContainer().getAnimationDuration(), 0.5f);
    // reverse-order is set and move-content keeps its default of true, which gives the bottom on
    // the vertical axis.
    EXPECT_EQ(e->getContainer().getToggle(), Toggle::DrawerBottom);
    EXPECT_EQ(e->getContainer().getVisibility(), Visibility::Gone) << "closed without animating";
    // No AnimationBlocker is active in this test, so this shows that loading a closed expander
    // starts no animation by itself.
    EXPECT_FALSE(AnimationManager::current().hasRunningAnimations());
    ASSERT_NE(e->getContainer().getFirstChild(), nullptr);
    EXPECT_EQ(e->getContainer().getFirstChild()->getID(), resourceId("body"));
    EXPECT_NE(e->getHeader().findWidget<ZRWidget>(resourceId("icon")), nullptr);

    // Deleting the children empties the content container but must leave the expander's inner
    // layout, which the header and container depend on.
    e->deleteAllChildren();
    EXPECT_EQ(e->getContainer().getFirstChild(), nullptr);
    EXPECT_EQ(e->getFirstChild(), &e->getLayout()) << "its own parts stay";
}

} // namespace
} // namespace zr
