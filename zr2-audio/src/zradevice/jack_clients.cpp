#include "zradevice/jack_clients.h"

#include "zradevice/jack_server_socket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <fcntl.h>
#include <pthread.h>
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
    bool refusalSaid = false; // that no client opens behind a stuck open
};

JackClients& clients() {
    static JackClients instance;
    return instance;
}

// Calls given up and still inside libjack; the opens among them.
std::atomic<int> gInLibjack{0};
std::atomic<int> gOpensInLibjack{0};

// Set once a wait for the turn ran out, until the turn is taken again.
std::atomic<bool> gTurnPassed{false};
// A waiter's wait while the turn is known to be stuck.
constexpr int kPassedTurnWaitMs = 50;

// libjack names a client's socket after the client and the user alone, in
// one folder shared by every server of the machine. When two processes of
// ours open or close same-named clients at once, each on a server of its
// own, one takes or removes the other's socket: that server then talks to
// the wrong process or to nobody, and its notices (a new period, ports
// coming and going) are lost. Our processes take turns through a lock file.
std::string turnPath() { return "/dev/shm/zr-jack-clients-" + std::to_string(getuid()) + ".lock"; }

void toStandardError(bool, char const* line) {
    std::fprintf(stderr, "%s\n", line);
}

std::atomic<JackMessageSink> gSink{&toStandardError};

void say(char const* line) { gSink.load()(false, line); }

// Where libjack's lines go on the thread that is inside jack_client_open.
thread_local AttemptLines* tLines = nullptr;

void fromLibjack(bool error, char const* line) {
    AttemptLines* held = tLines;
    if (held == nullptr) {
        gSink.load()(error, line);
        return;
    }
    if (held->count == AttemptLines::kLines) return;
    std::snprintf(held->text[held->count], sizeof(held->text[0]), "%s", line);
    held->error[held->count++] = error;
}

void libjackError(char const* line) { fromLibjack(true, line); }
void libjackInfo(char const* line) { fromLibjack(false, line); }

// Records the outcome; the attempt's lines go on only when it changed.
void settle(JackClients& all, Reach now, AttemptLines const* lines) {
    if (now != all.reach) {
        JackMessageSink const sink = gSink.load();
        for (int i = 0; lines != nullptr && i < lines->count; ++i) sink(lines->error[i], lines->text[i]);
        if (now == Reach::NoServer) {
            std::string const line = "JACK: no server is running (no socket at " + jackServerSocketPath() + ")";
            sink(false, line.c_str());
        }
    }
    all.reach = now;
}

// One call into libjack on a thread of its own. The caller waits for it a
// bounded time; a call it gave up ends on its own thread, which then does
// the clean-up the caller no longer can.
struct Call {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool givenUp = false;
    bool isOpen = false;

    virtual ~Call() = default;
    // The call itself, on its thread.
    virtual void run() = 0;
    // After a call given up has come back (on its thread).
    virtual void lateEnd() {}
    // Under the call's lock as the caller gives up: the call's thread
    // cannot end meanwhile.
    virtual void onGivenUp() {}

    // Caller: true when the call ended within the wait. The turn is let go
    // when the call ends or after kJackTurnHoldMs, whichever comes first.
    bool await(int waitMs, JackMachineTurn& turn) {
        std::unique_lock lock(mutex);
        auto const isDone = [this] { return done; };
        bool const quick = ended.wait_for(lock, std::chrono::milliseconds(kJackTurnHoldMs), isDone);
        turn.release();
        if (quick) return true;
        if (ended.wait_for(lock, std::chrono::milliseconds(waitMs - kJackTurnHoldMs), isDone)) return true;
        givenUp = true;
        gInLibjack.fetch_add(1);
        if (isOpen) gOpensInLibjack.fetch_add(1);
        onGivenUp();
        return false;
    }

    static void launch(std::shared_ptr<Call> call) {
        std::thread([call] {
            pthread_setname_np(pthread_self(), "zr-jack-call");
            call->run();
            bool late = false;
            {
                std::lock_guard lock(call->mutex);
                call->done = true;
                late = call->givenUp;
            }
            call->ended.notify_all();
            if (!late) return;
            call->lateEnd();
            if (call->isOpen) gOpensInLibjack.fetch_sub(1);
            gInLibjack.fetch_sub(1);
        }).detach();
    }
};

struct OpenCall final : Call {
    std::string name;
    jack_client_t* client = nullptr;
    AttemptLines lines;

