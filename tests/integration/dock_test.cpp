#include "managed_window_app.h"
#include "zr/containers/dock/dock_tree_text.h"
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/containers/window_settings.h"
#include "zr/containers/dock/zr_dock_slot_button_container.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/viewport_mgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>
#undef None

// Docking in a real window: two windows grouped in a dock container; the
// user drags the group out by a page's title bar and docks it back at the
// container's right edge. The pages' colours show where the group is.

namespace e2e {
namespace {

const char* const kDock = "ZRDockContainer\n"
                          "\tid dock\n"
                          "\tlp\n"
                          "\t\twidth 300\n"
                          "\t\theight 300\n";

const char* const kDockSheet = "#root { background-color: #202020 }"
                               "#a { background-color: #c04040 }"
                               "#b { background-color: #40c040 }";

using DockWindowConcurrent = WindowApp;

zr::ZRDockWindow* makeWindow(const char* name, qk::RectT<int> r) {
    auto* w = new zr::ZRDockWindow();
    w->setID(zr::makeZRID(name));
    w->setText(qk::ImmutableString(name));
    w->setRect(r);
    return w;
}

// Docks a at the container's left and b onto a's centre: the group {a b}.
void groupAtTheLeft(zr::ZRDockContainer* dock, zr::ZRDockWindow* a, zr::ZRDockWindow* b) {
    zr::AnimationBlocker blocker(true);
    zr::ZRWidget* top = dock->getParentRoot();
    top->addChildRelative(a, zr::WidgetZRel::Before, nullptr);
    top->addChildRelative(b, zr::WidgetZRel::Before, nullptr);
    dock->dockWindowToSide(a, zr::DockSlot::Left);
    b->dockTo(a, zr::DockSlot::Center);
}

TEST_F(DockWindowConcurrent, AGroupDraggedOutByAPageDocksBackAtTheRightEdge) {
    zr::registerDockWidgets();
    open(520, 320, kDock, kDockSheet);
    if (HasFatalFailure()) return;
    auto* dock = zr::typedCast<zr::ZRDockContainer>(widget("dock"));
    ASSERT_NE(dock, nullptr);
    zr::ZRWidget* top = dock->getParentRoot();
    zr::ZRDockWindow* a = makeWindow("a", {330, 10, 150, 120});
    zr::ZRDockWindow* b = makeWindow("b", {330, 150, 150, 120});
    groupAtTheLeft(dock, a, b);
    for (int i = 0; i < 40; ++i) step(1.0 / 60);
    settle();
    ASSERT_EQ(zr::dockTreeText(*dock), "x[x13[{a b}] root]");

    const qk::RectT<int> title = b->getMover().getRectInRoot();
    const int x0 = title.x + title.w / 2, y0 = title.y + title.h / 2;
    pointerTo(x0, y0);
    settle(1);
    button(1, true);
    settle(1);
    for (int i = 1; i <= 12; ++i) {
        pointerTo(x0 + i * 25, y0 + i * 5);
        step(1.0 / 60);
    }
    settle(2);
    zr::ZRDockTabContainer* group = zr::ZRDockTabContainer::getFromWindow(b);
    ASSERT_NE(group, nullptr) << saveLastFrame("group");
    auto* holder = zr::typedCast<zr::ZRDockContainerWindow>(
        zr::ZRDockWindow::getFirstDockWindowAncestor(group->getParent(), false));
    ASSERT_NE(holder, nullptr) << saveLastFrame("torn-out");
    // The gap the group left closes over the undock animation.
    for (int i = 0; i < 40; ++i) step(1.0 / 60);
    settle(2);
    EXPECT_EQ(zr::dockTreeText(*dock), "root") << saveLastFrame("gap-closed");
    EXPECT_EQ(holder->getParent(), top) << "the group floats in a container window";

    // Over the container its edge buttons come; the right one docks.
    pointerTo(150, 150);
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    settle(2);
    zr::ZRDockContainer::ZRDockSlotButton* right = dock->getEdgeButton(zr::DockSlot::Right);
    ASSERT_NE(right, nullptr) << saveLastFrame("edge-buttons");
    const qk::RectT<int> r = right->getRectInRoot();
    pointerTo(r.x + r.w / 2, r.y + r.h / 2);
    for (int i = 0; i < 3; ++i) step(1.0 / 60);
    settle(2);
    EXPECT_EQ(holder->getHoveredSlotButton(), right) << saveLastFrame("hover-right");
    button(1, false);
    for (int i = 0; i < 60; ++i) step(1.0 / 60);
    settle();
    EXPECT_EQ(zr::dockTreeText(*dock), "x[root x14[{a b}]]") << saveLastFrame("docked-back");
    const qk::RectT<int> page = b->getRectInRoot();
    const Screenshot shot = capture();
    EXPECT_GT(page.x, 150) << "the group sits on the right now";
    EXPECT_TRUE(nearColour(shot.at(page.x + page.w / 2, page.y + page.h / 2), 0x40C040, 8))
        << saveLastFrame("docked-back-colour");
}

// With a window manager, a floating window dragged more than 3 pixels out
// of the main window becomes a window of its own.
class DockTearOutConcurrent : public ManagedWindowApp {
protected:
    void SetUp() override {
        ManagedWindowApp::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        zr::registerDockWidgets();
        allowPopupWindows();
        open(400, 300, resource(), kDockSheet);
    }
    virtual const char* resource() const { return kDock; }
    // The window manager takes each press on a client window first (its
    // binding focuses and raises the window) and hands it on in its own
    // time, which settling our own connection does not wait for: frames
    // until a widget holds the pointer.
    void awaitCapture() {
        EXPECT_TRUE(stepUntil([] { return zr::ZRWidget::getCapturedWidget() != nullptr; }))
            << "the press reached no widget";
    }
};

TEST_F(DockTearOutConcurrent, AWindowDraggedPastTheEdgeBecomesAPlatformWindow) {
    if (HasFatalFailure()) return;
    auto* dock = zr::typedCast<zr::ZRDockContainer>(widget("dock"));
    ASSERT_NE(dock, nullptr);
    zr::ZRDockWindow* d = makeWindow("b", {200, 60, 150, 120});
    {
        zr::AnimationBlocker blocker(true);
        dock->getParentRoot()->addChildRelative(d, zr::WidgetZRel::Before, nullptr);
    }
    settle();
    const qk::RectT<int> title = d->getMover().getRectInRoot();
    const int x0 = title.x + title.w / 2, y0 = title.y + title.h / 2;
    pointerTo(x0, y0);
    settle(1);
    button(1, true);
    awaitCapture();
    // 2 pixels of the window over the main window's right edge.
    const int inside = 400 - d->getRectInRoot().x - d->getRectInRoot().w + 2;
    for (int i = 1; i <= 4; ++i) {
        pointerTo(x0 + inside * i / 4, y0);
        step(1.0 / 60);
    }
    settle(2);
    ASSERT_EQ(d->getRectInRoot().x + d->getRectInRoot().w, 402) << saveLastFrame("overhang");
    EXPECT_EQ(d->getOwnedViewport(), nullptr) << "up to 3 pixels may stray";
    pointerTo(x0 + inside + 20, y0);
    step(1.0 / 60);
    settle(2);
    zr::Viewport* own = d->getOwnedViewport();
    ASSERT_NE(own, nullptr) << saveLastFrame("torn-out");
    EXPECT_TRUE(d->hasWindowSetting(zr::window_setting::kOwnPlatformWindow));
    EXPECT_EQ(d->getParentRoot(), own->root) << "the window fills its own viewport";
    button(1, false);
    settle(2);
    // Its platform window goes before the harness's.
    d->close();
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    settle(4);
}

// Two dock containers one above the other; a group docked in the upper one
// is torn out into a window of its own and, in the same drag, docked into
// the lower one. The program keeps the pointer across the change of window.
const char* const kTwoDocks = "ZRDockContainer\n"
                              "\tid upper\n"
                              "\tlp\n"
                              "\t\twidth 400\n"
                              "\t\theight 140\n"
                              "ZRDockContainer\n"
                              "\tid lower\n"
                              "\tlp\n"
                              "\t\twidth 400\n"
                              "\t\theight 150\n";

class DockTearOutDragConcurrent : public DockTearOutConcurrent {
protected:
    const char* resource() const override { return kTwoDocks; }

