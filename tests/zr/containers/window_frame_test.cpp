/*
 * Drives framed windows through mouse input, layout passes and a hand-moved clock, and checks the
 * rectangles, flags and style classes that result. The fixture puts a 200 x 150 window at 50, 40
 * in the panel; the mouse helpers take viewport coordinates, while child rectangles and border
 * tests use the window's own. A drag or double click ends with a frame and a layout pass, so the
 * rectangles read afterwards are up to date. The later tests cover the platform window buttons,
 * with a backend that records mode changes, and windows made from resource text.
 */
#include "support/closing_window.h"
#include "zr/containers/zr_window.h"
#include "zr/containers/zr_window_buttons.h"
#include "zr/platform/backend_viewport_i.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/process_env.h"
#include "zr/input/input_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/input/input_state.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;
using namespace window_setting;

constexpr int kTitle = 20;

// A framed window whose title bar is kTitle pixels thick, with one content
// child, in a 400 x 300 viewport; input runs through the platform entry
// points.
class WindowFrameTest : public InputFixture {
protected:
    // The base comes first because the window needs its context, viewport and panel. The clock
    // gets a known start that animate() then adds to.
    void SetUp() override {
        InputFixture::SetUp();
        context->renderTime = 10.0;
        window = makeWindow(panel, {50, 40, 200, 150});
    }
    void TearDown() override {
        blocker.reset();
        InputFixture::TearDown();
    }
    // Sets the title and button sizes in code, so the expected pixels in the tests follow from
    // them. Each call points content at the new window's child, so after a second call the member
    // no longer refers to the first window.
    ZRWindow* makeWindow(ZRWidget* parent, Rect r) {
        auto* w = new ZRWindow();
        LayoutParams lp;
        lp.setHeight(kTitle);
        // The label stretches along the bar.
        lp.minWidth = 0, lp.prefWidth = 60, lp.maxWidth = 10000;
        w->getTitleLabel().setLayoutParams(lp);
        LayoutParams button;
        button.setWidth(16);
        button.setHeight(16);
        w->getMaximizeButton().setLayoutParams(button);
        w->getCloseButton().setLayoutParams(button);
        w->setRect(r);
        content = new ZRWidget();
        content->setGravity(Gravity::All);
        w->addChildRelative(content, WidgetZRel::Before, nullptr);
        AnimationBlocker shown(true);
        parent->addChildRelative(w, WidgetZRel::Before, nullptr);
        layout();
        return w;
    }
    // Lays the tree out as a frame does.
    void layout() { vp->root->invokeProcess(); }
    void press(qk::Vec2T<int> p) { io().invokeMouseButton(vp, p, MouseButton::Left, true, 0); }
    void release(qk::Vec2T<int> p) { io().invokeMouseButton(vp, p, MouseButton::Left, false, 0); }
    void moveTo(qk::Vec2T<int> p) { io().invokeMouseMove(vp, p, 0); }
    // Goes through the halfway point, so the window sees the drag in two moves: from 100, 50 to
    // 160, 90 by way of 130, 70.
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> to) {
        moveTo(from);
        press(from);
        moveTo({(from.x + to.x) / 2, (from.y + to.y) / 2});
        moveTo(to);
        release(to);
        frame();
        layout();
    }
    void doubleClick(qk::Vec2T<int> p) {
        press(p);
        release(p);
        press(p);
        release(p);
        frame();
        layout();
    }
    void animate(double seconds) {
        context->renderTime += seconds;
        AnimationManager::current().update();
    }

    // Empty unless a test fills it. While it holds a value, maximizing, restoring and closing take
    // effect at once; tests that follow an animation leave it empty.
    std::optional<AnimationBlocker> blocker;
    ZRWindow* window = nullptr;
    ZRWidget* content = nullptr;
};

