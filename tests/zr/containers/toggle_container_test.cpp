/*
 * Checks how a container shows and hides its content when its value changes, for each kind of
 * toggle, with and without animation. The tests set the render clock by hand, so the state half
 * way through a slide can be compared with exact numbers. A drawer is tested in two settings:
 * under a plain parent it runs its own expansion, while inside a box layout along the same axis
 * the box animates its size and the container follows. Property reading and loading from resource
 * text are covered as well.
 */
#include "zr/containers/zr_toggle_container.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_event.h"

#include "containers_fixture.h"
#include "support/property_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zr {
namespace {

using test::SizedWidget;
using Toggle = ZRToggleContainer::Toggle;

// Counts the Changed events that reach it.
class ChangeCounter : public ZRWidget {
public:
    bool onEvent(const WidgetEvent& e) override {
        if (e.type == EventType::Changed) ++changes;
        return false;
    }
    int changes = 0;
};

// A toggle container of 200 x 100 holding content of 200 x 100, under a
// plain parent, with a frame clock and a linear one-second animation.
class ToggleContainerTest : public test::ContainersFixture {
protected:
    void SetUp() override {
        ContainersFixture::SetUp();
        context->renderTime = 10.0;
        tc = new ZRToggleContainer();
        // With linear easing over one second, the expansion of a closing drawer is simply 1 minus
        // the elapsed seconds, which makes the expected values easy to work out.
        tc->setEasing(qk::Easing::Linear);
        tc->setAnimationDuration(1.0f);
        content = new SizedWidget(200, 100, false);
        tc->addChildRelative(content, WidgetZRel::Before, nullptr);
        add(tc, {0, 0, 200, 100});
    }
    // The clock has to be set before the animations update, and the container processes last so
    // that it acts on the new progress.
    void frame(double t) {
        context->renderTime = t;
        AnimationManager::current().update();
        tc->onProcess({});
    }
    // Closes or opens with animations blocked.
    void setAtOnce(bool open) {
        // The blocker lasts until the end of this function, so only this value change skips its
        // animation.
        AnimationBlocker blocker(true);
        tc->setValue(open ? 1 : 0);
    }

    ZRToggleContainer* tc = nullptr;
    SizedWidget* content = nullptr;
};

TEST_F(ToggleContainerTest, PropertyTableAndTheDefaultDurationReadingEmpty) {
    const WidgetTypeProperties& props = ZRToggleContainer::staticTypeProperties();
    test::expectPropertyTable(
        props, ZRWidget::staticTypeProperties(),
        {{"toggle", "Toggle", "What to toggle when the value changes.", PropertyKind::Enum},
         {"invert", "Invert", "Invert the toggle state.", PropertyKind::Bool},
         {"animation-easing", "Easing", "Easing function for the toggle animation.", PropertyKind::Enum},
         {"animation-duration", "Animation Duration", "Animation duration. 0 uses the global default.",
          PropertyKind::Float},
         {"always-clip", "Always Clip", "Clip contents along the drawer edge for drawer toggle types.",
          PropertyKind::Bool}},
        "ZRToggleContainer");
    EXPECT_EQ(props.valueKind, WidgetTypeProperties::Bool);
    ZRToggleContainer container;
    const PropertyBase* duration = props.ownProps.getProp("animation-duration");
    const PropertyContext ctx(static_cast<ZRWidget*>(&container), duration, 0);
    // A duration of 0 stands for the global default, and the property reads as an empty string
    // instead of "0".
    container.setAnimationDuration(0);
    EXPECT_TRUE(duration->getString(ctx, false).empty());
    container.setAnimationDuration(0.25f);
    EXPECT_EQ(duration->getString(ctx, false).view(), "0.25");
}

TEST_F(ToggleContainerTest, EachKindShowsTheClosedStateItsOwnWay) {
    struct Case {
        Toggle toggle;
        bool disabled;
        float opacity;
        Visibility visibility;
    } cases[] = {
        {Toggle::Nothing, false, 1.0f, Visibility::Visible},
        {Toggle::Enabled, true, 1.0f, Visibility::Visible},
        {Toggle::Opacity, false, 0.0f, Visibility::Visible},
        {Toggle::DrawerTop, false, 1.0f, Visibility::Gone},
        {Toggle::DrawerLeft, false, 1.0f, Visibility::Gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.toggle));
        tc->setToggle(c.toggle);
        setAtOnce(false);
        // Whatever the kind, even Nothing, a closed container ignores input; the kinds differ only
        // in what they do to the state, opacity, visibility and expansion.
        EXPECT_TRUE(tc->getIgnoreInput());
        EXPECT_EQ(tc->hasState(WidgetState::Disabled), c.disabled);
        EXPECT_FLOAT_EQ(tc->getOpacity(), c.opacity);
        EXPECT_EQ(tc->getVisibility(), c.visibility);
        EXPECT_DOUBLE_EQ(tc->getDrawerExpansion(), ZRToggleContainer::isDrawer(c.toggle) ? 0.0 : 1.0)
            << "only drawers close their expansion";
        // Reopening also leaves the container open for the next kind, so each case starts from the
        // same state.
        setAtOnce(true);
        EXPECT_FALSE(tc->getIgnoreInput());
        EXPECT_FALSE(tc->hasState(WidgetState::Disabled));
        EXPECT_FLOAT_EQ(tc->getOpacity(), 1.0f);
        EXPECT_EQ(tc->getVisibility(), Visibility::Visible);
        EXPECT_EQ(content->getRect(), (qk::RectT<int>{0, 0, 200, 100})) << "open content fills the container";
        EXPECT_DOUBLE_EQ(tc->getDrawerExpansion(), 1.0);
    }
}

