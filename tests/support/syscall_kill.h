#pragma once

#include "support/stopped_rename.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zr::test {

namespace detail {
inline bool tracedNow(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("TracerPid:")) return line.find_first_not_of("0 \t", 10) != std::string::npos;
    return false;
}
} // namespace detail

// Runs `body` in a forked child (as `uid` with `gid` as its only group,
// when uid is not 0) under strace, which SIGKILLs it as it enters the
// `nth` call of `syscall` (before the call does anything); counting starts
// with body. Ended where body finished first; Failed where strace could
// not attach (it is not installed, or tracing is not allowed here).
inline StopOutcome runKilledAtSystemCall(const std::function<void()>& body, const std::string& syscall, int nth,
                                         uid_t uid = 0, gid_t gid = 0) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (uid != 0 && (::setgroups(1, &gid) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0))
            ::_exit(2);
        ::raise(SIGSTOP);
        body();
        ::_exit(0);
    }
    if (pid < 0) return StopOutcome::Failed;
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return StopOutcome::Failed;
    const std::string pidText = std::to_string(pid);
    // "?" lets a call this architecture lacks stand in the list.
    const std::string inject = "inject=?" + syscall + ":signal=SIGKILL:when=" + std::to_string(nth);
    const pid_t tracer = ::fork();
    if (tracer == 0) {
        ::execlp("strace", "strace", "-qq", "-o", "/dev/null", "-e", inject.c_str(), "-p", pidText.c_str(),
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Generous: only a machine that is very busy waits long for the attach.
    bool attached = false, tracerEnded = tracer < 0;
    for (int tries = 0; !tracerEnded && tries < 12000 && !attached; ++tries) {
        attached = detail::tracedNow(pid);
        if (!attached) tracerEnded = ::waitpid(tracer, nullptr, WNOHANG) == tracer;
        if (!attached && !tracerEnded) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!attached) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        if (!tracerEnded) {
            ::kill(tracer, SIGKILL);
            ::waitpid(tracer, nullptr, 0);
        }
        return StopOutcome::Failed;
    }
    ::kill(pid, SIGCONT);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::waitpid(tracer, nullptr, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return StopOutcome::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? StopOutcome::Ended : StopOutcome::Failed;
}

} // namespace zr::test