    // Where the X server has a viewport's window, from the main window's
    // corner (the window manager may still move the main window itself).
    // A frame may ask for a move, which the native layer's thread carries
    // out a little later (later still on a loaded machine): the position
    // counts once it has held over a few updates (bounded).
    qk::Vec2T<int> screenPos(zr::Viewport* v) {
        qk::Vec2T<int> last = readScreenPos(v);
        int still = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (still < 3 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const qk::Vec2T<int> now = readScreenPos(v);
            still = now.x == last.x && now.y == last.y ? still + 1 : 0;
            last = now;
        }
        return last;
    }
    qk::Vec2T<int> readScreenPos(zr::Viewport* v) {
        native->update();
        native->update();
        Display* display = static_cast<Display*>(xDisplay);
        XSync(display, False);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display, Window(native->xWindowOf(v)), Window(native->xWindow()), 0, 0, &x, &y,
                              &child);
        return {x, y};
    }
    // Presses the title of w and drags by (dx, dy) in steps of a frame.
    void pressAndDrag(zr::ZRWindow* w, int dx, int dy, int steps) {
        const qk::RectT<int> title = w->getMover().getRectInRoot();
        x0 = px = title.x + title.w / 2, y0 = py = title.y + title.h / 2;
        pointerTo(x0, y0);
        settle(1);
        button(1, true);
        awaitCapture();
        dragTo(x0 + dx, y0 + dy, steps);
    }
    void dragTo(int x, int y, int steps) {
        for (int i = 1; i <= steps; ++i) {
            pointerTo(px + (x - px) * i / steps, py + (y - py) * i / steps);
            step(1.0 / 60);
        }
        px = x, py = y;
        settle(2);
    }
    // The container window that holds w's group, null when none.
    static zr::ZRDockContainerWindow* holderOf(zr::ZRDockWindow* w) {
        zr::ZRDockTabContainer* group = zr::ZRDockTabContainer::getFromWindow(w);
        return group == nullptr ? nullptr
                                : zr::typedCast<zr::ZRDockContainerWindow>(
                                      zr::ZRDockWindow::getFirstDockWindowAncestor(group->getParent(), false));
    }
    void TearDown() override {
        // A failed case may leave the button down for the next.
        if (native) button(1, false);
        DockTearOutConcurrent::TearDown();
    }
    int viewportCount() { return zr::ViewportMgr::instance(context)->getViewportCount(); }
    void addFloating(zr::ZRDockWindow* w) {
        {
            zr::AnimationBlocker blocker(true);
            widget("upper")->getParentRoot()->addChildRelative(w, zr::WidgetZRel::Before, nullptr);
        }
        settle();
    }
    // A floating window in the main window, torn out past its right edge
    // and let go over the desktop (dx, dy) further on: its platform window.
    zr::Viewport* floatOnTheDesktop(zr::ZRDockWindow* w, int dx, int dy) {
        addFloating(w);
        pressAndDrag(w, 80, 0, 4);
        dragTo(px + dx, py + dy, 8);
        button(1, false);
        for (int i = 0; i < 10; ++i) step(1.0 / 60);
        settle(4);
        return w->isDocked() ? nullptr : w->getOwnedViewport();
    }
    // Presses the title of w, which has a platform window of its own.
    void pressOwnTitle(zr::ZRDockWindow* w) {
        const qk::Vec2T<int> at = screenPos(w->getOwnedViewport());
        const qk::RectT<int> title = w->getMover().getRectInRoot();
        px = at.x + title.x + title.w / 2, py = at.y + title.y + title.h / 2;
        pointerTo(px, py);
        settle(1);
        button(1, true);
        awaitCapture();
    }
    // The drop button for slot of the targets w shows now, null when none:
    // the targets go with every change of target, so a button is looked up
    // again after each frame.
    static zr::ZRWidget* slotButton(zr::ZRDockWindow& w, zr::DockSlot slot) {
        zr::ZRDockSlotButtonContainer* cross = w.getSlotButtonContainer();
        return cross == nullptr ? nullptr : &cross->button(slot);
    }
    // Drags w onto its drop button for slot, in viewport v's root, and
    // waits a few frames.
    void dragOnto(zr::ZRDockWindow& w, zr::DockSlot slot, zr::Viewport* v) {
        const qk::Vec2T<int> at = v == nullptr ? qk::Vec2T<int>{} : screenPos(v);
        const zr::ZRWidget* target = slotButton(w, slot);
        ASSERT_NE(target, nullptr) << "the drop targets went";
        const qk::RectT<int> r = target->getRectInRoot();
        dragTo(at.x + r.x + r.w / 2, at.y + r.y + r.h / 2, 2);
        for (int i = 0; i < 3; ++i) step(1.0 / 60);
        settle(2);
    }

