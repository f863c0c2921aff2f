#include "support/scoped_config_home.h"
#include "x_server.h"
#include "zra/formats/standalone/application_entry.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// The program ends at once, past the exit-time destructors, when a device
// round will not stop. A test process that ends that way must still stop
// the X server it started and remove the settings folder it made.

namespace {

std::string reportPath(pid_t testProcess) {
    return (std::filesystem::temp_directory_path() / ("early-end-" + std::to_string(testProcess))).string();
}

// Whether a server listens on the display's socket.
bool displayAnswers(const std::string& display) {
    const std::string path = "/tmp/.X11-unix/X" + display.substr(1);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answers;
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
    EXPECT_FALSE(displayAnswers(display)) << "the X server on " << display << " still runs";
}

} // namespace
