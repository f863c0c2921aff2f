#include "zradevice/jack_clients.h"

#include "zradevice/jack_call_thread.h"
#include "zradevice/jack_client_threads.h"
#include "zradevice/jack_status_text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <jack/session.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// Touched on the JACK call thread only, but serverGone.
struct JackClients {
    unsigned open = 0;
    std::atomic<bool> serverGone{false};
    Reach reach = Reach::Unknown;
    bool handlersSet = false;
};

JackClients& clients() {
    static JackClients instance;
    return instance;
}

// Set by endJackCalls: the last moment a close is waited for.
std::atomic<int64_t> gEndByMs{0};

// Gates of clients left inside a close at the end. libjack may still call
// through them while the process lives, so they are never freed, and they
// are kept here, where a leak check sees them held.
std::array<std::atomic<JackCallbackGate*>, 64> gLeftGates{};
std::atomic<size_t> gLeftCount{0};

void keepLeftGate(JackCallbackGate* gate) {
    size_t const slot = gLeftCount.fetch_add(1);
    if (slot < gLeftGates.size()) gLeftGates[slot].store(gate);
}

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Clients open now; any thread may read it.
std::atomic<int> gOpenClients{0};

std::atomic<bool> gLeftBehindSaid{false};

void say(char const* line);

void sayLeftBehind() {
    if (!gLeftBehindSaid.exchange(true)) say("JACK: a client did not close before the program ended; it is left behind");
}

// Who holds the turn, as the holder wrote it at the file's start: its
// process and its count of turns taken. A holder that writes nothing (a
// process of ours that is older) shows whatever the one before it wrote.
constexpr size_t kHolderBytes = 32;
using TurnHolder = std::array<char, kHolderBytes>;

TurnHolder holderOf(int file) {
    TurnHolder holder{};
    if (::pread(file, holder.data(), holder.size(), 0) < 0) holder.fill(0);
    return holder;
}

void writeHolder(int file) {
    static std::atomic<uint64_t> taken{0};
    char text[kHolderBytes + 1];
    std::snprintf(text, sizeof text, "%010d %020llu", int(getpid()), (unsigned long long)(taken.fetch_add(1) + 1));
    text[kHolderBytes - 1] = '\n';
    // Should it fail, waiters take this holder for the one before it.
    [[maybe_unused]] ssize_t const written = ::pwrite(file, text, kHolderBytes, 0);
}

// The holder that a wait of this process last passed by, until the turn is
// taken again: that holder, still holding, is passed by after a short wait
// only. A holder that changed is waited for in full again, however long
// the turn has been busy: a busy machine has every holder slow, none stuck.
std::mutex gPassedMutex;
TurnHolder gPassedHolder{};
bool gTurnPassed = false;
// A waiter's wait while the holder passed by still holds the turn.
constexpr int kPassedTurnWaitMs = 50;

std::atomic<JackTurnClock> gTurnClock{nullptr};

int64_t turnNowMs() {
    JackTurnClock const clock = gTurnClock.load();
    return clock != nullptr ? clock() : steadyMs();
}

int patienceWith(TurnHolder const& holder) {
    std::lock_guard lock(gPassedMutex);
    return gTurnPassed && holder == gPassedHolder ? kPassedTurnWaitMs : JackMachineTurn::kTurnWaitMs;
}

// After a wait for the turn: true when it passed by a holder not passed
// by before.
bool notePassed(bool taken, TurnHolder const& holder) {
    std::lock_guard lock(gPassedMutex);
    bool const newly = !taken && (!gTurnPassed || holder != gPassedHolder);
    gTurnPassed = !taken;
    gPassedHolder = holder;
    return newly;
}

void toStandardError(bool, char const* line) {
    std::fprintf(stderr, "%s\n", line);
}

std::atomic<JackMessageSink> gSink{&toStandardError};

// libjack names a client's socket after the client and the user alone, in
// one folder shared by every server of the machine. When two processes of
// ours open or close same-named clients at once, each on a server of its
// own, one takes or removes the other's socket: that server then talks to
// the wrong process or to nobody, and its notices (a new period, ports
// coming and going) are lost. Our processes take turns through a lock file.
//
// The folder must be a real folder of the user's that nobody else may enter.
bool isPrivateFolder(std::string const& path) {
    struct stat info {};
    return !path.empty() && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 0077) == 0;
}

