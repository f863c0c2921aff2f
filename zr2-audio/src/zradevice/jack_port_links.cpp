#include "zradevice/jack_port_links.h"

#include "zradevice/jack_call_thread.h"
#include "zradevice/jack_clients.h"
#include "zradevice/jack_midi_sources.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace zr {

namespace {

int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void copyName(char* to, size_t size, char const* from) { std::snprintf(to, size, "%s", from ? from : ""); }

std::string clientPart(std::string const& portName) { return portName.substr(0, portName.find(':')); }

} // namespace

JackPortLinks::JackPortLinks() = default;
JackPortLinks::~JackPortLinks() = default;

int64_t JackPortLinks::nowMs() const {
    int64_t (*now)() = clock.load();
    return now ? now() : steadyMs();
}

void JackPortLinks::serverEnded() {
    int64_t none = 0;
    endedMs.compare_exchange_strong(none, nowMs());
}

std::vector<std::string> JackPortLinks::namesOf(jack_port_t* port) {
    std::vector<std::string> names{jack_port_name(port)};
    size_t const size = size_t(std::max(jack_port_name_size(), 1));
    std::vector<char> first(size), second(size);
    char* aliases[2] = {first.data(), second.data()};
    int const count = jack_port_get_aliases(port, aliases);
    for (int i = 0; i < count && i < 2; ++i)
        if (aliases[i][0] != 0) names.emplace_back(aliases[i]);
    return names;
}

void JackPortLinks::attach(jack_client_t* c) {
    tail.store(head.load());
    expected.clear();
    dropChecks();
    probing.clear();
    waitingToRun.clear();
    heardLinks.clear();
    awaitingEngine.clear();
    checksStoppedPeers = reportsGiven || libjackKeepsStoppedPorts();
    if (checksStoppedPeers && !reportsGiven && (!reports || !reports->available()))
        reports = openPipeWireLinkReports(wakeFunction, wakeArg);
    sourcesToFollow = false;
    listensOnly = false;
    lost.store(false);
    endedMs.store(0);
    heardMs.store(nowMs());
    firstSourceInput = nullptr;
    nameBytes = size_t(std::max(jack_port_name_size(), 1));
    names.assign(kSlots * kNamesInNotice * nameBytes, 0);
    client.store(c);
}

void JackPortLinks::setLinkEndReports(std::unique_ptr<LinkEndReports> given) {
    reports = std::move(given);
    reportsGiven = reports != nullptr;
}

void JackPortLinks::detach() {
    if (client.load()) {
        listensOnly = true;
        int64_t const before = heardMs.load();
        int64_t const now = nowMs();
        takeHeard(now);
        int64_t const ended = endedMs.load();
        heardMs.store(ended > 0 ? std::max(before, std::min(ended, now)) : now);
    }
    client.store(nullptr);
    expected.clear();
    dropChecks();
    probing.clear();
    waitingToRun.clear();
    heardLinks.clear();
    awaitingEngine.clear();
    firstSourceInput = nullptr;
    arriving.clear();
    tail.store(head.load());
    kept.settle(heardMs.load());
}

int JackPortLinks::connect(jack_port_t* ours, std::string const& peer) {
    jack_client_t* c = client.load();
    if (!c || !ours) return -1;
    JackCallName named("jack_connect");
    bool const input = (jack_port_flags(ours) & JackPortIsInput) != 0;
    int const answer = input ? jack_connect(c, peer.c_str(), jack_port_name(ours))
                             : jack_connect(c, jack_port_name(ours), peer.c_str());
    if (answer == 0) expected.push_back({jack_port_short_name(ours), peer, true, nowMs()});
    return answer;
}

void JackPortLinks::disconnect(jack_port_t* ours, std::string const& peer) {
    jack_client_t* c = client.load();
    if (!c || !ours) return;
    JackCallName named("jack_disconnect");
    bool const input = (jack_port_flags(ours) & JackPortIsInput) != 0;
    int const answer = input ? jack_disconnect(c, peer.c_str(), jack_port_name(ours))
                             : jack_disconnect(c, jack_port_name(ours), peer.c_str());
    if (answer == 0) expected.push_back({jack_port_short_name(ours), peer, false, nowMs()});
}

