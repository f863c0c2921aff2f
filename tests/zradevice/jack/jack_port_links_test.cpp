#include "jack_server.h"
#include "zradevice/jack_port_links.h"
#include "zradevice/link_end_reports.h"

#include <gtest/gtest.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The port links' decisions on a real jackd when the server's notices are
// read late: the test holds its own clock and reads the notices when it
// chooses, so an undo is judged by when the server's word came, whenever
// the program got to it. The test waits for each word it caused by what
// it says: the server also tells of ports that came before (the client's
// own at its activation, another program's), and its words come as late
// as the client's notification thread gets to run.

namespace zr {
namespace {

std::atomic<int64_t> gNowMs{0};
int64_t testNow() { return gNowMs.load(); }

class JackPortLinksReadLate : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.start()) GTEST_SKIP() << "jackd could not be started";
        gNowMs = 1000;
        links.setClock(&testNow);
        client = zrtest::openTestClient("prog");
        ASSERT_NE(client, nullptr);
        input = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        ASSERT_NE(input, nullptr);
        jack_set_port_connect_callback(
            client, [](jack_port_id_t a, jack_port_id_t b, int made, void* self) {
                static_cast<JackPortLinksReadLate*>(self)->passGate();
                static_cast<JackPortLinksReadLate*>(self)->links.heardLink(a, b, made != 0);
                static_cast<JackPortLinksReadLate*>(self)->noteLink(a, b, made != 0);
            },
            this);
        jack_set_port_registration_callback(
            client, [](jack_port_id_t id, int registered, void* self) {
                static_cast<JackPortLinksReadLate*>(self)->passGate();
                static_cast<JackPortLinksReadLate*>(self)->links.heardPort(id, registered != 0);
                static_cast<JackPortLinksReadLate*>(self)->notePort(id, registered != 0);
            },
            this);
        links.attach(client);
        ASSERT_EQ(jack_activate(client), 0);
        patchbay = zrtest::openTestClient("patchbay");
        ASSERT_NE(patchbay, nullptr);
        ASSERT_EQ(jack_activate(patchbay), 0);
    }
    void TearDown() override {
        letNoticesGo();
        closeSource();
        if (patchbay) zrtest::closeTestClient(patchbay);
        links.detach();
        if (client) zrtest::closeTestClient(client);
        links.setClock(nullptr);
        server.stop();
    }

    // The source's port comes, or goes, and the client heard it.
    void openSource() {
        source = zrtest::openTestClient("seq");
        ASSERT_NE(source, nullptr);
        ASSERT_NE(jack_port_register(source, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0), nullptr);
        ASSERT_EQ(jack_activate(source), 0);
        sourcePort = std::string(jack_get_client_name(source)) + ":out";
        heard("came " + sourcePort);
    }
    void closeSource() {
        if (!source) return;
        zrtest::closeTestClient(source);
        source = nullptr;
        heard("went " + sourcePort);
    }
    std::string inputName() const { return jack_port_name(input); }
    // The words of the client's notices, in the order it heard them.
    static std::string linkWord(bool made, std::string const& a, std::string const& b) {
        return std::string(made ? "linked " : "unlinked ") + std::min(a, b) + " " + std::max(a, b);
    }
    std::string nameOf(jack_port_id_t id) const {
        jack_port_t* port = jack_port_by_id(client, id);
        return port ? jack_port_name(port) : "";
    }
    void noteLink(jack_port_id_t a, jack_port_id_t b, bool made) {
        std::lock_guard<std::mutex> hold(wordsLock);
        words.push_back(linkWord(made, nameOf(a), nameOf(b)));
    }
    void notePort(jack_port_id_t id, bool registered) {
        std::lock_guard<std::mutex> hold(wordsLock);
        if (registered) portNames[id] = nameOf(id);
        words.push_back((registered ? "came " : "went ") + portNames[id]);
    }
    // Waits until the server's word of `word` reached the client (read by
    // the links or not), after the words waited for before.
    void heard(std::string const& word) {
        const auto find = [&] {
            std::lock_guard<std::mutex> hold(wordsLock);
            const auto at = std::find(words.begin() + std::ptrdiff_t(seen), words.end(), word);
            if (at == words.end()) return false;
            seen = size_t(at - words.begin()) + 1;
            return true;
        };
        ASSERT_TRUE(zrtest::eventually(find)) << "never heard: " << word;
    }
    // The client's notification thread stops at its next notice, before
    // the links or the test hear of it, until let go: what the server did
    // shows on it, word of it does not.
    void holdNotices() {
        std::lock_guard<std::mutex> hold(gateLock);
        gateClosed = true;
    }
    // Until the notification thread waits at the gate with a notice.
    void untilANoticeIsHeld() {
        ASSERT_TRUE(zrtest::eventually([&] {
            std::lock_guard<std::mutex> hold(gateLock);
            return noticeHeld;
        }));
    }
    void letNoticesGo() {
        {
            std::lock_guard<std::mutex> hold(gateLock);
            gateClosed = false;
        }
        gateOpened.notify_all();
    }
    void passGate() {
        std::unique_lock<std::mutex> hold(gateLock);
        noticeHeld = gateClosed;
        gateOpened.wait(hold, [&] { return !gateClosed; });
        noticeHeld = false;
    }
    size_t wordCount() {
        std::lock_guard<std::mutex> hold(wordsLock);
        return words.size();
    }
    bool heardSince(size_t from, std::string const& word) {
        std::lock_guard<std::mutex> hold(wordsLock);
        return std::find(words.begin() + std::ptrdiff_t(from), words.end(), word) != words.end();
    }
    // The user links the source to the input, and the links take it as the
    // user's; then the user undoes it and the client hears that (read by
    // the links or not).
    // The source linked by the user, or else as `programLinks` links it;
    // heard and followed. Only the user's link is remembered.
    template <typename F> void linkTheSource(bool byUser, F&& programLinks) {
        links.follow();
        if (byUser) {
            ASSERT_EQ(jack_connect(patchbay, sourcePort.c_str(), inputName().c_str()), 0);
        } else {
            ASSERT_NO_FATAL_FAILURE(programLinks());
        }
        heard(linkWord(true, sourcePort, inputName()));
        links.follow();
        ASSERT_EQ(links.memory().remembers("midi_in"), byUser);
    }
    void userLinksTheSource() {
        linkTheSource(true, [] {});
    }
    void userUndoesTheLink() {
        ASSERT_EQ(jack_disconnect(patchbay, sourcePort.c_str(), inputName().c_str()), 0);
        heard(linkWord(false, sourcePort, inputName()));
    }
    // A case of its own: the clock far past the last one's, nothing
    // remembered. When it starts.
    int64_t freshCase() {
        caseStartMs += 100000;
        gNowMs = caseStartMs;
        links.memory().setLinks({});
        return caseStartMs;
    }

    zrtest::JackServer server;
    JackPortLinks links;
    jack_client_t* client = nullptr;
    jack_client_t* patchbay = nullptr;
    jack_client_t* source = nullptr;
    jack_port_t* input = nullptr;
    std::string sourcePort;
    std::mutex wordsLock;
    std::vector<std::string> words;
    std::map<jack_port_id_t, std::string> portNames;
    size_t seen = 0; // the words waited for end before this one
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool gateClosed = false;
    bool noticeHeld = false;
    int64_t caseStartMs = 1000;
};

