/*
 * Listens on a non-blocking inotify descriptor for opens of a file. watch() arms it,
 * waitForOpening() alternates between draining events and sleeping in poll(), and clear() closes
 * it. The opened flag outlives a wait, so later waits return true at once until clear().
 */
#include "zr/devtools/testing/gui_driver_open_watch.h"

#include <cerrno>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zr::gui_driver {

bool OpenWatch::watch(const std::string& path) {
    clear();
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return false;
    if (::inotify_add_watch(fd, path.c_str(), IN_OPEN) < 0) {
        clear();
        return false;
    }
    return true;
}

void OpenWatch::clear() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    opened = false;
}

bool OpenWatch::readEvents(bool& gone) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // An empty queue gives -1 with EAGAIN, which ends the drain instead of blocking.
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return opened;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_OPEN) != 0) opened = true;
            // The kernel sends IN_IGNORED when it drops the watch, for example once the file is
            // deleted.
            if ((event->mask & IN_IGNORED) != 0) gone = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

bool OpenWatch::waitForOpening(std::chrono::milliseconds limit) {
    if (fd < 0) return false;
    const auto end = std::chrono::steady_clock::now() + limit;
    bool gone = false;
    while (!readEvents(gone) && !gone) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{fd, POLLIN, 0};
        // A signal just loops again with the remaining time worked out anew.
        if (::poll(&ready, 1, int(left.count())) < 0 && errno != EINTR) return false;
    }
    return opened;
}

} // namespace zr::gui_driver
