#include "window_app.h"
#include "zr/containers/dock/dock_tree_text.h"
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/containers/window_settings.h"
#include "zr/runtime/animation_manager.h"

#include <gtest/gtest.h>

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

TEST_F(DockWindowConcurrent, AGroupDraggedOutByAPageDocksBackAtTheRightEdge) {
    zr::registerDockWidgets();
    open(520, 320, kDock, kDockSheet);
    if (HasFatalFailure()) return;
    auto* dock = zr::typedCast<zr::ZRDockContainer>(widget("dock"));
    ASSERT_NE(dock, nullptr);
    zr::ZRWidget* top = dock->getParentRoot();
    zr::ZRDockWindow* a = makeWindow("a", {330, 10, 150, 120});
    zr::ZRDockWindow* b = makeWindow("b", {330, 150, 150, 120});
    {
        zr::AnimationBlocker blocker(true);
        top->addChildRelative(a, zr::WidgetZRel::Before, nullptr);
        top->addChildRelative(b, zr::WidgetZRel::Before, nullptr);
        dock->dockWindowToSide(a, zr::DockSlot::Left);
        b->dockTo(a, zr::DockSlot::Center);
    }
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
class DockTearOutConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        managed = NativeWindow::startWindowManager();
        if (!managed) GTEST_SKIP() << "no openbox";
        zr::registerDockWidgets();
        allowPopupWindows();
        open(400, 300, kDock, kDockSheet);
    }
    void TearDown() override {
        WindowApp::TearDown();
        if (managed) NativeWindow::stopWindowManager();
    }
    bool managed = false;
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
    settle(1);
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

} // namespace
} // namespace e2e
