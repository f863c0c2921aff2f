#include "managed_window_app.h"
#include "extras/window_manager/switch_layouts.h"
#include "window_manager/zr_window_manager.h"
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Switching between window layouts in a real window under a window manager:
// the windows two layouts share stay the same widgets, floating windows keep
// their place across, and the rest fade and grow in over the frames.

namespace e2e {
namespace {

const char* const kDock = "ZRDockContainer\n"
                          "\tid dock\n"
                          "\tlp\n"
                          "\t\twidth 800\n"
                          "\t\theight 400\n";

const char* const kSheet = "#root { background-color: #202020 }";

class WindowLayoutsConcurrent : public ManagedWindowApp {
protected:
    void SetUp() override {
        ManagedWindowApp::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        zr::registerDockWidgets();
        open(800, 400, kDock, kSheet);
        if (HasFatalFailure()) return;
        dock = zr::typedCast<zr::ZRDockContainer>(widget("dock"));
        ASSERT_NE(dock, nullptr);
        manager = std::make_unique<zr::WindowManager>(dock->getParentRoot());
        manager->setDockContainer(dock);
        // Floating windows are kept inside the dock container's area, which
        // has its size only after a layout pass.
        settle();
        zr::test::registerSwitchTypes(manager->getRegistry(), [this]() -> zr::ZRWindow* {
            ++created;
            return new zr::ZRDockWindow();
        });
    }
    void TearDown() override {
        manager.reset();
        ManagedWindowApp::TearDown();
    }
    void apply(const char* layout) {
        zr::WindowSet set;
        ASSERT_TRUE(set.fromStringData(layout, manager->getRegistry())) << layout;
        manager->applyWindowSet(set);
    }
    // Frames of 1/60 s over `seconds`, then the tree settles.
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) step(1.0 / 60);
        settle(2);
    }
    zr::ZRWidget* windowOf(const char* type) { return manager->getOpenWindow(zr::makeZRID(type)); }

    zr::ZRDockContainer* dock = nullptr;
    std::unique_ptr<zr::WindowManager> manager;
    int created = 0;
};

TEST_F(WindowLayoutsConcurrent, SwitchingThreeLayoutsKeepsSharedWindowsAndAnimatesTheRest) {
    if (HasFatalFailure() || IsSkipped()) return;
    apply(zr::test::kLayoutOne);
    run(1.0);
    zr::ZRWidget* alpha = windowOf("Alpha");
    zr::ZRWidget* beta = windowOf("Beta");
    zr::ZRWidget* delta = windowOf("Delta");
    ASSERT_NE(alpha, nullptr) << saveLastFrame("one");
    ASSERT_NE(beta, nullptr) << saveLastFrame("one");
    ASSERT_NE(delta, nullptr) << saveLastFrame("one");
    EXPECT_EQ(created, 3);
    const int deltaX = delta->getRectInRoot().x;
    EXPECT_EQ(deltaX, 300) << saveLastFrame("one-delta");

    // Part way: the floating fade (0.2 s) and the side column (0.5 s) move.
    apply(zr::test::kLayoutTwo);
    run(0.1);
    zr::ZRWidget* omega = windowOf("Omega");
    zr::ZRWidget* gamma = windowOf("Gamma");
    ASSERT_NE(omega, nullptr) << saveLastFrame("two-part");
    ASSERT_NE(gamma, nullptr) << saveLastFrame("two-part");
    EXPECT_GT(omega->getOpacity(), 0.0f) << saveLastFrame("two-part-fade");
    EXPECT_LT(omega->getOpacity(), 1.0f) << saveLastFrame("two-part-fade");
    zr::ZRWidget* column = gamma->getParent();
    const int partWidth = column->getRect().w;
    run(1.0);
    EXPECT_LT(partWidth, column->getRect().w) << saveLastFrame("two-column");
    EXPECT_FLOAT_EQ(omega->getOpacity(), 1.0f) << saveLastFrame("two-end");
    EXPECT_EQ(created, 5) << "only Gamma and Omega are new";
    EXPECT_EQ(windowOf("Alpha"), alpha);
    EXPECT_EQ(windowOf("Beta"), beta);
    EXPECT_EQ(windowOf("Delta"), delta);
    EXPECT_EQ(delta->getRectInRoot().x, deltaX) << saveLastFrame("two-delta");
    EXPECT_EQ(omega->getRectInRoot().x, 100) << saveLastFrame("two-omega");

    apply(zr::test::kLayoutThree);
    run(0.1);
    // Omega is still fading out part way.
    ASSERT_EQ(windowOf("Omega"), omega) << saveLastFrame("three-part");
    EXPECT_GT(omega->getOpacity(), 0.0f) << saveLastFrame("three-part-fade");
    EXPECT_LT(omega->getOpacity(), 1.0f) << saveLastFrame("three-part-fade");
    run(1.0);
    EXPECT_EQ(windowOf("Omega"), nullptr) << saveLastFrame("three-end");
    EXPECT_EQ(windowOf("Beta"), nullptr) << saveLastFrame("three-end");
    EXPECT_EQ(windowOf("Alpha"), alpha);
    EXPECT_EQ(windowOf("Gamma"), gamma);
    EXPECT_EQ(windowOf("Delta"), delta);
    EXPECT_EQ(delta->getRectInRoot().x, deltaX) << saveLastFrame("three-delta");
    EXPECT_EQ(created, 5);
}

} // namespace
} // namespace e2e
