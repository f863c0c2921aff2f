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

TEST(AppProcessLifetime, EveryHelperEndsWithATestProcessThatIsKilled) {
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
    detached::test::XServer::shared(); // started here, not in the process that dies
    zrtest::ownShm();                   // jackd's files out of other tests' sight, where it can be
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch("lifetime");
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t test = ::fork();
        ASSERT_GE(test, 0);
        if (test == 0) {
            ::close(report[0]);
            const pid_t started = c.start(scratch.path());
            if (::write(report[1], &started, sizeof started) != ssize_t(sizeof started)) ::_exit(1);
            for (;;) ::pause(); // until killed
        }
        ::close(report[1]);
        pid_t helper = -1;
        const bool told = ::read(report[0], &helper, sizeof helper) == ssize_t(sizeof helper);
        ::close(report[0]);
        ::kill(test, SIGKILL);
        ::waitpid(test, nullptr, 0);
        ASSERT_TRUE(told && helper > 0) << "the helper started and stayed up while the test process lived";
        // Orphaned, the helper is this process's child now.
        bool gone = false;
        for (int i = 0; i < 1000 && !gone; ++i) {
            gone = ::waitpid(helper, nullptr, WNOHANG) == helper;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(gone) << "the helper outlived the process that started it";
        if (!gone) ::kill(helper, SIGKILL);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
} // namespace orvane::e2e
