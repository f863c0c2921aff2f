#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <string>

namespace zr {

// Every JACK client of the process opens and closes here. Once libjack has
// seen its server die, the next jack_client_open frees every client the
// process still holds, behind their owners' backs. So after any of our
// clients learnt that the server went away, no client opens until all of
// them have been closed. libjack marks the server dead a moment before it
// calls the shutdown callback; an open from another thread in that moment
// is not caught here. Opens and closes also take turns with our other
// processes: libjack's client sockets are named without their server.
//
// Opens and closes, like every other libjack call, run on the JACK call
// thread (jack_call_thread.h) and are waited for however long they take:
// callers are never the thread that draws the frames.

// Our processes' turn at what libjack keeps in one place for every server
// of the user: client sockets named without their server, and the metadata
// store that each server wipes as it ends. Held until release or the
// object's end. A holder that does not let go within kTurnWaitMs is passed
// by, as if there were no turn: the wait says so in the log, and while that
// same holder keeps the turn the later waits are short, so a stuck process
// holds the others up once. Holders are told apart by what each writes
// into the file as it takes the turn: a turn busy with one holder after
// another is waited for. The lock file lives in the user's own
// runtime folder (jackTurnPath); one that is a link, or not the user's own
// file that only the user may open, is not used, and the log says so once.
// release may come from another thread than the one that took the turn.
class JackMachineTurn {
public:
    static constexpr int kTurnWaitMs = 3000;

    JackMachineTurn();
    ~JackMachineTurn() { release(); }
    JackMachineTurn(JackMachineTurn const&) = delete;
    JackMachineTurn& operator=(JackMachineTurn const&) = delete;

    bool isHeld() const { return held.load(); }
    void release();

private:
    std::atomic<int> fd{-1};
    std::atomic<bool> held{false};
};

// The clock, in milliseconds, that the waits for the turn read; null: the
// steady clock. Tests set one of their own, to see how long a wait lasted
// in the time it went by rather than in the time a loaded machine took.
using JackTurnClock = int64_t (*)();
void setJackTurnClock(JackTurnClock clock);

// The turn's lock file: zr-jack-clients.lock in the user's runtime folder
// ($XDG_RUNTIME_DIR, else a folder of the user's own made in /tmp), or
// empty when there is no such folder that only the user may enter.
std::string jackTurnPath();

// What a client's callbacks reach: their owner, until a close gives the
// client up. libjack may then still call in, and the gate answers null
// from then on; it stays behind with the client. Pass the gate as the
// callbacks' argument and reach the owner through a Pass.
class JackCallbackGate {
public:
    explicit JackCallbackGate(void* owner) : owner(owner) {}
    JackCallbackGate(JackCallbackGate const&) = delete;
    JackCallbackGate& operator=(JackCallbackGate const&) = delete;

    // One callback's use of the owner; two atomic steps, so the audio
    // thread may take one.
    class Pass {
    public:
        explicit Pass(void* gate);
        ~Pass();
        Pass(Pass const&) = delete;
        Pass& operator=(Pass const&) = delete;
        template <typename T> T* owner() const { return static_cast<T*>(reached); }

    private:
        JackCallbackGate* gate;
        void* reached;
    };

    // The pass of a client's shutdown callback, which notes the thread that
    // libjack calls it on: the client's notification thread, which goes on
    // to take the server's last notices and ends once the server is gone.
    class ShutdownPass : public Pass {
    public:
        explicit ShutdownPass(void* gate);
    };

    // No callback reaches the owner once this returns; callbacks already
    // inside are waited for (a second at most).
    void shut();