void JackPortLinks::disconnectAll(jack_port_t* ours) {
    jack_client_t* c = client.load();
    if (!c || !ours) return;
    char const** peers = jack_port_get_all_connections(c, ours);
    for (size_t i = 0; peers && peers[i]; ++i) disconnect(ours, peers[i]);
    if (peers) jack_free(peers);
}

jack_port_t* JackPortLinks::ownPort(std::string const& shortName) const {
    jack_client_t* c = client.load();
    if (!c) return nullptr;
    std::string const full = std::string(jack_get_client_name(c)) + ":" + shortName;
    jack_port_t* port = jack_port_by_name(c, full.c_str());
    return port && jack_port_is_mine(c, port) ? port : nullptr;
}

// A port of the other direction and our type with those names; the one
// of the remembered full name comes first.
std::string JackPortLinks::findPeer(jack_port_t* ours, std::vector<std::string> const& names) const {
    jack_client_t* c = client.load();
    auto suits = [&](jack_port_t* port) {
        return port && !jack_port_is_mine(c, port) && isSamePeer(names, namesOf(port)) &&
               std::strcmp(jack_port_type(port), jack_port_type(ours)) == 0 &&
               ((jack_port_flags(port) ^ jack_port_flags(ours)) & JackPortIsInput) != 0;
    };
    if (jack_port_t* named = jack_port_by_name(c, names[0].c_str()); suits(named)) return jack_port_name(named);
    unsigned long const wanted = (jack_port_flags(ours) & JackPortIsInput) ? JackPortIsOutput : JackPortIsInput;
    JackCallName listing("jack_get_ports");
    char const** ports = jack_get_ports(c, nullptr, jack_port_type(ours), wanted);
    std::string found;
    for (size_t i = 0; ports && ports[i] && found.empty(); ++i)
        if (suits(jack_port_by_name(c, ports[i]))) found = ports[i];
    if (ports) jack_free(ports);
    return found;
}

void JackPortLinks::restore(jack_port_t* ours) {
    if (client.load() && ours) restoreLinksOf(jack_port_short_name(ours));
}

// The remembered links of our port `port` (empty: of every port) whose
// other port is there now.
void JackPortLinks::restoreLinksOf(std::string const& port) {
    for (PortLink const& link : kept.linksOf(port)) {
        jack_port_t* ours = ownPort(link.port);
        std::string const peer = ours ? findPeer(ours, link.peer) : std::string();
        if (!peer.empty() && !waits({link.port, peer}) && !jack_port_connected_to(ours, peer.c_str())) connect(ours, peer);
    }
}

bool JackPortLinks::restoreTo(jack_port_id_t peerId) {
    jack_client_t* c = client.load();
    jack_port_t* peer = jack_port_by_id(c, peerId);
    if (!peer || jack_port_is_mine(c, peer)) return true;
    std::vector<std::string> const names = namesOf(peer);
    bool done = true;
    for (PortLink const& link : kept.linksOf({})) {
        if (!isSamePeer(link.peer, names)) continue;
        jack_port_t* ours = ownPort(link.port);
        if (!ours || jack_port_connected_to(ours, names[0].c_str())) continue;
        if (undoOnItsWay(link.port, names[0])) done = false;
        else connect(ours, names[0]);
    }
    return done;
}

// A link of our port `port` (with `peer`, where given) that the notices
// read so far show but the server holds no more: someone undid it, and
// the word of that decides once read. Word of a link undone as its other
// port went may never come: a link with a port that is gone is not waited
// for, nor one with a port that registered since.
bool JackPortLinks::undoOnItsWay(std::string const& port, std::string const& peer) const {
    jack_client_t* c = client.load();
    jack_port_t* ours = ownPort(port);
    return ours && std::any_of(heardLinks.begin(), heardLinks.end(), [&](OurLink const& l) {
               return l.port == port && (peer.empty() || l.peer == peer) && jack_port_by_name(c, l.peer.c_str()) &&
                      !jack_port_connected_to(ours, l.peer.c_str());
           });
}

// A port that registers, ours or another's, has no links yet: those heard
// of with a port of its name went with that one, though word of them was
// lost.
void JackPortLinks::forgetHeardLinksTo(jack_port_id_t id) {
    jack_client_t* c = client.load();
    jack_port_t* port = jack_port_by_id(c, id);
    if (!port) return;
    bool const mine = jack_port_is_mine(c, port);
    std::string const name = mine ? jack_port_short_name(port) : jack_port_name(port);
    std::erase_if(heardLinks, [&](OurLink const& l) { return (mine ? l.port : l.peer) == name; });
}

