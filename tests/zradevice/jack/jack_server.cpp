/*
 * Runs a jackd with the dummy driver as a child process for tests, and gives them small clients
 * and file switches to disturb it with. JackServer picks a name, launches the child under the
 * machine-wide turn, polls with a probe client until it answers, and on stopping ends it and
 * clears what it left in /dev/shm, while a thread forwards its output. The hold, slow and stall
 * classes talk through files in a folder: a control file is put in place to arm them, and the
 * lines of a ".held" file beside it are counted to see what happened. Several also set environment
 * variables, so they must exist before the code that reads those.
 */
#include "jack_server.h"

#include "support/tied_child.h"
#include "zradevice/jack_clients.h"

#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace zrtest {

namespace {
constexpr int kNameSlots = 6;
// Counts the servers constructed in this process and never goes down, so it also numbers their
// names.
std::atomic<int> gNamed{0};

// Takes the first free name slot; waits (bounded, 2 min) while all are held.
int takeSlot(int& fd) {
    for (int round = 0; round < 2400; ++round) {
        for (int slot = 0; slot < kNameSlots; ++slot) {
            std::string const path =
                "/tmp/zrtest-jackd-" + std::to_string(getuid()) + "-" + std::to_string(slot) + ".lock";
            // The file stays on disk; only the lock on it marks a slot as taken. O_CLOEXEC matters
            // because a flock lives as long as any copy of the descriptor: one inherited by jackd
            // would keep the slot held after we close ours.
            fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) continue;
            // Each open() makes a lock owner of its own, so two servers in one process also get
            // different slots.
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) return slot;
            close(fd);
            fd = -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

// Once a client stops answering, jackd says so again every cycle, gigabytes
// of it in a few minutes: a run of one line shows once with its count, and
// past kKeptLines shown, the rest are only counted.
constexpr long kKeptLines = 400;

// Written by the output threads and never reset: a test has to compare it with a value read
// earlier.
std::atomic<uint64_t> wheelStalls{0};

bool isFreewheelStall(std::string const& line) {
    return line.rfind("JackFreewheelDriver::Process: Process error", 0) == 0;
}

// Used by a single output thread, hence no lock. The lines A, A, A, B show as A, a note of "2
// times more", then B.
struct OutputLines {
    std::string server, last;
    long shown = 0, repeats = 0, leftOut = 0;

    void show(std::string const& text) {
        if (++shown <= kKeptLines) std::fputs(text.c_str(), stderr);
        else ++leftOut;
    }
    void endRun() {
        // The note goes through show(), so it counts towards kKeptLines and can itself be left
        // out.
        if (repeats > 0) show("jackd " + server + ": the line above " + std::to_string(repeats) + " times more\n");
        repeats = 0;
    }
    void add(std::string const& line) {
        // Counted before the check for a repeat, or a run of the same stall line would count once.
        if (isFreewheelStall(line)) wheelStalls.fetch_add(1);
        if (line == last) {
            ++repeats;
            return;
        }
        endRun();
        last = line;
        show(line);
    }
    // Needed after the last line: a run is otherwise only reported when a different line follows
    // it.
    void end() {
        endRun();
        if (leftOut > 0) std::fprintf(stderr, "jackd %s: %ld more lines left out\n", server.c_str(), leftOut);
    }
};

// Body of the output thread. It owns fd and runs until every copy of the pipe's write end is
// closed, which is normally when jackd ends.
void forwardOutput(int fd, std::string const& server) {
    FILE* in = fdopen(fd, "r");
    if (in == nullptr) {
        close(fd);
        return;
    }
    char* line = nullptr;
    size_t capacity = 0;
    OutputLines lines{server, {}};
    ssize_t length;
    while ((length = getline(&line, &capacity, in)) >= 0) lines.add(std::string(line, size_t(length)));
    lines.end();
    std::free(line);
    std::fclose(in);
}

// Our other processes pass a holder of the clients' turn by once it has
// held it JackMachineTurn::kTurnWaitMs. A server slow to start or to end
// lets it go a while before that, so that those waiting for it take their
// turns one after the other rather than all go on at once.
constexpr auto kTurnHeldAtMost = std::chrono::milliseconds(zr::JackMachineTurn::kTurnWaitMs * 2 / 3);

void letTurnGoWhenLong(zr::JackMachineTurn& turn, std::chrono::steady_clock::time_point since) {
    if (std::chrono::steady_clock::now() - since >= kTurnHeldAtMost) turn.release();
}

// True means the child has been reaped, so its pid must not be used again. 500 tries of 10 ms make
// about 5 s. The turn may be let go on the way, and the wait goes on without it.
bool waitForExit(pid_t pid, int tries, zr::JackMachineTurn& turn, std::chrono::steady_clock::time_point since) {
    for (int i = 0; i < tries; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        letTurnGoWhenLong(turn, since);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
} // namespace

int JackServer::named() { return gNamed.load(); }

namespace {
std::atomic<bool> gOwnShm{false};
}

// Has to be called before the first JackServer is made, and from a thread that starts the others,
// since unshare moves only the caller and what it starts later. The static runs this once, so a
// failure is final too. The mounts are made private before the tmpfs is mounted, or it could
// spread to the rest of the system.
bool ownShm() {
    static bool const made = JackServer::named() == 0 && unshare(CLONE_NEWNS) == 0 &&
                             mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                             mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=1g") == 0 &&
                             mkdir("/dev/shm/runtime", 0700) == 0 && setenv("XDG_RUNTIME_DIR", "/dev/shm/runtime", 1) == 0;
    if (made) gOwnShm.store(true);
    return made;
}

JackServer::JackServer() {
    // Own-shm names count up within the process: zrtest_own0, zrtest_own1. Otherwise the slot
    // number names the server, or the pid when no slot came free.
    int const index = gNamed.fetch_add(1);
    // With a /dev/shm of its own the process has a server registry of its
    // own too: no other program's servers count against its eight.
    int const slot = gOwnShm.load() ? -1 : takeSlot(lockFd);
    if (gOwnShm.load()) serverName = "zrtest_own" + std::to_string(index);
    else serverName = slot < 0 ? "zrtest_noslot" + std::to_string(getpid()) : "zrtest_slot" + std::to_string(slot);
    // Clients that name no server follow this variable, so the server constructed last is the one
    // they reach.
    setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
}

// The join here is for a server that ended by itself: pid is then -1 and stop() does not touch the
// thread. The lock goes last, so nobody takes the name while the old server or its files remain.
JackServer::~JackServer() {
    stop();
    if (output.joinable()) output.join();
    if (lockFd >= 0) close(lockFd); // frees the name
}

bool JackServer::start(unsigned periodFrames, unsigned playbackPorts) {
    if (pid > 0) return true;
    // The server of a test that crashed under the same name may still be
    // ending ("server already active"): a new one is tried for a while.
    bool launched = false;
    // 25 attempts with 200 ms between them sleep 4.8 s in all, besides the time each launch takes.
    for (int attempt = 0; attempt < 25 && !launched; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        launched = launch(periodFrames, playbackPorts);
    }
    if (!launched) return false;
    // Polling for readiness is bounded (10 s); the tests' own checks do not
    // depend on how long this takes.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        // The child is reaped here, so pid is cleared at once; stop() would otherwise signal a
        // number the system may have given to another process.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        // The socket file alone does not prove that the server takes clients; opening one does.
        if (jack_client_t* probe = openTestClient("probe")) {
            closeTestClient(probe);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
}

// Every server opens libjack's metadata store as it starts and wipes it as
// it ends, and a client of another server opening the store meanwhile
// meets half of it (a crash inside libjack). Both happen in the turn our
// clients open and close in; the store is open once the server listens.
bool JackServer::launch(unsigned periodFrames, unsigned playbackPorts) {
    std::string const period = std::to_string(periodFrames);
    std::string const playback = std::to_string(playbackPorts);
    // Server zrtest_slot2 of user 1000 gives /dev/shm/jack_zrtest_slot2_1000_0.
    std::string const socket = "/dev/shm/jack_" + serverName + "_" + std::to_string(getuid()) + "_0";
    // Held until launch() returns, unless the wait below grows long and lets it go earlier.
    zr::JackMachineTurn turn;
    auto const since = std::chrono::steady_clock::now();
    int out[2];
    // O_CLOEXEC keeps the write end out of other children; one that inherited it would hold the
    // output thread back from its end of file.
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    zr::test::ChildSpec spec;
    // SinePlayer computes its tone for this rate of 48000; change both together.
    spec.args = {"jackd", "--no-realtime", "-n", serverName, "-d", "dummy", "-r", "48000", "-p", period, "-P", playback,
                 "-m"};
    spec.env = zr::test::environmentWith({});
    spec.out.fd = spec.err.fd = out[1];
    spec.deathSignal = SIGTERM; // never outlive a crashed test
    pid = zr::test::spawnTiedChild(spec);
    // Our copy of the write end must go, or the reader would never see the end of the output.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return false;
    }
    // A server that failed to start has closed its end: that reader is done.
    if (output.joinable()) output.join();
    // Assigning to a thread that is still joinable ends the program, hence the join before. The
    // thread gets its own copy of serverName.
    output = std::thread(forwardOutput, out[0], serverName);
    // Waits up to 500 times 20 ms, about 10 s. If the socket has not appeared by then the launch
    // still counts as done, and the probe in start() decides.
    for (int i = 0; i < 500 && access(socket.c_str(), F_OK) != 0; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        letTurnGoWhenLong(turn, since);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Gives SIGTERM about 5 s, then SIGKILL another 5 s. May be called again or without a server: it
// then only removes leftovers.
void JackServer::stop() {
    if (pid > 0) {
        zr::JackMachineTurn turn;
        auto const since = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        bool ended = waitForExit(pid, 500, turn, since);
        if (!ended) {
            kill(pid, SIGKILL);
            ended = waitForExit(pid, 500, turn, since);
        }
        pid = -1;
        // Its output ends with it; a server that would not end keeps it.
        if (ended && output.joinable()) output.join();
        else if (output.joinable()) output.detach();
    }
    removeLeftovers();
}

void JackServer::removeLeftovers() const {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With the error code, a folder that cannot be read makes the loop empty instead of throwing.
    for (auto const& entry : fs::directory_iterator("/dev/shm", ec)) {
        std::string const file = entry.path().filename().string();
        if (file.find(serverName) != std::string::npos) fs::remove_all(entry.path(), ec);
    }
    // This one lies inside a folder named after the user only, which the search by server name
    // above passes over.
    std::string const own = "/dev/shm/jack-" + std::to_string(getuid()) + "/" + serverName;
    fs::remove_all(own, ec);
}

HeardJackLines& HeardJackLines::get() {
    static HeardJackLines lines;
    return lines;
}

// Takes no object, so it finds the lines through get(). The lock is there because lines may be
// added while a test reads them.
void HeardJackLines::sink(bool error, char const* line) {
    std::lock_guard lock(get().mutex);
    get().lines.emplace_back(std::string(error ? "E " : "I ") + line);
}

// Hands the lines over and empties the store under one lock, so no line is lost or given twice.
std::vector<std::string> HeardJackLines::take() {
    std::lock_guard lock(mutex);
    return std::exchange(lines, {});
}

// Counts lines, not occurrences, and leaves them stored. The "E " or "I " prefix is part of what
// is searched.
int HeardJackLines::count(std::string const& part) {
    std::lock_guard lock(mutex);
    int found = 0;
    for (std::string const& line : lines) found += line.find(part) != std::string::npos;
    return found;
}

CloseHold::CloseHold(std::string const& folder) : path(folder + "/close-hold") {}

CloseHold::~CloseHold() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + ".held", ec);
    std::filesystem::remove(path + ".release", ec);
    std::filesystem::remove(path + ".slow", ec);
    std::filesystem::remove(path + ".slow.held", ec);
}

namespace {

// A file that does not exist counts as 0 lines, so the counts work before anything has been held.
int linesOf(std::string const& file) {
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

} // namespace

// slowOn(3, 200) leaves "3 200" in the file. The inner block closes the stream before the rename;
// without it the moved file could still be empty.
void CloseHold::slowOn(int every, long ms) {
    {
        std::ofstream out(path + ".slow.new");
        out << every << ' ' << ms;
    }
    std::rename((path + ".slow.new").c_str(), (path + ".slow").c_str());
}

// The ".slow.held" file stays, so slowed() keeps its count.
void CloseHold::slowOff() {
    std::error_code ec;
    std::filesystem::remove(path + ".slow", ec);
}

int CloseHold::slowed() const { return linesOf(path + ".slow.held"); }

void CloseHold::arm(long ms) {
    // Written aside and moved into place: a close never takes half a file.
    {
        std::ofstream out(path + ".new");
        // A negative ms leaves the file empty: armed, but with no time given.
        if (ms >= 0) out << ms;
    }
    std::rename((path + ".new").c_str(), path.c_str());
    // allTaken() wants exactly as many lines as arms. Arming again before the last file was taken
    // overwrites it, and the two numbers may then never meet.
    ++armed;
}

void CloseHold::armUntilReleased() {
    {
        std::ofstream out(path + ".new");
        out << "release";
    }
    std::rename((path + ".new").c_str(), path.c_str());
    ++armed;
}

void CloseHold::release() { std::ofstream(path + ".release") << "go\n"; }

int CloseHold::taken() const { return linesOf(path + ".held"); }

// The variable belongs to the whole process and the destructor unsets it, so only one of these
// should live at a time.
ShutdownHold::ShutdownHold(std::string const& folder) : path(folder + "/shutdown-hold") {
    setenv("ZRTEST_JACK_SHUTDOWN_HOLD", path.c_str(), 1);
}

ShutdownHold::~ShutdownHold() {
    unsetenv("ZRTEST_JACK_SHUTDOWN_HOLD");
    std::error_code ec;
    for (char const* end : {"", ".held", ".release", ".new"}) std::filesystem::remove(path + end, ec);
}

void ShutdownHold::arm(std::string const& clientPart) {
    std::ofstream(path + ".new") << clientPart << "\n";
    std::rename((path + ".new").c_str(), path.c_str());
}

bool ShutdownHold::taken() const { return linesOf(path + ".held") >= 1; }

void ShutdownHold::release() { std::ofstream(path + ".release") << "go\n"; }

// The first line of the file stands for a hold taken, the second for its going on; taken() stays
// true after that.
bool ShutdownHold::wentOn() const { return linesOf(path + ".held") >= 2; }

JackCallLog::JackCallLog(std::string const& folder) : path(folder + "/call-log") {
    // Creates the log, or empties an old one, so that lines() starts from nothing.
    std::ofstream{path};
    setenv("ZRTEST_JACK_CALL_LOG", path.c_str(), 1);
}

JackCallLog::~JackCallLog() {
    unsetenv("ZRTEST_JACK_CALL_LOG");
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// With 5 lines logged, lines(3) returns the fourth and fifth. A caller can keep the size seen so
// far and later ask for the new ones only.
std::vector<std::string> JackCallLog::lines(size_t from) const {
    std::vector<std::string> found;
    std::ifstream in(path);
    size_t index = 0;
    for (std::string line; std::getline(in, line); ++index)
        if (index >= from) found.push_back(line);
    return found;
}

bool CloseHold::allTaken() const {
    return eventually([&] { return taken() == armed; });
}

ProcessStall::ProcessStall(std::string const& folder, std::string const& client)
    : path(folder + "/process-stall"), client(client) {}

// Removing the file stops further stalls but does not wake a thread already stopped: that one
// pauses for good.
ProcessStall::~ProcessStall() {
    if (applied) {
        unsetenv("ZRTEST_JACK_PROCESS_STALL");
        unsetenv("ZRTEST_JACK_STALL_CLIENT");
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + ".held", ec);
}

// For a program started as a child; applyHere() does the same for this process. Either way the
// variables must be set before the client sets its process callback, because
// jack_set_process_callback decides then whether to watch it. The file is looked for in every
// cycle, so arm() can come later.
std::vector<std::string> ProcessStall::env() const {
    return {"ZRTEST_JACK_PROCESS_STALL=" + path, "ZRTEST_JACK_STALL_CLIENT=" + client};
}

void ProcessStall::applyHere() {
    setenv("ZRTEST_JACK_PROCESS_STALL", path.c_str(), 1);
    setenv("ZRTEST_JACK_STALL_CLIENT", client.c_str(), 1);
    applied = true;
}

// Written straight into place, unlike the other holds: the watched callback only checks that the
// file exists and never reads it.
void ProcessStall::arm() { std::ofstream(path) << "stop\n"; }

int ProcessStall::taken() const { return linesOf(path + ".held"); }

CallHold::CallHold(std::string const& folder) : path(folder + "/call-hold") {}

CallHold::~CallHold() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + ".held", ec);
}

// arm("jack_connect", 300) writes "jack_connect 300"; a negative ms leaves the name alone.
void CallHold::arm(char const* function, long ms) {
    {
        std::ofstream out(path + ".new");
        out << function;
        if (ms >= 0) out << ' ' << ms;
    }
    std::rename((path + ".new").c_str(), path.c_str());
    ++armed;
}

bool CallHold::taken() const {
    return eventually([&] { return linesOf(path + ".held") == armed; });
}

SynchroSlow::SynchroSlow(std::string const& folder) : path(folder + "/synchro-slow") {}

SynchroSlow::~SynchroSlow() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + ".held", ec);
}

// The four values are separated by single spaces, so a space inside client or part would shift the
// fields. A second call replaces the first setting.
void SynchroSlow::on(std::string const& client, std::string const& part, long ms, long lagMs) {
    {
        std::ofstream out(path + ".new");
        out << client << ' ' << part << ' ' << ms << ' ' << lagMs;
    }
    std::rename((path + ".new").c_str(), path.c_str());
}

void SynchroSlow::off() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

int SynchroSlow::slowed() const { return linesOf(path + ".held"); }

uint64_t freewheelStalls() { return wheelStalls.load(); }

// Looks for a flock of pid on the turn's file in /proc/locks. In a line such as "1: FLOCK ADVISORY
// WRITE 1234 08:01:5678 0 EOF" the holder is 1234 and the inode 5678, the part after the last
// colon. Without a turn file nobody holds it.
bool turnHeldBy(pid_t pid) {
    struct stat file {};
    if (stat(zr::jackTurnPath().c_str(), &file) != 0) return false;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long holder = 0;
        // A process still waiting for a lock has "->" before the kind, which puts a word where the
        // pid is expected; the read fails and the line is skipped.
        if (!(fields >> number >> kind >> mode >> access >> holder >> device)) continue;
        std::string::size_type const colon = device.rfind(':');
        if (kind == "FLOCK" && holder == pid && colon != std::string::npos &&
            std::stoull(device.substr(colon + 1)) == file.st_ino)
            return true;
    }
    return false;
}