    // True once a ShutdownPass was taken on this gate.
    bool heardShutdown() const { return shutdownThread.load() != 0; }
    // True once the thread that took it has ended.
    bool shutdownThreadEnded() const;
    // True while that thread waits to read (a socket with nothing to read).
    bool shutdownThreadWaitsToRead() const;

private:
    std::atomic<void*> owner;
    std::atomic<int> inside{0};
    std::atomic<int> shutdownThread{0};
};

// How long the close of a client whose server went away waits for the
// client's notification thread to end before it takes that thread waiting
// to read as good enough (see closeJackClient).
constexpr int kJackNotificationsEndWaitMs = 6000;

// How long the close of a client whose server lives waits for the client's
// threads to be done with the notice under way (see closeJackClient).
constexpr int kJackNoticesWaitMs = 5000;

// How long an open or a close holds the turn at most: one that takes
// longer is stuck inside libjack, and our other processes must not wait on it.
constexpr int kJackTurnHoldMs = 500;

// A client of the default server (never started for us), or null when
// libjack opened none or clients of a dead server are still open. libjack
// alone decides whether a server answers: jackd's has a socket in /dev/shm,
// PipeWire's has none. Waits for the JACK call thread however long it
// takes. `status` receives libjack's answer; without one, JackServerFailed
// where the server went away.
jack_client_t* openJackClient(char const* name, jack_status_t* status = nullptr);

// A client under a name no other client of the server holds, checked once
// open: `name` first (the one the client had before; empty: none), then
// `base`, then `base`-01 to -kJackMaxCopies, each asked for exactly. On
// return `name` is the name the client holds, or empty where none could
// be had or confirmed: the client is then opened under `base`, named as
// the server likes. Where no server answers, `name` stays as it was. The log says which name it got when not `base`, and
// when it got none of its own.
constexpr int kJackMaxCopies = 9;
jack_client_t* openJackClientUnderOwnName(char const* base, std::string& name, jack_status_t* status = nullptr);

// Where libjack's own messages and our word on reaching the server go (one
// line each, error or information); the standard error stream until one is
// set. The lines of an attempt to open a client, and ours on what libjack
// answered, are passed on only when its outcome (no server, refused, open)
// differs from the attempt before, so a program that retries does not
// repeat them. Any thread may call the sink.
using JackMessageSink = void (*)(bool error, char const* line);
void setJackMessageSink(JackMessageSink sink);
// A line of ours on JACK for the sink, as information.
void sayAboutJack(std::string const& line);

// Closes a client that openJackClient gave (deactivating it first while
// its server lives), waiting for the JACK call thread however long it
// takes, and from endJackCalls on until that deadline only. The gate, when
// given, is the one its callbacks were set with; it is taken over: shut at
// once, deleted once the close ended, left with the client when the wait ran
// out. Once this returns no callback of the client reaches the gate's owner.
// With jack2's libjack, a client whose server went away is closed only once
// the thread that called its shutdown callback (through a ShutdownPass of
// the gate) ended, or waits to read after kJackNotificationsEndWaitMs; one
// whose server lives, once the threads libjack started for it wait (for
// the next notice, or on a lock), or after kJackNoticesWaitMs.
void closeJackClient(jack_client_t* client, JackCallbackGate* gate = nullptr);

// The process is ending: closes from now on are waited for until
// kJackEndWaitMs after this call at most.
constexpr int kJackEndWaitMs = 2000;
void endJackCalls();

// The process ends with a JACK call that has not come back: the clients
// still open are left as they are, and the log says so once.
void leaveJackClientsBehind();

// The sound system is taken up again after an end (a new application
// object in the same process): closes are waited for in full once more.
void resumeJackCalls();

// True for PipeWire's libjack, whose server keeps a client's ports listed
// when the client stops its engine, says nothing when they run again, and
// takes a link to them without making it until then. jackd says the ports
// went and came. JACK call thread.
bool libjackKeepsStoppedPorts();

// Called from a client's shutdown callback: only sets a flag.
void noteJackServerGone();

// True after a shutdown reached any of our clients, until all are closed:
// a client still held then must be closed, not used.
bool jackServerGone();

// True from endJackCalls on: what a driver would only tidy up on the
// server (connections its close removes anyway) is left out.
bool jackCallsEnding();

} // namespace zr
