/*
 * Tests how window activation and keyboard focus depend on each other. Focusing a widget activates
 * its window, activating a window hands the focus to one of its widgets, and the reason passed
 * with a focus change decides whether the widget is scrolled into view and whether clearing the
 * focus also deactivates the window. The active window and the focused widget are read through
 * static functions, so there is one of each across all windows. A recorder in place of the real
 * scroller shows which widgets were asked to be scrolled.
 */
#include "input_fixture.h"

#include "zr/input/widget_scroller_i.h"
#include "zr/widget/base_activating_widget.h"

using namespace zr;
using V2 = qk::Vec2T<int>;

namespace {

// Activation can be refused through a plain flag, so one test can try both answers on the same
// window.
class TestWindow : public ZRBaseActivatingWidget {
public:
    explicit TestWindow(qk::RectT<int> r) { setRect(r); }
    bool canActivate() const override { return activatable; }
    bool activatable = true;
};

// Records the widgets asked to be scrolled into view.
class ScrollRecorder : public WidgetScrollerI {
public:
    // Only scrollIntoView leaves a trace. The other functions answer as a scroller with nothing
    // under way.
    int startedState(ZRWidget*) override { return kNone; }
    bool stopAnimation(ZRWidget*) override { return false; }
    void freeScroller(ZRWidget*) override {}
    bool panMove(ZRWidget*, V2, PanningSource) override { return false; }
    void panRelease(ZRWidget*, float) override {}
    void scrollIntoView(ZRWidget* w) override { scrolled.push_back(w); }
    std::vector<ZRWidget*> scrolled;
};

// Two windows side by side, each with two focusable widgets, and one plain
// widget of each window that does not take the focus.
class WindowActivationTest : public zr::test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        input->scrollers = &scrollers;
        for (int i = 0; i < 2; ++i) {
            // The windows span x 0 to 200 and 200 to 400, and their children are placed relative
            // to them. A click at 220, 60 is therefore at 20, 60 inside the second window and hits
            // its second field.
            win[i] = new TestWindow({i * 200, 0, 200, 300});
            panel->addChildRelative(win[i], WidgetZRel::Before, nullptr);
            const std::string n = i == 0 ? "a" : "b";
            field[i][0] = add(n + "1", {10, 10, 100, 30}, win[i]);
            field[i][1] = add(n + "2", {10, 50, 100, 30}, win[i]);
            field[i][0]->setIsFocusable(true);
            field[i][1]->setIsFocusable(true);
            plain[i] = add(n + "p", {10, 200, 100, 30}, win[i]);
        }
    }
    void TearDown() override {
        // The input object holds a bare pointer to a member of this fixture, so it is cleared
        // before the base tear-down.
        input->scrollers = nullptr;
        InputFixture::TearDown();
    }
    // An active window carries the Selected state, which is checked separately from the static
    // active window pointer.
    static bool active(const ZRWidget* w) { return w->hasState(WidgetState::Selected); }

    ScrollRecorder scrollers;
    TestWindow* win[2] = {};
    zr::test::RecWidget* field[2][2] = {};
    zr::test::RecWidget* plain[2] = {};
};

} // namespace

TEST_F(WindowActivationTest, APressActivatesTheWindowAndFocusesTheWidget) {
    click({20, 20});
    EXPECT_EQ(ZRBaseActivatingWidget::getActiveWindow(), win[0]);
    EXPECT_TRUE(active(win[0]));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field[0][0]);

    click({220, 60});
    EXPECT_EQ(ZRBaseActivatingWidget::getActiveWindow(), win[1]);
    EXPECT_FALSE(active(win[0])) << "the previous window is deactivated";
    EXPECT_TRUE(active(win[1]));
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field[1][1]);
}

TEST_F(WindowActivationTest, APressOnAPlainWidgetActivatesUnlessItOptsOut) {
    struct Case {
        const char* name;
        bool optOut;
        bool canActivate;
        bool activates;
    } const cases[] = {
        {"plain widget", false, true, true},
        {"widget without window activation", true, true, false},
        {"window that cannot activate", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the first window active and its second field focused. Where the
        // press must not activate, both have to stay exactly so.
        ZRWidget::setFocusedWidget(field[0][1], 1);
        ASSERT_EQ(ZRBaseActivatingWidget::getActiveWindow(), win[0]);
        plain[1]->setFlag(wflag::kNoWindowActivate, c.optOut);
        win[1]->activatable = c.canActivate;
        click({220, 210});
        EXPECT_EQ(ZRBaseActivatingWidget::getActiveWindow(), c.activates ? win[1] : win[0]);
        // Activation gives the window's first focusable widget the focus.
        EXPECT_EQ(ZRWidget::getFocusedWidget(), c.activates ? field[1][0] : field[0][1]);
        // Clearing the focus with reason 1 also deactivates the window, so no activation carries
        // over into the next case.
        ZRWidget::setFocusedWidget(nullptr, 1);
        win[1]->activatable = true;
    }
}

TEST_F(WindowActivationTest, ActivationGivesTheRememberedWidgetTheFocusBack) {
    ASSERT_TRUE(ZRWidget::setFocusedWidget(field[0][1], 2));
    ASSERT_TRUE(ZRWidget::setFocusedWidget(field[1][0], 2));
    EXPECT_EQ(ZRBaseActivatingWidget::getActiveWindow(), win[1]);
    win[0]->activate(4, 2);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field[0][1]);
    win[1]->activate(4, 2);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field[1][0]);

    // A remembered widget that is gone leaves the first one that takes focus.
    delete field[0][1];
    // The other window has the focus at this point, so the deleted widget was merely remembered
    // and not focused. Clearing the array entry avoids a dangling pointer.
    field[0][1] = nullptr;
    win[0]->activate(4, 2);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field[0][0]);
}

