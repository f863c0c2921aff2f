#include "app_process.h"
#include "child_process.h"
#include "jack_server.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

// A program a test starts does not outlive the test's process: one left
// running by a test that crashed joined every later test's JACK server of
// the same name. The same holds for the servers and peers the test
// support starts, and for a program started from a thread that ended
// before the test did.

namespace orvane::e2e {
namespace {

// Waits (bounded) until the thread `tid` of this process is gone for good:
// the kernel has done all it does at a thread's end by then.
bool threadGone(pid_t tid) {
    const std::string entry = "/proc/self/task/" + std::to_string(tid);
    for (int i = 0; i < 1000; ++i) {
        if (::access(entry.c_str(), F_OK) != 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Started inside a test process that is then killed, as the runner kills
// one at its time limit: the helper's id, or -1 when it did not start or
// did not stay up while the test process lived.
using StartHelper = pid_t (*)(const std::string& scratch);

pid_t startProgram(const std::string& scratch) {
    return (new AppProcess(std::vector<std::string>{"sleep", "600"}, {}, scratch + "/sleep.log"))->processId();
}

// Waits (bounded) until the program runs what it was started for: its
// death signal is set by then.
bool runs(pid_t pid, const std::string& command) {
    for (int i = 0; i < 1000; ++i) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == command) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Whether the child `pid` has ended or a kill is on its way to it: the
// kernel sends a death signal as the thread it is tied to ends, and the
// signal may not have been taken yet.
bool killedAlready(pid_t pid) {
    if (::waitpid(pid, nullptr, WNOHANG) != 0) return true;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    unsigned long long pending = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("State:", 0) == 0 && line.find('Z') != std::string::npos) return true;
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
            pending |= std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
    }
    return (pending & (1ull << (SIGKILL - 1))) != 0;
}

pid_t startProgramFromAThreadThatEnds(const std::string& scratch) {
    pid_t program = -1, tid = -1;
    std::thread([&] {
        tid = pid_t(::syscall(SYS_gettid));
        program = startProgram(scratch);
        if (!runs(program, "sleep")) program = -1;
    }).join();
    if (program <= 0 || !threadGone(tid)) return -1;
    return killedAlready(program) ? -1 : program;
}

pid_t startXServer(const std::string&) {
    auto* server = new detached::test::XServer("320x240x24");
    return server->isRunning() ? server->pid() : -1;
}

pid_t startPeerOnTheXServer(const std::string&) {
    return (new detached::test::ChildProcess({"sleep", "600"}))->processId();
}

pid_t startJackd(const std::string&) {
    auto* server = new zrtest::JackServer;
    return server->start() ? server->processId() : -1;
}

// Runs `start` in a test process of its own that then dies: at its own
// hand, as one that crashed, or killed, as the runner kills one at its
// time limit. True when the helper started, stayed up while that process
// lived, and ended after it (bounded). This process takes in what that
// one leaves, so a helper that ends is reaped here.
bool endsWithItsTestProcess(StartHelper start, bool killed) {
    ScratchFolder scratch("lifetime");
    int report[2];
    if (::pipe(report) != 0) return false;
    const pid_t test = ::fork();
    if (test < 0) return false;
    if (test == 0) {
        ::close(report[0]);
        const pid_t started = start(scratch.path());
        if (::write(report[1], &started, sizeof started) != ssize_t(sizeof started)) ::_exit(1);
        if (!killed) ::_exit(0);
        for (;;) ::pause();
    }
    ::close(report[1]);
    pid_t helper = -1;
    const bool told = ::read(report[0], &helper, sizeof helper) == ssize_t(sizeof helper);
    ::close(report[0]);
    if (killed) ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    if (!told || helper <= 0) {
        ADD_FAILURE() << "the helper did not start, or did not stay up while its test process lived";
        return false;
    }
    for (int i = 0; i < 1000; ++i) {
        if (::waitpid(helper, nullptr, WNOHANG) == helper) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(helper, SIGKILL);
    return false;
}

// The test support's own servers start in this process, not in the one
// that dies.
struct AppProcessLifetime : ::testing::Test {
    void SetUp() override {
        detached::test::XServer::shared();
        zrtest::ownShm(); // jackd's files out of other tests' sight, where it can be
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

TEST_F(AppProcessLifetime, AProgramEndsWithTheTestProcessThatStartedIt) {
    // A test process that dies without a word, as one that crashed.
    EXPECT_TRUE(endsWithItsTestProcess(&startProgram, false)) << "the program outlived the process that started it";
}

TEST_F(AppProcessLifetime, EveryHelperEndsWithATestProcessThatIsKilled) {
    struct Case {
        const char* what;
        StartHelper start;
    };
    const Case cases[] = {
        {"a program", &startProgram},
        {"a program started from a thread that ended", &startProgramFromAThreadThatEnds},
        {"an X server of the test's own", &startXServer},
        {"a program on the X server", &startPeerOnTheXServer},
        {"jackd", &startJackd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(endsWithItsTestProcess(c.start, true)) << "the helper outlived the process that started it";
    }
}

} // namespace
} // namespace orvane::e2e
