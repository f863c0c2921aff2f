#include "app/framework_main.h"
#include "detached/linux/standalone.h"
#include "window_manager/zr_window_manager.h"
#include "x_server.h"
#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/input/input_state.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

#include "support/gl_driver_keeper.h"

namespace {

// Two panes in one tab group filling the main area.
const char* const kTabbedPanes = "item DockContainer\n"
                                 "\titem DockContainerMain\n"
                                 "\t\titem Tabs\n"
                                 "\t\t\titem Window\n\t\t\t\tid Alpha\n"
                                 "\t\t\titem Window\n\t\t\t\tid Beta\n";

// When the program kills its panes: in its shutdown call, while its
// animations still run (closing a tab slides its button out, and the tab
// group dissolves and waits for deletion), or when its main window goes
// with the viewport, as the resource editor's does.
enum class KillPanes { OnShutdown, WithMainWindow };

// What the tabbed program saw, and which way it ends.
struct TabbedRun {
    KillPanes kill = KillPanes::OnShutdown;
    bool tabsOpen = false;
    bool shutDown = false;
    zr::Context* context = nullptr;
};
TabbedRun s_tabbedRun;

// The program's main window: the dock and the window manager of its panes.
class PaneHost : public zr::ZRWidget {
public:
    explicit PaneHost(zr::ZRWidget* root) : manager(root) {
        dock = new zr::ZRDockContainer();
        dock->setRect(root->getPaddingRect());
        addChildRelative(dock, zr::WidgetZRel::Before, nullptr);
        manager.setDockContainer(dock);
        for (const char* name : {"Alpha", "Beta"})
            manager.getRegistry().registerInternal(
                name, []() -> zr::ZRWindow* { return new zr::ZRDockWindow(); }, nullptr, {});
    }
    ~PaneHost() override {
        if (s_tabbedRun.kill == KillPanes::WithMainWindow) killPanes();
    }
    void killPanes() {
        manager.closeAllWindows();
        manager.killAllWindows();
    }

    zr::WindowManager manager;
    zr::ZRDockContainer* dock = nullptr;
};

// Opens the host with the tabbed set and quits a few frames later.
class TabbedPanesApp : public zr::BaseApplication {
public:
    using BaseApplication::BaseApplication;
    void onInitialize() override {
        s_tabbedRun.context = context;
        zr::Viewport* main = context->getMainViewport();
        if (main == nullptr || main->root == nullptr) return;
        host = new PaneHost(main->root);
        host->setRect(main->root->getPaddingRect());
        main->root->addChildRelative(host, zr::WidgetZRel::Before, nullptr);
        zr::WindowSet set;
        if (set.fromStringData(kTabbedPanes, host->manager.getRegistry())) host->manager.applyWindowSet(set);
    }
    void onFrame() override {
        // Frames come while there is something to paint.
        if (zr::Viewport* main = context->getMainViewport()) main->needsPaint = true;
        if (++frames != 6) return;
        s_tabbedRun.tabsOpen = host != nullptr && host->manager.getOpenWindow(zr::makeZRID("Alpha")) != nullptr &&
                               host->manager.getOpenWindow(zr::makeZRID("Beta")) != nullptr;
        zr::ZRSystem::quitAppInstance();
    }
    void onShutdown() override {
        s_tabbedRun.shutDown = true;
        if (host != nullptr && s_tabbedRun.kill == KillPanes::OnShutdown) host->killPanes();
    }
    void onClose(bool& cancel) override { cancel = false; }

private:
    PaneHost* host = nullptr;
    int frames = 0;
};

class TabbedPanesFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override { return new TabbedPanesApp(context); }
};

// Whether an input state is still kept for a context that is gone; the
// pointer is only a key in the table here.
bool inputStateOutlives(zr::Context* gone) {
    zr::Context* previous = zr::ZRSystem::getCurrentContext();
    zr::ZRSystem::setCurrentContext(gone);
    const bool kept = zr::InputState::existing() != nullptr;
    zr::ZRSystem::setCurrentContext(previous);
    return kept;
}

// Runs in a child process: the program from start to end, then the
// process's own exit, where a state left behind by the dead context would
// be torn down. The exit status tells what went wrong.
void runTabbedProgramThenExit(const char* display, KillPanes kill) {
    // A program that cannot finish exiting fails instead of holding the run.
    alarm(60);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    zr::test::keepGlDriverLoaded(display);
    s_tabbedRun = TabbedRun{kill};
    TabbedPanesFactory factory;
    factory.registerFactory();
    const int exitCode = detached::runStandalone(0, nullptr, &zr::_main_, display);
    factory.unregisterFactory();
    if (exitCode != 0 || !s_tabbedRun.tabsOpen || !s_tabbedRun.shutDown || zr::ProcessEnv::ms_processEnv.initialized)
        std::exit(3);
    if (s_tabbedRun.context == nullptr || inputStateOutlives(s_tabbedRun.context)) std::exit(4);
    std::exit(0);
}

// Set by the test for the child it starts, which runs the test again up to
// the statement: the child draws on the test's server instead of starting
// one of its own, which would outlive a child that fails.
constexpr const char* kShutdownDisplay = "ZR_SHUTDOWN_TEST_DISPLAY";

TEST(FrameworkShutdown, ProgramWithATabbedWindowSetEndsCleanly) {
    if (std::getenv(kShutdownDisplay) == nullptr) {
        ASSERT_TRUE(detached::test::XServer::shared().isRunning());
        setenv(kShutdownDisplay, detached::test::XServer::shared().display(), 1);
    }
    // A fresh process each, so that its exit is this program's alone; the
    // sanitizers fail the child's exit status on any fault or leak.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (KillPanes kill : {KillPanes::OnShutdown, KillPanes::WithMainWindow}) {
        SCOPED_TRACE(kill == KillPanes::OnShutdown ? "panes killed on shutdown" : "panes killed with the main window");
        EXPECT_EXIT(runTabbedProgramThenExit(std::getenv(kShutdownDisplay), kill), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