// A file that only its owner, this user, may open.
bool isPrivateFile(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 0077) == 0;
}

std::atomic<bool> gTurnRefusalSaid{false};

void sayTurnRefused(std::string const& why) {
    if (gTurnRefusalSaid.exchange(true)) return;
    std::string const line = "JACK: " + why + "; our programs open their clients without a turn";
    gSink.load()(true, line.c_str());
}

void say(char const* line) { gSink.load()(false, line); }

// The lines of the open under way; set and read on the JACK call thread.
AttemptLines* gAttempt = nullptr;

// libjack may call this on a thread of its own, where it only copies the
// line: the JACK call thread passes it on.
void fromLibjack(bool error, char const* line) {
    if (!onJackCallThread()) {
        keepJackLine(error, line);
        return;
    }
    AttemptLines* held = gAttempt;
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

// What libjack answered an open: a server that cannot be reached at all
// is told apart from one that turned the client down.
Reach reachOf(jack_client_t* client, jack_status_t status) {
    if (client != nullptr) return Reach::Open;
    return (status & JackServerFailed) != 0 ? Reach::NoServer : Reach::Refused;
}

// Records the outcome; the attempt's lines, and ours on what libjack
// answered, go on only when it changed.
void settle(JackClients& all, Reach now, char const* name, jack_status_t status, AttemptLines const& lines) {
    if (now != all.reach) {
        JackMessageSink const sink = gSink.load();
        for (int i = 0; i < lines.count; ++i) sink(lines.error[i], lines.text[i]);
        std::string line;
        if (now == Reach::NoServer) line = "JACK: no server is running (libjack: " + jackStatusText(status) + ")";
        if (now == Reach::Refused)
            line = "JACK: the server did not open the client \"" + std::string(name) + "\" (libjack: " +
                   jackStatusText(status) + ")";
        if (!line.empty()) sink(false, line.c_str());
    }
    all.reach = now;
}

// The turn of the open or close under way, let go by a thread that waits
// for the JACK call thread once it has been held kJackTurnHoldMs: the
// caller's, or, for an open or close made inside another JACK call (the
// stream's client opened as the devices are listed), that call's.
std::mutex gTurnMutex;
JackMachineTurn* gTurnUnderWay = nullptr;

void holdTurnFor(JackMachineTurn* turn) {
    std::lock_guard lock(gTurnMutex);
    gTurnUnderWay = turn;
}

void letTurnGo() {
    std::lock_guard lock(gTurnMutex);
    if (gTurnUnderWay != nullptr) gTurnUnderWay->release();
}

// An open or a close with the turn, on the JACK call thread.
template <typename F> void withTurn(F&& call) {
    JackMachineTurn turn;
    holdTurnFor(&turn);
    whenJackCallRunsLate(kJackTurnHoldMs, &letTurnGo);
    call();
    whenJackCallRunsLate(0, nullptr);
    holdTurnFor(nullptr);
}

void settleAttempt(JackClients& all, char const* name, jack_client_t* client, jack_status_t status,
                   AttemptLines const& lines) {
    settle(all, reachOf(client, status), name, status, lines);
    if (client) ++all.open;
    if (client) gOpenClients.fetch_add(1);
}

// libjack passes its lines to these from the first open on.
void setHandlers(JackClients& all) {
    if (all.handlersSet) return;
    jack_set_error_function(&libjackError);
    jack_set_info_function(&libjackInfo);
    setJackLinePass([](bool error, char const* line) { gSink.load()(error, line); });
    all.handlersSet = true;
}

// jack2's libjack (version 1.9.x) cancels a client's threads as it closes
// it; PipeWire's does not.
bool libjackCancelsThreads() {
    static bool const cancels = std::strncmp(jack_get_version_string(), "1.9.", 4) == 0;
    return cancels;
}

// The threads libjack started as it opened each client still open (its
// notification thread; with the process's first client, one of the whole
// library's too). JACK call thread only; never destroyed, as that thread
// may still close a client while the process ends.
struct ClientThreads {
    jack_client_t* client;
    std::vector<int> threads;
};

std::vector<ClientThreads>& clientThreads() {
    static auto* const kept = new std::vector<ClientThreads>;
    return *kept;
}

std::vector<int> takeThreadsOf(jack_client_t* client) {
    std::vector<ClientThreads>& all = clientThreads();
    auto const found =
        std::find_if(all.begin(), all.end(), [client](ClientThreads const& entry) { return entry.client == client; });
    if (found == all.end()) return {};
    std::vector<int> threads = std::move(found->threads);
    all.erase(found);
    return threads;
}

// jack2's notification thread takes note of a client that came or went
// under a lock of the whole library, and the close cancels it wherever it
// is: cancelled there, it leaves the lock held, and that close and every
// later one wait on it for ever. The server's notices come whenever any
// client of it opens or closes, ours or not, and it does not wait for the
// note of one that came. So the close goes into libjack right after the
// client's threads were seen waiting (to read the next notice, or on a
// lock they do not hold), or after kJackNoticesWaitMs.
void awaitNoticesTaken(std::vector<int> const& threads) {
    auto const patient = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJackNoticesWaitMs);
    auto const waiting = [](int thread) { return threadEnded(thread) || threadWaits(thread); };
    while (!std::all_of(threads.begin(), threads.end(), waiting) && std::chrono::steady_clock::now() < patient)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// `exact`: under that name or not at all; a name another client holds
// on jackd is no outcome to tell of.
jack_client_t* openOnCallThread(char const* name, jack_status_t& status, bool exact = false) {
    JackClients& all = clients();
    status = jack_status_t(JackFailure | JackServerFailed); // until libjack answers
    if (all.open > 0 && all.serverGone.load()) return nullptr;
    all.serverGone.store(false);
    setHandlers(all);
    static AttemptLines lines;
    lines.count = 0;
    jack_client_t* client = nullptr;
    bool const noteThreads = libjackCancelsThreads();
    std::vector<int> const before = noteThreads ? threadsOfProcess() : std::vector<int>{};
    withTurn([&] {
        gAttempt = &lines;
        JackCallName named("jack_client_open");
        client = jack_client_open(name, exact ? JackOptions(JackNoStartServer | JackUseExactName) : JackNoStartServer,
                                  &status);
        gAttempt = nullptr;
    });
    if (client && noteThreads) clientThreads().push_back({client, threadsStartedHereSince(before)});
    if (exact && !client && (status & JackServerFailed) == 0) return nullptr; // jackd refuses a name taken so
    settleAttempt(all, name, client, status, lines);
    return client;
}

// jack2's close cancels the client's own threads wherever they are. Its
// notification thread, while it takes note of another client that came or
// went, holds a lock of the whole library; cancelled there, it leaves the
// lock held, and every later open and close of the process waits on it for
// ever. A server that ends tells its clients first (libjack calls the
// shutdown callback on that thread), then sends more notices (its own
// client "system" goes) before it closes their sockets; the thread ends at
// that close. So a client whose server is going is closed once that thread
// has ended. Should it not end, a thread that waits to read after
// kJackNotificationsEndWaitMs holds nothing either.
void awaitNotificationsEnd(JackCallbackGate const* gate) {
    if (gate == nullptr || !libjackCancelsThreads()) return;
    auto const patient = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJackNotificationsEndWaitMs);
    while (!(gate->heardShutdown() && gate->shutdownThreadEnded())) {
        bool const patienceOver = std::chrono::steady_clock::now() >= patient;
        if (patienceOver && (!gate->heardShutdown() || gate->shutdownThreadWaitsToRead())) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(patienceOver ? 10 : 2));
    }
}

