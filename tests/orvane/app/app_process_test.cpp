#include "app_process.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

// A program a test starts does not outlive the test's process: one left
// running by a test that crashed joined every later test's JACK server of
// the same name.

namespace orvane::e2e {
namespace {

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST(AppProcessLifetime, AProgramEndsWithTheTestProcessThatStartedIt) {
    detached::test::XServer::shared(); // started here, not in the process that dies
    ScratchFolder scratch("lifetime");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t test = ::fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // A test process that dies without a word, as one that crashed.
        ::close(report[0]);
        AppProcess program(std::vector<std::string>{"sleep", "600"}, {}, scratch.path() + "/sleep.log");
        const pid_t started = program.processId();
        if (::write(report[1], &started, sizeof started) != ssize_t(sizeof started)) ::_exit(1);
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t program = -1;
    const bool told = ::read(report[0], &program, sizeof program) == ssize_t(sizeof program);
    ::close(report[0]);
    ::waitpid(test, nullptr, 0);
    ASSERT_TRUE(told && program > 0);
    bool gone = false;
    for (int i = 0; i < 1000 && !gone; ++i) {
        gone = processGone(program);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the program outlived the process that started it";
    if (!gone) ::kill(program, SIGKILL);
}

} // namespace
} // namespace orvane::e2e