bool JackPortLinks::takeExpected(std::string const& port, std::string const& peer, bool made) {
    auto it = std::find_if(expected.begin(), expected.end(),
                           [&](Expected const& e) { return e.made == made && e.port == port && e.peer == peer; });
    if (it == expected.end()) return false;
    expected.erase(it);
    return true;
}

// The program's links with a port that went: no word of them comes now.
void JackPortLinks::forgetLinksTo(std::string const& peer) {
    std::erase_if(expected, [&](Expected const& e) { return e.peer == peer; });
    std::erase_if(waitingToRun, [&](OurLink const& l) { return l.peer == peer; });
    std::erase_if(probing, [&](Probe const& p) { return p.undo.peer[0] == peer; });
    std::erase_if(heardLinks, [&](OurLink const& l) { return l.peer == peer; });
    std::erase_if(awaitingEngine, [&](Awaited const& a) { return a.link.peer == peer; });
}

bool JackPortLinks::waitsToRun(std::string const& port) const {
    auto const ofPort = [&](OurLink const& l) { return l.port == port; };
    return std::any_of(waitingToRun.begin(), waitingToRun.end(), ofPort) ||
           std::any_of(awaitingEngine.begin(), awaitingEngine.end(), [&](Awaited const& a) { return ofPort(a.link); }) ||
           std::any_of(probing.begin(), probing.end(), [&](Probe const& p) { return p.undo.port == port; });
}

// As the notices read so far tell, not as the server is now: links made
// since the undo, read late, are not yet there then. A link heard of that
// the server no longer holds (word of its undo lost) counts as gone.
bool JackPortLinks::leftWithoutLinks(std::string const& port) const {
    jack_port_t* ours = ownPort(port);
    return ours && !waitsToRun(port) && std::none_of(heardLinks.begin(), heardLinks.end(), [&](OurLink const& l) {
               return l.port == port && jack_port_connected_to(ours, l.peer.c_str());
           });
}

void JackPortLinks::heardOf(OurLink const& link, bool made) {
    auto const at = std::find(heardLinks.begin(), heardLinks.end(), link);
    if (made && at == heardLinks.end()) heardLinks.push_back(link);
    if (!made && at != heardLinks.end()) heardLinks.erase(at);
}

// Notices were lost: the links are taken as the server holds them now.
void JackPortLinks::hearLinksAgain() {
    jack_client_t* c = client.load();
    heardLinks.clear();
    awaitingEngine.clear();
    JackCallName listing("jack_get_ports");
    char const** ports = jack_get_ports(c, nullptr, nullptr, 0);
    for (size_t i = 0; ports && ports[i]; ++i) {
        jack_port_t* port = jack_port_by_name(c, ports[i]);
        if (!port || !jack_port_is_mine(c, port)) continue;
        char const** peers = jack_port_get_all_connections(c, port);
        for (size_t k = 0; peers && peers[k]; ++k) heardLinks.push_back({jack_port_short_name(port), peers[k]});
        if (peers) jack_free(peers);
    }
    if (ports) jack_free(ports);
}

// Whether any port of the client of `portName` is linked to any other.
bool JackPortLinks::clientHasLinks(std::string const& portName) const {
    jack_client_t* c = client.load();
    JackCallName listing("jack_get_ports");
    char const** ports = jack_get_ports(c, nullptr, nullptr, 0);
    bool linked = false;
    for (size_t i = 0; ports && ports[i] && !linked; ++i) {
        jack_port_t* port = jack_port_by_name(c, ports[i]);
        linked = port && clientPart(ports[i]) == clientPart(portName) && jack_port_connected(port) > 0;
    }
    if (ports) jack_free(ports);
    return linked;
}

LinkEnd JackPortLinks::reportOn(Check const& undo, int64_t readMs) {
    jack_client_t* c = client.load();
    if (!reports || !reports->available() || !c) return LinkEnd::Unknown;
    std::string const ours = std::string(jack_get_client_name(c)) + ":" + undo.port;
    LinkEnd const end = reports->takeLinkEnd(ours, undo.peer[0]);
    if (end == LinkEnd::NotHeard && readMs - undo.heardMs >= kReportWaitMs) return LinkEnd::Unknown;
    return end;
}