// The input is linked to the source, by the user or by the program (its
// first source), and the user undoes that link: read at once or not. The
// source's program ends 100 ms after the undo, or stays. The notices are
// read a second after the undo, or the client closes then with some of
// them unread, or the server went away 100 ms after the undo and the
// client closes later. The undo counts as the user's only where no word
// of the source going came within half a second and the server said
// anything for that long.
TEST_F(JackPortLinksReadLate, AnUndoIsJudgedByWhenTheServersWordCameNotWhenItWasRead) {
    struct Case {
        char const* what;
        bool usersLink;
        bool undoReadAtOnce;
        bool sourceEnds;   // 100 ms after the undo
        int64_t serverEnds; // after the undo (0: it stays)
        bool closes;       // else the notices are read
        int64_t endAfter;  // the undo
        bool counts;
    };
    Case const cases[] = {
        {"the user's link, its source ends after the undo was read", true, true, true, 0, false, 1000, false},
        {"the user's link, its source stays", true, true, false, 0, false, 1000, true},
        {"the user's link, all read late, its source ends", true, false, true, 0, false, 1000, false},
        {"the user's link, the client closes with the undo unread", true, false, false, 0, true, 1000, true},
        {"the user's link, the client closes with the undo and the end unread", true, false, true, 0, true, 1000,
         false},
        {"the user's link, the client closes right after the undo", true, true, false, 0, true, 100, false},
        {"the user's link, the server goes right after the undo", true, true, false, 100, true, 1000, false},
        {"the program's link, its source ends after the undo was read", false, true, true, 0, false, 1000, false},
        {"the program's link, its source stays", false, true, false, 0, false, 1000, true},
        {"the program's link, the client closes with the undo unread", false, false, false, 0, true, 1000, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t const start = freshCase();
        openSource();
        ASSERT_NO_FATAL_FAILURE(linkTheSource(c.usersLink, [&] { ASSERT_EQ(links.connect(input, sourcePort), 0); }));

        ASSERT_NO_FATAL_FAILURE(userUndoesTheLink());
        if (c.undoReadAtOnce) links.follow();
        if (c.sourceEnds) {
            gNowMs = start + 100;
            closeSource();
        }
        if (c.serverEnds > 0) {
            gNowMs = start + c.serverEnds;
            links.serverEnded();
        }
        gNowMs = start + c.endAfter;
        if (c.closes) links.detach();
        else links.follow();
        int64_t const judged = links.heardUntilMs();
        EXPECT_EQ(links.memory().declined("midi_in", judged), c.counts);
        EXPECT_EQ(links.memory().remembers("midi_in"), c.usersLink && !c.counts);
        std::vector<PortLink> const kept = links.memory().links(judged);
        bool const saved = !kept.empty() && !kept[0].leftEmpty();
        EXPECT_EQ(saved, c.usersLink && !c.counts) << "what is saved";

        if (c.closes) links.attach(client);
        closeSource();
        links.follow();
    }
}

// The user links the source to the input and undoes that, leaving the
// input empty; before the program reads the undo, the input is linked
// again (the program's own link to another source, or the user's). The
// undo left the input empty when it came: that is the user's choice of no
// source, kept once it counts, unless the user's own link followed.
TEST_F(JackPortLinksReadLate, AnUndoThatLeftThePortEmptyCountsSoHoweverLateItIsRead) {
    struct Case {
        char const* what;
        bool readAtOnce;
        bool linkedAfter;  // before the undo is read
        bool usersLinkAfter;
        bool leftEmpty;
    };
    Case const cases[] = {
        {"read at once", true, false, false, true},
        {"read late, nothing after it", false, false, false, true},
        {"read after the program linked the input to another source", false, true, false, true},
        {"read after the user linked the input to another source", false, true, true, false},
    };
    jack_client_t* kbd = zrtest::openTestClient("kbd");
    ASSERT_NE(kbd, nullptr);
    ASSERT_NE(jack_port_register(kbd, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0), nullptr);
    ASSERT_EQ(jack_activate(kbd), 0);
    std::string const other = std::string(jack_get_client_name(kbd)) + ":out";
    openSource();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t const start = freshCase();
        ASSERT_NO_FATAL_FAILURE(userLinksTheSource());

        ASSERT_NO_FATAL_FAILURE(userUndoesTheLink());
        if (c.readAtOnce) links.follow();
        if (c.linkedAfter) {
            gNowMs = start + 100;
            if (c.usersLinkAfter) {
                ASSERT_EQ(jack_connect(patchbay, other.c_str(), inputName().c_str()), 0);
            } else {
                ASSERT_EQ(links.connect(input, other), 0);
            }
            heard(linkWord(true, other, inputName()));
        }
        gNowMs = start + 1000;
        links.follow();
        int64_t const judged = links.heardUntilMs();
        std::vector<PortLink> const kept = links.memory().links(judged);
        bool const leftEmpty = std::find(kept.begin(), kept.end(), PortLink{"midi_in", {}}) != kept.end();
        EXPECT_EQ(leftEmpty, c.leftEmpty);
        EXPECT_TRUE(links.memory().declined("midi_in", judged));

        std::vector<std::string> linked;
        if (char const** peers = jack_port_get_connections(input)) {
            for (char const** peer = peers; *peer; ++peer) linked.push_back(*peer);
            jack_free(peers);
        }
        links.disconnectAll(input);
        for (std::string const& peer : linked) heard(linkWord(false, peer, inputName()));
        links.follow();
    }
    zrtest::closeTestClient(kbd);
}

