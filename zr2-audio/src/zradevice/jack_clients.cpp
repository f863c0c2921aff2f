#include "zradevice/jack_clients.h"

#include <atomic>
#include <mutex>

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

} // namespace

jack_client_t* openJackClient(char const* name) {
    JackClients& all = clients();
    std::lock_guard lock(all.mutex);
    if (all.open > 0 && all.serverGone.load()) return nullptr;
    all.serverGone.store(false);
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &status);
    if (client) ++all.open;
    return client;
}

void closeJackClient(jack_client_t* client) {
    if (!client) return;
    JackClients& all = clients();
    std::lock_guard lock(all.mutex);
    jack_client_close(client);
    if (all.open > 0 && --all.open == 0) all.serverGone.store(false);
}

void noteJackServerGone() { clients().serverGone.store(true); }

bool jackServerGone() { return clients().serverGone.load(); }

} // namespace zr
