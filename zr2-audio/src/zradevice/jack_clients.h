#pragma once

#include <jack/jack.h>

namespace zr {

// Every JACK client of the process opens and closes here. Once libjack has
// seen its server die, the next jack_client_open frees every client the
// process still holds, behind their owners' backs. So after any of our
// clients learnt that the server went away, no client opens until all of
// them have been closed. libjack marks the server dead a moment before it
// calls the shutdown callback; an open from another thread in that moment
// is not caught here. Opens and closes also take turns with our other
// processes: libjack's client sockets are named without their server.

// Our processes' turn at what libjack keeps in one place for every server
// of the user: client sockets named without their server, and the metadata
// store that each server wipes as it ends. Held for the object's life; a
// holder stuck for about ten seconds is passed by, as if there were no turn.
class JackMachineTurn {
public:
    JackMachineTurn();
    ~JackMachineTurn();
    JackMachineTurn(JackMachineTurn const&) = delete;
    JackMachineTurn& operator=(JackMachineTurn const&) = delete;

private:
    int fd = -1;
    bool held = false;
};

// A client of the default server (never started for us), or null when
// there is no server or clients of a dead server are still open. Without
// the server's socket libjack is not called at all.
jack_client_t* openJackClient(char const* name);

// Where libjack's own messages and our word on reaching the server go (one
// line each, error or information); the standard error stream until one is
// set. The lines of an attempt to open a client are passed on only when its
// outcome (no server, refused, open) differs from the attempt before, so a
// program that retries does not repeat them. Any thread may call the sink.
using JackMessageSink = void (*)(bool error, char const* line);
void setJackMessageSink(JackMessageSink sink);

// Closes a client that openJackClient gave.
void closeJackClient(jack_client_t* client);

// Called from a client's shutdown callback: only sets a flag.
void noteJackServerGone();

// True after a shutdown reached any of our clients, until all are closed:
// a client still held then must be closed, not used.
bool jackServerGone();

} // namespace zr