TEST_F(ToggleContainerTest, InvertFlipsOpenWithoutAnEventAndValueChangesAreReported) {
    auto* listener = new ChangeCounter();
    listener->setRect(0, 0, 300, 300);
    root->addChildRelative(listener, WidgetZRel::Before, nullptr);
    // The container moves under the listener so that its Changed events pass through the counter
    // on their way up.
    tc->getParent()->removeChild(tc);
    listener->addChildRelative(tc, WidgetZRel::Before, nullptr);
    tc->setToggle(Toggle::Nothing);

    // Any non-zero value is stored as 1, and the container already holds 1, so nothing changes and
    // no event is sent.
    tc->setValue(5);
    EXPECT_EQ(listener->changes, 0) << "5 is the open value already";
    EXPECT_EQ(tc->getValue(), 1);
    // Open means that the value differs from the invert flag: value 1 with invert on is closed,
    // value 0 is open. Invert leaves the value itself alone, hence no event.
    tc->setInvert(true);
    EXPECT_FALSE(tc->isOpen());
    EXPECT_TRUE(tc->getIgnoreInput());
    EXPECT_EQ(listener->changes, 0);
    tc->setValue(0);
    EXPECT_TRUE(tc->isOpen());
    EXPECT_EQ(listener->changes, 1);
    tc->toggleValue();
    EXPECT_EQ(tc->getValue(), 1);
    EXPECT_FALSE(tc->isOpen());
    tc->toggleValue();
    EXPECT_EQ(tc->getValue(), 0);
    EXPECT_EQ(listener->changes, 3) << "each toggle is a change";
}

TEST_F(ToggleContainerTest, OwnDrawerSlidesTheContentOutAndBack) {
    tc->setToggle(Toggle::DrawerTop);
    tc->setValue(0);
    EXPECT_EQ(tc->getVisibility(), Visibility::Visible) << "stays shown while sliding";
    // A frame at the time of the change moves nothing yet; it gives the slide its starting point
    // before the clock advances.
    frame(10.0);
    frame(10.5);
    EXPECT_DOUBLE_EQ(tc->getDrawerExpansion(), 0.5);
    // At expansion 0.5 the content of height 100 is shifted by (0.5 - 1) * 100 = -50, so its lower
    // half shows.
    EXPECT_EQ(tc->getChildTranslation(), (qk::Vec2T<int>{0, -50}));
    EXPECT_EQ(tc->getPreferredSize({}).prefHeight, 50) << "the size follows the expansion";
    // Only the drawer's own edge clips; the other sides are extended by 10000. The width is 10000
    // + 200 + 10000, and the height is the 50 visible pixels plus 10000.
    EXPECT_EQ(tc->getDrawerClip(), (std::optional<qk::RectT<int>>{{-10000, 0, 20200, 10050}}));

    // Reversing half way continues from where it was.
    tc->setValue(1);
    // The way back takes the full second again, but only covers the remaining half: after 0.5 s it
    // stands at 0.5 + 0.5 * 0.5 = 0.75.
    frame(10.5);
    frame(11.0);
    EXPECT_DOUBLE_EQ(tc->getDrawerExpansion(), 0.75);
    frame(11.5);
    EXPECT_DOUBLE_EQ(tc->getDrawerExpansion(), 1.0);
    EXPECT_EQ(tc->getChildTranslation(), (qk::Vec2T<int>{0, 0}));
    EXPECT_EQ(tc->getDrawerClip(), std::nullopt) << "a fully open drawer paints unclipped";

    tc->setValue(0);
    frame(11.5);
    frame(13.0);
    EXPECT_DOUBLE_EQ(tc->getDrawerExpansion(), 0.0);
    EXPECT_EQ(tc->getVisibility(), Visibility::Invisible) << "its own animation ends invisible, not gone";
    EXPECT_TRUE(tc->getIgnoreInput());
}

