#pragma once

#include <functional>

namespace zr {

// libjack is not safe when two threads of a process open or close clients
// at once: it hangs or crashes. Every libjack call of the process other
// than those inside a client's own callbacks is therefore made on one
// thread, "zr-jack-call", one call after the other in the order asked for.
// A call is waited for however long libjack takes; what is asked for after
// it waits its turn. The thread that draws the frames must not ask.

// Runs `call` on the JACK call thread once every call asked for before it
// has ended, and waits until it has ended. On the JACK call thread itself
// it runs at once. After `slowMs` (when positive) `onSlow` runs once on the
// waiting thread while the call goes on; it must not call libjack.
void runJackCall(std::function<void()> const& call, int slowMs = 0, std::function<void()> const& onSlow = {});

// As runJackCall, for a call that owns everything it uses: the wait ends
// after `waitMs` even if the call has not, and the call then goes on
// alone. True when it ended within the wait.
bool runJackCallWithin(std::function<void()> call, int waitMs);

// True on the JACK call thread.
bool onJackCallThread();

// From inside a call on the JACK call thread (elsewhere it does nothing):
// should that call still be under way `ms` from now, a thread that waits
// for the JACK call thread runs `onLate` then, once, whichever call it
// waits for. A call made inside another one has no waiter of its own, so
// this reaches the outer call's. `onLate` must neither block nor call
// libjack. The next request (null: none) or the call's end replaces it.
void whenJackCallRunsLate(int ms, void (*onLate)());

// A call that has been inside libjack this long is taken to never come back.
constexpr int kJackNotAnsweringMs = 8000;

// True while the call under way has lasted kJackNotAnsweringMs or longer
// (any thread; never waits).
bool jackNotAnswering();

// Names the libjack function that the JACK call thread goes into, for the
// word on a call that does not come back; the name before it is back once
// the object ends. `name` must outlive the process (a literal).
class JackCallName {
public:
    explicit JackCallName(char const* name);
    ~JackCallName();
    JackCallName(JackCallName const&) = delete;
    JackCallName& operator=(JackCallName const&) = delete;

private:
    char const* before;
};

// The call under way has not come back for kJackNotAnsweringMs: a thread
// of ours that waits for the JACK call thread passes the line naming the
// libjack function on (to the line pass below), once a call, and then runs
// `wake` (when set), so that a frame comes to show it; `wake` runs again if
// that call comes back after all. `wake` must not block; any thread may
// set it.
void setJackNotAnsweringWake(void (*wake)());

// Calls asked for that have not ended yet, the one under way included.
int jackCallsUnfinished();

// Where lines that libjack hands over on threads of its own go: they are
// kept in a fixed buffer and passed on later by the JACK call thread.
// `pass` runs there, and on a thread that waits for it (the line on a call
// that does not come back); any thread may set it.
void setJackLinePass(void (*pass)(bool error, char const* line));

// Keeps a line for the JACK call thread to pass on: no allocation, no lock,
// no stream (a libjack thread may call it). A line that finds the buffer
// full is dropped.
void keepJackLine(bool error, char const* line);

} // namespace zr