// PipeWire's word decides where it came; else, a program that stops its
// engine takes every link of its ports at once, so while one of them is
// left it runs; else the link is made again to tell.
void JackPortLinks::check(Check const& undo, int64_t readMs) {
    if (!kept.settlingFor(undo.port, readMs, undo.peer)) return;
    switch (reportOn(undo, readMs)) {
    case LinkEnd::NotHeard: checks.push_back(undo); return;
    case LinkEnd::Undone: kept.undoStands(undo.port, undo.peer, readMs); return;
    case LinkEnd::PeerStopped: awaitEngine(undo, readMs); return;
    case LinkEnd::Unknown: probe(undo); return;
    }
}

// The link is kept, and asked for again once PipeWire says the other
// program's engine runs: asked for while its port goes (the program
// quits), it can cost PipeWire's libjack our client. The answer goes in
// before the undo stops waiting for it: the other way round, an undo read
// late would count by its own time first.
void JackPortLinks::awaitEngine(Check const& undo, int64_t readMs) {
    kept.peerStopped(undo.port, undo.peer, readMs);
    kept.checked(undo.port, undo.peer);
    OurLink const link{undo.port, undo.peer[0]};
    if (!waits(link)) awaitingEngine.push_back({link, undo.peerId});
}

void JackPortLinks::askForStoppedLinks() {
    jack_client_t* c = client.load();
    bool const heard = reports && reports->available();
    std::erase_if(awaitingEngine, [&](Awaited const& awaited) {
        OurLink const& link = awaited.link;
        if (heard && !reports->runs(link.peer)) return false;
        jack_port_t* ours = ownPort(link.port);
        if (ours && jack_port_by_name(c, link.peer.c_str()) && !jack_port_connected_to(ours, link.peer.c_str()))
            connect(ours, link.peer);
        return true;
    });
}

bool JackPortLinks::waits(OurLink const& link) const {
    return std::find(waitingToRun.begin(), waitingToRun.end(), link) != waitingToRun.end() ||
           std::any_of(awaitingEngine.begin(), awaitingEngine.end(), [&](Awaited const& a) { return a.link == link; });
}

void JackPortLinks::probe(Check const& undo) {
    jack_client_t* c = client.load();
    jack_port_t* ours = ownPort(undo.port);
    std::string const& peer = undo.peer[0];
    bool const asks = ours && jack_port_by_name(c, peer.c_str()) && !clientHasLinks(peer);
    int64_t const asked = nowMs();
    if (!asks || connect(ours, peer) != 0) {
        kept.checked(undo.port, undo.peer); // no answer to wait for
        return;
    }
    int64_t const answered = nowMs();
    if (jack_port_connected_to(ours, peer.c_str())) {
        undoAgain(undo, answered);
        return;
    }
    takeExpected(undo.port, peer, true); // its word tells
    // A server slow to answer the request is as slow to make the link.
    int64_t const wait = std::max(kProbeDecideMs - kProbeDelayMs, kProbeRoundTrips * (answered - asked));
    int64_t const decide = std::max(undo.heardMs + kProbeDecideMs, answered + wait);
    kept.awaitAnswer(undo.port, undo.peer, decide);
    probing.push_back({undo, decide});
}

// The other program runs: the link made to tell is undone (a client that
// closes takes it along), and the user's undo counts.
void JackPortLinks::undoAgain(Check const& undo, int64_t atMs) {
    if (jack_port_t* ours = listensOnly ? nullptr : ownPort(undo.port)) disconnect(ours, undo.peer[0]);
    kept.undoStands(undo.port, undo.peer, atMs);
}

// A link made to tell that the server has not made in time waits for the
// other program's engine. One there by now whose word was lost tells that
// it runs: a link waiting for a stopped port is not there for its client.
void JackPortLinks::settleProbes(int64_t nowMs) {
    for (Probe const& p : probing) {
        if (nowMs < p.decideMs) continue;
        jack_port_t* ours = ownPort(p.undo.port);
        if (ours && jack_port_connected_to(ours, p.undo.peer[0].c_str())) {
            undoAgain(p.undo, nowMs);
            continue;
        }
        waitingToRun.push_back({p.undo.port, p.undo.peer[0]});
        kept.peerStopped(p.undo.port, p.undo.peer, nowMs);
    }
    std::erase_if(probing, [&](Probe const& p) { return nowMs >= p.decideMs; });
}

