#pragma once

#include "zradevice/link_end_reports.h"
#include "zradevice/port_link_memory.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zr {

// Keeps the links of one client's ports with other programs' ports: those
// the user makes are remembered (by the other port's full name and its
// aliases) and made again whenever both ports are there, after a restart
// of the server or of the program, or when the other port comes later; a
// link the user undoes is forgotten. The program's own links (to the
// stream's device, a first MIDI source) go through here too, so that they
// are not taken for the user's. The server tells every link made or
// undone through the client's port connect callback, on a thread of its
// own; it is only copied there and read on the JACK call thread.
//
// A program that stops its engine (jack_deactivate) takes its links with
// it. jackd tells that as its ports going, and they come again at its
// jack_activate. PipeWire's JACK only undoes the links: the ports stay
// listed, and nothing is said when they run again. There a link made to a
// port that does not run is taken without being made, and made as the
// port runs again. So on PipeWire, an undo after which the other program
// holds no link at all is checked by linking again, kProbeDelayMs after
// it (a program that quits stops its engine and closes at once, and a link
// asked for as its port goes can cost PipeWire's libjack the client): a
// link the server makes in time is undone again (the user's undo stands);
// one it does not make waits for the other program's engine, and the link
// is kept. In time is by kProbeDecideMs after the undo, or later where the
// server is slow to answer the request: a busy server is as slow to make
// the link. All that only where PipeWire itself cannot be heard: where it
// can, its own word on the link decides (paused before it went: an engine
// stopped; taken away while both ran: undone), however late it comes.
class JackPortLinks {
public:
    JackPortLinks();
    ~JackPortLinks();
    JackPortLinks(JackPortLinks const&) = delete;
    JackPortLinks& operator=(JackPortLinks const&) = delete;

    PortLinkMemory& memory() { return kept; }
    PortLinkMemory const& memory() const { return kept; }

    // JACK call thread from here on.
    // The client whose ports are kept, set before it is activated. The
    // notices are made room for at the size of names its server reports.
    void attach(jack_client_t* client);
    // The client is closed: the notices not read yet are taken as they
    // came, then the undos that no word of their peer going followed are
    // settled as of the last word heard (the server's end, where it went).
    void detach();

    // The program's own link, as jack_connect answers (EEXIST: there already).
    int connect(jack_port_t* ours, std::string const& peer);
    void disconnect(jack_port_t* ours, std::string const& peer);
    void disconnectAll(jack_port_t* ours);
    // Makes the remembered links of `ours` whose other port is there now.
    void restore(jack_port_t* ours);
    // A MIDI input (null: none now) that is joined to the first other
    // program's source whenever nothing is remembered for it, nothing is
    // joined to it and no undo of its links counted: now, and whenever
    // ports come or go.
    void joinFirstSource(jack_port_t* input);
    // Reads the notices heard since the last time: the user's links are
    // remembered or undone, remembered peers that came kJoinDelayMs ago or
    // earlier are joined. True while peers wait for their turn: the caller
    // asks again soon.
    bool follow();

    // The program ends and follow() is called no more (any thread then):
    // reads the notices as they come until no undo of a remembered link is
    // left to count, kEndWaitMs at most, asking the server for nothing.
    void settleBeforeEnd();
    static constexpr int64_t kEndWaitMs = 2 * PortLinkMemory::kSettleMs;

    // Every decision goes by when the server's word came, not by when it
    // was read: the memory is asked about the time up to which all that
    // the server said has been read (any thread).
    int64_t heardUntilMs() const { return heardMs.load(); }
    // The server went away (any thread, its shutdown callback too): it
    // says nothing after now.
    void serverEnded();
    // Milliseconds on a steady clock, for the notices' times and every
    // wait here; tests replace it (null: the steady clock). Any thread.
    void setClock(int64_t (*nowMs)()) { clock.store(nowMs); }
    // Called (any thread) when the program should follow() again: PipeWire
    // said that a program's engine runs. Set before the first attach.
    void setWake(void (*wake)(void*), void* arg) {
        wakeFunction = wake;
        wakeArg = arg;
    }
    int64_t nowMs() const;
    // The sound server's word on the links that went, given instead of
    // PipeWire's (tests; null: PipeWire's where it keeps stopped ports).
    // Set before attach: the undos are then checked as on PipeWire.
    void setLinkEndReports(std::unique_ptr<LinkEndReports> given);
    // The notices heard so far, read or not (any thread): tests wait on it.
    uint64_t noticesHeard() const { return head.load(); }

    // A program that links its own ports as it starts (a recorder) is let
    // do so first: one that finds its link made already may give up.
    static constexpr int64_t kJoinDelayMs = 250;
    // How long a link the program made or undid waits for the server's
    // word of it at most: word of a port that went first is never given.
    static constexpr int64_t kExpectedWaitMs = 5000;
    // When an undo on PipeWire is checked, and by when the link made again
    // to tell must be made for the other program to be taken as running:
    // kProbeDecideMs after the undo at least, and kProbeRoundTrips times as
    // long as the server took to answer the request for it. One made later
    // is its engine running again. An engine that stops and runs again
    // within that time is taken for the user's undo.
    static constexpr int64_t kProbeDelayMs = 50;
    static constexpr int64_t kProbeDecideMs = 175;
    static constexpr int64_t kProbeRoundTrips = 4;
    // How long an undo waits for PipeWire's word on it before the link is
    // asked for again to tell (PipeWire's thread kept from running as long).
    static constexpr int64_t kReportWaitMs = 5000;

