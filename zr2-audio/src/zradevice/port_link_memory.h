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
// aliases. Without names, it stands for the user's choice to leave the
// port without links: the user undid its last one.
struct PortLink {
    std::string port;
    std::vector<std::string> peer;
    bool leftEmpty() const { return peer.empty(); }
    bool operator==(PortLink const&) const = default;
};

// The links of the ports of one client name: each copy of a program
// keeps its own under the name it runs under.
struct ClientLinks {
    std::string client;
    std::vector<PortLink> links;
    bool operator==(ClientLinks const&) const = default;
};
// The links of `client` among `saved` (none when it has no record).
std::vector<PortLink> linksOfClient(std::vector<ClientLinks> const& saved, std::string const& client);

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
// counts the same way: the user then tends that port alone. An undo that
// left our port without any link is remembered as the user's choice to
// leave it so (links() gives it as a link without names), until the user
// links that port again.
// Any thread; `nowMs` is a steady clock's.
class PortLinkMemory {
public:
    static constexpr int64_t kSettleMs = 500;

    // The links to save, with the ports the user left empty.
    std::vector<PortLink> links(int64_t nowMs) const;
    void setLinks(std::vector<PortLink> links);
    // Changes with every link remembered or forgotten, an undone one too
    // once it counts.
    uint64_t changes(int64_t nowMs) const;
    // True while an undone link the user made does not count yet.
    bool settling(int64_t nowMs) const;

    // The user made the link (again): remembered under the names seen now.
    void made(PortLink const& link, int64_t nowMs);
    // Someone else undid a link with the port of id `peerId`; `lastLink`:
    // our port was left without any.
    void undone(std::string const& port, std::vector<std::string> const& peer, uint32_t peerId, int64_t nowMs,
                bool lastLink = false);
    // An undo still settling that the server is asked about: it waits for
    // the answer due by `decideMs`, however late that is.
    void awaitAnswer(std::string const& port, std::vector<std::string> const& peer, int64_t decideMs);
    // An undo the program is still to ask the server about stays open until
    // it asks, however late that is (a busy machine); checked() lets it
    // settle by its own time again, where no question is asked after all.
    void awaitCheck(std::string const& port, std::vector<std::string> const& peer);
    void checked(std::string const& port, std::vector<std::string> const& peer);
    // What the server showed of an undo still settling: the other program
    // stopped its engine (the link is kept, as for a peer gone), or it runs
    // on (the undo counts at once).
    void peerStopped(std::string const& port, std::vector<std::string> const& peer, int64_t nowMs);
    void undoStands(std::string const& port, std::vector<std::string> const& peer, int64_t nowMs);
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
    // links were set, or the user left it empty.
    bool declined(std::string const& port, int64_t nowMs) const;
    // Whether an undo of a link of `port` (with `peer`, where given), the
    // user's or not, is still to be told apart from its peer going.
    bool settlingFor(std::string const& port, int64_t nowMs, std::vector<std::string> const& peer = {}) const;

private:
    struct Entry {
        PortLink link;
        bool userMade = true; // else kept only while its undo settles
        bool undone = false;
        bool lastLink = false; // its undo left our port without links
        uint32_t peerId = 0;
        int64_t undoneAtMs = 0;
        // The server's answer on it is due by then (0: none asked for); an
        // answer lost on the way lets it count half a second later.
        int64_t answerByMs = 0;
        static constexpr int64_t kCheckPending = INT64_MAX / 4;
        bool forgottenAt(int64_t nowMs) const {
            return undone && nowMs - undoneAtMs >= kSettleMs && (answerByMs == 0 || nowMs - answerByMs >= kSettleMs);
        }
    };
    std::vector<Entry>::iterator find(std::string const& port, std::vector<std::string> const& peer);
    void dropForgotten(int64_t nowMs);
    void keepEmptied(std::string const& port);
    std::vector<std::string> emptiedBy(int64_t nowMs) const;

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::string> declinedPorts;
    std::vector<std::string> emptiedPorts; // saved: the user left them without links
    std::atomic<uint64_t> changeCount{0};
};

} // namespace zr