// The pid keeps test programs running side by side apart: "card" becomes card_4321 in process
// 4321.
std::string uniqueName(char const* base) { return std::string(base) + "_" + std::to_string(getpid()); }

jack_client_t* openTestClient(char const* base) { return zr::openJackClient(uniqueName(base).c_str()); }

void closeTestClient(jack_client_t* client) { zr::closeJackClient(client); }

// Goes active without any port; addPort() adds them while the callback already runs. On failure
// client is null, which the other methods check.
PortByPortCard::PortByPortCard() {
    client = openTestClient("card");
    if (!client) return;
    jack_set_process_callback(client, &PortByPortCard::process, this);
    if (jack_activate(client) != 0) {
        closeTestClient(client);
        client = nullptr;
    }
}

PortByPortCard::~PortByPortCard() { closeTestClient(client); }

bool PortByPortCard::addPort() {
    if (!client || added == kPorts) return false;
    std::string const name = "playback_" + std::to_string(added + 1);
    jack_port_t* port = jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                           JackPortIsInput | JackPortIsPhysical | JackPortIsTerminal, 0);
    if (!port) return false;
    // The port is published to the process thread only once it is registered; until then that
    // thread sees null and skips the slot.
    ports[added++].store(port);
    return true;
}

// Asks JACK for the client's name, since the server may have changed the one requested. Index 0 is
// playback_1, whether or not that port has been added yet.
std::string PortByPortCard::portName(unsigned index) const {
    return client ? std::string(jack_get_client_name(client)) + ":playback_" + std::to_string(index + 1) : "";
}

