#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zr::test {

// Two unprivileged users who share a group, as two musicians sharing a
// preset folder (mode 2775, no sticky bit) would. They need no account.
constexpr uid_t kMusician = 65533;
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kSharedGroup = 65530;

// Becoming another user needs root; tests skip without it.
inline bool canBecomeOtherUsers() {
    return ::geteuid() == 0;
}

// A forked child of the test that runs `body` as `uid`, with `gid` as its
// only group; what body returns comes back through a pipe. The child is
// started at once and may run alongside the test and other children.
class UserProcess {
public:
    UserProcess(uid_t uid, gid_t gid, const std::function<std::string()>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const bool became = ::setgroups(1, &gid) == 0 && ::setresgid(gid, gid, gid) == 0 &&
                                ::setresuid(uid, uid, uid) == 0;
            const std::string out = became ? body() : std::string("could not become the user");
            size_t done = 0;
            while (done < out.size()) {
                const ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
                if (n <= 0) break;
                done += size_t(n);
            }
            ::_exit(done == out.size() ? 0 : 1);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            return;
        }
        fd_ = fds[0];
    }
    ~UserProcess() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) ::close(fd_);
    }
    UserProcess(const UserProcess&) = delete;
    UserProcess& operator=(const UserProcess&) = delete;

    // What body returned, once the child ended; "did not end" when it ran
    // past the timeout (it is killed then).
    std::string finish(int timeoutMs = 60000) {
        if (fd_ < 0) return "could not start";
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string out;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return "did not end";
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return "did not end";
            char buffer[512];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            out.append(buffer, size_t(n));
        }
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
        return out;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
};

// Runs body as the user and waits for its answer.
inline std::string runAsUser(uid_t uid, gid_t gid, const std::function<std::string()>& body) {
    return UserProcess(uid, gid, body).finish();
}

} // namespace zr::test