TEST_F(WindowActivationTest, ClearingTheFocusDeactivatesOnlyForReasonOne) {
    ZRWidget::setFocusedWidget(field[0][0], 2);
    ASSERT_TRUE(ZRWidget::setFocusedWidget(nullptr, 2));
    EXPECT_EQ(ZRBaseActivatingWidget::getActiveWindow(), win[0]);
    // The focus is set again so that the second clearing differs from the first in its reason
    // alone.
    ZRWidget::setFocusedWidget(field[0][0], 2);
    ASSERT_TRUE(ZRWidget::setFocusedWidget(nullptr, 1));
    EXPECT_EQ(ZRBaseActivatingWidget::getActiveWindow(), nullptr);
    EXPECT_FALSE(active(win[0]));
}

// Deleting the active window leaves no window active: activation does not pass to the remaining
// one until it is pressed.
TEST_F(WindowActivationTest, ADeletedActiveWindowIsNoLongerActive) {
    ZRWidget::setFocusedWidget(field[1][0], 2);
    delete win[1];
    win[1] = nullptr;
    EXPECT_EQ(ZRBaseActivatingWidget::getActiveWindow(), nullptr);
    click({20, 20});
    EXPECT_EQ(ZRBaseActivatingWidget::getActiveWindow(), win[0]);
}

TEST_F(WindowActivationTest, KeyboardFocusMovesScrollTheWidgetIntoView) {
    struct Case {
        const char* name;
        zr::test::RecWidget* target;
        FocusReason reason;
        bool scrolls;
    };
    ZRWidget::setFocusedWidget(field[0][0], 2);
    // The cases run as a chain, each moving the focus away from the widget the previous one left
    // focused, so every call is a real change. Reasons 44, 148 and 84 scroll, while 2 and 1 do
    // not.
    for (const Case& c : {Case{"pointer press", field[0][1], 2, false}, Case{"Tab", field[0][0], 44, true},
                          Case{"arrow key", field[0][1], 148, true},
                          Case{"into an inactive window by gamepad", field[1][1], 84, true},
                          Case{"activation by reason 1", field[0][0], 1, false}}) {
        SCOPED_TRACE(c.name);
        scrollers.scrolled.clear();
        ASSERT_TRUE(ZRWidget::setFocusedWidget(c.target, c.reason));
        EXPECT_EQ(ZRWidget::getFocusedWidget(), c.target);
        EXPECT_EQ(scrollers.scrolled.empty(), !c.scrolls);
        if (c.scrolls) {
            EXPECT_EQ(scrollers.scrolled.back(), c.target);
        }
    }
}

TEST_F(WindowActivationTest, TabMovesTheFocusOnAndScrollsIt) {
    ZRWidget::setFocusedWidget(field[0][0], 2);
    // Emptied after the initial focus is set, so the exact comparison below covers the Tab press
    // alone.
    scrollers.scrolled.clear();
    io().invokeKey(vp, Key::Tab, false, 0, true, 0, 0, Key::None);
    frame();
    EXPECT_EQ(ZRWidget::getFocusedWidget(), field[0][1]);
    EXPECT_EQ(scrollers.scrolled, (std::vector<ZRWidget*>{field[0][1]}));
    EXPECT_TRUE(ZRWidget::isFocusVisible());
    // The state is a set of bits, so it is masked before comparing; other bits may be set at the
    // same time.
    EXPECT_EQ(uint32_t(field[0][1]->getAutoState()) & uint32_t(WidgetState::FocusVisible),
              uint32_t(WidgetState::FocusVisible));

    // The press moves the focus back to the first field. That field must be focused although the
    // ring is hidden, which shows the two states are kept apart.
    click({20, 20});
    EXPECT_FALSE(ZRWidget::isFocusVisible()) << "a press on another widget hides the ring";
    EXPECT_EQ(uint32_t(field[0][0]->getAutoState()) & uint32_t(WidgetState::Focused),
              uint32_t(WidgetState::Focused));
}