TEST_F(WindowFrameTest, TheTitleBarTakesItsSideAndTheContentTheRest) {
    // Rectangles are in window coordinates. For Bottom the bar starts at 150 - 20 = 130; for Right
    // it starts at 200 - 60 = 140, and the content keeps the 140 pixels before it.
    struct Case {
        WindowTitlePosition position;
        Rect title, content;
    } cases[] = {
        {WindowTitlePosition::Top, {0, 0, 200, kTitle}, {0, kTitle, 200, 150 - kTitle}},
        {WindowTitlePosition::Bottom, {0, 150 - kTitle, 200, kTitle}, {0, 0, 200, 150 - kTitle}},
        {WindowTitlePosition::Left, {0, 0, 60, 150}, {60, 0, 140, 150}},
        {WindowTitlePosition::Right, {140, 0, 60, 150}, {0, 0, 140, 150}},
        {WindowTitlePosition::Top, {0, 0, 200, kTitle}, {0, kTitle, 200, 150 - kTitle}},
    };
    // Along the left or right the bar is as wide as the 60 pixel label; the
    // last case checks the bar turns back.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        window->setTitlePosition(c.position);
        window->onProcess({});
        EXPECT_EQ(window->getTitleContainer().getRect(), c.title);
        EXPECT_EQ(window->getPaddingRect(), c.content);
        EXPECT_EQ(content->getRect(), c.content) << "the content follows the title's side";
        const PreferredSize ps = window->getPreferredSize(SizeConstraints());
        const bool alongX = c.position == WindowTitlePosition::Top || c.position == WindowTitlePosition::Bottom;
        EXPECT_EQ(alongX ? ps.prefHeight : ps.prefWidth, alongX ? c.title.h : c.title.w)
            << "the preferred size holds the title extent";
        EXPECT_EQ(window->getTitleLabel().getTextDirection(), alongX ? TextDirection::Horizontal : TextDirection::Down)
            << "a bar on the left or right reads top to bottom";
        EXPECT_EQ(window->getTitleLabel().getGravity(), alongX ? Gravity::LeftRight : Gravity::TopBottom);
    }
    EXPECT_EQ(window->getResizeHandle()->getRect(), (Rect{184, 134, 16, 16})) << "the grip sits in the corner";
}

TEST_F(WindowFrameTest, SettingsShowAndHideTheChrome) {
    EXPECT_EQ(window->getWindowSettings(),
              kTitleBar | kResizable | kCloseButton | kMaximizeButton | kCanActivate | kMovable | kRaiseWithOwner);
    window->setWindowSettings(kTitleBar | kMovable);
    EXPECT_EQ(window->getCloseButton().getVisibility(), Visibility::Gone);
    EXPECT_EQ(window->getMaximizeButton().getVisibility(), Visibility::Gone);
    EXPECT_EQ(window->getResizeHandle()->getParent(), nullptr) << "no grip on a window that does not resize";
    // The grip has two ways to be away: without kResizable it is taken out of the window, while a
    // resizable but maximized window keeps it as an invisible child. This set also drops kTitleBar
    // and kMovable, hence the closed title container and the disabled mover.
    window->setWindowSettings(kResizable | kMaximized);
    EXPECT_EQ(window->getResizeHandle()->getParent(), window);
    EXPECT_EQ(window->getResizeHandle()->getVisibility(), Visibility::Invisible) << "hidden while maximized";
    EXPECT_FALSE(window->getTitleContainer().isOpen());
    EXPECT_FALSE(window->getMover().isMovingEnabled());
    window->onProcess({});
    EXPECT_EQ(window->getMouseResizeMin(), (qk::Vec2T<int>{50, 50})) << "no title bar: 50 design units";
    window->setWindowSettings(kTitleBar | kResizable | kMovable | kOwnPlatformWindow);
    EXPECT_FALSE(window->getResizeHandle()->isResizingEnabled());
    EXPECT_TRUE(window->getMover().actsOnPlatformWindow()) << "the root drags the platform window";
}

