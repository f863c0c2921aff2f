#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zr {

// A connection between one of our ports and another program's that the
// user made: our port's short name ("midi_in", "out_1") and the other
// port's names as the server gave them, its full name first, then its
// aliases.
struct PortLink {
    std::string port;
    std::vector<std::string> peer;
    bool operator==(PortLink const&) const = default;
};

// Whether a port of the names `seen` (full name first, then aliases) is the
// port `remembered` names. Where both have aliases, the aliases decide:
// jackd names sound card ports by the order the cards came up in
// ("system:midi_capture_2"), their aliases by the cards' own names.
bool isSamePeer(std::vector<std::string> const& remembered, std::vector<std::string> const& seen);

// The links the user made, in the order they were made, and what became of
// them while the program runs. A link the user undid is not forgotten at
// once: the server undoes the links of a program that goes away just
// before it tells that its ports went, and such a link is kept. The undo
// counts once kSettleMs passed without word of the peer going, and from
// then on it stays counted: only a link made again comes back.
// An undo of a link the user never made (one the program made, say)
// counts the same way: the user then tends that port alone.
// Any thread; `nowMs` is a steady clock's.
class PortLinkMemory {
public:
    static constexpr int64_t kSettleMs = 500;

    std::vector<PortLink> links(int64_t nowMs) const;
    void setLinks(std::vector<PortLink> links);
    // Changes with every link remembered or forgotten, an undone one too
    // once it counts.
    uint64_t changes(int64_t nowMs) const;
    // True while an undone link the user made does not count yet.
    bool settling(int64_t nowMs) const;

    // The user made the link (again): remembered under the names seen now.
    void made(PortLink const& link, int64_t nowMs);
    // Someone else undid a link with the port of id `peerId`.
    void undone(std::string const& port, std::vector<std::string> const& peer, uint32_t peerId, int64_t nowMs);
    // The port of that id went away: the links undone with it less than
    // kSettleMs before stay.
    void peerGone(uint32_t peerId, int64_t nowMs);
    // The links undone that no word of their peer going followed are
    // forgotten now (the client is closed: ids mean nothing after it).
    void settle(int64_t nowMs);

    // The links of our port `port` (short name; empty: of every port) to
    // restore: those remembered and not undone lately.
    std::vector<PortLink> linksOf(std::string const& port) const;
    bool remembers(std::string const& port) const { return !linksOf(port).empty(); }
    // Whether an undo of a link of our port `port` counted since the
    // links were set.
    bool declined(std::string const& port, int64_t nowMs) const;

private:
    struct Entry {
        PortLink link;
        bool userMade = true; // else kept only while its undo settles
        bool undone = false;
        uint32_t peerId = 0;
        int64_t undoneAtMs = 0;
        bool forgottenAt(int64_t nowMs) const { return undone && nowMs - undoneAtMs >= kSettleMs; }
    };
    std::vector<Entry>::iterator find(std::string const& port, std::vector<std::string> const& peer);
    void dropForgotten(int64_t nowMs);

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::string> declinedPorts;
    std::atomic<uint64_t> changeCount{0};
};

} // namespace zr
