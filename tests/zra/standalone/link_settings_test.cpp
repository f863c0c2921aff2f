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

} // namespace
} // namespace zra
