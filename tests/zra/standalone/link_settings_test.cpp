#include "zra/formats/standalone/link_settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace zra {
namespace {

std::vector<zr::PortLink> someLinks() {
    return {{"midi_in", {"a2j:Keys [24] (capture): Keys MIDI 1"}},
            {"out_1", {"system:playback_1", "alsa_pcm:Card/playback_1", "alsa_pcm:Card/out"}},
            {"out_2", {"rec:in_2"}}};
}

TEST(LinkSettings, TheLinksComeBackAsSavedAndAnyRecordCutShortIsRefused) {
    std::vector<unsigned char> const bytes = encodeLinkSettings(someLinks());
    EXPECT_EQ(bytes[0], 'L');
    EXPECT_EQ(bytes[3], 'Z');
    std::vector<zr::PortLink> read;
    ASSERT_TRUE(decodeLinkSettings(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, someLinks());
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<zr::PortLink> cut{{"kept", {"as it was"}}};
        EXPECT_FALSE(decodeLinkSettings(bytes.data(), size, cut)) << size << " bytes";
        EXPECT_EQ(cut.size(), 1u) << "a refused record changes nothing";
    }
    std::vector<unsigned char> other = bytes;
    other[4] = 2; // another version
    EXPECT_FALSE(decodeLinkSettings(other.data(), other.size(), read));
}

TEST(LinkSettings, AtMostThreeNamesAPeerAndTheCountLimitIsKept) {
    std::vector<zr::PortLink> many(kMaxSavedLinks + 5, zr::PortLink{"midi_in", {"a", "b", "c", "d"}});
    std::vector<unsigned char> const bytes = encodeLinkSettings(many);
    std::vector<zr::PortLink> read;
    ASSERT_TRUE(decodeLinkSettings(bytes.data(), bytes.size(), read));
    ASSERT_EQ(read.size(), kMaxSavedLinks);
    EXPECT_EQ(read[0].peer, (std::vector<std::string>{"a", "b", "c"}));
}

// Each copy's links under its client's name, a port the user left empty
// among them; a record of the first version holds the first copy's.
TEST(LinkSettings, EachClientsLinksComeBackUnderItsNameAndAnOldRecordIsTheFirstCopys) {
    std::vector<zr::ClientLinks> const clients{{"KQ-Orvane", someLinks()},
                                               {"KQ-Orvane-01", {{"out_1", {"rec:in_1"}}, {"midi_in", {}}}}};
    std::vector<unsigned char> const bytes = encodeLinkBook(clients);
    std::vector<zr::ClientLinks> read;
    ASSERT_TRUE(decodeLinkBook(bytes.data(), bytes.size(), "KQ-Orvane", read));
    EXPECT_EQ(read, clients);
    EXPECT_EQ(zr::linksOfClient(read, "KQ-Orvane-01"), clients[1].links);
    EXPECT_TRUE(zr::linksOfClient(read, "KQ-Orvane-02").empty());
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::vector<zr::ClientLinks> cut{{"kept", {}}};
        EXPECT_FALSE(decodeLinkBook(bytes.data(), size, "KQ-Orvane", cut)) << size << " bytes";
        EXPECT_EQ(cut.size(), 1u) << "a refused record changes nothing";
    }

    std::vector<unsigned char> const old = encodeLinkSettings(someLinks());
    ASSERT_TRUE(decodeLinkBook(old.data(), old.size(), "KQ-Orvane", read));
    EXPECT_EQ(read, (std::vector<zr::ClientLinks>{{"KQ-Orvane", someLinks()}}));
    std::vector<unsigned char> other = bytes;
    other[4] = 3; // a later version
    EXPECT_FALSE(decodeLinkBook(other.data(), other.size(), "KQ-Orvane", read));
    // The first version has no empty ports: a link without names is left out.
    std::vector<zr::PortLink> links;
    std::vector<unsigned char> const first = encodeLinkSettings({{"midi_in", {}}, {"out_1", {"rec:in_1"}}});
    ASSERT_TRUE(decodeLinkSettings(first.data(), first.size(), links));
    EXPECT_EQ(links, (std::vector<zr::PortLink>{{"out_1", {"rec:in_1"}}}));
}

} // namespace
} // namespace zra