    int x0 = 0, y0 = 0;
    int px = 0, py = 0;
};

TEST_F(DockTearOutDragConcurrent, AGroupTornOutDocksIntoTheOtherDockInTheSameDrag) {
    if (HasFatalFailure()) return;
    auto* upper = zr::typedCast<zr::ZRDockContainer>(widget("upper"));
    auto* lower = zr::typedCast<zr::ZRDockContainer>(widget("lower"));
    ASSERT_TRUE(upper != nullptr && lower != nullptr);
    zr::ZRWidget* top = upper->getParentRoot();
    zr::ZRDockWindow* a = makeWindow("a", {330, 10, 150, 100});
    zr::ZRDockWindow* b = makeWindow("b", {330, 150, 150, 100});
    groupAtTheLeft(upper, a, b);
    for (int i = 0; i < 40; ++i) step(1.0 / 60);
    settle();
    ASSERT_EQ(zr::dockTreeText(*upper), "x[x13[{a b}] root]");
    ASSERT_EQ(zr::dockTreeText(*lower), "root");

    // Out past the right edge of the main window: a window of its own.
    pressAndDrag(b, 260, 0, 10);
    zr::ZRDockContainerWindow* holder = holderOf(b);
    ASSERT_NE(holder, nullptr) << saveLastFrame("group-out");
    zr::Viewport* own = holder->getOwnedViewport();
    ASSERT_NE(own, nullptr) << saveLastFrame("not-torn-out");
    EXPECT_EQ(viewportCount(), 2);

    // The new window follows the pointer, which the program still has.
    const qk::Vec2T<int> before = screenPos(own);
    dragTo(px + 30, py + 20, 3);
    const qk::Vec2T<int> after = screenPos(own);
    EXPECT_EQ(after.x - before.x, 30) << saveLastFrame("follows");
    EXPECT_EQ(after.y - before.y, 20);
    EXPECT_EQ(holder->getOwnedViewport(), own) << "still the same torn-out window";

    // Over the lower dock its empty content root offers only its centre.
    const qk::RectT<int> low = lower->getRectInRoot();
    dragTo(low.x + low.w / 2, low.y + low.h / 2, 6);
    for (int i = 0; i < 3; ++i) step(1.0 / 60);
    settle(2);
    zr::ZRDockSlotButtonContainer* cross = holder->getSlotButtonContainer();
    ASSERT_NE(cross, nullptr) << saveLastFrame("no-cross");
    EXPECT_EQ(cross->getTarget(), lower->getContentRoot());
    dragOnto(*holder, zr::DockSlot::Center, nullptr);
    if (HasFatalFailure()) return;
    ASSERT_NE(slotButton(*holder, zr::DockSlot::Center), nullptr) << saveLastFrame("hover-no-cross");
    ASSERT_EQ(holder->getHoveredSlotButton(), slotButton(*holder, zr::DockSlot::Center))
        << saveLastFrame("hover-centre");

    zr::WidgetSafePtr holderAlive(holder);
    button(1, false);
    for (int i = 0; i < 60; ++i) step(1.0 / 60);
    settle(4);
    zr::ZRDockTabContainer* group = zr::ZRDockTabContainer::getFromWindow(b);
    ASSERT_NE(group, nullptr) << saveLastFrame("group-lost");
    EXPECT_EQ(group->getParent(), lower->getContentRoot()) << saveLastFrame("docked-below");
    EXPECT_EQ(lower->getContentRoot()->getChildCount(), 1);
    EXPECT_EQ(group->getNumPages(), 2);
    EXPECT_EQ(zr::dockTreeText(*upper), "root");
    EXPECT_TRUE(!holderAlive || holderAlive->isDying()) << "the container window dissolves into the dock";
    EXPECT_EQ(viewportCount(), 1) << "the torn-out window is gone";
    const qk::RectT<int> page = b->getRectInRoot();
    EXPECT_EQ(b->getParentRoot(), top);
    const Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(page.x + page.w / 2, page.y + page.h / 2), 0x40C040, 8))
        << saveLastFrame("docked-below-colour");
}

