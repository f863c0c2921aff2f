#include "app_process.h"
#include "driver_files.h"
#include "support/bounded_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// A project outside the tree, configured and built against this build tree
// through the package the build writes (ZrConfig.cmake), as the guides tell
// a plug-in developer to; its program then runs and shows its editor.

namespace {

using orvane::e2e::AppProcess;
using orvane::e2e::DriverFiles;
using orvane::e2e::ScratchFolder;

TEST(OwnProjectAgainstTheBuildTree, ConfiguresBuildsAndRuns) {
    ScratchFolder scratch("own-project");
    const std::string build = scratch.path() + "/build";
    const std::string log = scratch.path() + "/cmake.log";
    AppProcess configure({CMAKE_COMMAND, "-S", OWN_PROJECT_DIR, "-B", build, "-G", "Ninja",
                          "-DCMAKE_MAKE_PROGRAM=" MAKE_PROGRAM, "-DCMAKE_CXX_COMPILER=" CXX_COMPILER,
                          "-DZr_DIR=" ZR_BUILD_TREE},
                         {}, log);
    ASSERT_EQ(configure.waitExit(120), 0) << configure.log();
    AppProcess compile({CMAKE_COMMAND, "--build", build, "-j2"}, {}, log);
    ASSERT_EQ(compile.waitExit(280), 0) << compile.log();

    orvane::e2e::useHomeFolders(scratch.path());
    DriverFiles driver(scratch.path());
    std::vector<std::string> env = driver.env();
    env.insert(env.end(), {"LP_NUM_THREADS=2", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    AppProcess app({build + "/own-gain-app"}, env, scratch.path() + "/app.log");
    ASSERT_TRUE(app.isRunning());
    std::string tree;
    const bool shown = zrtest::within(std::chrono::seconds(20), [&] {
        tree = driver.send("QUERY_TREE");
        return tree.find("ZRVolumeMeter") != std::string::npos;
    });
    EXPECT_TRUE(shown) << tree << "\nlog: " << app.log();
    EXPECT_NE(tree.find("ParamKnob"), std::string::npos) << tree;
    EXPECT_EQ(driver.send("QUIT"), "OK\n");
    EXPECT_EQ(app.waitExit(20), 0) << app.log();
}

} // namespace
