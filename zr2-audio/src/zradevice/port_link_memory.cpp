/*
 * Keeps the list of links and decides by elapsed time when an undo becomes a lasting choice. An
 * entry marked undone stays until forgottenAt() says its undo counts; dropForgotten then moves its
 * effect into the port lists and the change count, and erases it. The const reads cannot drop
 * entries, so they work out the effect of counted undos that are still listed. The mutex is taken
 * in the public methods, and the private helpers expect it held.
 */
#include "zradevice/port_link_memory.h"

#include <algorithm>

namespace zr {

namespace {

bool holds(std::vector<std::string> const& names, std::string const& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Empty names match nothing, and `skip` must not exceed the size of `names`.
bool shares(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to,
            std::vector<std::string> const& names, size_t skip) {
    for (auto it = from; it != to; ++it)
        if (!it->empty() && std::find(names.begin() + long(skip), names.end(), *it) != names.end()) return true;
    return false;
}

} // namespace

std::vector<PortLink> linksOfClient(std::vector<ClientLinks> const& saved, std::string const& client) {
    for (ClientLinks const& c : saved)
        if (c.client == client) return c.links;
    return {};
}

bool isSamePeer(std::vector<std::string> const& remembered, std::vector<std::string> const& seen) {
    if (remembered.empty() || seen.empty()) return false;
    // Index 0 is the full name, so both sides start at 1. Remembered {"system:midi_capture_2",
    // "CardA"} matches seen {"system:midi_capture_1", "CardA"} but not {"system:midi_capture_2",
    // "CardB"}.
    if (remembered.size() > 1 && seen.size() > 1) return shares(seen.begin() + 1, seen.end(), remembered, 1);
    return shares(seen.begin(), seen.end(), remembered, 0);
}

std::vector<PortLinkMemory::Entry>::iterator PortLinkMemory::find(std::string const& port,
                                                                  std::vector<std::string> const& peer) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](Entry const& e) { return e.link.port == port && isSamePeer(e.link.peer, peer); });
}

// An undo that counted is taken out for good, so that nothing that
// follows (word of its peer going, the client's close) brings it back. The
// change it made stays in the count.
void PortLinkMemory::dropForgotten(int64_t nowMs) {
    // Adds what changes() already counted for these entries, so its total does not jump when they
    // are erased. If the user's last link on a port is undone at 1000 ms, that total is 2 higher
    // from 1500 ms on, before and after the drop.
    for (Entry const& e : entries) {
        if (!e.forgottenAt(nowMs)) continue;
        if (e.userMade) changeCount.fetch_add(1);
        if (!holds(declinedPorts, e.link.port)) declinedPorts.push_back(e.link.port);
        if (e.lastLink) keepEmptied(e.link.port);
    }
    std::erase_if(entries, [&](Entry const& e) { return e.forgottenAt(nowMs); });
}

void PortLinkMemory::keepEmptied(std::string const& port) {
    if (holds(emptiedPorts, port)) return;
    emptiedPorts.push_back(port);
    changeCount.fetch_add(1);
}

// The ports whose last link's undo counted by `nowMs` and that are not
// kept as emptied yet: dropForgotten keeps them at its next call.
std::vector<std::string> PortLinkMemory::emptiedBy(int64_t nowMs) const {
    std::vector<std::string> ports;
    for (Entry const& e : entries)
        if (e.lastLink && e.forgottenAt(nowMs) && !holds(emptiedPorts, e.link.port) && !holds(ports, e.link.port))
            ports.push_back(e.link.port);
    return ports;
}

std::vector<PortLink> PortLinkMemory::links(int64_t nowMs) const {
    std::lock_guard lock(mutex);
    std::vector<PortLink> kept;
    // An undone link is still listed while it settles, so a save in that time does not lose it.
    for (Entry const& e : entries)
        if (e.userMade && !e.forgottenAt(nowMs)) kept.push_back(e.link);
    for (std::string const& port : emptiedPorts) kept.push_back({port, {}});
    for (std::string const& port : emptiedBy(nowMs)) kept.push_back({port, {}});
    return kept;
}

uint64_t PortLinkMemory::changes(int64_t nowMs) const {
    std::lock_guard lock(mutex);
    uint64_t const forgotten = uint64_t(std::count_if(
        entries.begin(), entries.end(), [&](Entry const& e) { return e.userMade && e.forgottenAt(nowMs); }));
    return changeCount.load() + forgotten + emptiedBy(nowMs).size();
}

bool PortLinkMemory::settling(int64_t nowMs) const {
    std::lock_guard lock(mutex);
    return std::any_of(entries.begin(), entries.end(),
                       [&](Entry const& e) { return e.userMade && e.undone && !e.forgottenAt(nowMs); });
}

void PortLinkMemory::setLinks(std::vector<PortLink> links) {
    std::lock_guard lock(mutex);
    entries.clear();
    declinedPorts.clear();
    emptiedPorts.clear();
    for (PortLink& link : links) {
        if (link.port.empty()) continue;
        if (link.leftEmpty()) {
            if (!holds(emptiedPorts, link.port)) emptiedPorts.push_back(link.port);
        } else {
            entries.push_back({std::move(link)});
        }
    }
    changeCount.fetch_add(1);
}

