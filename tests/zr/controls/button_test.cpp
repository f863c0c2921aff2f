/*
 * Drives push buttons with simulated mouse and keyboard input and checks the value they hold, the
 * events they send and how they look. Each test that sends clicks puts its buttons below one
 * watched owner, so a change that bubbles up lands in changedTargets, where changedFrom counts it
 * per button. The count matters as much as the value, because a double flip or a silent change can
 * end on the right value. Input goes through the io object in window coordinates, so the
 * rectangles and the click points must be kept in step. Timing tests move the clock by hand with
 * advance.
 */
#include "controls_fixture.h"
#include "support/property_table.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_link_button.h"
#include "zr/controls/zr_toggle_button.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context_options.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

TEST(ButtonProperties, LinkAndCheckmarkTables) {
    // The set under test comes first, then the set it builds on, then the entries it adds itself,
    // so a property that moves into the base set has to leave this list.
    expectPropertyTable(
        ZRLinkButton::staticTypeProperties(), ZRButton::staticTypeProperties(),
        {{"uri", "URI", "The target this link points at. The application opens it on click.",
          PropertyKind::String},
         {"visited", "Visited", "Whether the link has been followed (CSS :visited instead of :link).",
          PropertyKind::Bool}},
        "ZRLinkButton");
    // The toggle button has no set: the checkmark starts from the widget's
    // and carries the toggle button's one switch itself.
    expectPropertyTable(
        ZRCheckmark::staticTypeProperties(), ZRWidget::staticTypeProperties(),
        {{"click-on-only", "Click On Only", "Only allow setting the button to the on state when clicking.",
          PropertyKind::Bool}},
        "ZRToggleButton");
}

class ButtonTest : public ControlsFixture {
protected:
    // The watch is put on owner, so buttons hung deeper, such as those in a group row, are
    // recorded as well.
    void SetUp() override {
        ControlsFixture::SetUp();
        owner = place(new ZRWidget(), {0, 0, 400, 300});
        watchChanged(owner);
    }
    // The default rectangle is x, y, width, height and covers x 10 to 90 and y 10 to 40, which
    // makes (50, 25) its centre. Tests that click there rely on these numbers.
    ZRButton* button(qk::RectT<int> r = {10, 10, 80, 30}, ZRWidget* parent = nullptr) {
        return place(new ZRButton(), r, parent != nullptr ? parent : owner);
    }
    ZRWidget* owner = nullptr;
};

