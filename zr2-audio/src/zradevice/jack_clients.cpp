#include "zradevice/jack_clients.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zr {

namespace {

struct JackClients {
    std::mutex mutex; // never taken from a libjack thread
    unsigned open = 0;
    std::atomic<bool> serverGone{false};
};

JackClients& clients() {
    static JackClients instance;
    return instance;
}

// libjack names a client's socket after the client and the user alone, in
// one folder shared by every server of the machine. When two processes of
// ours open or close same-named clients at once, each on a server of its
// own, one takes or removes the other's socket: that server then talks to
// the wrong process or to nobody, and its notices (a new period, ports
// coming and going) are lost. Our processes take turns through a lock file.
constexpr int kTurnTries = 5000; // about ten seconds

} // namespace

JackMachineTurn::JackMachineTurn() {
    std::string const path = "/dev/shm/zr-jack-clients-" + std::to_string(getuid()) + ".lock";
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    for (int i = 0; fd >= 0 && i < kTurnTries && !held; ++i) {
        held = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

JackMachineTurn::~JackMachineTurn() {
    if (held) flock(fd, LOCK_UN);
    if (fd >= 0) ::close(fd);
}

jack_client_t* openJackClient(char const* name) {
    JackClients& all = clients();
    std::lock_guard lock(all.mutex);
    if (all.open > 0 && all.serverGone.load()) return nullptr;
    all.serverGone.store(false);
    JackMachineTurn turn;
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &status);
    if (client) ++all.open;
    return client;
}

void closeJackClient(jack_client_t* client) {
    if (!client) return;
    JackClients& all = clients();
    std::lock_guard lock(all.mutex);
    JackMachineTurn turn; // closing removes the socket by its name
    jack_client_close(client);
    if (all.open > 0 && --all.open == 0) all.serverGone.store(false);
}

void noteJackServerGone() { clients().serverGone.store(true); }

bool jackServerGone() { return clients().serverGone.load(); }

} // namespace zr
