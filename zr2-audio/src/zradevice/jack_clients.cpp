#include "zradevice/jack_clients.h"

#include "zradevice/jack_server_socket.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zr {

namespace {

// How the last attempt to open a client ended.
enum class Reach { Unknown, NoServer, Refused, Open };

// libjack's lines during one attempt, held until its outcome is known.
struct AttemptLines {
    static constexpr int kLines = 16;
    char text[kLines][256];
    bool error[kLines];
    int count = 0;
};

struct JackClients {
    std::mutex mutex; // never taken from a libjack thread
    unsigned open = 0;
    std::atomic<bool> serverGone{false};
    Reach reach = Reach::Unknown;
    bool handlersSet = false;
    AttemptLines lines;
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

void toStandardError(bool, char const* line) {
    std::fprintf(stderr, "%s\n", line);
}

std::atomic<JackMessageSink> gSink{&toStandardError};

// Set on the thread that is inside jack_client_open (holding the mutex).
thread_local bool tCollecting = false;

void fromLibjack(bool error, char const* line) {
    if (!tCollecting) {
        gSink.load()(error, line);
        return;
    }
    AttemptLines& held = clients().lines;
    if (held.count == AttemptLines::kLines) return;
    std::snprintf(held.text[held.count], sizeof(held.text[0]), "%s", line);
    held.error[held.count++] = error;
}

void libjackError(char const* line) { fromLibjack(true, line); }
void libjackInfo(char const* line) { fromLibjack(false, line); }

// Records the outcome; the attempt's lines go on only when it changed.
void settle(JackClients& all, Reach now) {
    if (now != all.reach) {
        JackMessageSink const sink = gSink.load();
        for (int i = 0; i < all.lines.count; ++i) sink(all.lines.error[i], all.lines.text[i]);
        if (now == Reach::NoServer) {
            std::string const line = "JACK: no server is running (no socket at " + jackServerSocketPath() + ")";
            sink(false, line.c_str());
        }
    }
    all.lines.count = 0;
    all.reach = now;
}

} // namespace

void setJackMessageSink(JackMessageSink sink) { gSink.store(sink ? sink : &toStandardError); }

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
    if (!jackServerSocketExists()) {
        settle(all, Reach::NoServer);
        return nullptr;
    }
    if (!all.handlersSet) {
        jack_set_error_function(&libjackError);
        jack_set_info_function(&libjackInfo);
        all.handlersSet = true;
    }
    JackMachineTurn turn;
    jack_status_t status{};
    tCollecting = true;
    jack_client_t* client = jack_client_open(name, JackNoStartServer, &status);
    tCollecting = false;
    settle(all, client ? Reach::Open : Reach::Refused);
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
