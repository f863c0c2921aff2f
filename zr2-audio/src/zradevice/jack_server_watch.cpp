/*
 * Sleeps on a thread of its own in poll, on two descriptors: an inotify watch of the socket's
 * folder and an eventfd that ends the wait. The thread owns the inotify descriptor and closes it
 * as loop returns; the eventfd belongs to the object, and stop closes it after the join, so loop
 * never polls a closed one.
 */
#include "zradevice/jack_server_watch.h"

#include "zradevice/jack_server_socket.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace zr {

bool JackServerWatch::start(std::function<void()> onServerSocket) {
    if (watching()) return true;
    std::string const path = jackServerSocketPath();
    std::string::size_type const slash = path.rfind('/');
    int const inotifyFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotifyFd < 0) return false;
    // A server binds its socket under its name: a creation or a move into place.
    if (inotify_add_watch(inotifyFd, path.substr(0, slash).c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        ::close(inotifyFd);
        return false;
    }
    stopFd = eventfd(0, EFD_CLOEXEC);
    if (stopFd < 0) {
        ::close(inotifyFd);
        return false;
    }
    notify = std::move(onServerSocket);
    thread = std::thread([this, inotifyFd, name = path.substr(slash + 1)] { loop(inotifyFd, name); });
    return true;
}

// Must not be reached from the notify function: the thread would then join itself.
void JackServerWatch::stop() {
    if (!watching()) return;
    uint64_t const one = 1;
    [[maybe_unused]] ssize_t const written = ::write(stopFd, &one, sizeof one); // cannot fail once
    thread.join();
    ::close(stopFd);
    stopFd = -1;
}

void JackServerWatch::loop(int inotifyFd, std::string const& socketName) {
    pthread_setname_np(pthread_self(), "zr-jack-watch");
    alignas(inotify_event) char events[4096];
    pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Looked at before the events, so a stop that is already signalled ends the loop without
        // another notify.
        if (fds[1].revents & POLLIN) break;
        ssize_t const got = ::read(inotifyFd, events, sizeof events);
        bool seen = false;
        // One read may bring several events, each a header followed by len bytes of padded name.
        // Matches in the same read make one notify; a failed read (-1) makes none.
        for (ssize_t at = 0; got > 0 && at < got;) {
            auto const* event = reinterpret_cast<inotify_event const*>(events + at);
            if (event->len > 0 && socketName == event->name) seen = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        if (seen) notify();
    }
    ::close(inotifyFd);
}

} // namespace zr
