#pragma once

#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zrtest {

// A socket at `path` that takes connections and never says a word: where
// libjack looks for a server, its open waits for ever. end() removes it,
// and what waits on it fails then.
class SilentSocketServer {
public:
    explicit SilentSocketServer(std::string path) : path(std::move(path)) {
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", this->path.c_str());
        listening = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                    listen(fd, 8) == 0;
    }
    ~SilentSocketServer() { end(); }
    SilentSocketServer(const SilentSocketServer&) = delete;
    SilentSocketServer& operator=(const SilentSocketServer&) = delete;

    bool isListening() const { return listening; }
    void end() {
        if (fd >= 0) close(fd);
        fd = -1;
        unlink(path.c_str());
    }

private:
    std::string path;
    int fd = -1;
    bool listening = false;
};

} // namespace zrtest
