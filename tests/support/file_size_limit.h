#pragma once

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zr::test {

// Runs `body` in a child process that may write no file past `limitBytes`,
// as a disk that fills up: a write that would pass the limit stops there
// and then fails with EFBIG. Tests run as root, where a full disk cannot
// be had by permissions or quotas. Answers the child's exit code (the value
// `body` returns, 0..255), or -1 when it could not run or did not exit.
inline int runWithFileSizeLimit(rlim_t limitBytes, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // The kernel would end the process with SIGXFSZ; ignored, the write fails instead.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limitBytes, limitBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(254);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace zr::test
