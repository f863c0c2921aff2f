#pragma once

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <sys/types.h>

namespace zrtest {

// A private jackd on the dummy backend (48 kHz, 256-frame periods, monitor
// ports), made the default server of the process. Stopped by pid; its
// semaphore files are removed. JACK's registry holds at most 8 servers per
// machine and frees a dead server's entry only for the same name, so test
// servers take one of a few fixed names, each held through a lock file for
// the life of the process: parallel tests wait for a free name, and a name
// whose holder died is reclaimed by the next user. A process with a
// /dev/shm of its own (ownShm) has a registry of its own, and names its
// servers without taking a name of the machine's.
class JackServer {
public:
    JackServer();
    ~JackServer();
    JackServer(JackServer const&) = delete;
    JackServer& operator=(JackServer const&) = delete;

    // Starts jackd and waits (bounded) until it accepts clients; `playbackPorts`
    // system playback ports (none: a machine whose sound card comes later).
    bool start(unsigned periodFrames = 256, unsigned playbackPorts = 2);
    void stop();
    bool running() const { return pid > 0; }
    pid_t processId() const { return pid; }
    std::string const& name() const { return serverName; }
    // Servers this process has named so far.
    static int named();

private:
    // Forks jackd and waits (bounded) until it listens; false when it died.
    bool launch(unsigned periodFrames, unsigned playbackPorts);
    void removeLeftovers() const;

