#include "detached/linux/display_loss.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// A connection of ours whose server goes away at the one moment libXext
// mishandles: while it asks for the generic event extension's version, which
// it does the first time any of its extensions is used on a connection. The
// server's end is made exact by a display of our own in front of the real
// one that passes the traffic on and hangs up when that request comes.

namespace {

// A listening socket where Xlib looks first for a display on this machine
// (the abstract name of its local socket), with a display number no server
// of the machine has.
int listenAsDisplay(int* number) {
    for (int n = 600; n < 700; ++n) {
        if (access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0) continue;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 1) == 0) {
            *number = n;
            return fd;
        }
        close(fd);
    }
    return -1;
}

int connectToDisplay(const char* display) {
    const std::string path = std::string("/tmp/.X11-unix/X") + (display + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

// Passes one client's connection on to `server` and hangs up on both sides
// when the client sends a request with the major opcode `cutAt`.
class CuttingDisplay {
public:
    CuttingDisplay(const char* server, int cutAt) : server(server), cutAt(cutAt) {
        int number = 0;
        listener = listenAsDisplay(&number);
        if (listener >= 0) name = ":" + std::to_string(number);
        thread = std::thread([this] { run(); });
    }
    ~CuttingDisplay() {
        stopping.store(true);
        thread.join();
        if (listener >= 0) close(listener);
    }
    const char* display() const { return name.c_str(); }
    bool cut() const { return didCut.load(); }

private:
    void run() {
        pollfd waiting{listener, POLLIN, 0};
        while (!stopping.load() && poll(&waiting, 1, 50) == 0) {}
        if (stopping.load() || listener < 0) return;
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        const int upstream = connectToDisplay(server);
        if (client >= 0 && upstream >= 0) pass(client, upstream);
        if (client >= 0) close(client);
        if (upstream >= 0) close(upstream);
    }

    void pass(int client, int upstream) {
        std::vector<uint8_t> pending;
        bool setUp = false;
        uint8_t buffer[65536];
        while (!stopping.load()) {
            pollfd fds[2] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}};
            if (poll(fds, 2, 50) <= 0) continue;
            if (fds[1].revents) {
                const ssize_t got = ::recv(upstream, buffer, sizeof buffer, 0);
                if (got <= 0 || !sendAll(client, buffer, size_t(got))) return;
            }
            if (fds[0].revents) {
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) return;
                pending.insert(pending.end(), buffer, buffer + got);
                if (!forwardWhole(upstream, pending, setUp)) return;
            }
        }
    }

    // Sends on the client's complete units (the set-up, then requests);
    // false once the request to cut at has come.
    bool forwardWhole(int upstream, std::vector<uint8_t>& pending, bool& setUp) {
        size_t done = 0;
        for (;;) {
            const uint8_t* p = pending.data() + done;
            const size_t left = pending.size() - done;
            size_t size = 0;
            if (!setUp) {
                if (left < 12) break;
                const auto padded = [](size_t n) { return (n + 3) & ~size_t(3); };
                size = 12 + padded(p[6] | p[7] << 8) + padded(p[8] | p[9] << 8);
            } else {
                if (left < 4) break;
                if (p[0] == cutAt) {
                    didCut.store(true);
                    return false;
                }
                size_t words = p[2] | p[3] << 8;
                if (words == 0) {
                    if (left < 8) break;
                    words = size_t(p[4]) | size_t(p[5]) << 8 | size_t(p[6]) << 16 | size_t(p[7]) << 24;
                }
                size = words * 4;
            }
            if (left < size) break;
            if (!sendAll(upstream, p, size)) return false;
            setUp = true;
            done += size;
        }
        pending.erase(pending.begin(), pending.begin() + long(done));
        return true;
    }

    const char* server;
    const int cutAt;
    int listener = -1;
    std::string name;
    std::atomic<bool> stopping{false};
    std::atomic<bool> didCut{false};
    std::thread thread;
};

void noteLoss(void* count) {
    ++*static_cast<std::atomic<int>*>(count);
}

// Opens a watched connection, uses one of libXext's extensions on it and
// closes it again.
void useAndClose(const char* display, std::atomic<int>* losses) {
    Display* connection = detached::openWatchedDisplay(display, &noteLoss, losses);
    if (!connection) return;
    XShmQueryExtension(connection);
    detached::closeWatchedDisplay(connection);
}

TEST(DisplayLoss, AnEndWhileTheGenericEventVersionIsAskedLeavesTheProcessWhole) {
    detached::test::XServer& server = detached::test::XServer::shared();
    ASSERT_TRUE(server.isRunning()) << "no Xvfb";
    int genericEvents = 0;
    {
        Display* probe = XOpenDisplay(server.display());
        ASSERT_NE(probe, nullptr);
        int event = 0, error = 0;
        const bool has = XQueryExtension(probe, "Generic Event Extension", &genericEvents, &event, &error);
        XCloseDisplay(probe);
        ASSERT_TRUE(has) << "the server has no generic event extension";
    }
    std::atomic<int> losses{0};
    {
        CuttingDisplay cutting(server.display(), genericEvents);
        ASSERT_STRNE(cutting.display(), "");
        // The connection cut inside its open stays behind with what Xlib
        // and libXext had made of it, which the leak checker would report.
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        useAndClose(cutting.display(), &losses);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        EXPECT_TRUE(cutting.cut()) << "the connection never asked for the version";
    }
    // Connections made afterwards still find their records: the close of the
    // one cut and these would read what the library had freed.
    for (int i = 0; i < 2; ++i) {
        Display* connection = detached::openWatchedDisplay(server.display(), &noteLoss, &losses);
        ASSERT_NE(connection, nullptr);
        EXPECT_TRUE(XShmQueryExtension(connection));
        detached::closeWatchedDisplay(connection);
    }
}

} // namespace