    void run() override {
        tLines = &lines;
        jack_status_t status{};
        client = jack_client_open(name.c_str(), JackNoStartServer, &status);
        tLines = nullptr;
    }
    // Nobody waits for this client any more.
    void lateEnd() override {
        if (client == nullptr) return;
        JackMachineTurn turn;
        jack_client_close(client);
    }
};

struct CloseCall final : Call {
    jack_client_t* client = nullptr;
    JackCallbackGate* gate = nullptr;
    bool serverLive = false;

    void run() override {
        if (serverLive) jack_deactivate(client);
        jack_client_close(client);
    }
    void onGivenUp() override {
        if (gate != nullptr) gate->shut();
    }
    // libjack is done with the client now.
    void lateEnd() override { delete gate; }
};

} // namespace

void setJackMessageSink(JackMessageSink sink) { gSink.store(sink ? sink : &toStandardError); }

JackMachineTurn::JackMachineTurn() {
    fd = ::open(turnPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    bool const passed = gTurnPassed.load();
    int const waitMs = passed ? kPassedTurnWaitMs : kTurnWaitMs;
    auto const until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        held = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (held || std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (held) {
        gTurnPassed.store(false);
        return;
    }
    if (!gTurnPassed.exchange(true)) {
        std::string const line = "JACK: another program has held the JACK clients' turn (" + turnPath() +
                                 ") for " + std::to_string(kTurnWaitMs / 1000) + " s; going on without it";
        say(line.c_str());
    }
}

void JackMachineTurn::release() {
    if (held) flock(fd, LOCK_UN);
    if (fd >= 0) ::close(fd);
    held = false;
    fd = -1;
}

JackCallbackGate::Pass::Pass(void* g) : gate(static_cast<JackCallbackGate*>(g)) {
    gate->inside.fetch_add(1);
    reached = gate->owner.load();
}

JackCallbackGate::Pass::~Pass() { gate->inside.fetch_sub(1); }

void JackCallbackGate::shut() {
    owner.store(nullptr);
    for (int i = 0; i < 1000 && inside.load() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

jack_client_t* openJackClient(char const* name) {
    JackClients& all = clients();
    std::lock_guard lock(all.mutex);
    if (all.open > 0 && all.serverGone.load()) return nullptr;
    all.serverGone.store(false);
    if (!jackServerSocketExists()) {
        settle(all, Reach::NoServer, nullptr);
        return nullptr;
    }
    // A libjack that keeps one open waiting keeps the next one too: opening
    // more would only add threads that wait with it.
    if (gOpensInLibjack.load() > 0) {
        if (!all.refusalSaid)
            say("JACK: an open given up earlier is still inside libjack; no client opens until it returns");
        all.refusalSaid = true;
        return nullptr;
    }
    all.refusalSaid = false;
    if (!all.handlersSet) {
        jack_set_error_function(&libjackError);
        jack_set_info_function(&libjackInfo);
        all.handlersSet = true;
    }
    JackMachineTurn turn;
    auto call = std::make_shared<OpenCall>();
    call->name = name;
    call->isOpen = true;
    Call::launch(call);
    if (!call->await(kJackOpenWaitMs, turn)) {
        std::string const line = "JACK: opening the client \"" + std::string(name) +
                                 "\" did not end within " + std::to_string(kJackOpenWaitMs / 1000) +
                                 " s; given up";
        say(line.c_str());
        all.reach = Reach::Unknown;
        return nullptr;
    }
    settle(all, call->client ? Reach::Open : Reach::Refused, &call->lines);
    if (call->client) ++all.open;
    return call->client;
}

void closeJackClient(jack_client_t* client, JackCallbackGate* gate) {
    if (!client) {
        delete gate;
        return;
    }
    JackClients& all = clients();
    std::lock_guard lock(all.mutex);
    auto call = std::make_shared<CloseCall>();
    call->client = client;
    call->gate = gate;
    call->serverLive = !all.serverGone.load();
    JackMachineTurn turn; // closing removes the socket by its name
    Call::launch(call);
    if (call->await(kJackCloseWaitMs, turn)) {
        delete gate;
    } else {
        std::string const line = "JACK: a client did not close within " +
                                 std::to_string(kJackCloseWaitMs / 1000) + " s; it is left behind";
        say(line.c_str());
    }
    if (all.open > 0 && --all.open == 0) all.serverGone.store(false);
}

void noteJackServerGone() { clients().serverGone.store(true); }

bool jackServerGone() { return clients().serverGone.load(); }

int jackCallsInLibjack() { return gInLibjack.load(); }

} // namespace zr
