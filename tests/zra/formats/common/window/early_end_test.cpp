#include "support/scoped_config_home.h"
#include "x_server.h"
#include "zra/formats/standalone/application_entry.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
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
            std::ofstream(reportPath(getppid())) << server.pid() << ' ' << home.path();
            zra::endStandaloneNow(0);
        },
        testing::ExitedWithCode(0), "");
    std::ifstream in(report);
    pid_t server = -1;
    std::string folder;
    in >> server >> folder;
    std::filesystem::remove(report);
    ASSERT_GT(server, 0) << "the child's X server started";
    ASSERT_FALSE(folder.empty());
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    // Stopped and waited for by the child: no such process any more.
    errno = 0;
    EXPECT_EQ(kill(server, 0), -1) << "the X server " << server << " still runs";
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
