#pragma once

#include <memory>
#include <string>

namespace zr {

// Why a link between one of our ports and another program's went, as the
// sound server itself tells it.
enum class LinkEnd {
    NotHeard,    // the server's word of it has not come yet
    Unknown,     // the server cannot say (it does not know the ports)
    PeerStopped, // a program's engine stopped: the link was paused first
    Undone,      // taken away while both ends ran: someone undid it
};

// Reports of a sound server beside JACK, read from the JACK call thread
// while the server's own thread fills them.
class LinkEndReports {
public:
    virtual ~LinkEndReports() = default;
    // False once the server cannot be heard (never reached, or gone).
    virtual bool available() const = 0;
    // Why the link of the ports of full names `ours` and `peer` went last;
    // a report is given once, and older ones on the pair go with it.
    virtual LinkEnd takeLinkEnd(std::string const& ours, std::string const& peer) = 0;
    // Whether the program of the port of full name `port` runs its engine.
    virtual bool runs(std::string const& port) const = 0;
};

// The reports of the PipeWire that the process reaches by default (the one
// PipeWire's libjack serves), or null where none answers. `wake(arg)` is
// called on PipeWire's thread whenever a program's engine starts to run.
std::unique_ptr<LinkEndReports> openPipeWireLinkReports(void (*wake)(void*), void* arg);

} // namespace zr
