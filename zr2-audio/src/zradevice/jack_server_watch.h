#pragma once

#include <functional>
#include <thread>

namespace zr {

// Tells when the JACK server's socket (jackServerSocketPath, taken as the
// watch starts) is created: a server started, or started again after it
// went away, is followed at once rather than at the next retry. The
// function runs on the watch's own thread and must not block.
//
// The owner's thread calls start, stop and the destructor.
class JackServerWatch {
public:
    JackServerWatch() = default;
    ~JackServerWatch() { stop(); }
    JackServerWatch(JackServerWatch const&) = delete;
    JackServerWatch& operator=(JackServerWatch const&) = delete;

    // False, with nothing started, when the folder cannot be watched.
    bool start(std::function<void()> onServerSocket);
    void stop();
    bool watching() const { return thread.joinable(); }

private:
    void loop(int inotifyFd, std::string const& socketName);

    std::function<void()> notify;
    std::thread thread;
    int stopFd = -1;
};

} // namespace zr
