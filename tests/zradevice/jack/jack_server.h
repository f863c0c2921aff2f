#pragma once

#include <jack/jack.h>

#include <string>
#include <sys/types.h>

namespace zrtest {

// A private jackd on the dummy backend (48 kHz, 256-frame periods, monitor
// ports) under a name unique to this test process, made the default server
// of the process. Stopped by pid; its semaphore files are removed.
class JackServer {
public:
    JackServer();
    ~JackServer();
    JackServer(JackServer const&) = delete;
    JackServer& operator=(JackServer const&) = delete;

    // Starts jackd and waits (bounded) until it accepts clients.
    bool start(unsigned periodFrames = 256);
    void stop();
    bool running() const { return pid > 0; }
    std::string const& name() const { return serverName; }

private:
    void removeLeftovers() const;

    std::string serverName;
    pid_t pid = -1;
};

// `base` made unique to this process. JACK names client sockets after the
// client alone, so clients of parallel test servers must not share names.
std::string uniqueName(char const* base);

// A plain JACK client of the test: its own ports, connections and a process
// callback supplied by the test.
jack_client_t* openTestClient(char const* base); // named uniqueName(base)

} // namespace zrtest
