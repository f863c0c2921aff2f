/*
 * Checks where the focus goes when a key or a direction moves it, and when a widget refuses or
 * passes on the focus. The tests of moves lay recording widgets out in the content panel, focus
 * one, call the mover directly and read back the name of the widget focused afterwards. No key
 * goes through the platform input here, so a result depends on the widget tree, the input options
 * and the direction the mover remembers from the move before.
 */
#include "input_fixture.h"

#include "zr/input/focus_mover.h"

using namespace zr;
using Rect = qk::RectT<int>;

namespace {

class FocusMoverTest : public zr::test::InputFixture {
protected:
    // The rectangle is in the parent's coordinates, and without a parent the widget goes into the
    // panel. The order of the calls is the sibling order that the Tab test and the equal distance
    // layout count on.
    zr::test::RecWidget* focusable(const std::string& name, Rect r, ZRWidget* parent = nullptr) {
        auto* w = add(name, r, parent);
        w->setIsFocusable(true);
        return w;
    }
    std::string focusedName() const {
        // The cast yields null both when nothing is focused and when the focused widget is no
        // RecWidget, so "-" stands for either.
        auto* w = dynamic_cast<zr::test::RecWidget*>(ZRWidget::getFocusedWidget());
        return w ? w->name : "-";
    }
    FocusMover& mover() { return *FocusMover::current(); }
};

// A container that scrolls horizontally.
class ScrollArea : public zr::test::RecWidget {
public:
    using RecWidget::RecWidget;
    ScrollInfo getScrollInfo() const override {
        ScrollInfo s;
        s.x.max = 100;
        return s;
    }
};

} // namespace

TEST_F(FocusMoverTest, TabWalksDocumentOrderAndWraps) {
    auto* a = focusable("a", {0, 0, 10, 10});
    auto* hidden = focusable("h", {20, 0, 10, 10});
    // Both the invisible widget and the one without key focus stand between a and b, so the step
    // from a to b proves that each is passed over.
    hidden->setVisibility(Visibility::Invisible);
    auto* skipped = focusable("s", {30, 0, 10, 10});
    skipped->setNoKeyFocus(true);
    // The box itself can't take the focus. Tab has to go down into it to find b and come out again
    // to reach c.
    auto* box = add("box", {40, 0, 50, 10});
    auto* b = focusable("b", {0, 0, 10, 10}, box);
    auto* c = focusable("c", {60, 0, 10, 10});
    const std::pair<ZRWidget*, std::string> forward[] = {{a, "b"}, {b, "c"}, {c, "a"}};
    for (auto& [from, to] : forward) {
        // The start is set anew for each pair, so one failed step doesn't upset the next. The last
        // pair wraps from c to a.
        ZRWidget::setFocusedWidget(from, 1);
        EXPECT_TRUE(mover().moveFocus(from, Key::Tab, 0));
        EXPECT_EQ(focusedName(), to);
    }
    ZRWidget::setFocusedWidget(a, 1);
    EXPECT_TRUE(mover().moveFocus(a, Key::Tab, modifier::kShift));
    EXPECT_EQ(focusedName(), "c");
    // Tab with Ctrl moves nothing, although it counts as a focus key.
    EXPECT_FALSE(mover().moveFocus(c, Key::Tab, modifier::kCtrl));
    EXPECT_TRUE(FocusMover::keyMovesFocus(Key::Tab, modifier::kCtrl));
    // A focus change blocker stops every move.
    FocusChangeBlocker blocker;
    // The same call moved the focus from c to a in the loop above, so the refusal can only come
    // from the blocker.
    EXPECT_FALSE(mover().moveFocus(c, Key::Tab, 0));
}