std::vector<std::string> PortByPortCard::connections(unsigned index) const {
    std::vector<std::string> found;
    jack_port_t* port = index < kPorts ? ports[index].load() : nullptr;
    if (!port) return found;
    // JACK returns null when there are no connections. The array has to go back through jack_free,
    // after the names have been copied.
    char const** names = jack_port_get_all_connections(client, port);
    for (size_t i = 0; names && names[i]; ++i) found.push_back(names[i]);
    if (names) jack_free(names);
    return found;
}

// Keeps the highest absolute sample of each port over all cycles, not per cycle. Relaxed order is
// enough, as no other data depends on a peak.
int PortByPortCard::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<PortByPortCard*>(arg);
    for (unsigned c = 0; c < kPorts; ++c) {
        jack_port_t* port = self->ports[c].load();
        if (!port) continue;
        auto const* in = static_cast<float const*>(jack_port_get_buffer(port, frames));
        float peak = self->peaks[c].load(std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(in[i]));
        self->peaks[c].store(peak, std::memory_order_relaxed);
    }
    return 0;
}

bool MidiSource::open() {
    client = openTestClient("source");
    if (!client) return false;
    out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, &MidiSource::process, this);
    // Not activated without a port, because process() uses it unchecked. After a failure the
    // client stays open until the destructor closes it.
    return out && jack_activate(client) == 0;
}

