/*
 * Drives OS_WINDOW through maximise and restore on a live X window and checks both the driver's
 * answers and the height the X server reports. The command answers before the window manager has
 * finished, so each change is followed by stepping until the height or the queried mode has caught
 * up. The driver starts only once the window is viewable and stops before the window is torn down.
 */
#include "managed_window_app.h"
#include "window_driver.h"

#include <gtest/gtest.h>

#include <string>

// The driver's OS_WINDOW command on a real window that openbox manages:
// the mode it sets reaches the window manager through EWMH and comes back.

namespace e2e {
namespace {

const char* const kBody = "ZRWidget\n"
                          "\tid body\n"
                          "\tlp\n\t\twidth 300\n\t\theight 200\n";

class DriverOsWindowConcurrent : public ManagedWindowApp {
protected:
    void SetUp() override {
        ManagedWindowApp::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before a window is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        allowPopupWindows();
        open(300, 200, kBody, "#root { background-color: #202020 }");
        if (HasFatalFailure()) return;
        settle();
        ASSERT_TRUE(waitUntilViewable(native->xWindow())) << "the window manager shows the window";
        driver.start("os-window");
    }
    void TearDown() override {
        // This also runs when SetUp returned early; the driver then has no response path and
        // removes no file.
        driver.stop();
        ManagedWindowApp::TearDown();
    }
    std::string run(const std::string& line) { return driver.run(line); }
    // Gives -1 while the window is not viewable, which can never equal the normal height or exceed
    // it.
    int windowHeight() {
        int h = 0;
        return viewable(native->xWindow(), &h) ? h : -1;
    }

    WindowDriver driver;
};

TEST_F(DriverOsWindowConcurrent, MaximisesAndRestoresThroughTheWindowManager) {
    const int normal = windowHeight();
    ASSERT_GT(normal, 0);
    EXPECT_EQ(run("OS_WINDOW state=query"), "OK {\"mode\":\"normal\",\"was\":\"normal\"}\n");

    // Without a state the command maximises.
    EXPECT_EQ(run("OS_WINDOW"), "OK {\"mode\":\"maximized\",\"was\":\"normal\"}\n");
    // The margin of 100 keeps a small change of size from passing as maximised: from 200 the
    // height must exceed 300.
    EXPECT_TRUE(stepUntil([&] { return windowHeight() > normal + 100; }))
        << "openbox makes the window as tall as the screen: " << windowHeight();
    // "was" turns to maximized only after the window manager's change has come back, so the query
    // is repeated at each step.
    EXPECT_TRUE(stepUntil([&] { return run("OS_WINDOW state=query") == "OK {\"mode\":\"maximized\",\"was\":\"maximized\"}\n"; }))
        << run("OS_WINDOW state=query");

    EXPECT_EQ(run("OS_WINDOW state=restore"), "OK {\"mode\":\"normal\",\"was\":\"maximized\"}\n");
    EXPECT_TRUE(stepUntil([&] { return windowHeight() == normal; })) << windowHeight();
    EXPECT_EQ(run("OS_WINDOW state=sideways"), "ERROR unknown state: sideways\n");
}

} // namespace
} // namespace e2e
