#pragma once

#include <cstdint>

namespace zra {

struct PluginDescriptor;

// Index into kLayouts; stored as a byte in setups and descriptors.
using ChannelLayout = uint8_t;

namespace layout {
constexpr ChannelLayout None = 0;
constexpr ChannelLayout Discrete = 1;
constexpr ChannelLayout Mono = 2;
constexpr ChannelLayout Stereo = 3;
constexpr ChannelLayout Surround30 = 4;
constexpr ChannelLayout Quad = 5;
constexpr ChannelLayout Surround50 = 6;
constexpr ChannelLayout Surround51 = 7;
constexpr ChannelLayout Surround70 = 8;
constexpr ChannelLayout Surround71 = 9;
constexpr ChannelLayout Surround512 = 10;
constexpr ChannelLayout Surround514 = 11;
constexpr ChannelLayout Surround712 = 12;
constexpr ChannelLayout Surround714 = 13;
constexpr ChannelLayout Surround916 = 14;
constexpr ChannelLayout Ambisonic1 = 15;
constexpr ChannelLayout Ambisonic2 = 16;
constexpr ChannelLayout Ambisonic3 = 17;
constexpr unsigned Count = 18;
} // namespace layout

using SpeakerRole = uint8_t;

namespace speaker {
constexpr SpeakerRole Mono = 0, Left = 1, Right = 2, Center = 3, Lfe = 4, LeftSurround = 5, RightSurround = 6,
                      LeftSide = 7, RightSide = 8, LeftRear = 9, RightRear = 10, LeftWide = 11,
                      RightWide = 12, TopFrontLeft = 13, TopFrontRight = 14, TopMiddleLeft = 15,
                      TopMiddleRight = 16, TopRearLeft = 17, TopRearRight = 18, Ambisonic = 19;
} // namespace speaker

struct ChannelLayoutInfo {
    const char* name;
    uint8_t channels; // 0 for Discrete: the descriptor supplies the count
    uint8_t roles[23];
};

extern const ChannelLayoutInfo kLayouts[layout::Count];

// Pure lookups; any thread.
const ChannelLayoutInfo& channelLayoutInfo(ChannelLayout layout);
ChannelLayout layoutForChannels(unsigned short channels);
int channelOfRole(ChannelLayout layout, SpeakerRole role);

struct MainLayoutPair {
    ChannelLayout input;
    ChannelLayout output;
};

// Layout pair i as the descriptor declares it (index 0 when i is out of
// range), or the pair derived from the channel counts when it has no table.
MainLayoutPair effectiveMainLayout(const PluginDescriptor& d, int i);
unsigned short inputChannelsOf(const PluginDescriptor& d, ChannelLayout layout);
unsigned short outputChannelsOf(const PluginDescriptor& d, ChannelLayout layout);

// Entries of the descriptor's layout table, 1 for the derived pair.
int mainLayoutCount(const PluginDescriptor& d);
int findMainLayout(const PluginDescriptor& d, ChannelLayout in, ChannelLayout out);
int findMainLayoutByChannels(const PluginDescriptor& d, unsigned short inChannels,
                             unsigned short outChannels);
bool mainLayoutsValid(const PluginDescriptor& d);

} // namespace zra
