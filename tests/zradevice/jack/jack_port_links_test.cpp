#include "jack_server.h"
#include "zradevice/jack_port_links.h"
#include "zradevice/link_end_reports.h"

#include <gtest/gtest.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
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
                static_cast<JackPortLinksReadLate*>(self)->links.heardLink(a, b, made != 0);
                static_cast<JackPortLinksReadLate*>(self)->noteLink(a, b, made != 0);
            },
            this);
        jack_set_port_registration_callback(
            client, [](jack_port_id_t id, int registered, void* self) {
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
        links.follow();
        if (c.usersLink) {
            ASSERT_EQ(jack_connect(patchbay, sourcePort.c_str(), inputName().c_str()), 0);
        } else {
            ASSERT_EQ(links.connect(input, sourcePort), 0);
        }
        heard(linkWord(true, sourcePort, inputName()));
        links.follow();
        ASSERT_EQ(links.memory().remembers("midi_in"), c.usersLink);

        ASSERT_EQ(jack_disconnect(patchbay, sourcePort.c_str(), inputName().c_str()), 0);
        heard(linkWord(false, sourcePort, inputName()));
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
        links.follow();
        ASSERT_EQ(jack_connect(patchbay, sourcePort.c_str(), inputName().c_str()), 0);
        heard(linkWord(true, sourcePort, inputName()));
        links.follow();
        ASSERT_TRUE(links.memory().remembers("midi_in"));

        ASSERT_EQ(jack_disconnect(patchbay, sourcePort.c_str(), inputName().c_str()), 0);
        heard(linkWord(false, sourcePort, inputName()));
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
        links.follow();
        ASSERT_EQ(jack_connect(patchbay, sourcePort.c_str(), inputName().c_str()), 0);
        heard(linkWord(true, sourcePort, inputName()));
        links.follow();
        ASSERT_TRUE(links.memory().remembers("midi_in"));

        // jackd takes the link as PipeWire does an engine's that stops.
        ASSERT_EQ(jack_disconnect(patchbay, sourcePort.c_str(), inputName().c_str()), 0);
        heard(linkWord(false, sourcePort, inputName()));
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

} // namespace
} // namespace zr