// Each notice goes by the time it came: one read late still tells what
// the server said then.
void JackPortLinks::take(uint64_t slot) {
    Notice const& notice = ring[slot % kSlots];
    int64_t const atMs = notice.atMs;
    std::string const ours = nameIn(slot, 0);
    std::vector<std::string> peer;
    for (size_t i = 1; i < kNamesInNotice; ++i)
        if (char const* name = nameIn(slot, i); name[0] != 0) peer.emplace_back(name);
    switch (notice.kind) {
    case Kind::Made: {
        if (!peer.empty()) heardOf({ours, peer[0]}, true);
        if (peer.empty() || takeExpected(ours, peer[0], true)) break;
        auto probe = std::find_if(probing.begin(), probing.end(),
                                  [&](Probe const& p) { return p.undo.port == ours && p.undo.peer[0] == peer[0]; });
        auto waiting = std::find(waitingToRun.begin(), waitingToRun.end(), OurLink{ours, peer[0]});
        if (probe != probing.end()) {
            Check const undo = probe->undo;
            bool const inTime = notice.atMs < probe->decideMs;
            probing.erase(probe);
            if (inTime) undoAgain(undo, atMs); // else its engine runs again
        } else if (waiting != waitingToRun.end()) {
            waitingToRun.erase(waiting); // its engine runs again
        } else {
            kept.made({ours, peer}, atMs);
        }
        break;
    }
    case Kind::Undone:
        if (!peer.empty()) heardOf({ours, peer[0]}, false);
        if (peer.empty() || takeExpected(ours, peer[0], false)) break;
        kept.undone(ours, peer, notice.peerId, atMs, leftWithoutLinks(ours));
        if (checksStoppedPeers && !listensOnly) {
            checks.push_back({ours, peer, atMs, notice.peerId});
            kept.awaitCheck(ours, peer);
        }
        break;
    case Kind::Registered:
        forgetHeardLinksTo(notice.peerId);
        arriving.emplace_back(notice.peerId, atMs);
        break;
    case Kind::Unregistered:
        kept.peerGone(notice.peerId, atMs);
        std::erase_if(arriving, [&](auto const& came) { return came.first == notice.peerId; });
        std::erase_if(awaitingEngine, [&](Awaited const& a) { return a.peerId == notice.peerId; });
        if (!peer.empty()) forgetLinksTo(peer[0]);
        break;
    }
}

void JackPortLinks::joinFirstSource(jack_port_t* input) {
    firstSourceInput = input;
    joinFirstSourceIfFree();
}

void JackPortLinks::joinFirstSourceIfFree() {
    jack_client_t* c = client.load();
    jack_port_t* input = firstSourceInput;
    if (!c || !input || jack_port_connected(input) > 0) return;
    std::string const port = jack_port_short_name(input);
    int64_t const now = heardMs.load();
    if (kept.remembers(port) || kept.declined(port, now) || kept.settlingFor(port, now) || waitsToRun(port)) return;
    if (undoOnItsWay(port)) {
        sourcesToFollow = true; // its word may leave the input to the user
        return;
    }
    std::string const source = firstForeignMidiSource(c);
    if (!source.empty()) connect(input, source);
}

bool JackPortLinks::takeHeard(int64_t nowMs) {
    uint64_t const end = head.load(std::memory_order_acquire);
    bool portsChanged = false;
    for (uint64_t at = tail.load(); at < end; ++at) {
        Notice const& notice = ring[at % kSlots];
        if (notice.kind == Kind::Registered || notice.kind == Kind::Unregistered) {
            portsChanged = true;
            portsChangedMs = notice.atMs;
        }
        take(at);
    }
    tail.store(end, std::memory_order_release);
    heardMs.store(nowMs);
    return portsChanged;
}

// Checks that will not be made: their undos settle by their own time.
void JackPortLinks::dropChecks() {
    for (Check const& undo : checks) kept.checked(undo.port, undo.peer);
    checks.clear();
}

