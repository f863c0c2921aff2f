#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace zr::test {

// Lets no file of this process grow past `bytes`: the kernel refuses the
// write that would (EFBIG), as a full disk refuses one, and the signal it
// would raise is ignored. It cannot be undone, so it belongs in a child
// process, such as the statement of a death test.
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

} // namespace zr::test