TEST_F(DockTearOutDragConcurrent, ReleasedAwayFromTargetsItStaysAFloatingWindowWhereItWasLetGo) {
    if (HasFatalFailure()) return;
    zr::ZRDockWindow* d = makeWindow("b", {200, 20, 150, 100});
    addFloating(d);
    pressAndDrag(d, 80, 0, 4);
    zr::Viewport* own = d->getOwnedViewport();
    ASSERT_NE(own, nullptr) << d->getRectInRoot().x << "," << d->getRectInRoot().y << " "
                            << saveLastFrame("not-torn-out");
    const qk::Vec2T<int> at = screenPos(own);
    // On across the desktop, right of and below the main window.
    dragTo(px + 140, py + 250, 8);
    EXPECT_EQ(d->getSlotButtonContainer(), nullptr) << "no target out here";
    button(1, false);
    for (int i = 0; i < 10; ++i) step(1.0 / 60);
    settle(4);
    EXPECT_EQ(d->getOwnedViewport(), own) << saveLastFrame("released");
    EXPECT_FALSE(d->isDocked());
    const qk::Vec2T<int> end = screenPos(own);
    EXPECT_EQ(end.x - at.x, 140);
    EXPECT_EQ(end.y - at.y, 250);
    EXPECT_EQ(d->getDragState(), 0);
    d->close();
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    settle(4);
}