void JackPortLinks::settleBeforeEnd() {
    if (!client.load()) return;
    listensOnly = true;
    dropChecks();
    int64_t const until = nowMs() + kEndWaitMs;
    for (;;) {
        int64_t const now = nowMs();
        takeHeard(now);
        settleProbes(now);
        if (!kept.settling(now) || now >= until) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool JackPortLinks::follow() {
    if (!client.load()) return false;
    int64_t const now = nowMs();
    // Notices lost to a full ring: the ports are gone through again.
    bool const missed = lost.exchange(false);
    bool const portsChanged = takeHeard(now) || missed;
    if (missed) portsChangedMs = now;
    if (missed) hearLinksAgain();
    if (missed) restoreLinksOf({});
    std::vector<Check> undos, later;
    for (Check& undo : checks) (now - undo.heardMs >= kProbeDelayMs ? undos : later).push_back(std::move(undo));
    checks.swap(later);
    for (Check const& undo : undos) check(undo, now);
    settleProbes(now);
    askForStoppedLinks();
    std::erase_if(expected, [&](Expected const& e) { return now - e.atMs >= kExpectedWaitMs; });
    std::vector<std::pair<jack_port_id_t, int64_t>> waiting;
    bool cameNow = false;
    for (auto const& [id, cameAt] : arriving) {
        if (now - cameAt < kJoinDelayMs || !restoreTo(id)) {
            waiting.emplace_back(id, cameAt);
            continue;
        }
        cameNow = true;
    }
    arriving.swap(waiting);
    // After the remembered links, which may take the input. A source that
    // went may leave it free, and one its undo was settling for. Once the
    // ports stayed as they are for kJoinDelayMs: a source that comes and
    // goes over and over is not joined as it goes (asking for a link to a
    // port that is going can cost PipeWire's libjack the client).
    sourcesToFollow = sourcesToFollow || cameNow || portsChanged || !undos.empty();
    if (sourcesToFollow && now - portsChangedMs >= kJoinDelayMs) {
        sourcesToFollow = false;
        joinFirstSourceIfFree();
    }
    // An undo still settling is judged once more of the server's word is in.
    return !arriving.empty() || !checks.empty() || !probing.empty() || sourcesToFollow || kept.settling(now) ||
           kept.settlingFor(firstSourceInput ? jack_port_short_name(firstSourceInput) : "", now);
}

bool JackPortLinks::slotToWrite(uint64_t& slot) {
    slot = head.load(std::memory_order_relaxed);
    bool const free = slot - tail.load(std::memory_order_acquire) < kSlots;
    if (!free) lost.store(true);
    return free;
}

void JackPortLinks::written() { head.fetch_add(1, std::memory_order_release); }

void JackPortLinks::heardLink(jack_port_id_t a, jack_port_id_t b, bool made) {
    jack_client_t* c = client.load();
    if (!c) return;
    jack_port_t* first = jack_port_by_id(c, a);
    jack_port_t* second = jack_port_by_id(c, b);
    if (!first || !second) return; // a port already gone: no one's undoing
    bool const firstMine = jack_port_is_mine(c, first);
    if (firstMine == bool(jack_port_is_mine(c, second))) return;
    jack_port_t* ours = firstMine ? first : second;
    jack_port_t* peer = firstMine ? second : first;
    uint64_t slot = 0;
    if (!slotToWrite(slot)) return;
    ring[slot % kSlots] = {made ? Kind::Made : Kind::Undone, firstMine ? b : a, nowMs()};
    copyName(nameIn(slot, 0), nameBytes, jack_port_short_name(ours));
    copyName(nameIn(slot, 1), nameBytes, jack_port_name(peer));
    nameIn(slot, 2)[0] = nameIn(slot, 3)[0] = 0;
    char* aliases[2] = {nameIn(slot, 2), nameIn(slot, 3)};
    jack_port_get_aliases(peer, aliases);
    written();
}

void JackPortLinks::heardPort(jack_port_id_t id, bool registered) {
    jack_client_t* c = client.load();
    if (!c) return;
    uint64_t slot = 0;
    if (!slotToWrite(slot)) return;
    ring[slot % kSlots] = {registered ? Kind::Registered : Kind::Unregistered, id, nowMs()};
    for (size_t i = 0; i < kNamesInNotice; ++i) nameIn(slot, i)[0] = 0;
    if (jack_port_t* port = registered ? nullptr : jack_port_by_id(c, id))
        copyName(nameIn(slot, 1), nameBytes, jack_port_name(port));
    written();
}

} // namespace zr