void PortLinkMemory::made(PortLink const& link, int64_t nowMs) {
    if (link.port.empty() || link.peer.empty() || link.peer[0].empty()) return;
    std::lock_guard lock(mutex);
    dropForgotten(nowMs);
    // The port was not left empty by the undos before this link, whenever
    // they come to count.
    for (Entry& e : entries)
        if (e.link.port == link.port) e.lastLink = false;
    auto it = find(link.port, link.peer);
    // A known link is overwritten in place: it keeps its position, takes the new names, and loses
    // its undone mark and deadline. An entry kept for its undo alone becomes the user's.
    if (it == entries.end()) entries.push_back({link});
    else *it = {link};
    std::erase(emptiedPorts, link.port);
    changeCount.fetch_add(1);
}

void PortLinkMemory::undone(std::string const& port, std::vector<std::string> const& peer, uint32_t peerId,
                            int64_t nowMs, bool lastLink) {
    if (port.empty() || peer.empty()) return;
    std::lock_guard lock(mutex);
    dropForgotten(nowMs);
    auto it = find(port, peer);
    if (it == entries.end()) {
        // Entered as not the user's, so that its undo can settle and decline the port while
        // links() leaves it out.
        entries.push_back({{port, peer}, false});
        it = entries.end() - 1;
    } else if (it->undone) {
        // A repeated report keeps the first one's time, peer id and lastLink.
        return;
    }
    it->undone = true;
    it->lastLink = lastLink;
    it->peerId = peerId;
    it->undoneAtMs = nowMs;
    it->answerByMs = 0;
    if (it->userMade) changeCount.fetch_add(1);
}

void PortLinkMemory::peerGone(uint32_t peerId, int64_t nowMs) {
    std::lock_guard lock(mutex);
    dropForgotten(nowMs);
    // Entries not made by the user go, while the user's become plain links again. A link undone at
    // 1000 ms is saved by its peer going at 1400 ms; at 1500 ms dropForgotten has already taken
    // it.
    std::erase_if(entries, [&](Entry const& e) { return e.undone && e.peerId == peerId && !e.userMade; });
    for (Entry& e : entries)
        if (e.undone && e.peerId == peerId) e.undone = false;
}

void PortLinkMemory::awaitAnswer(std::string const& port, std::vector<std::string> const& peer, int64_t decideMs) {
    std::lock_guard lock(mutex);
    auto it = find(port, peer);
    // Undone at 1000 ms with an answer due by 3000 ms, the link is forgotten from 3500 ms on if
    // nothing answers first.
    if (it != entries.end() && it->undone) it->answerByMs = decideMs;
}

void PortLinkMemory::awaitCheck(std::string const& port, std::vector<std::string> const& peer) {
    // The mark lies so far ahead that nowMs minus it stays negative, which keeps forgottenAt
    // false. awaitAnswer takes the mutex, so it must not be held here.
    awaitAnswer(port, peer, Entry::kCheckPending);
}

void PortLinkMemory::checked(std::string const& port, std::vector<std::string> const& peer) {
    std::lock_guard lock(mutex);
    auto it = find(port, peer);
    // A real deadline set by awaitAnswer is left alone. The undo's own time still runs from
    // undoneAtMs, so it may count at once.
    if (it != entries.end() && it->answerByMs == Entry::kCheckPending) it->answerByMs = 0;
}

void PortLinkMemory::peerStopped(std::string const& port, std::vector<std::string> const& peer, int64_t nowMs) {
    std::lock_guard lock(mutex);
    dropForgotten(nowMs);
    auto it = find(port, peer);
    if (it == entries.end() || !it->undone) return;
    if (!it->userMade) entries.erase(it);
    else it->undone = false;
}

void PortLinkMemory::undoStands(std::string const& port, std::vector<std::string> const& peer, int64_t nowMs) {
    std::lock_guard lock(mutex);
    dropForgotten(nowMs);
    auto it = find(port, peer);
    if (it == entries.end() || !it->undone) return;
    // Backdated to the settling limit: at 1200 ms it becomes 700, which forgottenAt accepts. The
    // deadline must be cleared too, or it could still hold the undo open.
    it->undoneAtMs = nowMs - kSettleMs;
    it->answerByMs = 0;
    dropForgotten(nowMs);
}

void PortLinkMemory::settle(int64_t nowMs) {
    std::lock_guard lock(mutex);
    dropForgotten(nowMs);
    // Undone too lately to tell: kept.
    std::erase_if(entries, [](Entry const& e) { return e.undone && !e.userMade; });
    // An open undo is lifted here even if an answer on it is still due.
    for (Entry& e : entries) e.undone = false;
}

std::vector<PortLink> PortLinkMemory::linksOf(std::string const& port) const {
    std::lock_guard lock(mutex);
    std::vector<PortLink> found;
    // Skips an undone link from the moment of its undo, unlike links(), so it is not restored
    // while it settles.
    for (Entry const& e : entries)
        if ((port.empty() || e.link.port == port) && e.userMade && !e.undone) found.push_back(e.link);
    return found;
}

bool PortLinkMemory::declined(std::string const& port, int64_t nowMs) const {
    std::lock_guard lock(mutex);
    if (holds(declinedPorts, port) || holds(emptiedPorts, port)) return true;
    return std::any_of(entries.begin(), entries.end(),
                       [&](Entry const& e) { return e.link.port == port && e.forgottenAt(nowMs); });
}

bool PortLinkMemory::settlingFor(std::string const& port, int64_t nowMs, std::vector<std::string> const& peer) const {
    std::lock_guard lock(mutex);
    // Unlike settling(), this takes in undos of links the user did not make.
    return std::any_of(entries.begin(), entries.end(), [&](Entry const& e) {
        return e.link.port == port && e.undone && !e.forgottenAt(nowMs) && (peer.empty() || isSamePeer(e.link.peer, peer));
    });
}

} // namespace zr