    std::string serverName;
    pid_t pid = -1;
    int lockFd = -1;
    std::thread output; // hands jackd's lines on, capped
};

// The cycles in which a freewheeling server of this process told that it
// found the graph of the cycle before still unfinished.
uint64_t freewheelStalls();

// Waits (bounded, 10 s) for a condition that the JACK server's own clock
// drives.
template <typename F> bool eventually(F&& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Whether the process holds the JACK clients' turn, as the kernel's lock
// table says: waiting for the turn would also count other processes' turns.
bool turnHeldBy(pid_t pid);

// Gives the test's process, and all it starts, a /dev/shm of its own (and
// a runtime folder there): no other program of the machine sees its
// servers or turns. Made once, before libjack has seen the machine's (it
// keeps what it found there), as in the process CTest gives each test;
// false where it cannot be (a server was named already, or no root).
bool ownShm();

// `base` made unique to this process. JACK names client sockets after the
// client alone, so clients of parallel test servers must not share names.
std::string uniqueName(char const* base);

// A plain JACK client of the test: its own ports, connections and a process
// callback supplied by the test.
// It opens and closes through the program's own client list: libjack frees
// every client of the process when one opens after their server died.
jack_client_t* openTestClient(char const* base); // named uniqueName(base)
void closeTestClient(jack_client_t* client);

// The lines the JACK clients hand on (set `sink` with
// zr::setJackMessageSink), from any thread; errors start "E ", the rest "I ".
struct HeardJackLines {
    static HeardJackLines& get();
    static void sink(bool error, char const* line);
    std::vector<std::string> take();
    // How many lines held now contain `part`.
    int count(std::string const& part);

    std::mutex mutex;
    std::vector<std::string> lines;
};

// The file through which a test holds a program's next JACK client close
// inside libjack (jack_close_hold.cpp, linked into the test or preloaded
// into the program): for a number of milliseconds, or for ever.
class CloseHold {
public:
    // A path of its own in `folder`.
    explicit CloseHold(std::string const& folder);
    ~CloseHold();
    // The variable that points the hold at the file, as NAME=VALUE; set
    // it in the test's own environment to hold the test's closes.
    std::string env() const { return "ZRTEST_JACK_CLOSE_HOLD=" + path; }
    // The next close waits `ms` milliseconds, or for ever when negative.
    void arm(long ms);
    // The next close waits until release().
    void armUntilReleased();
    void release();
    // Closes that have been held so far.
    int taken() const;
    // Waits (bounded) until every hold armed has been taken.
    bool allTaken() const;

    // The variable that points the slow mode at its file; while on, every
    // `every`th close waits `ms` milliseconds.
    std::string slowEnv() const { return "ZRTEST_JACK_CLOSE_SLOW=" + path + ".slow"; }
    void slowOn(int every, long ms);
    void slowOff();
    // Closes slowed so far.
    int slowed() const;

private:
    std::string path;
    int armed = 0;
};

// The file through which a test holds back the word that the server went
// away from its clients whose name holds a part, once (jack_shutdown_hold.cpp,
// linked into the test): their shutdown callbacks wait until released.
// The variable that points the hold at the file is set in the test's
// environment from the object's making on: make it before any JACK call.
class ShutdownHold {
public:
    explicit ShutdownHold(std::string const& folder);
    ~ShutdownHold();
    ShutdownHold(ShutdownHold const&) = delete;
    ShutdownHold& operator=(ShutdownHold const&) = delete;
    void arm(std::string const& clientPart);
    // Whether a client's word is held now or was.
    bool taken() const;
    void release();
    // Whether the held callback has run and returned.
    bool wentOn() const;

private:
    std::string path;
};

// The opens and closes of clients that the test's process makes, noted as
// they go into libjack and come back (jack_call_hold.cpp), from the
// object's making on: "> jack_client_open NAME", then "< jack_client_open
// NAME", and so for jack_client_close. It sets a variable of the process's
// environment: make it before any JACK call, as libjack's threads read it.
class JackCallLog {
public:
    explicit JackCallLog(std::string const& folder);
    ~JackCallLog();
    JackCallLog(JackCallLog const&) = delete;
    JackCallLog& operator=(JackCallLog const&) = delete;
    // The lines noted, from the `from`th on.
    std::vector<std::string> lines(size_t from = 0) const;

private:
    std::string path;
};

// A sound card of the test whose playback ports register one at a time, as
// a card's do when it comes up or PipeWire's sinks do when PipeWire starts:
// physical inputs "playback_1", "playback_2", ... of a client named
// uniqueName("card"). Each port keeps the largest absolute sample it heard.
class PortByPortCard {
public:
    PortByPortCard();
    ~PortByPortCard();
    PortByPortCard(PortByPortCard const&) = delete;
    PortByPortCard& operator=(PortByPortCard const&) = delete;

    bool isOpen() const { return client != nullptr; }
    // Registers the next playback port; false when the server refused it.
    bool addPort();
    // The full name of port `index` (from 0).
    std::string portName(unsigned index) const;
    // The ports now joined to port `index`.
    std::vector<std::string> connections(unsigned index) const;
    // Whether the server has a port of that full name.
    bool sees(std::string const& port) const { return client && jack_port_by_name(client, port.c_str()); }
    float peak(unsigned index) const { return index < kPorts ? peaks[index].load() : 0.0f; }

    static constexpr unsigned kPorts = 2;

private:
    static int process(jack_nframes_t frames, void* arg);

    jack_client_t* client = nullptr;
    std::atomic<jack_port_t*> ports[kPorts] = {};
    std::atomic<float> peaks[kPorts] = {};
    unsigned added = 0;
};

// The file through which a test stops one client's process thread for ever,
// once (jack_process_stall.cpp, linked into the test or preloaded into the
// program): the client is named when the stall is made, before the client
// sets its process callback.
class ProcessStall {
public:
    ProcessStall(std::string const& folder, std::string const& client);
    ~ProcessStall();
    // The variables that point the stall at the file and the client, as
    // NAME=VALUE, for a program's environment.
    std::vector<std::string> env() const;
    // Sets them in the test's own environment (until the stall goes).
    void applyHere();
    // The client's next cycle stops for ever.
    void arm();
    // Cycles stopped so far.
    int taken() const;

private:
    std::string path;
    std::string client;
    bool applied = false;
};

// A client of the test with one MIDI output, "out", that plays nothing. It
// has a process callback of its own: a client joined after one without was
// seen never to run again on jackd.
struct MidiSource {
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;

    bool open();
    ~MidiSource();

private:
    static int process(jack_nframes_t frames, void* arg);
};

// The file through which a test holds a program's next call of one libjack
// function for ever (jack_call_hold.cpp, preloaded into the program).
class CallHold {
public:
    explicit CallHold(std::string const& folder);
    ~CallHold();
    std::string env() const { return "ZRTEST_JACK_CALL_HOLD=" + path; }
    // The next call of `function` (jack_client_open, jack_activate,
    // jack_get_ports, jack_connect or jack_client_close) never returns, or
    // goes on after `ms` where that is not negative.
    void arm(char const* function, long ms = -1);
    // Waits (bounded) until the call armed has been taken.
    bool taken() const;

private:
    std::string path;
    int armed = 0;
};

// The file through which a test slows libjack's unmapping of the wake-up
// object of a client that went, which a notification thread does under a
// lock of the whole library (jack_call_hold.cpp, preloaded into the program).
class SynchroSlow {
public:
    explicit SynchroSlow(std::string const& folder);
    ~SynchroSlow();
    std::string env() const { return "ZRTEST_JACK_SYNCHRO_SLOW=" + path; }
    // The unmapping for a client whose name holds `part`, on a thread of
    // a client whose name holds `client`, waits `ms` first; each read on a
    // thread of any other client waits `lagMs`.
    void on(std::string const& client, std::string const& part, long ms, long lagMs);
    void off();
    // Unmappings slowed so far.
    int slowed() const;

private:
    std::string path;
};

// Plays a 1 kHz sine of amplitude 0.5 into both playback ports.
struct SinePlayer {
    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {};
    uint64_t frame = 0;

    bool open();
    ~SinePlayer();

private:
    static int process(jack_nframes_t frames, void* arg);
};

} // namespace zrtest