TEST_F(WindowFrameTest, BorderZonesReachOutsideTheWindow) {
    // The window is 200 x 150 and the mouse zone reaches past its edges: 8 pixels out still
    // counts, 11 does not. A point near two edges gives the corner, so 2, 3 is top left although
    // it lies inside.
    struct Case {
        qk::Vec2T<int> at; // in the window
        int zone;
    } cases[] = {
        {{-5, 75}, border_zone::kLeft},          {{205, 75}, border_zone::kRight},
        {{100, -8}, border_zone::kTop},          {{100, 158}, border_zone::kBottom},
        {{2, 3}, border_zone::kTopLeft},         {{198, -2}, border_zone::kTopRight},
        {{-3, 148}, border_zone::kBottomLeft},   {{201, 151}, border_zone::kBottomRight},
        {{100, 75}, border_zone::kNone},         {{-11, 75}, border_zone::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        EXPECT_EQ(window->hitTestBorder(c.at, false), c.zone);
    }
    EXPECT_EQ(window->hitTestBorder({-30, 75}, true), border_zone::kLeft) << "touch reaches 40 units";
    // The hit test has to agree with the border test: the window must claim points outside its
    // rectangle, or a press at -5 would miss it and no resize could start.
    EXPECT_EQ(window->getHitStatus({-5, 75}, false), HitStatus::Hit);
    window->setWindowSetting(kMaximized, true);
    EXPECT_EQ(window->hitTestBorder({-5, 75}, false), border_zone::kNone) << "a maximized window does not resize";
    EXPECT_EQ(window->getHitStatus({-5, 75}, false), HitStatus::None);
}

TEST_F(WindowFrameTest, DraggingTheTitleMovesTheWindowAndKeepsTheGripWithinReach) {
    // Grabbed at 100, 50, which is 50, 10 in the window and so on the title bar. The mouse moves
    // by 60, 40, and 50, 40 becomes 110, 80.
    drag({100, 50}, {160, 90});
    EXPECT_EQ(window->getRect(), (Rect{110, 80, 200, 150}));
    // However far the mouse goes, the grabbed point stays over the parent.
    drag({120, 90}, {900, -200});
    // The grabbed point is 10, 10 in the window. The mouse position is held to the 400 x 300
    // parent, at 400, 0, so the window ends at 400 - 10 = 390 and 0 - 10 = -10.
    EXPECT_EQ(window->getRect(), (Rect{390, -10, 200, 150}));
    window->setRect(50, 40, 200, 150);
    window->setWindowSetting(kMovable, false);
    drag({100, 50}, {160, 90});
    EXPECT_EQ(window->getRect(), (Rect{50, 40, 200, 150})) << "not movable";
    // A body drag moves it from anywhere.
    window->setWindowSetting(kDragToMove, true);
    // This is 100, 110 in the window, well below the title. kMovable is still off, so the body
    // drag works without it.
    drag({150, 150}, {160, 170});
    EXPECT_EQ(window->getRect(), (Rect{60, 60, 200, 150}));
}

TEST_F(WindowFrameTest, BorderDragsResizeEachEdgeDownToTheMinimum) {
    // The minimum: the title extent and the window's vertical padding.
    ASSERT_EQ(window->getMouseResizeMin(), (qk::Vec2T<int>{kTitle, kTitle}));
    // Only the edges of the grabbed zone move. The first row moves x by -20, so x goes from 50 to
    // 30 and the width from 200 to 220, while the 10 pixels in y change nothing. Dragging the left
    // edge to 400 stops at the minimum width of 20, with x at 250 - 20 = 230, since the right edge
    // at 250 must not move.
    struct Case {
        qk::Vec2T<int> from, to;
        Rect after;
    } cases[] = {
        {{46, 100}, {26, 110}, {30, 40, 220, 150}},    // left
        {{253, 100}, {283, 80}, {50, 40, 230, 150}},   // right
        {{150, 37}, {140, 17}, {50, 20, 200, 170}},    // top
        {{150, 192}, {150, 242}, {50, 40, 200, 200}},  // bottom
        {{47, 37}, {57, 57}, {60, 60, 190, 130}},      // top-left
        {{252, 37}, {262, 57}, {50, 60, 210, 130}},    // top-right
        {{47, 192}, {37, 182}, {40, 40, 210, 140}},    // bottom-left
        {{252, 192}, {262, 202}, {50, 40, 210, 160}},  // bottom-right
        {{245, 185}, {265, 205}, {50, 40, 220, 170}},  // the grip
        // Past the minimum the right edge stays where it was.
        {{46, 100}, {400, 100}, {250 - kTitle, 40, kTitle, 150}},
        {{150, 192}, {150, -100}, {50, 40, 200, kTitle}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y);
        window->setRect(50, 40, 200, 150);
        layout();
        drag(c.from, c.to);
        EXPECT_EQ(window->getRect(), c.after);
        EXPECT_EQ(window->getResizeZone(), 0) << "the release ends the resize";
    }
}

// The in-progress flags of the Changed events the grip sends.
struct GripChanges {
    void onEvent(ZRWidget*, const WidgetEvent& e, bool&) {
        if (e.type == EventType::Changed && e.target == grip) flags.push_back(e.inProgress);
    }
    ZRWidget* grip = nullptr;
    std::vector<bool> flags;
};

TEST_F(WindowFrameTest, TheGripTellsWhenAResizeStartsAndEnds) {
    GripChanges changes;
    changes.grip = window->getResizeHandle();
    qk::Slot<ZRWidget*, const WidgetEvent&, bool&> slot;
    slot.setCallback(&changes, &GripChanges::onEvent);
    slot.connect(InputState::current()->widgetEvent);
    moveTo({245, 185});
    press({245, 185});
    frame();
    EXPECT_EQ(changes.flags, std::vector<bool>{true}) << "the press takes the capture";
    moveTo({255, 195});
    frame();
    // Switching resizing off and on while it is held is told too.
    window->getResizeHandle()->setIsResizeEnabled(false);
    window->getResizeHandle()->setIsResizeEnabled(true);
    release({255, 195});
    frame();
    // The press gives true, disabling gives false, enabling while the button is still down gives
    // true, and the release gives false. The move in between adds no entry.
    EXPECT_EQ(changes.flags, (std::vector<bool>{true, false, true, false}));
    // A grip that may not resize keeps quiet.
    changes.flags.clear();
    window->getResizeHandle()->setIsResizeEnabled(false);
    press({245, 185});
    release({245, 185});
    frame();
    EXPECT_EQ(changes.flags, std::vector<bool>{});
}

TEST_F(WindowFrameTest, DoubleClickingTheTitleMaximizesOverTheRootAndBack) {
    blocker.emplace(true);
    ZRWidget* root = vp->root;
    doubleClick({100, 50});
    ASSERT_TRUE(window->hasWindowSetting(kMaximized));
    EXPECT_EQ(window->getRect(), root->getPaddingRect());
    // Watches the placeholder, because the restore deletes it and a raw pointer would be left
    // dangling. Until then it holds the window's place and rectangle in the panel, which the
    // restore goes back to.
    WidgetSafePtrT<ZRWindow> ph(window->getPlaceholder());
    ASSERT_NE(ph.get(), nullptr);
    EXPECT_EQ(ph->getParent(), panel) << "the placeholder keeps the place";
    EXPECT_EQ(ph->getRect(), (Rect{50, 40, 200, 150}));
    EXPECT_EQ(window->getParent(), root) << "the window goes over the whole root";
    EXPECT_TRUE(window->getMaximizeButton().getCSSNode().hasClass(makeZRID("restore-btn")));
    EXPECT_FALSE(window->getMaximizeButton().getCSSNode().hasClass(makeZRID("maximize-btn")));
    // A triple click toggles once, at its second click; the fourth restores.
    press({100, 10});
    // The maximized window starts at 0, 0, so its title now covers y 0 to 19 and the clicks go to
    // y 10 instead of 50.
    release({100, 10});
    press({100, 10});
    release({100, 10});
    frame();
    EXPECT_FALSE(window->hasWindowSetting(kMaximized));
    EXPECT_EQ(window->getParent(), panel);
    EXPECT_EQ(window->getRect(), (Rect{50, 40, 200, 150}));
    EXPECT_EQ(window->getPlaceholder(), nullptr);
    EXPECT_EQ(ph.get(), nullptr) << "the placeholder is deleted";

    window->setWindowSetting(kMaximizeButton, false);
    doubleClick({100, 50});
    EXPECT_FALSE(window->hasWindowSetting(kMaximized)) << "no maximize button, no maximize";
}

TEST_F(WindowFrameTest, MaximizeAndRestoreAnimateOnTheClock) {
    // Linear easing and a duration of one second make the clock easy to follow: at 0.5 the width
    // lies strictly between 200 and 400, and 0.5 + 0.6 = 1.1 is past the end.
    context->options.windowAnimEasingMaximize = qk::Easing::Linear;
    context->options.windowAnimEasingRestore = qk::Easing::Linear;
    context->options.windowAnimDurationMaximize = 1.0;
    context->options.windowAnimDurationRestore = 1.0;
    window->setMaximized(true);
    animate(0);
    animate(0.5);
    const Rect half = window->getRect();
    EXPECT_GT(half.w, 200);
    EXPECT_LT(half.w, 400);
    animate(0.6);
    EXPECT_EQ(window->getRect(), (Rect{0, 0, 400, 300}));
    window->setMaximized(false);
    // While the restore runs the window still needs its old place to head for, so the placeholder
    // stays; once the animation has ended, the window is back in the panel.
    EXPECT_NE(window->getPlaceholder(), nullptr) << "kept until the restore ends";
    animate(0);
    animate(0.5);
    EXPECT_LT(window->getRect().w, 400);
    animate(0.6);
    EXPECT_EQ(window->getPlaceholder(), nullptr);
    EXPECT_EQ(window->getParent(), panel);
    EXPECT_EQ(window->getRect(), (Rect{50, 40, 200, 150})) << "back in its parent's coordinates";
}

TEST_F(WindowFrameTest, ButtonsAndTheShortcutClose) {
    blocker.emplace(true);
    const Rect close = window->getCloseButton().getRectInRoot();
    ASSERT_GT(close.w, 0);
    const qk::Vec2T<int> at{close.x + close.w / 2, close.y + close.h / 2};
    // The click may delete the window and leave the window member dangling, so the safe pointer is
    // asked instead, and makeWindow() then sets the member anew.
    WidgetSafePtrT<ZRWindow> closed(window);
    click(at);
    EXPECT_TRUE(closed.get() == nullptr || closed->isDying()) << "the close button closes";

    window = makeWindow(panel, {50, 40, 200, 150});
    const Rect max = window->getMaximizeButton().getRectInRoot();
    click({max.x + max.w / 2, max.y + max.h / 2});
    EXPECT_TRUE(window->hasWindowSetting(kMaximized));

    // The shortcut's id travels in the event's value. The result of invokeEvent() tells whether
    // the window handled it: false while docked, true once kDocked is off.
    WidgetEvent shortcut(EventType::Shortcut);
    shortcut.value = int32_t(makeZRID("close"));
    window->setWindowSetting(kDocked, true);
    EXPECT_FALSE(window->invokeEvent(shortcut));
    EXPECT_FALSE(window->isDying()) << "a docked window ignores the close shortcut";
    window->setWindowSetting(kDocked, false);
    WidgetSafePtrT<ZRWindow> shut(window);
    EXPECT_TRUE(window->invokeEvent(shortcut));
    EXPECT_TRUE(shut.get() == nullptr || shut->isDying());
}

TEST_F(WindowFrameTest, HidingTheTitleBarGivesItsRoomToTheContent) {
    window->showTitleBar(false, false);
    layout();
    EXPECT_FALSE(window->hasWindowSetting(kTitleBar));
    EXPECT_EQ(window->getTitleHeight(), 0);
    EXPECT_EQ(content->getRect(), (Rect{0, 0, 200, 150}));
    // Animated: the setting changes at once, the drawer opens over time.
    window->showTitleBar(true, true);
    EXPECT_TRUE(window->hasWindowSetting(kTitleBar));
    // 20 steps of 0.05 add up to 1 second. The layout runs in each step because the content's
    // rectangle follows from the height the bar has at that moment.
    for (int i = 0; i < 20; ++i) {
        animate(0.05);
        layout();
    }
    EXPECT_EQ(window->getTitleHeight(), kTitle);
    EXPECT_EQ(content->getRect(), (Rect{0, kTitle, 200, 150 - kTitle}));
}

TEST_F(WindowFrameTest, TheActiveLookMarksTitleAndWindow) {
    window->setActiveState(true);
    EXPECT_TRUE(window->getMover().hasState(WidgetState::Active));
    EXPECT_TRUE(window->getTitleLabel().hasState(WidgetState::Active));
    EXPECT_TRUE(window->getCSSNode().hasClass(makeZRID("active")));
    window->setActiveState(false);
    EXPECT_FALSE(window->getMover().hasState(WidgetState::Active));
    EXPECT_FALSE(window->getCSSNode().hasClass(makeZRID("active")));
}

TEST_F(WindowFrameTest, DeletingTheContentSparesTheChrome) {
    window->deleteAllChildren();
    EXPECT_EQ(window->getTitleContainer().getParent(), window);
    EXPECT_EQ(window->getResizeHandle()->getParent(), window);
    // The two left are the title container and the grip. The content is gone, so the content
    // member must not be used after this.
    EXPECT_EQ(window->getChildCount(), 2);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

using WindowButtonsTest = InputFixture;

TEST_F(WindowButtonsTest, OwnButtonsShowWhereThePlatformLeavesTheTitleBarToUs) {
    // Own buttons need a mode other than 0 and the bit 0x2000, and in mode 2 the bit 0x4000 takes
    // them away again. In mode 1 that bit makes no difference.
    struct Case {
        uint8_t titleBarMode;
        uint32_t features;
        bool needs;
    } cases[] = {
        {0, 0x2000, false},         // the platform draws the title bar
        {1, 0x2000, true},          // we draw it
        {2, 0x2000, true},          // we draw it, the platform has no buttons
        {2, 0x2000 | 0x4000, false}, // the platform puts its own buttons there
        {1, 0x2000 | 0x4000, true},
        {1, 0, false},              // the platform cannot let us
    };
    // The features are shared state beyond this test. The checks up to the restore are EXPECTs,
    // which go on after a failure, so the old value is put back either way.
    const uint32_t saved = io().platformFeatures;
    auto* buttons = new ZRWindowButtons();
    panel->addChildRelative(buttons, WidgetZRel::Before, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.titleBarMode) << " " << c.features);
        vp->titleBar = c.titleBarMode;
        io().platformFeatures = c.features;
        EXPECT_EQ(windowNeedsOwnButtons(vp), c.needs);
        buttons->onProcess({});
        EXPECT_EQ(buttons->getMinimizeButton()->getVisibility(), c.needs ? Visibility::Visible : Visibility::Gone);
    }
    EXPECT_FALSE(windowNeedsOwnButtons(nullptr));
    io().platformFeatures = saved;
    EXPECT_TRUE(buttons->getCloseButton()->getCSSNode().hasClass(makeZRID("close")));
    EXPECT_TRUE(buttons->getMaximizeButton()->getCSSNode().hasClass(makeZRID("maximize")));
    buttons->getCloseButton()->setKind(ZRWindowButton::Kind::Minimize);
    EXPECT_FALSE(buttons->getCloseButton()->getCSSNode().hasClass(makeZRID("close")));
    EXPECT_TRUE(buttons->getCloseButton()->getCSSNode().hasClass(makeZRID("minimize")));
}

