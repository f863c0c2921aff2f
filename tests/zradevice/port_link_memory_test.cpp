#include "zradevice/jack_midi_sources.h"
#include "zradevice/port_link_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

using Names = std::vector<std::string>;

struct PeerCase {
    Names remembered, seen;
    bool same;
};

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
    EXPECT_TRUE(isMidiThrough({"system:midi_capture_1", "alsa_pcm:Midi-Through/midi_capture_1"}));
    EXPECT_TRUE(isMidiThrough({"Midi-Bridge:Midi Through:(capture_0) Midi Through Port-0"}));
    EXPECT_FALSE(isMidiThrough({"a2j:USB Keyboard [24] (capture): USB Keyboard MIDI 1"}));
    EXPECT_FALSE(isMidiThrough({"system:midi_capture_2", "alsa_pcm:Keys/midi_capture_1"}));
}

TEST(PortLinkNames, AnotherInstanceIsTheNameWithTheServersCounterOrTheMidiClientsSuffix) {
    EXPECT_TRUE(isSameProgram("KQ-Orvane-01", "KQ-Orvane"));
    EXPECT_TRUE(isSameProgram("KQ-Orvane MIDI", "KQ-Orvane-02"));
    EXPECT_TRUE(isSameProgram("KQ-Orvane-2", "KQ-Orvane"));
    EXPECT_FALSE(isSameProgram("KQ-Orvane Pads", "KQ-Orvane"));
    EXPECT_FALSE(isSameProgram("seq", "KQ-Orvane"));
    EXPECT_FALSE(isSameProgram("Q-Orvane", "KQ-Orvane"));
}

PortLink keys() { return {"midi_in", {"kbd:out", "alsa:Keys"}}; }

TEST(PortLinkMemory, AnUndoingIsForgottenOnceNoWordOfThePeerGoingFollowedIt) {
    PortLinkMemory memory;
    memory.made(keys());
    memory.made({"out_1", {"rec:in_1"}});
    uint64_t const before = memory.changes(1000);
    memory.undone("midi_in", {"kbd:out"}, 7, 1000);
    uint64_t const undone = memory.changes(1000);
    EXPECT_NE(undone, before);
    EXPECT_TRUE(memory.settling(1000));
    EXPECT_NE(memory.changes(1000 + PortLinkMemory::kSettleMs), undone) << "once more as it counts";
    EXPECT_FALSE(memory.settling(1000 + PortLinkMemory::kSettleMs));
    EXPECT_FALSE(memory.remembers("midi_in")) << "not made again while it may be the user's";
    EXPECT_EQ(memory.links(1000 + PortLinkMemory::kSettleMs - 1).size(), 2u) << "still kept";
    EXPECT_EQ(memory.links(1000 + PortLinkMemory::kSettleMs), (std::vector<PortLink>{{"out_1", {"rec:in_1"}}}));
}

TEST(PortLinkMemory, ALinkUndoneAsItsPeerWentIsKept) {
    PortLinkMemory memory;
    memory.made(keys());
    memory.undone("midi_in", {"kbd:out", "alsa:Keys"}, 7, 1000);
    memory.peerGone(8); // another port
    EXPECT_FALSE(memory.remembers("midi_in"));
    memory.peerGone(7);
    EXPECT_TRUE(memory.remembers("midi_in"));
    EXPECT_EQ(memory.links(100000), std::vector<PortLink>{keys()});
}

TEST(PortLinkMemory, AClientClosedSettlesTheUndoneLinksAndALinkMadeAgainTakesItsNewNames) {
    PortLinkMemory memory;
    memory.made(keys());
    memory.made({"out_1", {"rec:in_1"}});
    memory.undone("out_1", {"rec:in_1"}, 3, 1000);
    memory.undone("midi_in", {"kbd:out"}, 4, 1000 + PortLinkMemory::kSettleMs);
    memory.settle(1000 + PortLinkMemory::kSettleMs);
    EXPECT_EQ(memory.links(0), std::vector<PortLink>{keys()}) << "the lately undone one kept, unsettled";
    EXPECT_TRUE(memory.remembers("midi_in"));
    PortLink renamed{"midi_in", {"kbd-01:out", "alsa:Keys"}};
    memory.made(renamed);
    EXPECT_EQ(memory.links(0), std::vector<PortLink>{renamed}) << "one link, under the names seen last";
}

} // namespace
} // namespace zr