TEST_F(ToggleContainerTest, DrawerTranslationAndClipPerSide) {
    struct Case {
        Toggle toggle;
        qk::Vec2T<int> translation;
        qk::RectT<int> clip;
    } cases[] = {
        {Toggle::DrawerLeft, {-150, 0}, {0, -10000, 10050, 20100}},
        {Toggle::DrawerTop, {0, -75}, {-10000, 0, 20200, 10025}},
        {Toggle::DrawerRight, {150, 0}, {-9850, -10000, 10050, 20100}},
        {Toggle::DrawerBottom, {0, 75}, {-10000, -9925, 20200, 10025}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.toggle));
        tc->setToggle(c.toggle);
        tc->setValue(0);
        frame(10.0);
        frame(10.75);
        EXPECT_DOUBLE_EQ(tc->getDrawerExpansion(), 0.25);
        EXPECT_EQ(tc->getChildTranslation(), c.translation);
        EXPECT_EQ(tc->getDrawerClip(), std::optional<qk::RectT<int>>(c.clip));
        // Each case has to begin open and at time 10, so the drawer is reopened without a slide
        // and the clock is turned back.
        setAtOnce(true);
        context->renderTime = 10.0;
    }
}

TEST_F(ToggleContainerTest, OvershootingEasingStretchesTheContent) {
    tc->setToggle(Toggle::DrawerTop);
    setAtOnce(false);
    // The easing is changed after closing, so the slide that follows is the first to run past 1
    // before it settles.
    tc->setEasing(qk::Easing::EaseOutBack);
    tc->setValue(1);
    frame(10.0);
    double highest = 0;
    int tallest = 0;
    // Twenty steps of 0.05 s cover the whole second. The peaks of expansion and height are
    // collected separately, and they agree only if the height follows the expansion; an expansion
    // of 1.1 would mean 110 pixels.
    for (int i = 1; i <= 20; ++i) {
        frame(10.0 + 0.05 * i);
        highest = std::max(highest, tc->getDrawerExpansion());
        tallest = std::max(tallest, content->getRect().h);
    }
    // Without a real overshoot the comparison below would hold trivially, so the test stops here.
    ASSERT_GT(highest, 1.0);
    EXPECT_EQ(tallest, int(std::lround(highest * 100))) << "stretched to expansion times the full size";
    EXPECT_EQ(content->getRect().h, 100) << "back to its size at the end";
}

TEST_F(ToggleContainerTest, ToggleChangesApplyAtOnceAndRestoreAGoneContainer) {
    tc->setToggle(Toggle::DrawerTop);
    setAtOnce(false);
    ASSERT_EQ(tc->getVisibility(), Visibility::Gone);
    // The value is still 0, so the new kind has to show closed in its own way: the drawer's Gone
    // is undone and the opacity drops to 0, with no animation started.
    tc->setToggle(Toggle::Opacity);
    EXPECT_EQ(tc->getVisibility(), Visibility::Visible);
    EXPECT_FLOAT_EQ(tc->getOpacity(), 0.0f);
    EXPECT_FALSE(AnimationManager::current().hasRunningAnimations());
    tc->setToggle(Toggle(42));
    EXPECT_EQ(tc->getToggle(), Toggle::Opacity) << "a value outside the table is refused";
}

// A vertical box 300 high holding a header and the container.
class ToggleInBoxTest : public ToggleContainerTest {
protected:
    void SetUp() override {
        ToggleContainerTest::SetUp();
        tc->getParent()->removeChild(tc);
        box = new ZRBoxLayout(LayoutAxis::Y);
        box->setSpacing(0);
        box->setRect(0, 0, 200, 300);
        box->setCrossAxisSize(CrossAxisSize::Available);
        root->addChildRelative(box, WidgetZRel::Before, nullptr);
        box->addChildRelative(new SizedWidget(200, 20, false), WidgetZRel::Before, nullptr);
        box->addChildRelative(tc, WidgetZRel::Before, nullptr);
        // Settles the sizes while the container is open, so that a later close has a full height
        // of 100 to shrink from.
        box->validateLayout();
    }
    // Hides the base version instead of overriding it. The box is laid out after the animations
    // have advanced, and the container then processes again to pick up the size the box has just
    // given it.
    void frame(double t) {
        ToggleContainerTest::frame(t);
        box->validateLayout();
        tc->onProcess({});
    }
    ZRBoxLayout* box = nullptr;
};