// A window torn out and let go over the desktop floats in a platform window
// of its own. A new drag of its title bar is the program's too, not the
// window manager's: the window follows the pointer, the drop targets of the
// main window come, and a release over one docks it there.
TEST_F(DockTearOutDragConcurrent, AFloatingPlatformWindowDraggedAgainDocksBackIntoTheMainWindow) {
    if (HasFatalFailure()) return;
    auto* lower = zr::typedCast<zr::ZRDockContainer>(widget("lower"));
    ASSERT_NE(lower, nullptr);
    zr::ZRWidget* top = lower->getParentRoot();
    zr::ZRDockWindow* d = makeWindow("b", {200, 20, 150, 100});
    zr::Viewport* own = floatOnTheDesktop(d, 140, 250);
    ASSERT_NE(own, nullptr) << saveLastFrame("not-floating");

    // A fresh press and a first short drag over the desktop.
    const qk::Vec2T<int> at = screenPos(own);
    pressOwnTitle(d);
    dragTo(px + 30, py - 20, 3);
    const qk::Vec2T<int> moved = screenPos(own);
    // Within the pixel of frame the window manager may put around it, when
    // its report of that comes late on a loaded machine.
    EXPECT_NEAR(moved.x - at.x, 30, 1) << saveLastFrame("follows");
    EXPECT_NEAR(moved.y - at.y, -20, 1);
    EXPECT_EQ(zr::ViewportMgr::instance(context)->findDraggedViewport(), nullptr)
        << "no window manager move took the pointer";

    // Over the lower dock: its empty content root offers its centre.
    const qk::RectT<int> low = lower->getRectInRoot();
    dragTo(low.x + low.w / 2, low.y + low.h / 2, 8);
    for (int i = 0; i < 3; ++i) step(1.0 / 60);
    settle(2);
    EXPECT_EQ(d->getOwnedViewport(), own) << "the same floating window";
    zr::ZRDockSlotButtonContainer* cross = d->getSlotButtonContainer();
    ASSERT_NE(cross, nullptr) << saveLastFrame("no-cross");
    EXPECT_EQ(cross->getTarget(), lower->getContentRoot());
    EXPECT_EQ(cross->getParentRoot(), top) << "the targets show in the main window";
    dragOnto(*d, zr::DockSlot::Center, nullptr);
    if (HasFatalFailure()) return;
    ASSERT_NE(slotButton(*d, zr::DockSlot::Center), nullptr) << saveLastFrame("hover-no-cross");
    ASSERT_EQ(d->getHoveredSlotButton(), slotButton(*d, zr::DockSlot::Center)) << saveLastFrame("hover-centre");

    button(1, false);
    for (int i = 0; i < 60; ++i) step(1.0 / 60);
    settle(4);
    EXPECT_TRUE(d->isDocked()) << saveLastFrame("not-docked");
    EXPECT_EQ(d->getParentRoot(), top);
    EXPECT_TRUE(lower->getContentRoot()->isAncestorOf(d)) << saveLastFrame("docked-elsewhere");
    EXPECT_EQ(d->getOwnedViewport(), nullptr);
    EXPECT_EQ(viewportCount(), 1) << "the floating window is gone";
    EXPECT_EQ(d->getDragState(), 0);
    const qk::RectT<int> page = d->getRectInRoot();
    const Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(page.x + page.w / 2, page.y + page.h / 2), 0x40C040, 8))
        << saveLastFrame("docked-colour");
}

