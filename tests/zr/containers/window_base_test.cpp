/*
 * Checks how base windows activate, stack, own each other, fit their content, close and open. The
 * window() helper adds a 100 x 100 window without its fade in, and the tests read the result from
 * the active window, the order of the root's children or safe pointers that turn null on deletion.
 * Closing runs through a request that a callback may accept, veto or defer. Tests that expect a
 * window to be gone straight after die() or close() hold an AnimationBlocker, since it otherwise
 * lives on through its fade.
 */
#include "containers_fixture.h"
#include "support/closing_window.h"
#include "zr/containers/window_kind.h"
#include "zr/containers/zr_base_window.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/animation_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr::test {
namespace {

using namespace window_setting;
using Rect = qk::RectT<int>;

// A ZRBaseWindow whose settings are in place before it is added to a parent, so they already count
// when the add decides whether to activate it.
class Window : public ZRBaseWindow {
public:
    explicit Window(WindowSettings s = kCanActivate) { setWindowSettings(s); }
};

class WindowBaseTest : public ContainersFixture {
protected:
    // The blocker lives only inside this call, so it covers the adding but not a later die(); a
    // test that needs the removal at once too makes its own.
    Window* window(WindowSettings s = kCanActivate, ZRWidget* parent = nullptr) {
        // Shown at once, without the fade in.
        AnimationBlocker blocker(true);
        return add(new Window(s), {0, 0, 100, 100}, parent);
    }
    static ZRBaseActivatingWidget* active() { return ZRBaseActivatingWidget::getActiveWindow(); }
    // Bottom to top: later siblings lie above earlier ones, so back() is the top-most widget.
    std::vector<ZRWidget*> children() const {
        std::vector<ZRWidget*> out;
        for (ZRWidget* c = root->getFirstChild(); c != nullptr; c = c->getNextSibling()) out.push_back(c);
        return out;
    }
};

// Activation order here is a, b, c, then a again. Once a dies the history offers c, and the entry
// of the deleted b must never be used; when c goes too, nothing is left and the active window is
// null.
TEST_F(WindowBaseTest, AddedWindowsActivateAndRemovingOneFallsBackThroughTheHistory) {
    AnimationBlocker blocker(true); // windows go without their fade
    Window* a = window();
    EXPECT_EQ(active(), a) << "the top-most window activates when added";
    Window* b = window();
    Window* c = window();
    EXPECT_EQ(active(), c);
    EXPECT_TRUE(c->isActive());
    EXPECT_FALSE(b->isActive());
    EXPECT_TRUE(c->hasState(WidgetState::Selected)) << "the active window is selected";

    a->activate(activation::kFocus, 0);
    EXPECT_EQ(children().back(), a) << "raised";
    delete b; // older history entry: now stale
    a->die();
    EXPECT_EQ(active(), c) << "the most recent remaining window";
    c->die();
    EXPECT_EQ(active(), nullptr) << "no history left";
}

// outer dies while inner, a window within it, is the active one. The fallback has to land on
// other, since inner goes away with outer.
TEST_F(WindowBaseTest, RemovedWindowSkipsWindowsInsideIt) {
    AnimationBlocker blocker(true);
    Window* outer = window();
    Window* other = window();
    Window* inner = window(kCanActivate, outer);
    other->activate(activation::kFocus, 0);
    inner->activate(activation::kFocus, 0);
    EXPECT_TRUE(outer->isActive()) << "containing windows show as active too";
    EXPECT_EQ(active(), inner);
    outer->die();
    EXPECT_EQ(active(), other);
}

TEST_F(WindowBaseTest, RaisingKeepsVisibleStayOnTopWindowsAboveAndOwnedWindowsFollow) {
    struct Case {
        const char* name;
        bool topHidden;
        bool maximized;
        std::vector<int> order; // indexes of plain, owned, onTop, raised from bottom to top
    } const cases[] = {
        {"below the stay-on-top window, owned right above", false, false, {0, 3, 1, 2}},
        {"a hidden stay-on-top window keeps nothing below", true, false, {0, 2, 3, 1}},
        {"a maximized window is not raised", false, true, {3, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // None activates on its own when added.
        Window* raised = window(c.maximized ? kMaximized : 0);
        Window* plain = window(0);
        Window* onTop = window(kStayOnTop);
        Window* owned = window(kRaiseWithOwner);
        owned->setOwner(raised);
        raised->setCanActivate(true);
        if (c.topHidden) onTop->setVisibility(Visibility::Gone);
        // Creation order is raised, plain, onTop, owned; lifting onTop makes it raised, plain,
        // owned, onTop. In the first case activating raised puts it and owned just below onTop,
        // giving plain, raised, owned, onTop, which is 0, 3, 1, 2 as indexes into this array. The
        // maximized one stays at the bottom: 3, 0, 1, 2.
        Window* all[] = {plain, owned, onTop, raised};
        // Bring the stay-on-top window back up first.
        onTop->setZAsActiveWindow();
        raised->activate(activation::kFocus, 0);
        std::vector<ZRWidget*> expected;
        for (int i : c.order) expected.push_back(all[i]);
        EXPECT_EQ(children(), expected);
        // The next case compares the full child list, so no window may be left over. owned is not
        // in this list because it goes with its owner, raised.
        for (Window* w : {plain, onTop, raised}) delete w;
    }
}

TEST_F(WindowBaseTest, OwnerLinksRefuseCyclesAndOwnedWindowsGoWithTheirOwner) {
    Window* a = window();
    Window* b = window();
    Window* c = window();
    b->setOwner(a);
    c->setOwner(b);
    // The owners already run from c to b to a, so this link would close the loop.
    a->setOwner(c);
    EXPECT_EQ(a->getOwner(), nullptr) << "a cycle is refused";
    c->setOwner(a);
    EXPECT_EQ(a->getOwnedWindows(), (std::vector<ZRBaseWindow*>{c, b})) << "the newest first";
    EXPECT_TRUE(b->getOwnedWindows().empty());

    WidgetSafePtr watchB(b), watchC(c);
    AnimationBlocker blocker(true);
    a->die();
    EXPECT_EQ(watchB.get(), nullptr);
    EXPECT_EQ(watchC.get(), nullptr);
}

TEST_F(WindowBaseTest, SettingsApplyTheDockedClassAndResizeability) {
    Window* w = window(kResizable);
    EXPECT_TRUE(w->isResizeable());
    EXPECT_TRUE(w->isRestoredWindow());
    w->setWindowSetting(kDocked, true);
    EXPECT_TRUE(w->getCSSNode().hasClass(makeZRID("docked")));
    EXPECT_FALSE(w->isRestoredWindow());
    w->setWindowSetting(kDocked, false);
    EXPECT_FALSE(w->getCSSNode().hasClass(makeZRID("docked")));
    for (WindowSettings blocking : {kMaximized, kOwnPlatformWindow}) {
        w->setWindowSetting(blocking, true);
        EXPECT_FALSE(w->isResizeable());
        w->setWindowSetting(blocking, false);
    }
}

TEST_F(WindowBaseTest, FittingToContentByMode) {
    class Sized : public ZRBaseWindow {
    public:
        PreferredSize onCalculatePreferredSize(SizeConstraints) override {
            PreferredSize s;
            s.minWidth = 50, s.prefWidth = 120, s.maxWidth = 200;
            s.minHeight = 40, s.prefHeight = 80, s.maxHeight = 90;
            return s;
        }
    };
    // Position stays at 5, 6 in each row. Current clamps each side on its own: 300 x 10 becomes
    // 200 x 40, cut to the largest width and raised to the smallest height, while 70 x 85 lies
    // within both ranges and is kept.
    struct Case {
        WindowResizeFit fit;
        Rect current;
        Rect expected;
    } const cases[] = {
        {WindowResizeFit::Preferred, {5, 6, 300, 10}, {5, 6, 120, 80}},
        {WindowResizeFit::Minimum, {5, 6, 300, 10}, {5, 6, 50, 40}},
        {WindowResizeFit::Current, {5, 6, 300, 10}, {5, 6, 200, 40}},
        {WindowResizeFit::Current, {5, 6, 70, 85}, {5, 6, 70, 85}},
    };
    Sized w;
    for (const Case& c : cases) {
        w.setRect(c.current);
        EXPECT_EQ(w.getResizeToFitContentRect(c.fit), c.expected) << int(c.fit);
    }
}

TEST_F(WindowBaseTest, CloseAsksFirstAndTheFirstAnswerWins) {
    struct Case {
        const char* name;
        void (*answer)(CloseRequest&);
        CloseRequest::State state;
        bool dies;
    } const cases[] = {
        {"no answer closes", [](CloseRequest&) {}, CloseRequest::State::Undecided, true},
        {"accept then veto", [](CloseRequest& r) { r.accept(), r.veto(); }, CloseRequest::State::Accepted, true},
        {"veto then accept", [](CloseRequest& r) { r.veto(), r.accept(); }, CloseRequest::State::Vetoed, false},
        {"veto then defer: the callback is dropped",
         [](CloseRequest& r) { r.veto(), r.defer([](CloseRequest::Continuation) { ADD_FAILURE(); }); },
         CloseRequest::State::Vetoed, false},
    };
    AnimationBlocker blocker(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window* w = window();
        WidgetSafePtr watch(w);
        CloseRequest::State seen{};
        // The callback refers to locals of this pass, which works because close() asks before it
        // returns. Without the early return of the nested close() the question would ask itself
        // again without end.
        w->setOnCloseRequest([&](CloseRequest& r) {
            w->close(); // a close from inside the question returns at once
            c.answer(r);
            seen = r.getState();
        });
        w->close();
        EXPECT_EQ(seen, c.state);
        EXPECT_EQ(watch.get() == nullptr, c.dies);
        // Vetoed windows are still alive and are deleted here; for the others the pointer is null
        // and delete does nothing.
        delete watch.get();
    }
}

TEST_F(WindowBaseTest, ADeferredCloseEndsWhenTheContinuationIsCalled) {
    AnimationBlocker blocker(true);
    auto* w = add(new ClosingWindow(), {0, 0, 50, 50});
    w->reply = ClosingWindow::Reply::Defer;
    WidgetSafePtr watch(w);
    w->close();
    ASSERT_NE(watch.get(), nullptr);
    EXPECT_FALSE(w->isClosing()) << "a second close may ask again";
    // Copied before the second close(), so the test holds on to the first request's continuation.
    // answer(false) below then settles the later request, and this one can still close the window.
    CloseRequest::Continuation first = w->pending;
    w->close();
    EXPECT_EQ(w->requests, 2);
    w->answer(false);
    EXPECT_NE(watch.get(), nullptr);
    first(true); // the earlier continuation still holds the window
    EXPECT_EQ(watch.get(), nullptr);
    first(true); // the window is gone: nothing happens
}

TEST_F(WindowBaseTest, AnAnswerGivenInsideTheQuestionLetsTheWindowDieBeforeCloseReturns) {
    // No AnimationBlocker here: w is read after close(), and a window that goes without its fade
    // would already be deleted then.
    auto* w = add(new Window(), {0, 0, 50, 50});
    bool diedInside = false;
    w->setOnCloseRequest([&](CloseRequest& r) {
        r.defer([&](CloseRequest::Continuation next) {
            next(true);
            diedInside = w->isDying();
        });
    });
    w->close();
    EXPECT_TRUE(diedInside);
    EXPECT_TRUE(w->isClosing()) << "a dying window stays closing";
    w->close(); // does nothing
}

TEST_F(WindowBaseTest, KindsAndFlagsGiveSettingsAndViewportFlags) {
    using namespace window_flag;
    // kAllowResize turns the 0x211D of Framed into 0x211F, one bit more, but leaves Popup and
    // Overlay at 0. The unnamed kind 9 gets no settings of its own, just what the flag adds, and
    // still defaults to its own window.
    struct Case {
        WindowKind kind;
        WindowFlags flags;
        WindowSettings settings;
        uint32_t viewportFlags;
        bool ownWindow;
    } const cases[] = {
        {WindowKind::Framed, 0, 0x211D, 0, true},
        {WindowKind::Framed, kAllowResize, 0x211F, 0, true},
        {WindowKind::Framed, kFrameless, kCanActivate | kMovable | kRaiseWithOwner, 0x01, true},
        {WindowKind::FramedNoMaximize, kOnTop, 0x2555, 0x18, true},
        {WindowKind::Popup, kAllowResize, 0, 0x3B, false},
        {WindowKind::PassivePopup, kNoFocus | kMouseTransparent, 0, 0x3F, false},
        {WindowKind::ToolOnTop, kNoTaskbarIcon, 0x2515, 0x18, true},
        {WindowKind::Overlay, kAllowResize | kTransparent, 0, 0x5F, true},
        {WindowKind(9), kAllowResize, kResizable, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind) * 1000 + c.flags);
        EXPECT_EQ(windowSettingsForKind(c.kind, c.flags), c.settings);
        EXPECT_EQ(viewportFlagsForKind(c.kind, c.flags), c.viewportFlags);
        EXPECT_EQ(kindDefaultsToOwnWindow(c.kind), c.ownWindow);
    }
}

TEST_F(WindowBaseTest, OpeningInAppAppliesKindSizeAndPosition) {
    Window* w = new Window(0);
    WindowOpenConfig config;
    config.kind = WindowKind::Popup;
    config.parent = root;
    config.size = {120, 70};
    config.position = {30, 40};
    config.useSize = config.usePosition = true;
    // Popup does not default to its own window, so openWindow() puts w under the parent and
    // returns null.
    EXPECT_EQ(openWindow(w, config), nullptr) << "in-app: no viewport of its own";
    EXPECT_EQ(w->getParent(), root);
    EXPECT_EQ(w->getRect(), (Rect{30, 40, 120, 70}));
    EXPECT_EQ(w->getWindowSettings(), 0u);
    w->setPlatformWindowSize({10, 10}); // nothing without a platform window
    EXPECT_EQ(w->getRect().getSize(), (qk::Vec2T<int>{120, 70}));
    EXPECT_EQ(openWindow(nullptr, config), nullptr);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// Records each load's outcome.
class LoadingWindow : public ZRBaseWindow {
public:
    void onResourceLoad(bool ok) override { loads.push_back(ok); }
    std::vector<bool> loads;
};

TEST_F(WindowBaseTest, WindowsFillThemselvesFromResourceTextWithPanelsByName) {
    // The text below names its widget by class, so the class must be registered before anything is
    // loaded.
    registerDefaultWidgets();
    ASSERT_TRUE(WidgetRegistry::instance().isRegistered("ZRWindowPanel"));
    auto* w = add(new LoadingWindow(), {0, 0, 200, 100});
    const qk::ImmutableString text("ZRWindowPanel\n\tid panel\n");
    ASSERT_TRUE(w->loadResourceString(text, qk::ImmutableString("ignored name")));
    ASSERT_TRUE(w->loadResourceString(text));
    EXPECT_EQ(w->loads, (std::vector<bool>{true, true}));
    ASSERT_NE(w->getFirstChild(), nullptr);
    auto* panel = typedCast<ZRWindowPanel>(w->getFirstChild());
    ASSERT_NE(panel, nullptr) << w->getFirstChild()->className();
    EXPECT_TRUE(panel->canActivate()) << "made by name: it can activate";
    EXPECT_FALSE(panel->isRestoredWindow());
}

} // namespace
} // namespace zr::test