void closeOnCallThread(jack_client_t* client, JackCallbackGate const* gate) {
    JackClients& all = clients();
    bool const serverLive = !all.serverGone.load() && !(gate != nullptr && gate->heardShutdown());
    if (!serverLive) awaitNotificationsEnd(gate);
    std::vector<int> const threads = takeThreadsOf(client);
    withTurn([&] { // closing removes the socket by its name
        if (JackCallName named("jack_deactivate"); serverLive) jack_deactivate(client);
        if (serverLive) awaitNoticesTaken(threads);
        JackCallName named("jack_client_close");
        jack_client_close(client);
    });
    gOpenClients.fetch_sub(1);
    if (all.open > 0 && --all.open == 0) all.serverGone.store(false);
}

enum class NameHeld { Yes, No, Unknown };

// Whether the server calls `client` `name` and knows no other client by
// it. PipeWire's opens a client under a name another holds (exact or not),
// lists it under a numbered one and still answers the name asked for.
NameHeld holdsName(jack_client_t* client, std::string const& name) {
    if (name != jack_get_client_name(client)) return NameHeld::No;
    char* own = jack_client_get_uuid(client);
    char* named = jack_get_uuid_for_client_name(client, name.c_str());
    NameHeld const held = !own ? NameHeld::Unknown : named && std::strcmp(own, named) == 0 ? NameHeld::Yes : NameHeld::No;
    if (own) jack_free(own);
    if (named) jack_free(named);
    return held;
}

