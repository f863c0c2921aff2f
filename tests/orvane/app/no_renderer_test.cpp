#include "app_process.h"
#include "x_server.h"

#include <gtest/gtest.h>

// orvane-app on a machine whose OpenGL driver is missing: no EGL vendor
// library answers, so no renderer can be made. It says why and fails, so a
// launcher or a script can tell it did not start.

namespace orvane::e2e {
namespace {

TEST(OrvaneAppNoRenderer, SaysWhyAndExitsWithAFailure) {
    ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
    ScratchFolder home("norenderer");
    ASSERT_FALSE(home.path().empty());
    useHomeFolders(home.path());
    AppProcess app({ORVANE_APP}, {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl.json", "LP_NUM_THREADS=2"},
                   home.path() + "/app.log");
    ASSERT_TRUE(app.waitForOutput("no OpenGL renderer", 30)) << app.log();
    EXPECT_EQ(app.waitExit(30), 1) << app.log();
    EXPECT_NE(app.log().find("no OpenGL renderer: no EGL display for the platform"), std::string::npos)
        << app.log();
}

} // namespace
} // namespace orvane::e2e
