/*
 * Starts programs on a test X server, collects their output through a pipe and ends them. The
 * constructor and capture() both start through spawnWithDisplay(); the constructor keeps the
 * process id and the pipe's read end for later calls, while capture() reads, reaps and closes
 * within one call. Bounded waits go through reapBy(), which takes a point in time, not a duration,
 * so that several waits can share one limit. A pid that is not positive means there is nothing to
 * signal or reap.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "support/tied_child.h"
#include "x_server.h"


namespace detached::test {

namespace {

struct Spawned {
    pid_t pid = -1;
    int output = -1;
};

Spawned spawnWithDisplay(std::vector<std::string> args, const std::string& inputFile, bool captureOutput,
                         const char* display = nullptr) {
    int pipeFds[2] = {-1, -1};
    // Close-on-exec, so that programs started meanwhile hold no copy of either end.
    if (captureOutput && pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    zr::test::ChildSpec spec;
    spec.args = std::move(args);
    spec.env = zr::test::environmentWith({std::string("DISPLAY=") + (display ? display : XServer::shared().display())});
    spec.in.path = inputFile;
    spec.out.fd = pipeFds[1];
    Spawned spawned;
    spawned.pid = zr::test::spawnTiedChild(spec);
    if (captureOutput) {
        // With our copy of the write end open, reading would never reach end of file.
        close(pipeFds[1]);
        spawned.output = pipeFds[0];
    }
    return spawned;
}

using Clock = std::chrono::steady_clock;

// Not negative, since poll() takes a negative timeout as no limit. Part of a millisecond counts as
// none: 0.9 ms left gives 0.
int millisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Reaps the child if it ends by the deadline; false when it is still running.
bool reapBy(pid_t pid, Clock::time_point deadline, int* status) {
    int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        // Asked before the deadline is checked, so a child that has already ended is reaped even
        // with no time left.
        if (waitpid(pid, status, WNOHANG) == pid)
            break;
        int left = millisecondsLeft(deadline);
        if (left == 0) {
            if (pidFd >= 0)
                close(pidFd);
            return false;
        }
        // Without a pidfd (an old kernel) the wait still ends by the deadline.
        pollfd exited{pidFd, POLLIN, 0};
        if (pidFd < 0 || ::poll(&exited, 1, left) < 0)
            ::poll(nullptr, 0, std::min(left, 10));
    }
    if (pidFd >= 0)
        close(pidFd);
    return true;
}

// Ends the child: politely, then for good when it lingers.
void endChild(pid_t pid) {
    kill(pid, SIGTERM);
    if (!reapBy(pid, Clock::now() + std::chrono::seconds(2), nullptr)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace

ChildProcess::ChildProcess(std::vector<std::string> args, const std::string& inputFile, bool readableOutput,
                           const char* display) {
    Spawned spawned = spawnWithDisplay(std::move(args), inputFile, readableOutput, display);
    pid = spawned.pid;
    output = spawned.output;
}

std::string ChildProcess::readLine() {
    std::string line;
    char c = 0;
    pollfd p{output, POLLIN, 0};
    // One byte at a time, so what follows the newline stays in the pipe for the next call. The 20
    // s start anew with each byte, and a line cut short by the end is returned as it stands.
    while (output >= 0 && ::poll(&p, 1, 20000) > 0 && read(output, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

bool ChildProcess::hasOutput() const {
    pollfd p{output, POLLIN, 0};
    return output >= 0 && ::poll(&p, 1, 0) > 0;
}

int ChildProcess::waitExit(std::chrono::milliseconds limit) {
    int status = 0;
    if (pid <= 0 || !reapBy(pid, Clock::now() + limit, &status))
        return -1;
    // Once reaped, the number may go to another process; forgetting it keeps stop() from
    // signalling that one.
    pid = -1;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::stop() {
    if (output >= 0)
        close(output);
    output = -1;
    if (pid <= 0)
        return;
    endChild(pid);
    pid = -1;
}

std::string ChildProcess::capture(std::vector<std::string> args, int* exitCode, std::chrono::milliseconds limit) {
    if (exitCode)
        *exitCode = -1;
    const std::string program = args.empty() ? std::string() : args[0];
    // One deadline for reading and reaping together: a program that closes its output after 15 of
    // 20 s has 5 s left to exit.
    const Clock::time_point deadline = Clock::now() + limit;
    Spawned spawned = spawnWithDisplay(std::move(args), {}, true);
    std::string output;
    bool ended = true;
    if (spawned.output >= 0) {
        pollfd readable{spawned.output, POLLIN, 0};
        char buffer[65536];
        for (;;) {
            const int left = millisecondsLeft(deadline);
            const bool readableNow = ::poll(&readable, 1, left) > 0;
            // A poll that times out or is interrupted gives -1, and with time left the loop goes
            // round again; 0 comes only from end of file.
            ssize_t n = readableNow ? read(spawned.output, buffer, sizeof(buffer)) : -1;
            if (n > 0)
                output.append(buffer, size_t(n));
            // Past the limit, what was already in the pipe has been taken.
            if (left == 0 && n != 0) {
                ended = false;
                break;
            }
            if (n == 0 || (readableNow && n < 0 && errno != EINTR))
                break;
        }
        close(spawned.output);
    }
    if (spawned.pid <= 0)
        return output;
    int status = 0;
    if (ended)
        ended = reapBy(spawned.pid, deadline, &status);
    if (!ended) {
        // A program waiting for an X client that never answers: the test
        // fails here, and says so, instead of hanging.
        kill(spawned.pid, SIGKILL);
        waitpid(spawned.pid, nullptr, 0);
        ADD_FAILURE() << program << " did not finish within " << limit.count() << " ms; killed";
        return output;
    }
    // A program ended by a signal leaves exitCode at -1.
    if (exitCode && WIFEXITED(status))
        *exitCode = WEXITSTATUS(status);
    return output;
}

} // namespace detached::test