// The names of the program's copies: `base`, then `base`-01 to -kJackMaxCopies.
bool isCopyName(std::string const& name, std::string const& base) {
    if (name == base) return true;
    if (name.size() != base.size() + 3 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '-')
        return false;
    int const copy = (name[base.size() + 1] - '0') * 10 + (name[base.size() + 2] - '0');
    return std::isdigit(static_cast<unsigned char>(name[base.size() + 1])) &&
           std::isdigit(static_cast<unsigned char>(name[base.size() + 2])) && copy >= 1 && copy <= kJackMaxCopies;
}

std::string copyName(std::string const& base, int copy) {
    char counter[8];
    std::snprintf(counter, sizeof counter, "-%02d", copy);
    return base + counter;
}

// One open for `name`'s sake: the client when it holds a copy's name that
// the server confirms (`name` is then that name), else null, the client
// closed; `unknown` set where the server cannot say.
jack_client_t* openAs(char const* wanted, bool exact, std::string const& base, std::string& name, bool& unknown,
                      jack_status_t& status) {
    jack_client_t* client = openOnCallThread(wanted, status, exact);
    if (!client) return nullptr;
    std::string const got = jack_get_client_name(client);
    NameHeld const held = isCopyName(got, base) ? holdsName(client, got) : NameHeld::No;
    if (held == NameHeld::Yes) {
        name = got;
        return client;
    }
    unknown = held == NameHeld::Unknown;
    closeOnCallThread(client, nullptr);
    return nullptr;
}

// The name held before, asked for exactly; then the server's own choice,
// which jackd makes unique by numbering it as the copies are; then each
// copy's name exactly (PipeWire's JACK numbers it only in its lists).
jack_client_t* openUnderOwnNameOnCallThread(char const* base, std::string& name, jack_status_t& status) {
    std::string const held = name;
    bool unknown = false;
    jack_client_t* client = nullptr;
    if (!held.empty()) client = openAs(held.c_str(), true, base, name, unknown, status);
    if (!client && !unknown && (status & JackServerFailed) == 0) client = openAs(base, false, base, name, unknown, status);
    for (int copy = 1; !client && !unknown && copy <= kJackMaxCopies && (status & JackServerFailed) == 0; ++copy)
        if (copyName(base, copy) != held) client = openAs(copyName(base, copy).c_str(), true, base, name, unknown, status);
    if (client) {
        if (name != base)
            say(("JACK: another client is called \"" + std::string(base) + "\"; this copy is \"" + name +
                 "\" and keeps the links of its own ports")
                    .c_str());
        return client;
    }
    // Without a server the name stays the copy's, asked for first when one
    // answers again: dropped here, the copies would come back under each
    // other's names.
    if ((status & JackServerFailed) != 0) return nullptr;
    name.clear();
    client = openOnCallThread(base, status);
    if (client)
        say(("JACK: the client \"" + std::string(jack_get_client_name(client)) +
             "\" has no name of its own that the server confirms; the links of its ports are not remembered")
                .c_str());
    return client;
}

} // namespace

void setJackTurnClock(JackTurnClock clock) { gTurnClock.store(clock); }

void setJackMessageSink(JackMessageSink sink) { gSink.store(sink ? sink : &toStandardError); }

void sayAboutJack(std::string const& line) { say(line.c_str()); }

std::string jackTurnPath() {
    std::string folder;
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/')
        folder = runtime;
    else {
        folder = "/tmp/zr-runtime-" + std::to_string(getuid());
        ::mkdir(folder.c_str(), 0700);
    }
    if (!isPrivateFolder(folder)) return {};
    return folder + "/zr-jack-clients.lock";
}