TEST_F(FocusMoverTest, GamepadAndArrowKeysFollowTheOptions) {
    auto* a = focusable("a", {0, 0, 40, 40});
    focusable("b", {0, 100, 40, 40});
    ZRWidget::setFocusedWidget(a, 1);
    // Both options off: arrows do nothing, gamepad directions move spatially.
    EXPECT_FALSE(mover().moveFocus(a, Key::Down, 0));
    EXPECT_TRUE(mover().moveFocus(a, Key::GamepadDown, 0));
    EXPECT_EQ(focusedName(), "b");
    // A spatial move leaves its direction behind in the mover; the sequential move at the end of
    // this test must reset it.
    EXPECT_EQ(mover().lastDirection, FocusDirection::Down);
    input->options.arrowKeysChangeFocus = true;
    EXPECT_TRUE(mover().moveFocus(ZRWidget::getFocusedWidget(), Key::Up, 0));
    EXPECT_EQ(focusedName(), "a");
    // With the gamepad moving Tab focus, down is the next widget in order.
    input->options.gamepadChangesTabFocus = true;
    bool forward = false;
    EXPECT_TRUE(FocusMover::keyMovesFocusSequential(Key::GamepadUp, 0, forward));
    EXPECT_FALSE(forward);
    EXPECT_TRUE(mover().moveFocus(a, Key::GamepadDown, 0));
    EXPECT_EQ(focusedName(), "b");
    EXPECT_EQ(mover().lastDirection, FocusDirection::None);
}

TEST_F(FocusMoverTest, SpatialMovesPickTheNearestCandidate) {
    // Worked numbers: in the first layout "row" starts at x 70 and "diag" at 60, but "diag" lies
    // 45 lower, so the straight one wins. With "row" moved out to 120 the 45 across weigh less
    // than the extra 60 ahead, and "diag" wins. In the last layout both candidates are 60 down and
    // 50 to one side, which leaves only the sibling order to decide.
    struct Layout {
        const char* name;
        std::vector<std::pair<std::string, Rect>> widgets; // the first is the origin
        FocusDirection direction;
        std::string expected;
    } const layouts[] = {
        {"straight beats diagonal at a similar distance",
         {{"o", {0, 0, 40, 40}}, {"diag", {60, 45, 40, 40}}, {"row", {70, 0, 40, 40}}},
         FocusDirection::Right,
         "row"},
        {"the gap counts more than the offset across",
         {{"o", {0, 0, 40, 40}}, {"diag", {60, 45, 40, 40}}, {"row", {120, 0, 40, 40}}},
         FocusDirection::Right,
         "diag"},
        {"nearer in the same row wins",
         {{"o", {0, 0, 40, 40}}, {"far", {200, 0, 40, 40}}, {"near", {60, 0, 40, 40}}},
         FocusDirection::Right,
         "near"},
        {"a widget beside the origin across the movement is never taken",
         {{"o", {0, 0, 40, 40}}, {"beside", {10, 50, 40, 40}}, {"away", {300, 200, 40, 40}}},
         FocusDirection::Right,
         "away"},
        {"nothing behind the origin",
         {{"o", {100, 0, 40, 40}}, {"behind", {0, 0, 40, 40}}},
         FocusDirection::Right,
         "o"},
        {"up and left mirror the frame",
         {{"o", {100, 100, 40, 40}}, {"up", {100, 0, 40, 40}}, {"left", {0, 100, 40, 40}}},
         FocusDirection::Up,
         "up"},
        {"left",
         {{"o", {100, 100, 40, 40}}, {"up", {100, 0, 40, 40}}, {"left", {0, 100, 40, 40}}},
         FocusDirection::Left,
         "left"},
        {"equal distance: lower sibling index first moving down",
         {{"o", {50, 0, 40, 40}}, {"first", {0, 60, 40, 40}}, {"second", {100, 60, 40, 40}}},
         FocusDirection::Down,
         "first"},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        // Widgets of the layout before would compete as candidates if they stayed in the panel.
        panel->deleteAllChildren();
        ZRWidget* origin = nullptr;
        for (const auto& [name, r] : l.widgets) {
            auto* w = focusable(name, r);
            if (origin == nullptr) origin = w;
        }
        ZRWidget::setFocusedWidget(origin, 1);
        // The returned value isn't checked, since in the layout with its only candidate behind the
        // origin the focus has to stay on "o".
        mover().moveFocusSpatial(origin, l.direction, FocusMover::kReasonArrow);
        EXPECT_EQ(focusedName(), l.expected);
    }
}