    // The client's notification thread (its port connect and port
    // registration callbacks): copies only, no allocation and no lock. A
    // port that goes is noted with its name.
    void heardLink(jack_port_id_t a, jack_port_id_t b, bool made);
    void heardPort(jack_port_id_t id, bool registered);

    static std::vector<std::string> namesOf(jack_port_t* port);

private:
    enum class Kind : uint8_t { Made, Undone, Registered, Unregistered };
    static constexpr size_t kSlots = 256;
    static constexpr size_t kNamesInNotice = 4; // ours, then the peer's full name and two aliases
    struct Notice {
        Kind kind = Kind::Made;
        jack_port_id_t peerId = 0;
        int64_t atMs = 0; // when it was heard
    };
    struct Expected {
        std::string port, peer;
        bool made = false;
        int64_t atMs = 0;
    };
    // A link of ours, by short name, with another port by full name.
    struct OurLink {
        std::string port, peer;
        bool operator==(OurLink const&) const = default;
    };
    // An undo on a server that keeps stopped ports, to be checked.
    struct Check {
        std::string port;
        std::vector<std::string> peer;
        int64_t heardMs = 0;
        jack_port_id_t peerId = 0;
    };
    // A link kept for a stopped engine, by the other port's id too: word of
    // that port going may come without its name.
    struct Awaited {
        OurLink link;
        jack_port_id_t peerId = 0;
    };
    // A link made again to tell, that the server has not made yet.
    struct Probe {
        Check undo;
        int64_t decideMs = 0;
    };

    char* nameIn(uint64_t slot, size_t which) { return &names[(slot % kSlots * kNamesInNotice + which) * nameBytes]; }
    bool takeExpected(std::string const& port, std::string const& peer, bool made);
    void forgetLinksTo(std::string const& peer);
    bool waitsToRun(std::string const& port) const;
    bool leftWithoutLinks(std::string const& port) const;
    void heardOf(OurLink const& link, bool made);
    void hearLinksAgain();
    bool clientHasLinks(std::string const& portName) const;
    void check(Check const& undo, int64_t nowMs);
    // What PipeWire said of the undo; NotHeard while its word may come.
    LinkEnd reportOn(Check const& undo, int64_t nowMs);
    void awaitEngine(Check const& undo, int64_t nowMs);
    void askForStoppedLinks();
    bool waits(OurLink const& link) const;
    void probe(Check const& undo);
    void undoAgain(Check const& undo, int64_t nowMs);
    void settleProbes(int64_t nowMs);
    void dropChecks();
    void take(uint64_t slot);
    // Reads what was heard by `nowMs`; true when ports came or went.
    bool takeHeard(int64_t nowMs);
    // False while a link waits for the word of its undo: asked again later.
    bool restoreTo(jack_port_id_t peerId);
    bool undoOnItsWay(std::string const& port, std::string const& peer = {}) const;
    void forgetHeardLinksTo(jack_port_id_t id);
    void restoreLinksOf(std::string const& port);
    void joinFirstSourceIfFree();
    std::string findPeer(jack_port_t* ours, std::vector<std::string> const& names) const;
    jack_port_t* ownPort(std::string const& shortName) const;
    // False when the ring is full: the notice is lost, and `lost` set.
    bool slotToWrite(uint64_t& slot);
    void written();

    PortLinkMemory kept;
    std::atomic<jack_client_t*> client{nullptr};
    std::vector<Expected> expected;
    bool checksStoppedPeers = false; // the server keeps the ports of a stopped engine
    std::unique_ptr<LinkEndReports> reports; // PipeWire's own word, where it is heard
    bool reportsGiven = false;               // by setLinkEndReports
    std::vector<Check> checks;
    std::vector<Probe> probing;
    std::vector<OurLink> waitingToRun; // taken by the server, made once the other port runs
    std::vector<OurLink> heardLinks;   // our ports' links as the notices read so far tell
    std::vector<Awaited> awaitingEngine; // asked for once PipeWire says the engine runs
    void (*wakeFunction)(void*) = nullptr;
    void* wakeArg = nullptr;
    std::vector<std::pair<jack_port_id_t, int64_t>> arriving; // peers that came, and when
    jack_port_t* firstSourceInput = nullptr;
    bool sourcesToFollow = false; // the first-source rule is to run once the ports keep still
    int64_t portsChangedMs = 0;
    std::array<Notice, kSlots> ring;
    // The ring's names, jack_port_name_size() bytes each: only attach
    // changes it, while no client calls in.
    std::vector<char> names;
    size_t nameBytes = 0;
    std::atomic<uint64_t> head{0}; // written by the notification thread
    std::atomic<uint64_t> tail{0}; // read by the JACK call thread
    std::atomic<bool> lost{false};  // a notice found the ring full
    std::atomic<int64_t (*)()> clock{nullptr};
    std::atomic<int64_t> heardMs{0};
    std::atomic<int64_t> endedMs{0}; // when the server went away, 0 while it runs
    bool listensOnly = false;        // the client closes or the program ends: nothing is asked of the server
};

} // namespace zr