MidiSource::~MidiSource() { closeTestClient(client); }

int MidiSource::process(jack_nframes_t frames, void* arg) {
    // JACK wants a MIDI output buffer cleared in every cycle before use; nothing is written after
    // that, so this source stays silent.
    jack_midi_clear_buffer(jack_port_get_buffer(static_cast<MidiSource*>(arg)->out, frames));
    return 0;
}

bool SinePlayer::open() {
    client = openTestClient("player");
    if (!client) return false;
    for (int c = 0; c < 2; ++c)
        ports[c] = jack_port_register(client, c ? "out_2" : "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client, &SinePlayer::process, this);
    if (jack_activate(client) != 0) return false;
    // Ports can be connected only once the client is active. The server needs at least two
    // playback ports for this to succeed.
    return jack_connect(client, jack_port_name(ports[0]), "system:playback_1") == 0 &&
           jack_connect(client, jack_port_name(ports[1]), "system:playback_2") == 0;
}

// A 1000 Hz tone of amplitude 0.5, the same on both ports. At 48000 frames a second a period is 48
// frames, so frame 12 is at the peak of 0.5 and frame 24 back at zero.
int SinePlayer::process(jack_nframes_t frames, void* arg) {
    auto* self = static_cast<SinePlayer*>(arg);
    for (int c = 0; c < 2; ++c) {
        auto* out = static_cast<float*>(jack_port_get_buffer(self->ports[c], frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
            out[i] = 0.5f * float(std::sin(2.0 * M_PI * 1000.0 * double(self->frame + i) / 48000.0));
    }
    // Moved on after both ports are filled, so they get the same samples and the next cycle
    // continues the wave without a jump.
    self->frame += frames;
    return 0;
}

SinePlayer::~SinePlayer() {
    closeTestClient(client);
}

} // namespace zrtest