TEST_F(FocusMoverTest, MovingRightEntersAScrollableAreaAtItsLeftEdge) {
    auto* o = focusable("o", {0, 50, 40, 40});
    // Built by hand because add() creates plain RecWidgets, which lack the scroll range.
    auto* area = new ScrollArea("area", &log, {100, 0, 200, 200});
    panel->addChildRelative(area, WidgetZRel::Before, nullptr);
    // In root coordinates this one starts at x 250 and "inner-left" at 110, both level with the
    // origin. It is added first, so sibling order can't explain why the other is chosen.
    focusable("inner-right", {150, 50, 40, 40}, area);
    focusable("inner-left", {10, 50, 40, 40}, area);
    ZRWidget::setFocusedWidget(o, 1);
    EXPECT_TRUE(mover().moveFocusSpatial(o, FocusDirection::Right, FocusMover::kReasonArrow));
    EXPECT_EQ(focusedName(), "inner-left");
    EXPECT_EQ(mover().lastRect, ZRWidget::getFocusedWidget()->getRectInRoot());
}

TEST_F(FocusMoverTest, DistancesScoreGapsAndOverlaps) {
    const FocusDistance beside(FocusDirection::Right, {0, 0, 40, 40}, {50, 0, 40, 40});
    // Measured from left edge to left edge, 0 to 50, and not across the empty space of 10 between
    // the two.
    EXPECT_EQ(beside.primary, 50);
    EXPECT_EQ(beside.secondary, 0);
    EXPECT_DOUBLE_EQ(beside.crossOverlap, 1.0);
    const FocusDistance below(FocusDirection::Down, {0, 0, 40, 40}, {0, 60, 40, 40});
    EXPECT_EQ(below.primary, 60);
    // With no offset across, the score is the square of the primary distance: 60 * 60 = 3600.
    EXPECT_EQ(below.score, 3600);
    const FocusDistance overlapping(FocusDirection::Right, {0, 0, 40, 40}, {20, 0, 40, 40});
    EXPECT_EQ(overlapping.primary, 20);
    // The two share x 20 to 40, which is 20 of a width of 40.
    EXPECT_DOUBLE_EQ(overlapping.mainOverlap, 0.5);
}

TEST_F(FocusMoverTest, FocusRefusalsRedirectsAndNotifications) {
    auto* a = focusable("a", {0, 0, 10, 10});
    auto* b = focusable("b", {20, 0, 10, 10});
    b->setState(WidgetState::Disabled, true);
    EXPECT_FALSE(ZRWidget::setFocusedWidget(b, 1));
    // Each obstacle is taken away before the next one is tried, so every refusal has a single
    // cause.
    b->setState(WidgetState::Disabled, false);
    b->setOpacity(0.0f);
    EXPECT_FALSE(ZRWidget::setFocusedWidget(b, 1));
    b->setOpacity(1.0f);
    EXPECT_TRUE(ZRWidget::setFocusedWidget(a, 1));
    EXPECT_TRUE(ZRWidget::setFocusedWidget(a, 1)) << "already focused";
    // A spatial memory survives navigation reasons only.
    mover().lastDirection = FocusDirection::Right;
    ZRWidget::setFocusedWidget(b, FocusMover::kReasonArrow);
    EXPECT_EQ(mover().lastDirection, FocusDirection::Right);
    // Reason 2 is not a navigation reason, so the remembered direction is dropped.
    ZRWidget::setFocusedWidget(a, 2);
    EXPECT_EQ(mover().lastDirection, FocusDirection::None);
    // A redirect names the widget that really takes the focus.
    struct Redirect : zr::test::RecWidget {
        using RecWidget::RecWidget;
        ZRWidget* to = nullptr;
        ZRWidget* resolveFocusRedirect(FocusReason) override { return to; }
    };
    auto* r = new Redirect("r", &log, {40, 0, 10, 10});
    r->to = b;
    panel->addChildRelative(r, WidgetZRel::Before, nullptr);
    EXPECT_TRUE(ZRWidget::setFocusedWidget(r, 2));
    // The focus was on a before, so b can only have got it through the redirect.
    EXPECT_EQ(ZRWidget::getFocusedWidget(), b);
}
