#include "zradevice/port_link_memory.h"

#include <algorithm>

namespace zr {

namespace {

bool shares(std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to,
            std::vector<std::string> const& names, size_t skip) {
    for (auto it = from; it != to; ++it)
        if (!it->empty() && std::find(names.begin() + long(skip), names.end(), *it) != names.end()) return true;
    return false;
}

} // namespace

bool isSamePeer(std::vector<std::string> const& remembered, std::vector<std::string> const& seen) {
    if (remembered.empty() || seen.empty()) return false;
    if (remembered.size() > 1 && seen.size() > 1) return shares(seen.begin() + 1, seen.end(), remembered, 1);
    return shares(seen.begin(), seen.end(), remembered, 0);
}

std::vector<PortLinkMemory::Entry>::iterator PortLinkMemory::find(std::string const& port,
                                                                  std::vector<std::string> const& peer) {
    return std::find_if(entries.begin(), entries.end(),
                        [&](Entry const& e) { return e.link.port == port && isSamePeer(e.link.peer, peer); });
}

std::vector<PortLink> PortLinkMemory::links(int64_t nowMs) const {
    std::lock_guard lock(mutex);
    std::vector<PortLink> kept;
    for (Entry const& e : entries)
        if (!e.forgottenAt(nowMs)) kept.push_back(e.link);
    return kept;
}

uint64_t PortLinkMemory::changes(int64_t nowMs) const {
    std::lock_guard lock(mutex);
    uint64_t const forgotten = uint64_t(std::count_if(entries.begin(), entries.end(),
                                                      [&](Entry const& e) { return e.forgottenAt(nowMs); }));
    return changeCount.load() + forgotten;
}

bool PortLinkMemory::settling(int64_t nowMs) const {
    std::lock_guard lock(mutex);
    return std::any_of(entries.begin(), entries.end(),
                       [&](Entry const& e) { return e.undone && !e.forgottenAt(nowMs); });
}

void PortLinkMemory::setLinks(std::vector<PortLink> links) {
    std::lock_guard lock(mutex);
    entries.clear();
    for (PortLink& link : links)
        if (!link.port.empty() && !link.peer.empty()) entries.push_back({std::move(link)});
    changeCount.fetch_add(1);
}

void PortLinkMemory::made(PortLink const& link) {
    if (link.port.empty() || link.peer.empty() || link.peer[0].empty()) return;
    std::lock_guard lock(mutex);
    auto it = find(link.port, link.peer);
    if (it == entries.end()) {
        entries.push_back({link});
    } else {
        it->link = link;
        it->undone = false;
    }
    changeCount.fetch_add(1);
}

void PortLinkMemory::undone(std::string const& port, std::vector<std::string> const& peer, uint32_t peerId,
                            int64_t nowMs) {
    std::lock_guard lock(mutex);
    auto it = find(port, peer);
    if (it == entries.end() || it->undone) return;
    it->undone = true;
    it->peerId = peerId;
    it->undoneAtMs = nowMs;
    changeCount.fetch_add(1);
}

void PortLinkMemory::peerGone(uint32_t peerId) {
    std::lock_guard lock(mutex);
    for (Entry& e : entries)
        if (e.undone && e.peerId == peerId) e.undone = false;
}

void PortLinkMemory::settle(int64_t nowMs) {
    std::lock_guard lock(mutex);
    // Undone too lately to tell: kept.
    size_t const before = entries.size();
    std::erase_if(entries, [&](Entry const& e) { return e.forgottenAt(nowMs); });
    for (Entry& e : entries) e.undone = false;
    if (entries.size() != before) changeCount.fetch_add(1);
}

std::vector<PortLink> PortLinkMemory::linksOf(std::string const& port) const {
    std::lock_guard lock(mutex);
    std::vector<PortLink> found;
    for (Entry const& e : entries)
        if ((port.empty() || e.link.port == port) && !e.undone) found.push_back(e.link);
    return found;
}

} // namespace zr
