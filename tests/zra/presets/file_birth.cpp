/*
 * Polls the system's coarse clock until it passes a file's birth time, and returns at once where
 * statx cannot tell that time.
 */
#include "file_birth.h"

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace zra::test {

void waitPastBirthOf(const std::string& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) != 0 || (sx.stx_mask & STATX_BTIME) == 0)
        return;
    const auto born = std::chrono::seconds(sx.stx_btime.tv_sec) + std::chrono::nanoseconds(sx.stx_btime.tv_nsec);
    // Measured on the steady clock, so setting the system time cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (;;) {
        // The clock the file system stamps new files with.
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) > born) return;
        if (std::chrono::steady_clock::now() > deadline) return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace zra::test