// The drop targets of a window that floats in a platform window of its own
// come over it, in its window, and a release there groups the two.
TEST_F(DockTearOutDragConcurrent, ATornOutWindowDocksOntoAWindowFloatingInAnotherPlatformWindow) {
    if (HasFatalFailure()) return;
    zr::ZRDockWindow* e = makeWindow("a", {200, 20, 150, 100});
    zr::Viewport* eOwn = floatOnTheDesktop(e, 140, 250);
    ASSERT_NE(eOwn, nullptr) << saveLastFrame("first-not-floating");
    // Pressed away from where the first press was: no double click.
    zr::ZRDockWindow* d = makeWindow("b", {200, 150, 150, 100});
    addFloating(d);
    pressAndDrag(d, 80, 0, 4);
    ASSERT_NE(d->getOwnedViewport(), nullptr) << saveLastFrame("second-not-torn-out");
    ASSERT_EQ(viewportCount(), 3);
    const qk::Vec2T<int> tornAt = d->getOwnedViewport()->pos;

    // Over the middle of the other floating window.
    const qk::Vec2T<int> at = screenPos(eOwn);
    const qk::RectT<int> r = e->getRectInRoot();
    dragTo(at.x + r.x + r.w / 2, at.y + r.y + r.h / 2, 8);
    for (int i = 0; i < 3; ++i) step(1.0 / 60);
    settle(2);
    zr::ZRDockSlotButtonContainer* cross = d->getSlotButtonContainer();
    ASSERT_NE(cross, nullptr) << saveLastFrame("no-cross");
    EXPECT_EQ(cross->getTarget(), e);
    EXPECT_EQ(cross->getParentRoot(), eOwn->root) << "the targets show in that window";

    // A loaded window manager reports the moves of the program's window
    // late, and a report of a place it has since left may come after the
    // pointer stopped: the targets stay with the pointer.
    zr::WidgetSafePtr crossAlive(cross);
    host->invokePlatformWindowMoved(d->getOwnedViewport(), tornAt);
    for (int i = 0; i < 3; ++i) step(1.0 / 60);
    settle(2);
    ASSERT_TRUE(crossAlive) << saveLastFrame("late-report");
    EXPECT_EQ(cross->getTarget(), e);

    dragOnto(*d, zr::DockSlot::Center, eOwn);
    if (HasFatalFailure()) return;
    ASSERT_NE(slotButton(*d, zr::DockSlot::Center), nullptr) << saveLastFrame("hover-no-cross");
    ASSERT_EQ(d->getHoveredSlotButton(), slotButton(*d, zr::DockSlot::Center)) << saveLastFrame("hover-centre");

    button(1, false);
    for (int i = 0; i < 60; ++i) step(1.0 / 60);
    settle(4);
    zr::ZRDockTabContainer* group = zr::ZRDockTabContainer::getFromWindow(d);
    ASSERT_NE(group, nullptr) << saveLastFrame("no-group");
    EXPECT_EQ(zr::ZRDockTabContainer::getFromWindow(e), group);
    EXPECT_EQ(group->getNumPages(), 2);
    EXPECT_EQ(d->getParentRoot(), eOwn->root) << "in the other window's platform window";
    EXPECT_EQ(viewportCount(), 2) << "the dragged window's platform window is gone";
    zr::ZRWidget* holder = zr::ZRDockWindow::getFirstDockWindowAncestor(group->getParent(), false);
    ASSERT_NE(holder, nullptr);
    zr::typedCast<zr::ZRWindow>(holder)->close();
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    settle(4);
}

} // namespace
} // namespace e2e