JackMachineTurn::JackMachineTurn() {
    std::string const path = jackTurnPath();
    if (path.empty()) {
        sayTurnRefused("no runtime folder of this user's own that only the user may enter");
        return;
    }
    int const file = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) {
        sayTurnRefused("the clients' turn file " + path + " cannot be opened (" + std::strerror(errno) + ")");
        return;
    }
    if (!isPrivateFile(file)) {
        ::close(file);
        sayTurnRefused("the clients' turn file " + path + " is not this user's own private file");
        return;
    }
    gTurnRefusalSaid.store(false);
    bool taken = false;
    TurnHolder holder = holderOf(file);
    int64_t holderSince = turnNowMs();
    for (;;) {
        taken = flock(file, LOCK_EX | LOCK_NB) == 0;
        if (taken) break;
        int64_t const now = turnNowMs();
        if (TurnHolder const seen = holderOf(file); seen != holder) {
            holder = seen;
            holderSince = now;
        }
        if (now - holderSince >= patienceWith(holder)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (taken) writeHolder(file);
    held.store(taken);
    fd.store(file);
    if (notePassed(taken, holder)) {
        std::string const line = "JACK: another program has held the JACK clients' turn (" + path + ") for " +
                                 std::to_string(kTurnWaitMs / 1000) + " s; going on without it";
        say(line.c_str());
    }
}

void JackMachineTurn::release() {
    int const file = fd.exchange(-1);
    if (file < 0) return;
    if (held.exchange(false)) flock(file, LOCK_UN);
    ::close(file);
}

JackCallbackGate::Pass::Pass(void* g) : gate(static_cast<JackCallbackGate*>(g)) {
    gate->inside.fetch_add(1);
    reached = gate->owner.load();
}

JackCallbackGate::Pass::~Pass() { gate->inside.fetch_sub(1); }

JackCallbackGate::ShutdownPass::ShutdownPass(void* gate) : Pass(gate) {
    int expected = 0;
    static_cast<JackCallbackGate*>(gate)->shutdownThread.compare_exchange_strong(expected, int(gettid()));
}

bool JackCallbackGate::shutdownThreadEnded() const { return threadEnded(shutdownThread.load()); }

bool JackCallbackGate::shutdownThreadWaitsToRead() const { return threadWaitsToRead(shutdownThread.load()); }

void JackCallbackGate::shut() {
    owner.store(nullptr);
    for (int i = 0; i < 1000 && inside.load() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

jack_client_t* openJackClient(char const* name, jack_status_t* status) {
    jack_status_t ignored{};
    jack_status_t& answer = status != nullptr ? *status : ignored;
    jack_client_t* client = nullptr;
    runJackCall([&] { client = openOnCallThread(name, answer); });
    return client;
}

jack_client_t* openJackClientUnderOwnName(char const* base, std::string& name, jack_status_t* status) {
    jack_status_t ignored{};
    jack_status_t& answer = status != nullptr ? *status : ignored;
    jack_client_t* client = nullptr;
    runJackCall([&] { client = openUnderOwnNameOnCallThread(base, name, answer); }, kJackTurnHoldMs, &letTurnGo);
    return client;
}

void closeJackClient(jack_client_t* client, JackCallbackGate* gate) {
    if (!client) {
        delete gate;
        return;
    }
    // Closed, libjack cancels the client's threads: none may be inside a
    // callback of ours then, where it may hold our locks.
    if (gate != nullptr) gate->shut();
    int64_t const endBy = gEndByMs.load();
    if (endBy == 0) {
        runJackCall([client, gate] { closeOnCallThread(client, gate); });
        delete gate;
        return;
    }
    if (runJackCallWithin([client, gate] { closeOnCallThread(client, gate); },
                          int(std::max<int64_t>(0, endBy - steadyMs())))) {
        delete gate;
        return;
    }
    if (gate != nullptr) keepLeftGate(gate);
    sayLeftBehind();
}

void leaveJackClientsBehind() {
    if (gOpenClients.load() > 0 || jackCallsUnfinished() > 0) sayLeftBehind();
}

void endJackCalls() {
    int64_t expected = 0;
    gEndByMs.compare_exchange_strong(expected, steadyMs() + kJackEndWaitMs);
}

void resumeJackCalls() {
    gEndByMs.store(0);
    gLeftBehindSaid.store(false);
}

bool libjackKeepsStoppedPorts() {
    static bool const keeps = std::strstr(jack_get_version_string(), "PipeWire") != nullptr;
    return keeps;
}

void noteJackServerGone() { clients().serverGone.store(true); }

bool jackServerGone() { return clients().serverGone.load(); }

bool jackCallsEnding() { return gEndByMs.load() != 0; }

} // namespace zr