// PipeWire's word on every link that went: its program stopped its
// engine (the link was paused first), and that engine has not run since.
class EngineStoppedReports final : public LinkEndReports {
public:
    bool available() const override { return true; }
    LinkEnd takeLinkEnd(std::string const&, std::string const&) override { return LinkEnd::PeerStopped; }
    bool runs(std::string const&) const override { return false; }
};

// On PipeWire the link the user made with a program goes as that program
// stops its engine, and PipeWire says so; the program reads that word at
// once, or half a second or more after the link went (a busy machine).
// The link is kept, and so saved, however late the word is read.
TEST_F(JackPortLinksReadLate, ALinkWhoseProgramStoppedItsEngineIsKeptHoweverLateThatIsRead) {
    links.detach();
    links.setLinkEndReports(std::make_unique<EngineStoppedReports>());
    links.attach(client);
    for (int64_t const readAfter :
         {JackPortLinks::kProbeDelayMs, PortLinkMemory::kSettleMs, 4 * PortLinkMemory::kSettleMs}) {
        SCOPED_TRACE("read " + std::to_string(readAfter) + " ms after the link went");
        int64_t const start = freshCase();
        openSource();
        ASSERT_NO_FATAL_FAILURE(userLinksTheSource());

        // jackd takes the link as PipeWire does an engine's that stops.
        ASSERT_NO_FATAL_FAILURE(userUndoesTheLink());
        gNowMs = start + readAfter;
        links.follow();
        int64_t const judged = links.heardUntilMs();
        EXPECT_FALSE(links.memory().declined("midi_in", judged));
        EXPECT_TRUE(links.memory().remembers("midi_in"));
        std::vector<PortLink> const kept = links.memory().links(judged);
        ASSERT_EQ(kept.size(), 1u) << "what is saved";
        EXPECT_EQ(kept[0].port, "midi_in");
        ASSERT_FALSE(kept[0].peer.empty());
        EXPECT_EQ(kept[0].peer[0], sourcePort);

        closeSource();
        links.follow();
    }
}

