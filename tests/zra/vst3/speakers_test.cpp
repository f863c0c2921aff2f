/*
 * Checks the tables that translate a ChannelLayout for a VST3 host: channelMap() for the order of
 * the channels and arrangement() for the set of speaker bits. Both take the same layout,
 * alternative row and discrete channel count.
 */
#include "zra/formats/vst3/vst3_interfaces.h"
#include "zra/formats/vst3/vst3_speakers.h"

#include <gtest/gtest.h>
#include <vector>

namespace zra::test {
namespace {

namespace sp = vst3::speaker;

TEST(Vst3Speakers, HostChannelOrderFollowsSpeakerBits) {
    struct Case {
        ChannelLayout layout;
        bool alternative;
        unsigned discrete;
        std::vector<uint8_t> map;
    };
    // The 7.1 map swaps the pairs 4-5 and 6-7. 7.0 has one channel fewer ahead of them, so the
    // same swap starts at 3.
    const Case cases[] = {
        {layout::Stereo, false, 0, {0, 1}},
        {layout::Mono, false, 0, {0}},
        {layout::Surround71, false, 0, {0, 1, 2, 3, 6, 7, 4, 5}},
        {layout::Surround70, false, 0, {0, 1, 2, 5, 6, 3, 4}},
        {layout::Surround512, false, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {layout::Surround512, true, 0, {0, 1, 2, 3, 4, 5, 6, 7}},
        {layout::Surround916, false, 0, {0, 1, 2, 3, 6, 7, 4, 5, 14, 15, 8, 9, 12, 13, 10, 11}},
        {layout::Discrete, false, 3, {0, 1, 2}},
        {layout::Ambisonic2, false, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        uint8_t map[vst3layout::kMaxRow];
        vst3layout::channelMap(c.layout, c.alternative, c.discrete, map);
        // Compares just the entries the layout uses; the rest of the row isn't looked at.
        for (size_t i = 0; i < c.map.size(); ++i)
            EXPECT_EQ(map[i], c.map[i]) << int(c.layout) << " channel " << i;
    }
}

TEST(Vst3Speakers, ArrangementsAndAlternativeRows) {
    using vst3layout::arrangement;
    EXPECT_EQ(arrangement(layout::Stereo, false, 0), sp::L | sp::R);
    EXPECT_EQ(arrangement(layout::Mono, false, 0), sp::M);
    EXPECT_EQ(arrangement(layout::None, false, 0), 0u);
    // Discrete channels take the lowest bits, one each: four give 0xF.
    EXPECT_EQ(arrangement(layout::Discrete, false, 4), 0xFu);
    EXPECT_EQ(arrangement(layout::Surround512, false, 0),
              sp::L | sp::R | sp::C | sp::Lfe | sp::Ls | sp::Rs | sp::Tsl | sp::Tsr);
    // The two 5.1.2 rows differ in their top pair alone, side against front.
    EXPECT_EQ(arrangement(layout::Surround512, true, 0),
              sp::L | sp::R | sp::C | sp::Lfe | sp::Ls | sp::Rs | sp::Tfl | sp::Tfr);
    EXPECT_TRUE(vst3layout::hasAlternative(layout::Surround712));
    EXPECT_FALSE(vst3layout::hasAlternative(layout::Surround71));
    // Asking for a row that doesn't exist gives the same 0 as layout::None.
    EXPECT_EQ(arrangement(layout::Surround71, true, 0), 0u) << "no alternative row";
    EXPECT_EQ(arrangement(layout::Ambisonic3, false, 0) & (1ull << 49), 1ull << 49) << "ACN 15";
}

} // namespace
} // namespace zra::test
