#pragma once

#include "zr/file/move_note.h"

#include <cerrno>
#include <csignal>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zr::test {

// Where a process doing a checked rename is killed: the nth time it
// reaches the step (counted over every rename it does).
struct StopPoint {
    MoveStep step = MoveStep::Noted;
    int nth = 1;
};

inline const char* nameOf(MoveStep step) {
    switch (step) {
    case MoveStep::Noted: return "noted";
    case MoveStep::Made: return "made";
    case MoveStep::Claimed: return "claimed";
    case MoveStep::EntryMoved: return "entry moved";
    case MoveStep::Moved: return "moved";
    case MoveStep::Failed: return "failed";
    }
    return "?";
}

enum class StopOutcome : uint8_t { Killed, Ended, Failed };

namespace detail {
inline StopPoint stopAt;
inline int stopsSeen = 0;
inline int stopPipe = -1;
inline std::function<void(MoveStep)> atEachStep;

// In the child: tells the parent and waits to be killed.
inline void stopHook(MoveStep step) {
    if (atEachStep) atEachStep(step);
    if (step != stopAt.step || ++stopsSeen != stopAt.nth) return;
    const char stopped = 's';
    while (::write(stopPipe, &stopped, 1) < 0 && errno == EINTR) {
    }
    for (;;) ::pause();
}
} // namespace detail

// Runs `body` in a forked child (as `uid` with `gid` as its only group,
// when uid is not 0) and SIGKILLs it once it reaches `at`, after calling
// `whileStopped` (when given) as it waits there: the parent waits on the
// child's word, not on time. Ended when body finished first (and exited
// with 0). `atEachStep`, when given, runs in the child at every step
// before the stop is looked for: what another program does meanwhile.
inline StopOutcome runUntilStopped(const std::function<void()>& body, StopPoint at, uid_t uid = 0, gid_t gid = 0,
                                   const std::function<void()>& whileStopped = {},
                                   const std::function<void(MoveStep)>& atEachStep = {}) {
    int fds[2];
    if (::pipe(fds) != 0) return StopOutcome::Failed;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (uid != 0 && (::setgroups(1, &gid) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0))
            ::_exit(2);
        detail::stopAt = at;
        detail::stopPipe = fds[1];
        detail::atEachStep = atEachStep;
        setMoveStepHook(&detail::stopHook);
        body();
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return StopOutcome::Failed;
    }
    char word = 0;
    ssize_t n = -1;
    pollfd p{fds[0], POLLIN, 0};
    // Generous: only a child that hangs ever waits this long.
    while (::poll(&p, 1, 120000) < 0 && errno == EINTR) {
    }
    if (p.revents != 0) n = ::read(fds[0], &word, 1);
    ::close(fds[0]);
    const bool stopped = n == 1 && word == 's';
    if (stopped && whileStopped) whileStopped();
    if (stopped || n != 0) ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (stopped) return StopOutcome::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? StopOutcome::Ended : StopOutcome::Failed;
}

} // namespace zr::test
