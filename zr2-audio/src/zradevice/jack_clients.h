#pragma once

#include <jack/jack.h>

#include <atomic>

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
// libjack may never come back from a close (it joins threads of its own,
// and one was seen stuck in the allocator) nor from an open (a server that
// takes the connection and never answers). So each open and close runs on
// a thread of its own and is waited for a bounded time; one that does not
// end in time is given up and said so in the log. A client whose close is
// given up is left behind and no longer counted; a client whose open is
// given up is closed should it come after all. The callers' thread may so
// wait up to the bound: never the thread that draws the frames.

// Our processes' turn at what libjack keeps in one place for every server
// of the user: client sockets named without their server, and the metadata
// store that each server wipes as it ends. Held until release or the
// object's end. A holder that does not let go within kTurnWaitMs is passed
// by, as if there were no turn: the first such wait says so in the log,
// and until the turn is taken again the later waits are short, so a stuck
// process holds the others up once.
class JackMachineTurn {
public:
    static constexpr int kTurnWaitMs = 3000;

    JackMachineTurn();
    ~JackMachineTurn() { release(); }
    JackMachineTurn(JackMachineTurn const&) = delete;
    JackMachineTurn& operator=(JackMachineTurn const&) = delete;

    bool isHeld() const { return held; }
    void release();

private:
    int fd = -1;
    bool held = false;
};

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

    // No callback reaches the owner once this returns; callbacks already
    // inside are waited for (a second at most).
    void shut();

private:
    std::atomic<void*> owner;
    std::atomic<int> inside{0};
};

// How long a close and an open are waited for before they are given up,
// and how long either holds the turn at most: a call that takes longer is
// stuck inside libjack, and the others' calls must not wait on it.
constexpr int kJackCloseWaitMs = 2000;
constexpr int kJackOpenWaitMs = 4000;
constexpr int kJackTurnHoldMs = 500;

// A client of the default server (never started for us), or null when
// there is no server, clients of a dead server are still open, the open was
// given up, or an open given up earlier has not come back from libjack (a
// libjack that hangs one open hangs the next). Without the server's socket
// libjack is not called at all.
jack_client_t* openJackClient(char const* name);

// Where libjack's own messages and our word on reaching the server go (one
// line each, error or information); the standard error stream until one is
// set. The lines of an attempt to open a client are passed on only when its
// outcome (no server, refused, open) differs from the attempt before, so a
// program that retries does not repeat them. Any thread may call the sink.
using JackMessageSink = void (*)(bool error, char const* line);
void setJackMessageSink(JackMessageSink sink);

// Closes a client that openJackClient gave (deactivating it first while
// its server lives), waiting at most kJackCloseWaitMs. The gate, when
// given, is the one its callbacks were set with; it is taken over: deleted
// once libjack is done with the client, shut when the close is given up.
// Once this returns no callback of the client reaches the gate's owner.
void closeJackClient(jack_client_t* client, JackCallbackGate* gate = nullptr);

// Called from a client's shutdown callback: only sets a flag.
void noteJackServerGone();

// True after a shutdown reached any of our clients, until all are closed:
// a client still held then must be closed, not used.
bool jackServerGone();

// Calls given up that libjack has not returned from yet. A process with
// any ends without running exit handlers, which may wait on them.
int jackCallsInLibjack();

} // namespace zr
