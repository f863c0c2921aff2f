#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A disk that fills up, for tests that run as root (where permissions and
// quotas cannot make one): a write that would pass the limit stops there and
// then fails with EFBIG.
namespace zr::test {

// Lets no file of this process grow past `bytes`; the signal the kernel would
// raise is ignored, so the write fails instead. It cannot be undone, so it
// belongs in a child process: the statement of a death test, or
// runWithFileSizeLimit below.
inline bool limitFileSizes(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Ends a death-test child: what went wrong goes to stderr for the parent's
// pattern, and the exit code is the number of failed checks. No clean-up
// runs, as the process holds worker threads and half-done state.
[[noreturn]] inline void endChild(const std::string& report, int failures) {
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(failures);
}

// Runs `body` in a forked child under the limit. Answers the child's exit code
// (the value `body` returns, 0..255), or -1 when it could not run or did not
// exit.
inline int runWithFileSizeLimit(rlim_t limitBytes, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (!limitFileSizes(limitBytes)) ::_exit(254);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace zr::test
