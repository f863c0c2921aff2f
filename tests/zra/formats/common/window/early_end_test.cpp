#include "support/scoped_config_home.h"
#include "x_server.h"
#include "zra/formats/standalone/application_entry.h"

#include <X11/Xlib.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// The program ends at once, past the exit-time destructors, when a device
// round will not stop. A test process that ends that way must still stop
// the X server it started and remove the settings folder it made.

namespace {

std::string reportPath(pid_t testProcess) {
    return (std::filesystem::temp_directory_path() / ("early-end-" + std::to_string(testProcess))).string();
}

TEST(EarlyEnd, AnEndPastTheDestructorsStillStopsTheTestsXServerAndRemovesItsConfigFolder) {
    const std::string report = reportPath(getpid());
    std::filesystem::remove(report);
    EXPECT_EXIT(
        {
            detached::test::XServer server("320x240x24");
            zr::test::ScopedConfigHome home;
            std::ofstream(home.path() + "/state.zra") << "kept";
            std::ofstream(reportPath(getppid())) << server.display() << ' ' << home.path();
            zra::endStandaloneNow(0);
        },
        testing::ExitedWithCode(0), "");
    std::ifstream in(report);
    std::string display, folder;
    in >> display >> folder;
    std::filesystem::remove(report);
    ASSERT_EQ(display.rfind(':', 0), 0u) << "the child's X server started";
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    Display* left = XOpenDisplay(display.c_str());
    EXPECT_EQ(left, nullptr) << "the X server on " << display << " still runs";
    if (left != nullptr) XCloseDisplay(left);
}

} // namespace
