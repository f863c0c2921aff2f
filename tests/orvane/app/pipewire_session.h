#pragma once

#include "app_process.h"

#include <memory>
#include <string>
#include <vector>

namespace detached::test {
class SessionBus;
}

namespace orvane::e2e {

// A port as jack_lsp -c lists it, with the ports it is connected to.
struct ListedPort {
    std::string name;
    std::vector<std::string> connections;
};

// A PipeWire of the test's own, as a desktop runs one: pipewire and
// wireplumber on a private runtime folder and session bus, with a null sink
// where a desktop has its sound card. JACK programs reach it under pw-jack
// (PipeWire's libjack in the library path); there is no jackd and no socket
// in /dev/shm. Everything it starts is ended by pid.
class PipeWireSession {
public:
    static constexpr const char* kSink = "orvane-test-sink";

    // Its folders inside `folder`, which must outlive it.
    explicit PipeWireSession(const std::string& folder);
    ~PipeWireSession();
    PipeWireSession(const PipeWireSession&) = delete;
    PipeWireSession& operator=(const PipeWireSession&) = delete;

    // Empty when pipewire, wireplumber, pw-jack and PipeWire's libjack are
    // installed; otherwise what is missing.
    static std::string missing();

    // Starts pipewire, then wireplumber, and waits (bounded) until a JACK
    // client sees the sink's ports: both are ready then.
    bool start();
    // SIGTERM to wireplumber and pipewire (SIGKILL after 10 s).
    void stop();
    // pipewire stops answering anyone (SIGSTOP), or goes on (SIGCONT), as
    // a server the machine keeps waiting does.
    void hold(bool held) const;
    // What pipewire and wireplumber wrote, for a failure's message.
    std::string log() const;

    // The variables that point a program at this PipeWire.
    const std::vector<std::string>& env() const { return variables; }
    // A JACK program under pw-jack until it is stopped; its output in
    // the folder's `tag`.log.
    std::unique_ptr<AppProcess> launch(std::vector<std::string> args, const std::string& tag) const;
    // A JACK program under pw-jack run to its end (bounded): its output;
    // `status` gets its exit status, -1 when it did not end in time.
    std::string run(std::vector<std::string> args, int* status = nullptr, int seconds = 20) const;
    // Every port with its connections, through jack_lsp -c.
    std::vector<ListedPort> ports() const;

private:
    std::string folder;
    std::unique_ptr<detached::test::SessionBus> bus;
    std::vector<std::string> variables;
    std::unique_ptr<AppProcess> pipewire;
    std::unique_ptr<AppProcess> wireplumber;
    mutable int runs = 0;
};

// The ports and connections that jack_lsp -c printed.
std::vector<ListedPort> listedPorts(const std::string& jackLspOutput);

// The first listed port whose name ends with `suffix`, or null.
const ListedPort* findPort(const std::vector<ListedPort>& ports, const std::string& suffix);

// The largest magnitude (full scale 1) of a 16-bit PCM WAV file, as
// jack_rec writes them; -1 when the file cannot be read.
double wavPeak(const std::string& path);

} // namespace orvane::e2e