TEST_F(ToggleInBoxTest, DrawerAlongTheBoxAxisIsSizedByTheBox) {
    struct Case {
        Toggle toggle;
        bool matches;
    } cases[] = {
        {Toggle::DrawerTop, true},
        {Toggle::DrawerBottom, true},
        {Toggle::DrawerLeft, false},
    };
    // The box takes over only when the drawer moves along its own axis, here Y, so a left drawer
    // keeps its own animation.
    for (const Case& c : cases) {
        tc->setToggle(c.toggle);
        EXPECT_EQ(tc->getDrawerMatchesLayout(), c.matches) << int(c.toggle);
    }

    tc->setToggle(Toggle::DrawerTop);
    ASSERT_EQ(tc->getRect().h, 100);
    tc->setValue(0);
    frame(10.0);
    frame(10.5);
    const int h = tc->getRect().h;
    // The box's easing and duration are not set here, so the test asks only for a height strictly
    // between closed and open.
    EXPECT_GT(h, 0);
    EXPECT_LT(h, 100);
    EXPECT_GT(tc->getDrawerExpansion(), 0.0) << "the box's progress";
    EXPECT_LT(tc->getDrawerExpansion(), 1.0);
    EXPECT_EQ(content->getRect().h, 100) << "the content keeps its full size";
    // With a height of 40, for example, the content would be shifted by -60.
    EXPECT_EQ(tc->getChildTranslation().y, h - 100) << "its bottom edge stays at the container's";
    EXPECT_TRUE(tc->getDrawerClip().has_value());
    frame(12.0);
    EXPECT_EQ(tc->getVisibility(), Visibility::Gone);
    EXPECT_DOUBLE_EQ(tc->getDrawerExpansion(), 0.0) << "closed in the box: gone, nothing open";

    tc->setToggle(Toggle::DrawerBottom);
    // The drawer is closed at this point, and setting 0 again would change nothing. Going through
    // 1 first makes the second call a real close.
    tc->setValue(1);
    tc->setValue(0);
    frame(12.0);
    frame(12.5);
    EXPECT_EQ(tc->getChildTranslation(), (qk::Vec2T<int>{0, 0})) << "the content is uncovered in place";
}

TEST_F(ToggleContainerTest, ResourceKeysApplyWithoutAnimation) {
    // The reader looks widgets up by type name, so the types have to be registered before the text
    // is loaded.
    registerDefaultWidgets();
    WidgetsReader reader;
    ASSERT_TRUE(reader.loadStringData(root, "ZRToggleContainer\n"
                                            "\ttoggle drawer-left\n"
                                            "\tinvert true\n"
                                            "\tanimation-easing EaseOutBack\n"
                                            "\tanimation-duration 0.5\n"
                                            "\talways-clip true\n"
                                            "\tZRWidget\n"
                                            "ZRToggleContainer\n"
                                            "\ttoggle sideways\n"));
    // Index 0 belongs to a child that was in the root before loading, so the two loaded containers
    // come at 1 and 2.
    auto* first = typedCast<ZRToggleContainer>(root->getChild(1));
    auto* second = typedCast<ZRToggleContainer>(root->getChild(2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getToggle(), Toggle::DrawerLeft);
    EXPECT_TRUE(first->getInvert());
    EXPECT_EQ(first->getEasing(), qk::Easing::EaseOutBack);
    EXPECT_FLOAT_EQ(first->getAnimationDuration(), 0.5f);
    EXPECT_TRUE(first->getAlwaysClip());
    // The text sets no value, so the container keeps its initial 1, which counts as closed once
    // invert is on.
    EXPECT_EQ(first->getVisibility(), Visibility::Gone) << "closed through invert, without sliding";
    EXPECT_FALSE(AnimationManager::current().hasRunningAnimations());
    EXPECT_EQ(second->getToggle(), Toggle::DrawerTop) << "an unknown keyword keeps the toggle";
    // The second container sets neither duration nor easing, so the resolved getters return the
    // defaults.
    EXPECT_FLOAT_EQ(second->getAnimationDurationResolved(), 0.35f);
    EXPECT_EQ(second->getEasingResolved(), qk::Easing::EaseOutQuint);
}

} // namespace
} // namespace zr
