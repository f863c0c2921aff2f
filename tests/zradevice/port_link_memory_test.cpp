/*
 * Checks how lost port links are judged: as the user's undoing, to be forgotten, or as the peer
 * going away, to be kept and made again. An undo first settles for kSettleMs; word of the peer
 * within that time brings the link back, and silence makes the undo count. The caller passes the
 * time into the memory's methods, so the tests pick exact moments and never sleep. Small cases fix
 * the name matching and each rule at its boundary, then random runs compare the memory with a
 * simple model of the user's wishes after each step.
 */
#include "zradevice/jack_midi_sources.h"
#include "zradevice/port_link_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zr {
namespace {

using Names = std::vector<std::string>;

// In both lists the port's full name comes first and its aliases follow.
struct PeerCase {
    Names remembered, seen;
    bool same;
};

// Where both sides have aliases, these decide and the full name is ignored: system:midi_capture_1
// matches itself when one side has no alias, but not when the aliases say Keys and Pads. Where a
// side has no alias, its full name may match the other's name or one of its aliases. An empty list
// matches nothing.
TEST(PortLinkNames, APortIsTheRememberedOneByItsNameOrWhereBothHaveAliasesByThem) {
    PeerCase const cases[] = {
        {{"kbd:out"}, {"kbd:out"}, true},
        {{"kbd:out"}, {"kbd-01:out"}, false},
        // An alias stands for a full name that changed, either way round.
        {{"a2j:Keys [24] (capture): Keys MIDI 1"}, {"a2j:Keys [28] (capture): Keys MIDI 1", "a2j:Keys [24] (capture): Keys MIDI 1"}, true},
        {{"system:midi_capture_1", "alsa_pcm:Keys/midi_capture_1"}, {"system:midi_capture_3"}, false},
        {{"system:midi_capture_1", "alsa_pcm:Keys/midi_capture_1"}, {"system:midi_capture_3", "alsa_pcm:Keys/midi_capture_1"}, true},
        // The cards came up in another order: the name is another card's.
        {{"system:midi_capture_1", "alsa_pcm:Keys/midi_capture_1"}, {"system:midi_capture_1", "alsa_pcm:Pads/midi_capture_1"}, false},
        {{"system:midi_capture_1"}, {"system:midi_capture_1", "alsa_pcm:Pads/midi_capture_1"}, true},
        {{}, {"kbd:out"}, false},
    };
    for (PeerCase const& c : cases) {
        SCOPED_TRACE(c.seen.empty() ? "" : c.seen[0]);
        EXPECT_EQ(isSamePeer(c.remembered, c.seen), c.same);
    }
}

TEST(PortLinkNames, MidiThroughIsKnownByEveryBridgesName) {
    EXPECT_TRUE(isMidiThrough({"a2j:Midi Through [14] (capture): Midi Through Port-0"}));
    // The full name says nothing of the device here; only the alias does, with a hyphen where the
    // other bridges have a space.
    EXPECT_TRUE(isMidiThrough({"system:midi_capture_1", "alsa_pcm:Midi-Through/midi_capture_1"}));
    EXPECT_TRUE(isMidiThrough({"Midi-Bridge:Midi Through:(capture_0) Midi Through Port-0"}));
    EXPECT_FALSE(isMidiThrough({"a2j:USB Keyboard [24] (capture): USB Keyboard MIDI 1"}));
    EXPECT_FALSE(isMidiThrough({"system:midi_capture_2", "alsa_pcm:Keys/midi_capture_1"}));
}

// Both sides may carry an ending, so " MIDI" on one and "-02" on the other still leave the same
// program. Other trailing words, such as " Pads", make it a different one, and so does a name that
// is only the tail of the other.
TEST(PortLinkNames, AnotherInstanceIsTheNameWithTheServersCounterOrTheMidiClientsSuffix) {
    EXPECT_TRUE(isSameProgram("KQ-Orvane-01", "KQ-Orvane"));
    EXPECT_TRUE(isSameProgram("KQ-Orvane MIDI", "KQ-Orvane-02"));
    EXPECT_TRUE(isSameProgram("KQ-Orvane-2", "KQ-Orvane"));
    EXPECT_FALSE(isSameProgram("KQ-Orvane Pads", "KQ-Orvane"));
    EXPECT_FALSE(isSameProgram("seq", "KQ-Orvane"));
    EXPECT_FALSE(isSameProgram("Q-Orvane", "KQ-Orvane"));
}

// Named by full name and alias, so that tests can undo it by the full name alone or by both, and
// can change the full name while the alias still identifies the peer.
PortLink keys() { return {"midi_in", {"kbd:out", "alsa:Keys"}}; }

TEST(PortLinkMemory, AnUndoingIsForgottenOnceNoWordOfThePeerGoingFollowedIt) {
    PortLinkMemory memory;
    memory.made(keys(), 0);
    memory.made({"out_1", {"rec:in_1"}}, 0);
    // The count depends on the time asked about, since an undo comes to count by time passing,
    // with no call made.
    uint64_t const before = memory.changes(1000);
    memory.undone("midi_in", {"kbd:out"}, 7, 1000);
    uint64_t const undone = memory.changes(1000);
    EXPECT_NE(undone, before);
    EXPECT_TRUE(memory.settling(1000));
    EXPECT_NE(memory.changes(1000 + PortLinkMemory::kSettleMs), undone) << "once more as it counts";
    EXPECT_FALSE(memory.settling(1000 + PortLinkMemory::kSettleMs));
    // The two questions differ on purpose: remembers() says no from the moment of the undo, so the
    // link is not made again against the user's wish, while links() keeps it until the undo
    // counts, so a save in between does not lose it.
    EXPECT_FALSE(memory.remembers("midi_in")) << "not made again while it may be the user's";
    // An earlier time is asked about after a later one and both links are still there, so asking
    // does not itself forget anything. The undo counts at an age of exactly kSettleMs, not one
    // millisecond before.
    EXPECT_EQ(memory.links(1000 + PortLinkMemory::kSettleMs - 1).size(), 2u) << "still kept";
    EXPECT_EQ(memory.links(1000 + PortLinkMemory::kSettleMs), (std::vector<PortLink>{{"out_1", {"rec:in_1"}}}));
}

TEST(PortLinkMemory, ALinkUndoneAsItsPeerWentIsKept) {
    PortLinkMemory memory;
    memory.made(keys(), 0);
    memory.undone("midi_in", {"kbd:out", "alsa:Keys"}, 7, 1000);
    // Word of a port going applies to undos with the same id; 8 is not the 7 the link was undone
    // with, so the link stays undone.
    memory.peerGone(8, 1100); // another port
    EXPECT_FALSE(memory.remembers("midi_in"));
    // The last millisecond at which the peer's going can still bring the link back.
    memory.peerGone(7, 1000 + PortLinkMemory::kSettleMs - 1);
    EXPECT_TRUE(memory.remembers("midi_in"));
    EXPECT_EQ(memory.links(100000), std::vector<PortLink>{keys()});
}

TEST(PortLinkMemory, AClientClosedSettlesTheUndoneLinksAndALinkMadeAgainTakesItsNewNames) {
    PortLinkMemory memory;
    memory.made(keys(), 0);
    memory.made({"out_1", {"rec:in_1"}}, 0);
    memory.undone("out_1", {"rec:in_1"}, 3, 1000);
    memory.undone("midi_in", {"kbd:out"}, 4, 1000 + PortLinkMemory::kSettleMs);
    // At this moment the undo of out_1 is exactly kSettleMs old and counts, while that of midi_in
    // has age 0 and is dropped, which brings its link back. Afterwards nothing is pending, so
    // links() gives the same answer for time 0.
    memory.settle(1000 + PortLinkMemory::kSettleMs);
    EXPECT_EQ(memory.links(0), std::vector<PortLink>{keys()}) << "the lately undone one kept, unsettled";
    EXPECT_TRUE(memory.remembers("midi_in"));
    // The full name is new but the alias is the same, so this is the remembered peer: the entry is
    // replaced, not joined by a second one.
    PortLink renamed{"midi_in", {"kbd-01:out", "alsa:Keys"}};
    memory.made(renamed, 0);
    EXPECT_EQ(memory.links(0), std::vector<PortLink>{renamed}) << "one link, under the names seen last";
}

TEST(PortLinkMemory, AnUndoThatCountedStaysCountedWhateverFollows) {
    int64_t const counted = 1000 + PortLinkMemory::kSettleMs;
    struct Case {
        char const* what;
        void (*after)(PortLinkMemory&, int64_t);
        // False for a case whose own calls rightly move the change count.
        bool changesNothing = true;
    };
    Case const cases[] = {
        {"its peer goes", [](PortLinkMemory& m, int64_t t) { m.peerGone(7, t); }},
        {"its peer goes much later", [](PortLinkMemory& m, int64_t t) { m.peerGone(7, t + 60000); }},
        {"the client closes", [](PortLinkMemory& m, int64_t t) { m.settle(t); }},
        {"another link is undone and its peer goes",
         [](PortLinkMemory& m, int64_t t) {
             // Uses id 7 again, the id of the undo that already counted. The word of 7 going must
             // bring back out_1 alone and leave midi_in forgotten.
             m.undone("out_1", {"rec:in_1"}, 7, t);
             m.peerGone(7, t);
         },
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PortLinkMemory memory;
        memory.made(keys(), 0);
        memory.made({"out_1", {"rec:in_1"}}, 0);
        memory.undone("midi_in", {"kbd:out", "alsa:Keys"}, 7, 1000);
        // Read at the moment the undo counts, so the step made by its counting is already in the
        // number and any later difference comes from the calls in after().
        uint64_t const saved = memory.changes(counted);
        ASSERT_EQ(memory.links(counted), (std::vector<PortLink>{{"out_1", {"rec:in_1"}}}));
        c.after(memory, counted);
        EXPECT_FALSE(memory.remembers("midi_in"));
        // Asked long afterwards, so that a link brought back, or one still settling, would show.
        EXPECT_EQ(memory.links(counted + 100000), (std::vector<PortLink>{{"out_1", {"rec:in_1"}}}));
        if (c.changesNothing) {
            EXPECT_EQ(memory.changes(counted), saved) << "nothing new to save";
        }
        EXPECT_TRUE(memory.declined("midi_in", counted));
    }
}

TEST(PortLinkMemory, ALinkMadeAgainAfterItsUndoCountedIsANewChange) {
    PortLinkMemory memory;
    memory.made(keys(), 0);
    memory.undone("midi_in", {"kbd:out"}, 7, 1000);
    int64_t const counted = 1000 + PortLinkMemory::kSettleMs;
    uint64_t const saved = memory.changes(counted);
    ASSERT_TRUE(memory.links(counted).empty());
    memory.made(keys(), counted + 10);
    // A caller that saves when the count moves would otherwise keep a file without the link, as
    // the last save was made while it was forgotten.
    EXPECT_NE(memory.changes(counted + 10), saved) << "saved again";
    EXPECT_EQ(memory.links(counted + 10), std::vector<PortLink>{keys()});
    EXPECT_TRUE(memory.remembers("midi_in"));
}

// A link the program made (a first MIDI source) is not remembered; the
// user's undoing it tells that the user tends the input, unless the peer
// went with it.
TEST(PortLinkMemory, AnUndoOfALinkTheUserNeverMadeCountsOnlyAsDeclined) {
    PortLinkMemory memory;
    uint64_t const before = memory.changes(0);
    memory.undone("midi_in", {"seq:out"}, 3, 1000);
    // The link was never remembered, so links() stays the same whether the undo counts or not.
    // Only declined() learns of it, and it waits the same kSettleMs.
    EXPECT_FALSE(memory.settling(1000)) << "nothing to save";
    EXPECT_FALSE(memory.declined("midi_in", 1000 + PortLinkMemory::kSettleMs - 1));
    EXPECT_TRUE(memory.declined("midi_in", 1000 + PortLinkMemory::kSettleMs));
    EXPECT_FALSE(memory.declined("out_1", 1000 + PortLinkMemory::kSettleMs));
    EXPECT_TRUE(memory.links(5000).empty());
    EXPECT_EQ(memory.changes(5000), before);

    PortLinkMemory gone;
    gone.undone("midi_in", {"seq:out"}, 3, 1000);
    gone.peerGone(3, 1100);
    EXPECT_FALSE(gone.declined("midi_in", 100000)) << "the source's program ended";
    // The client closes 100 ms after the undo, before it counts. For a remembered link that means
    // keeping it; here there is no link to keep, so the undo is simply dropped.
    PortLinkMemory closed;
    closed.undone("midi_in", {"seq:out"}, 3, 1000);
    closed.settle(1100);
    EXPECT_FALSE(closed.declined("midi_in", 100000)) << "too late to tell: not the user's";
    // Loading a set of links also clears what was declined before.
    memory.setLinks({});
    EXPECT_FALSE(memory.declined("midi_in", 100000)) << "a new start";
}

// What the server shows of an undo that still settles decides it at once:
// the other program stopped its engine (kept, made again, never counted
// as declined), or it runs on (counted now, saved as forgotten). While its
// answer is awaited, the undo waits for it, past the half second too.
TEST(PortLinkMemory, AnUndoIsDecidedAtOnceByWhatTheServerShows) {
    struct Case {
        char const* what;
        bool userMade;
        bool stopped;
        int64_t answerAfterMs;
    };
    // Long enough that the undo would have counted by itself well before the answer comes.
    int64_t const slow = 3 * PortLinkMemory::kSettleMs;
    Case const cases[] = {
        {"the user's link, its program stopped its engine", true, true, 1},
        {"the user's link, its program runs on", true, false, 1},
        {"the program's own link, its source stopped its engine", false, true, 1},
        {"the program's own link, its source runs on", false, false, 1},
        {"the user's link, a slow server says its program stopped", true, true, slow},
        {"the user's link, a slow server says its program runs on", true, false, slow},
        {"the program's own link, a slow server says its source stopped", false, true, slow},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        PortLinkMemory memory;
        if (c.userMade) memory.made(keys(), 0);
        // The last argument says that the undo left the port with no link, which is why an undo
        // that stands later shows up as an entry for midi_in without a peer.
        memory.undone("midi_in", {"kbd:out"}, 7, 1000, true);
        EXPECT_TRUE(memory.settlingFor("midi_in", 1000, {"kbd:out"}));
        EXPECT_FALSE(memory.settlingFor("midi_in", 1000, {"seq:out"})) << "another peer";
        int64_t const answered = 1000 + c.answerAfterMs;
        memory.awaitAnswer("midi_in", {"kbd:out"}, answered);
        // In the slow cases this is 3 * kSettleMs - 1 after the undo, far past the age at which it
        // would count if no answer were awaited.
        EXPECT_TRUE(memory.settlingFor("midi_in", answered - 1)) << "awaits the answer";
        EXPECT_FALSE(memory.declined("midi_in", answered - 1));
        // The undo of the program's own link does wait, but settling() is about links to be saved,
        // and there is none.
        EXPECT_EQ(memory.settling(answered - 1), c.userMade);
        uint64_t const before = memory.changes(answered);
        // The undo was given the full name only and the answer adds the alias; the two must still
        // be taken for the same peer.
        if (c.stopped) memory.peerStopped("midi_in", {"kbd:out", "alsa:Keys"}, answered);
        else memory.undoStands("midi_in", {"kbd:out"}, answered);
        EXPECT_FALSE(memory.settlingFor("midi_in", answered));
        // Ten settling times after the answer, so that a decision which time alone could still
        // turn round would be caught.
        int64_t const later = answered + 10 * PortLinkMemory::kSettleMs;
        EXPECT_EQ(memory.remembers("midi_in"), c.userMade && c.stopped);
        EXPECT_EQ(memory.declined("midi_in", later), !c.stopped);
        std::vector<PortLink> const kept = memory.links(later);
        if (c.stopped) {
            EXPECT_EQ(kept, c.userMade ? std::vector<PortLink>{keys()} : std::vector<PortLink>{});
            EXPECT_EQ(memory.changes(later), before) << "nothing new to save";
        } else {
            EXPECT_EQ(kept, (std::vector<PortLink>{{"midi_in", {}}})) << "the input left empty, at once";
            // Holds for the program's own link too: nothing is forgotten there, but the entry for
            // the empty port is new and has to be saved.
            EXPECT_NE(memory.changes(answered), before);
        }
    }
}

// On a busy machine the question to the server may come long after the
// undo: until it is asked, the undo counts neither way, the program's own
// link included (its first-source rule stays on); where no question is
// asked after all, it settles by its own time.
TEST(PortLinkMemory, AnUndoToBeCheckedWaitsForTheCheckHoweverLateItComes) {
    int64_t const late = 1000 + 4 * PortLinkMemory::kSettleMs;
    for (bool userMade : {true, false}) {
        SCOPED_TRACE(userMade ? "the user's link" : "the program's own link");
        PortLinkMemory memory;
        if (userMade) memory.made(keys(), 0);
        memory.undone("midi_in", {"kbd:out"}, 7, 1000, true);
        // Unlike awaitAnswer() this takes no time: the wait stays open until an answer comes or
        // checked() ends it.
        memory.awaitCheck("midi_in", {"kbd:out"});
        uint64_t const before = memory.changes(late);
        EXPECT_TRUE(memory.settlingFor("midi_in", late, {"kbd:out"}));
        EXPECT_FALSE(memory.declined("midi_in", late));
        EXPECT_EQ(memory.links(late), userMade ? std::vector<PortLink>{keys()} : std::vector<PortLink>{});
        EXPECT_EQ(memory.changes(late), before);
        memory.peerStopped("midi_in", {"kbd:out"}, late);
        EXPECT_FALSE(memory.declined("midi_in", late + 10 * PortLinkMemory::kSettleMs)) << "its engine stopped";
        EXPECT_EQ(memory.remembers("midi_in"), userMade);
    }
    PortLinkMemory memory;
    memory.made(keys(), 0);
    memory.undone("midi_in", {"kbd:out"}, 7, 1000, true);
    memory.awaitCheck("midi_in", {"kbd:out"});
    memory.checked("midi_in", {"kbd:out"});
    // The wait is lifted and the undo falls back on its own age, which at this moment is 4 *
    // kSettleMs, so it counts at once.
    EXPECT_FALSE(memory.settlingFor("midi_in", late));
    EXPECT_TRUE(memory.declined("midi_in", late)) << "never asked: the undo is the user's";
    EXPECT_EQ(memory.links(late), (std::vector<PortLink>{{"midi_in", {}}}));
}

// An undo that left our port without links is kept as the user's choice,
// across a new start, until the user links that port again; one that left
// another link in place, or whose peer went, is not.
TEST(PortLinkMemory, APortTheUserLeftEmptyStaysSoUntilTheUserLinksItAgain) {
    int64_t const counted = 1000 + PortLinkMemory::kSettleMs;
    PortLinkMemory memory;
    memory.made({"out_1", {"rec:in_1"}}, 0);
    memory.undone("midi_in", {"seq:out"}, 3, 1000, true);
    // Another link is still on out_2, so its undo leaves no entry to save and the next start knows
    // nothing of it.
    memory.undone("out_2", {"rec:in_2"}, 4, 1000, false);
    EXPECT_EQ(memory.links(counted - 1), (std::vector<PortLink>{{"out_1", {"rec:in_1"}}})) << "not yet";
    uint64_t const unsaved = memory.changes(counted - 1);
    std::vector<PortLink> const saved = memory.links(counted);
    EXPECT_EQ(saved, (std::vector<PortLink>{{"out_1", {"rec:in_1"}}, {"midi_in", {}}}));
    EXPECT_NE(memory.changes(counted), unsaved) << "saved as it counts";

    PortLinkMemory next;
    // An entry without a peer is read back as a declined port from time 0, with no settling, since
    // it had counted before it was saved.
    next.setLinks(saved);
    EXPECT_TRUE(next.declined("midi_in", 0)) << "at the next start";
    EXPECT_FALSE(next.remembers("midi_in"));
    EXPECT_FALSE(next.declined("out_2", 0));
    uint64_t const before = next.changes(0);
    // The new link takes the place of the empty entry, so midi_in is listed once, now with its
    // peer.
    next.made({"midi_in", {"kbd:out"}}, 10);
    EXPECT_NE(next.changes(10), before);
    EXPECT_FALSE(next.declined("midi_in", 10));
    EXPECT_EQ(next.links(10), (std::vector<PortLink>{{"out_1", {"rec:in_1"}}, {"midi_in", {"kbd:out"}}}));

    PortLinkMemory gone;
    gone.undone("midi_in", {"seq:out"}, 3, 1000, true);
    gone.peerGone(3, 1100);
    EXPECT_TRUE(gone.links(100000).empty()) << "its source's program ended";
}

// Random runs of what users and other programs do, against what the user
// meant: the links the user made and did not undo, and the ports whose
// last link the user undid. Peers go (the server undoes their links, then
// says they went) and come back, under a new id or a reused one, or stop
// their engine and run it again (told by what the server shows); an undo
// is now and then told at once; the client closes now and then; a save
// takes the links whenever the change count moved.
class LinkWorld {
public:
    explicit LinkWorld(uint32_t seed) : random(seed) {}

    // Time moves on by 0 to 1499 ms before each action, so undos are met both while settling and
    // after they counted. Of the eight draws 7 does nothing, and 4 closes the client one time in
    // four, so once in 32 steps.
    void step() {
        now += int64_t(pick(1500));
        switch (pick(8)) {
        case 0: userMakes(); break;
        case 1: userUndoes(false); break;
        case 2: peerQuits(); break;
        case 3: peerComes(); break;
        case 4:
            if (pick(4) == 0) closeClient();
            break;
        case 5: peerRestartsItsEngine(); break;
        case 6: userUndoes(true); break;
        default: break;
        }
    }

    // The file is refreshed only when the change count moved. If the memory altered its links
    // without moving the count, the old file would differ from links() and the first comparison
    // would fail.
    void check() {
        uint64_t const count = memory.changes(now);
        if (count != savedCount) {
            savedCount = count;
            file = memory.links(now);
        }
        EXPECT_EQ(sorted(file), sorted(memory.links(now))) << "every change is saved";
        EXPECT_EQ(sorted(memory.links(now)), sorted(withSettling())) << "kept: the wanted and the lately undone";
        EXPECT_EQ(sorted(memory.linksOf({})), sorted(wanted)) << "made again: the wanted ones";
        std::vector<std::string> const emptiedPortsNow = emptiedNow();
        for (char const* port : kPorts) {
            bool const emptied =
                std::find(emptiedPortsNow.begin(), emptiedPortsNow.end(), port) != emptiedPortsNow.end();
            EXPECT_EQ(memory.declined(port, now), declinedInModel(port) || emptied) << port;
        }
    }

    // The actions taken so far, shown with the seed when a run fails.
    std::string log;

private:
    // lastLink is true while the undo, once it counts, would leave the port marked as empty;
    // linking that port again first clears it.
    struct Undo {
        PortLink link;
        int64_t atMs;
        bool lastLink;
    };
    static constexpr char const* kPorts[] = {"midi_in", "out_1", "out_2"};
    static constexpr char const* kPeers[] = {"kbd:out", "seq:out", "rec:in_1", "rec:in_2"};
    static constexpr size_t kPeerCount = std::size(kPeers);

    // Gives 0 to n - 1, so n must not be 0. The plain remainder of mt19937 is the same with each
    // standard library, so a seed repeats its run anywhere.
    uint32_t pick(uint32_t n) { return uint32_t(random() % n); }
    PortLink linkOf(size_t port, size_t peer) const { return {kPorts[port], {kPeers[peer]}}; }

    void userMakes() {
        size_t const peer = pick(kPeerCount);
        if (!alive[peer]) return;
        PortLink const link = linkOf(pick(3), peer);
        if (std::find(serverLinks.begin(), serverLinks.end(), link) != serverLinks.end()) return;
        log += "make " + link.port + "-" + link.peer[0] + "; ";
        memory.made(link, now);
        // Has to come before the loop, which clears lastLink on undos that already counted; their
        // ports would be lost otherwise.
        emptiedPorts = emptiedNow(); // the undos that counted are folded in
        // Those still to count left the port empty no more: it is linked again.
        for (Undo& u : undos)
            u.lastLink = u.lastLink && now - u.atMs < PortLinkMemory::kSettleMs && u.link.port != link.port;
        std::erase(emptiedPorts, link.port);
        serverLinks.push_back(link);
        std::erase(wanted, link);
        wanted.push_back(link);
        // Linking again within the settling time cancels the undo. One that already counted stays,
        // as the port goes on being declined.
        std::erase_if(undos, [&](Undo const& u) { return u.link == link && now - u.atMs < PortLinkMemory::kSettleMs; });
    }

    // `told`: the server showed at once that the peer runs on.
    void userUndoes(bool told) {
        if (serverLinks.empty()) return;
        PortLink const link = serverLinks[pick(uint32_t(serverLinks.size()))];
        size_t const peer = peerIndex(link);
        // An undo just before the peer's program ends cannot be told from
        // its end: the peer stays at least that long.
        log += std::string(told ? "told " : "") + "undo " + link.port + "-" + link.peer[0] + "; ";
        // Taken out first, so that the search below sees only the links that remain; an empty list
        // gives true.
        std::erase(serverLinks, link);
        bool const last = std::none_of(serverLinks.begin(), serverLinks.end(),
                                       [&](PortLink const& l) { return l.port == link.port; });
        memory.undone(link.port, link.peer, ids[peer], now, last);
        if (told) memory.undoStands(link.port, link.peer, now);
        if (std::find(wanted.begin(), wanted.end(), link) != wanted.end()) {
            std::erase(wanted, link);
            // An undo the server confirmed is dated back by kSettleMs, so its age is at once
            // enough to count: told at 5000, it is noted as made at 5000 - kSettleMs.
            undos.push_back({link, told ? now - PortLinkMemory::kSettleMs : now, last});
        }
        lastUndo[peer] = now;
    }

    // The server undoes the peer's links and, once the engine runs again,
    // makes them again; the program learnt it stopped.
    void peerRestartsItsEngine() {
        // Nothing in the model changes here, as the links are back when the step ends; the memory
        // has to arrive at the same result from the undo and the word that follows it.
        size_t const peer = pick(kPeerCount);
        if (!alive[peer] || now - lastUndo[peer] < PortLinkMemory::kSettleMs) return;
        log += std::string("restart engine ") + kPeers[peer] + "; ";
        for (PortLink const& link : linksOfPeer(peer)) {
            memory.undone(link.port, link.peer, ids[peer], now, false);
            memory.peerStopped(link.port, link.peer, now);
        }
    }

    void peerQuits() {
        size_t const peer = pick(kPeerCount);
        if (!alive[peer] || now - lastUndo[peer] < PortLinkMemory::kSettleMs) return;
        log += std::string("quit ") + kPeers[peer] + "; ";
        // At most kSettleMs - 1, so the word of the peer going always reaches the memory while the
        // undos still settle, and the links stay wanted.
        int64_t const lag = int64_t(pick(uint32_t(PortLinkMemory::kSettleMs)));
        for (PortLink const& link : linksOfPeer(peer)) memory.undone(link.port, link.peer, ids[peer], now);
        memory.peerGone(ids[peer], now + lag);
        std::erase_if(serverLinks, [&](PortLink const& l) { return peerIndex(l) == peer; });
        alive[peer] = false;
        now += lag;
    }

    void peerComes() {
        size_t const peer = pick(kPeerCount);
        if (alive[peer]) return;
        log += std::string("come ") + kPeers[peer] + "; ";
        // Set before the id is drawn, so freeId() takes the peer's last id as used and gives
        // another, which may be one that a different gone peer had.
        alive[peer] = true;
        ids[peer] = freeId();
        // The links come from the memory and not from the model, as the program would make again
        // what it remembers.
        for (PortLink const& link : memory.linksOf({}))
            if (peerIndex(link) == peer) serverLinks.push_back(link);
    }

    void closeClient() {
        log += "close; ";
        memory.settle(now);
        // Undone too lately to be told from a peer going: kept.
        for (Undo const& u : undos)
            if (now - u.atMs < PortLinkMemory::kSettleMs) wanted.push_back(u.link);
        std::erase_if(undos, [&](Undo const& u) { return now - u.atMs < PortLinkMemory::kSettleMs; });
        countedPorts = countedNow();
        emptiedPorts = emptiedNow();
        closedAt = now;
        for (size_t peer = 0; peer < kPeerCount; ++peer) {
            alive[peer] = true; // the server, and its peers, come back at once
            ids[peer] = freeId();
        }
        // Right only because the loop above brought all the peers back, so no wanted link lacks
        // its other end.
        serverLinks = wanted;
    }

    // jackd hands out a gone port's id again.
    uint32_t freeId() {
        // Ends because four peers hold at most four of the eight ids.
        for (;;) {
            uint32_t const id = 1 + pick(8);
            bool used = false;
            for (size_t peer = 0; peer < kPeerCount; ++peer) used = used || (alive[peer] && ids[peer] == id);
            if (!used) return id;
        }
    }

    std::vector<PortLink> linksOfPeer(size_t peer) const {
        std::vector<PortLink> found;
        for (PortLink const& l : serverLinks)
            if (peerIndex(l) == peer) found.push_back(l);
        return found;
    }

    // Needs a link that names a peer, since it reads peer[0]; an entry for a port left empty has
    // none.
    static size_t peerIndex(PortLink const& link) {
        for (size_t i = 0; i < kPeerCount; ++i)
            if (link.peer[0] == kPeers[i]) return i;
        return 0;
    }

    // An undone link is still listed at age kSettleMs - 1. At kSettleMs it drops out, and in the
    // same moment emptiedNow() lists its port if that was the last link.
    std::vector<PortLink> withSettling() const {
        std::vector<PortLink> kept = wanted;
        for (Undo const& u : undos)
            if (now - u.atMs < PortLinkMemory::kSettleMs) kept.push_back(u.link);
        for (std::string const& port : emptiedNow()) kept.push_back({port, {}});
        return kept;
    }

    // Ports are not taken out of this list again: after an undo that counted, the port stays
    // declined for the rest of the run, even when the user links it anew. emptiedNow() differs in
    // this.
    std::vector<std::string> countedNow() const {
        std::vector<std::string> ports = countedPorts;
        for (Undo const& u : undos)
            if (now - u.atMs >= PortLinkMemory::kSettleMs) ports.push_back(u.link.port);
        return ports;
    }

    // The ports the user left without links: kept, and those whose last
    // link's undo counted since.
    std::vector<std::string> emptiedNow() const {
        // Each port is listed once, as the memory has one entry for a port left empty however many
        // undos led to it.
        std::vector<std::string> ports = emptiedPorts;
        for (Undo const& u : undos)
            if (u.lastLink && now - u.atMs >= PortLinkMemory::kSettleMs &&
                std::find(ports.begin(), ports.end(), u.link.port) == ports.end())
                ports.push_back(u.link.port);
        return ports;
    }

    bool declinedInModel(std::string const& port) const {
        std::vector<std::string> const ports = countedNow();
        return std::find(ports.begin(), ports.end(), port) != ports.end();
    }

    // The order of the links is no part of the rules, so both sides are compared as sorted text; a
    // port left empty reads "midi_in-".
    static std::vector<std::string> sorted(std::vector<PortLink> const& links) {
        std::vector<std::string> text;
        for (PortLink const& l : links) text.push_back(l.port + "-" + (l.leftEmpty() ? "" : l.peer[0]));
        std::sort(text.begin(), text.end());
        return text;
    }

    std::mt19937 random;
    PortLinkMemory memory;
    int64_t now = 1000;
    int64_t closedAt = 0;
    std::vector<PortLink> wanted;        // what the user meant
    std::vector<PortLink> serverLinks;   // what the server links now
    std::vector<Undo> undos;             // the user's, of links the user made
    std::vector<std::string> countedPorts;
    std::vector<std::string> emptiedPorts;
    bool alive[kPeerCount] = {true, true, true, true};
    uint32_t ids[kPeerCount] = {1, 2, 3, 4};
    int64_t lastUndo[kPeerCount] = {};
    // A value that a fresh count does not have, so the first check takes the links even when
    // nothing has changed yet.
    uint64_t savedCount = ~uint64_t(0);
    std::vector<PortLink> file;
};

TEST(PortLinkMemory, RandomRunsKeepWhatTheUserMeant) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        LinkWorld world(seed);
        // Stops at the first failed check, so the log ends with the action that broke the rule;
        // the ASSERT below then keeps further seeds from running.
        for (int i = 0; i < 200 && !::testing::Test::HasFailure(); ++i) {
            world.step();
            world.check();
        }
        ASSERT_FALSE(::testing::Test::HasFailure()) << "seed " << seed << ": " << world.log;
    }
}

} // namespace
} // namespace zr
