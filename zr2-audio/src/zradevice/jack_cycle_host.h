#pragma once

#include <jack/jack.h>

#include <cstdint>

namespace zr {

// Work that runs inside another's JACK client, on that client's process
// thread, around the stream's block: a MIDI device on the audio's server
// reads its input before the block and writes its output after it, so a
// note read in a period is played in that period's block, whatever order
// the server runs the other clients in. Neither call may block, lock or
// allocate.
class JackPortLinks;

class JackCycleGuest {
public:
    virtual void cycleBegins(jack_nframes_t frames) = 0;
    virtual void cycleEnds(jack_nframes_t frames) = 0;

protected:
    ~JackCycleGuest() = default;
};

// The audio driver's JACK client as a MIDI device shares it: MIDI ports of
// its own on that client, and one guest in its cycle. The client, and so
// the ports, last until the server goes away; the host outlives its guest.
class JackCycleHost {
public:
    // The caller's thread, before a JACK call that asks for the client: a
    // client of a server that went away is closed here, where a close that
    // hangs in libjack cannot keep our programs' turn.
    virtual void releaseDeadClient() = 0;
    // JACK call thread. The audio client, opened first if need be (the
    // server never started for it), or null when there is none.
    virtual jack_client_t* cycleClient() = 0;
    // JACK call thread. The client's MIDI port of that name and direction,
    // registered on the first ask and kept with the client: jackd may hand
    // a port registered after an unregistered one that port's connections.
    // Null when there is no client or the server refused the port.
    virtual jack_port_t* midiPort(char const* name, bool input) = 0;
    // Changes whenever the client is given up: a guest of an older client
    // has lost its ports. Any thread.
    virtual uint64_t clientSerial() const = 0;
    // The guest called from the next cycle on, in place of any other. Once
    // this returns, a guest set before is no longer inside a call, unless
    // this is asked from that very call. Any thread.
    virtual void setCycleGuest(JackCycleGuest* guest) = 0;
    // No longer calls `guest`, if it is still the one set; returns as
    // setCycleGuest does.
    virtual void dropCycleGuest(JackCycleGuest* guest) = 0;
    // JACK call thread. What the client's ports are linked to: the guest's
    // own links go through it, and the user's are remembered there.
    virtual JackPortLinks& portLinks() = 0;

protected:
    ~JackCycleHost() = default;
};

} // namespace zr