// Records what the buttons ask of the platform window.
struct ModeRecorder : BackendViewportI {
    void createPlatformWindow(Viewport*, Viewport*) override {}
    void destroyPlatformWindow(Viewport*) override {}
    int getPlatformWindowMode(Viewport*) override { return mode; }
    void setPlatformWindowMode(Viewport*, int m) override {
        mode = m;
        log.push_back("mode " + std::to_string(m));
    }
    // The maximize button shows restore for 2 and not for 0; the minimize button asks for 1.
    int mode = 0;
    Log log;
};

TEST_F(WindowButtonsTest, ButtonsActOnThePlatformWindowAndMaximizeShowsRestore) {
    ModeRecorder windows;
    // Swaps the process-wide backend for a local object. It has to be put back before the test
    // returns, or the global would point to a dead object; an ASSERT in between could return
    // early, so the checks here are EXPECTs.
    BackendViewportI* saved = std::exchange(ProcessEnv::ms_processEnv.viewportsInterface, &windows);
    auto* buttons = new ZRWindowButtons();
    panel->addChildRelative(buttons, WidgetZRel::Before, nullptr);
    ZRWindowButton* max = buttons->getMaximizeButton();
    windows.mode = 2;
    max->onProcess({});
    EXPECT_TRUE(max->getShowsRestore());
    EXPECT_TRUE(max->getCSSNode().hasClass(makeZRID("restore")));
    windows.mode = 0;
    max->onProcess({});
    EXPECT_FALSE(max->getShowsRestore());
    EXPECT_FALSE(max->getCSSNode().hasClass(makeZRID("restore")));

    WidgetEvent click(EventType::Click);
    EXPECT_TRUE(buttons->getMinimizeButton()->invokeEvent(click));
    EXPECT_EQ(windows.log, (Log{"mode 1"}));
    ProcessEnv::ms_processEnv.viewportsInterface = saved;
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

using WindowInflateTest = InputFixture;

TEST_F(WindowInflateTest, ResourceTextPicksTheTitleSideAndUnknownWordsKeepIt) {
    // The reader makes widgets by class name, so ZRWindow has to be registered first.
    registerDefaultWidgets();
    WidgetsReader reader;
    ASSERT_TRUE(reader.loadStringData(panel, "ZRWindow\n"
                                             "\tid left\n"
                                             "\ttitle-position left\n"
                                             "ZRWindow\n"
                                             "\tid odd\n"
                                             "\ttitle-position sideways\n"));
    auto* left = panel->findWidget<ZRWindow>(makeZRID("left"));
    auto* odd = panel->findWidget<ZRWindow>(makeZRID("odd"));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(left->getTitlePosition(), WindowTitlePosition::Left);
    EXPECT_EQ(left->getTitleContainer().getToggle(), ZRToggleContainer::Toggle::DrawerLeft);
    // An unknown word is not a load failure: loadStringData() returned true and the window keeps
    // its default side, Top.
    EXPECT_EQ(odd->getTitlePosition(), WindowTitlePosition::Top);
}

} // namespace
} // namespace zr::test