// The source's port came a moment ago and the input is linked to it, by
// the user or by the program (its first source, another source coming
// after it). The user undoes that link and the server did, but its word
// has not reached the client yet when the source's turn to be joined
// comes: the link is not made again, neither then nor once the word is
// read. Where the source goes and comes back instead, the user's link is
// made again as it comes.
TEST_F(JackPortLinksReadLate, AnUndoWhoseWordIsStillOnItsWayIsNotMadeAgainAsThePeersTurnComes) {
    enum class Then { UserUndoes, SourceComesBack };
    struct Case {
        char const* what;
        bool usersLink;
        Then then;
    };
    Case const cases[] = {
        {"the user's link, undone", true, Then::UserUndoes},
        {"the program's first source, undone", false, Then::UserUndoes},
        {"the user's link, its source comes back", true, Then::SourceComesBack},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t const start = freshCase();
        openSource();
        ASSERT_NO_FATAL_FAILURE(linkTheSource(c.usersLink, [&] { links.joinFirstSource(input); }));
        jack_client_t* kbd = nullptr;
        if (!c.usersLink) { // the ports change: the first source's turn comes again
            kbd = zrtest::openTestClient("kbd");
            ASSERT_NE(kbd, nullptr);
            ASSERT_NE(jack_port_register(kbd, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0), nullptr);
            ASSERT_EQ(jack_activate(kbd), 0);
            heard("came " + std::string(jack_get_client_name(kbd)) + ":out");
            links.follow();
        }

        if (c.then == Then::UserUndoes) {
            holdNotices();
            ASSERT_EQ(jack_disconnect(patchbay, sourcePort.c_str(), inputName().c_str()), 0);
            untilANoticeIsHeld();
            ASSERT_TRUE(zrtest::eventually([&] { return !jack_port_connected_to(input, sourcePort.c_str()); }));
            size_t const undoneFrom = wordCount();
            gNowMs = start + JackPortLinks::kJoinDelayMs + 50;
            EXPECT_TRUE(links.follow()) << "asks again while the word is on its way";
            EXPECT_EQ(jack_port_connected(input), 0) << "not made again while the undo's word is on its way";
            letNoticesGo();
            heard(linkWord(false, sourcePort, inputName()));
            for (int64_t after : {int64_t(100), 2 * PortLinkMemory::kSettleMs}) {
                gNowMs = start + JackPortLinks::kJoinDelayMs + 50 + after;
                links.follow();
                EXPECT_EQ(jack_port_connected(input), 0) << "nor once it is read, " << after << " ms later";
            }
            EXPECT_FALSE(links.memory().remembers("midi_in"));
            EXPECT_TRUE(links.memory().declined("midi_in", links.heardUntilMs()));
            // Word of a link made since would come before the mark's.
            jack_port_t* mark = jack_port_register(patchbay, "mark", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
            ASSERT_NE(mark, nullptr);
            heard("came " + std::string(jack_port_name(mark)));
            EXPECT_FALSE(heardSince(undoneFrom, linkWord(true, sourcePort, inputName()))) << "no link made since";
            jack_port_unregister(patchbay, mark);
        } else {
            closeSource();
            gNowMs = start + 100;
            links.follow();
            openSource();
            gNowMs = start + 100 + JackPortLinks::kJoinDelayMs;
            links.follow();
            heard(linkWord(true, sourcePort, inputName()));
            EXPECT_TRUE(zrtest::eventually([&] { return jack_port_connected_to(input, sourcePort.c_str()); }))
                << "made again as it comes";
        }

        links.joinFirstSource(nullptr);
        if (kbd) zrtest::closeTestClient(kbd);
        closeSource();
        links.follow();
    }
}

} // namespace
} // namespace zr