TEST_F(ButtonTest, ClicksGiveValuesAndChangedCounts) {
    struct Case {
        const char* name;
        bool toggleMode;
        bool clickOnOnly;
        std::vector<int> values; // after each click
        int changed;
    };
    // The toggle goes 0, 1, 0, 1 and so reports three changes. With click-on-only the first click
    // gives 1 and the other two leave it, so one change is reported for three clicks.
    const Case cases[] = {
        {"plain button keeps 0 and sends nothing", false, false, {0, 0}, 0},
        {"toggle flips on each click", true, false, {1, 0, 1}, 3},
        {"click-on-only toggle stays on", true, true, {1, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier entries must go: a new button may be allocated at the address of the deleted
        // one, and its count would then include old changes.
        changedTargets.clear();
        ZRButton* b = button();
        b->setToggleMode(c.toggleMode);
        b->setClickOnOnly(c.clickOnOnly);
        std::vector<int> values;
        for (size_t i = 0; i < c.values.size(); ++i) {
            click({50, 25});
            values.push_back(b->getValue());
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(changedFrom(b), c.changed);
        // The next case puts its button on the same spot, so this one must be gone before the next
        // clicks at (50, 25).
        delete b;
    }
}

TEST_F(ButtonTest, SetValueOnPlainButtonShowsPressedWithoutEvent) {
    ZRButton* b = button();
    // A plain button stores the value and shows it as Pressed, but a value set by code sends no
    // change here, unlike on a toggle.
    b->setValue(1);
    EXPECT_EQ(b->getValue(), 1);
    EXPECT_TRUE(b->hasState(WidgetState::Pressed));
    EXPECT_FALSE(b->hasState(WidgetState::Active));
    EXPECT_TRUE(changedTargets.empty());
    b->setToggleMode(true);
    EXPECT_EQ(b->getValue(), 0) << "switching the mode drops the old mode's value";
    b->setValue(1);
    // A toggle knows just on and off, so 5 means on again. The count of 1 covers everything so
    // far: neither the plain value nor the mode switch was reported.
    b->setValue(5);
    EXPECT_EQ(changedFrom(b), 1) << "5 on a toggle that is on changes nothing";
    b->setToggleMode(false);
    EXPECT_EQ(b->getValue(), 0);
    // Click-on-only limits clicks, not code. It is set before the toggle mode here, so the mode
    // switch must not lose it either.
    b->setClickOnOnly(true);
    b->setToggleMode(true);
    b->setValue(1);
    b->setValue(0);
    EXPECT_EQ(b->getValue(), 0) << "setValue still switches a click-on-only toggle off";
}

TEST_F(ButtonTest, GroupOfTogglesKeepsOneOn) {
    auto* row = place(new ZRWidget(), {0, 0, 400, 100}, owner);
    row->setIsGroupRoot(true);
    ZRButton* b[3];
    for (int i = 0; i < 3; ++i) {
        // The members cover x 10 to 90, 110 to 190 and 210 to 290, so x 50, 150 and 250 hit their
        // centres.
        b[i] = button({10 + 100 * i, 10, 80, 30}, row);
        b[i]->setToggleMode(true);
        b[i]->setGroupID(makeZRID("tabs"));
    }
    click({50, 25});
    click({150, 25});
    EXPECT_EQ(b[0]->getValue(), 0);
    EXPECT_EQ(b[1]->getValue(), 1);
    EXPECT_EQ(changedFrom(b[0]), 2) << "on, then switched off by the group";
    // The second click on the member that is on is refused, which is why its change count stays at
    // 1 below.
    click({150, 25});
    EXPECT_EQ(b[1]->getValue(), 1) << "a group member with others in the group cannot be clicked off";
    EXPECT_EQ(changedFrom(b[1]), 1);
    EXPECT_EQ(b[2]->getValue(), 0);

    // A group member that is not in toggle mode flips on, and the group
    // update leaves it for its owner.
    ZRButton* loose = button({310, 60, 80, 30}, row);
    loose->setGroupID(makeZRID("tabs"));
    click({350, 75});
    EXPECT_EQ(loose->getValue(), 1);
    EXPECT_EQ(b[1]->getValue(), 0) << "the toggle-mode member went off";
    // This click runs the group update from b[1] while loose is on. The rule of one member on
    // therefore holds among toggle-mode members, not for loose.
    click({150, 25});
    EXPECT_EQ(loose->getValue(), 1) << "not switched off by the group";
}

TEST_F(ButtonTest, PressAndSlideSweepsAGroupOfToggleOnDownButtons) {
    auto* row = place(new ZRWidget(), {0, 0, 400, 100}, owner);
    row->setIsGroupRoot(true);
    ZRButton* b[3];
    std::vector<const ZRWidget*> clicks;
    for (int i = 0; i < 3; ++i) {
        b[i] = button({10 + 100 * i, 10, 80, 30}, row);
        b[i]->setToggleMode(true);
        b[i]->setToggleOnMouseDown(true);
        b[i]->setGroupID(makeZRID("sweep"));
        // Clicks are logged per button, so a click sent by a button that merely loses the capture
        // would appear as an extra entry.
        b[i]->addEventHandler(
            [&clicks](ZRWidget* w, const WidgetEvent& e) {
                if (e.type == EventType::Click) clicks.push_back(w);
                return false;
            },
            4);
    }
    // With toggle-on-mouse-down the value changes at the press, so it is already 1 before any
    // release.
    io().invokeMouseButton(vp, {50, 25}, MouseButton::Left, true, 0);
    frame();
    EXPECT_EQ(b[0]->getValue(), 1) << "on at the press";
    // x 100 lies in the gap between the first two buttons, so the slide must survive a moment over
    // no member before it reaches b[1] at 150 and b[2] at 250.
    for (int x : {100, 150, 250}) {
        io().invokeMouseMove(vp, {x, 25}, 0);
        frame();
    }
    EXPECT_EQ(ZRWidget::getCapturedWidget(), b[2]) << "the capture moved along";
    EXPECT_EQ(b[0]->getValue(), 0);
    EXPECT_EQ(b[1]->getValue(), 0);
    EXPECT_EQ(b[2]->getValue(), 1);
    // b[2] was switched on by the slide, so the release click must not flip it back; the value is
    // still 1 afterwards.
    io().invokeMouseButton(vp, {250, 25}, MouseButton::Left, false, 0);
    frame();
    EXPECT_EQ(clicks, (std::vector<const ZRWidget*>{b[2]})) << "only the release click, none from the hand-overs";
    EXPECT_EQ(b[2]->getValue(), 1);

    // The flag is set on the button that takes the press. The pointer then ends over b[0], which
    // must stay off through both the move and the release.
    b[2]->buttonFlags |= ZRButton::kNoGroupSlide;
    io().invokeMouseButton(vp, {250, 25}, MouseButton::Left, true, 0);
    io().invokeMouseMove(vp, {50, 25}, 0);
    frame();
    EXPECT_EQ(ZRWidget::getCapturedWidget(), b[2]) << "no slide: the capture stays";
    io().invokeMouseButton(vp, {50, 25}, MouseButton::Left, false, 0);
    frame();
    EXPECT_EQ(b[0]->getValue(), 0);
}

TEST_F(ButtonTest, EnterAndSpaceClickTheFocusedButton) {
    ZRButton* b = button();
    b->setToggleMode(true);
    int clicks = 0;
    owner->addEventHandler(
        [&clicks](ZRWidget*, const WidgetEvent& e) {
            // The comparison adds 1 for a click and 0 for other events.
            clicks += e.type == EventType::Click;
            return false;
        },
        2);
    ASSERT_TRUE(ZRWidget::setFocusedWidget(b, 0));
    // Each key goes down and up once. Two clicks take the toggle 0, 1, 0, so the final 0 proves
    // nothing alone and the two reported changes are checked as well.
    for (Key key : {Key::Space, Key::Enter}) {
        io().invokeKey(vp, key, false, 0, true, 0, 0, key);
        io().invokeKey(vp, key, false, 0, false, 0, 0, key);
        frame();
    }
    EXPECT_EQ(clicks, 2) << "the clicks still reach the owner";
    EXPECT_EQ(b->getValue(), 0);
    EXPECT_EQ(changedFrom(b), 2);
}

TEST_F(ButtonTest, HeldAutoRepeatButtonClicksAtHalfSecondThenEveryTenth) {
    ZRButton* b = button();
    b->setAutoRepeat(true);
    std::vector<double> at;
    owner->addEventHandler(
        [&](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Click) at.push_back(backend.time);
            return false;
        },
        2);
    const double start = backend.time;
    io().invokeMouseButton(vp, {50, 25}, MouseButton::Left, true, 0);
    frame();
    // 75 steps of 0.01 make 0.75 seconds, enough for the clicks at 0.5, 0.6 and 0.7 but short of
    // the one at 0.8.
    for (int i = 0; i < 75; ++i) advance(0.01);
    ASSERT_EQ(at.size(), 3u);
    // Clicks can fall only on a clock step, so the tolerance allows one step of 0.01 and a little
    // rounding.
    EXPECT_NEAR(at[0] - start, 0.5, 0.011);
    EXPECT_NEAR(at[1] - start, 0.6, 0.011);
    EXPECT_NEAR(at[2] - start, 0.7, 0.011);
    // Off the button the clicks stop, and come back over it.
    io().invokeMouseMove(vp, {200, 200}, 0);
    frame();
    // 0.3 seconds would hold three repeats if the button still counted while the pointer is
    // elsewhere.
    for (int i = 0; i < 30; ++i) advance(0.01);
    EXPECT_EQ(at.size(), 3u);
    io().invokeMouseMove(vp, {50, 25}, 0);
    frame();
    // 0.11 seconds is one repeat interval plus a step, so exactly one click is added to the three.
    for (int i = 0; i < 11; ++i) advance(0.01);
    EXPECT_EQ(at.size(), 4u);
    io().invokeMouseButton(vp, {50, 25}, MouseButton::Left, false, 0);
    frame();
    const size_t released = at.size();
    EXPECT_EQ(released, 5u) << "the release click";
    for (int i = 0; i < 50; ++i) advance(0.01);
    EXPECT_EQ(at.size(), released) << "nothing after the release";
}

TEST_F(ButtonTest, RepeatedClicksNeverFlipAToggle) {
    ZRButton* b = button();
    b->setAutoRepeat(true);
    b->setToggleMode(true);
    io().invokeMouseButton(vp, {50, 25}, MouseButton::Left, true, 0);
    frame();
    // One second is long enough for several repeat clicks. An odd number of flips would also end
    // on 1, so the change count is needed to show that none of them toggled.
    for (int i = 0; i < 100; ++i) advance(0.01);
    io().invokeMouseButton(vp, {50, 25}, MouseButton::Left, false, 0);
    frame();
    EXPECT_EQ(b->getValue(), 1) << "only the release click toggles";
    EXPECT_EQ(changedFrom(b), 1);
}

TEST_F(ButtonTest, TextFieldVisibilityAndToggleTextLines) {
    ZRButton* b = button();
    EXPECT_EQ(b->getLabel().getVisibility(), Visibility::Visible) << "an empty label alone keeps its line";
    auto* icon = new ZRWidget();
    b->getContentRoot()->addChildRelative(icon, WidgetZRel::Before, nullptr);
    EXPECT_EQ(b->getLabel().getVisibility(), Visibility::Gone) << "beside an icon the empty label goes";
    b->setText("Go");
    EXPECT_EQ(b->getLabel().getVisibility(), Visibility::Visible);
    b->setText("");
    EXPECT_EQ(b->getLabel().getVisibility(), Visibility::Gone);
    b->getContentRoot()->removeChild(icon);
    // removeChild takes the icon out of the tree without freeing it, so the test deletes it.
    delete icon;
    EXPECT_EQ(b->getLabel().getVisibility(), Visibility::Visible) << "the label is alone again";

    // The first line is the text for off and the second for on. The label keeps the whole string
    // and moves its start, so off still shows "Off\nOn" while on shows "On".
    b->setText("Off\nOn");
    b->setToggleMode(true);
    b->setToggleTextLines(true);
    EXPECT_FALSE(b->getLabel().getStartAtNewline());
    b->setValue(1);
    EXPECT_TRUE(b->getLabel().getStartAtNewline());
    EXPECT_EQ(b->getLabel().getWidgetString().shownText(), "On");
    b->setValue(0);
    EXPECT_FALSE(b->getLabel().getStartAtNewline());
    EXPECT_EQ(b->getLabel().getWidgetString().shownText(), "Off\nOn");
}

TEST_F(ButtonTest, LabelIsCentredAndResourceKeysReachTheParts) {
    ZRWidget* parent = place(new ZRWidget(), {0, 0, 300, 100}, owner);
    // The tree names its widgets as text, so the types are registered before it is loaded.
    registerDefaultWidgets();
    // The indented blocks go to different parts: textfield to the label, layout to the button's
    // own axis, and the nested ZRWidget becomes a child of the content root, giving two children
    // with the label.
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(
        parent, "ZRButton\n\ttext OK\n\ttoggle-mode true\n\tclick-on-only true\n\tauto-repeat true\n"
                "\ttextfield\n\t\tellipsis-mode start\n\tlayout\n\t\taxis y\n\tZRWidget\n\t\tid icon\n"));
    auto* b = typedCast<ZRButton>(parent->getFirstChild());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getText(), qk::ImmutableString("OK"));
    EXPECT_TRUE(b->getToggleMode());
    EXPECT_TRUE(b->getClickOnOnly());
    EXPECT_TRUE(b->getAutoRepeat());
    EXPECT_EQ(b->getLabel().getEllipsisMode(), TextEllipsisMode::Start);
    EXPECT_EQ(b->getAxis(), LayoutAxis::Y);
    EXPECT_EQ(b->getLabel().getDefaultAlignment(), TextAlign::Center);
    ASSERT_EQ(b->getContentRoot()->getChildCount(), 2);
    EXPECT_EQ(b->getContentRoot()->getChild(0), &b->getLabel()) << "resource children come after the label";
}

} // namespace
} // namespace zr::test
