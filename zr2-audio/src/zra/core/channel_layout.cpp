/*
 * Maps layout indices to channel counts and speaker roles, and answers which pairs of input and
 * output layouts a plug-in descriptor offers. The searches and the validity check go through
 * mainLayoutCount and effectiveMainLayout, so a descriptor without a table behaves as if it had
 * one pair derived from its channel counts. Discrete has no count of its own and takes it from the
 * descriptor's mainInputs or mainOutputs.
 */
#include "zra/core/channel_layout.h"

#include "zra/core/plugin_descriptor.h"

namespace zra {

// Rows stand in the order of the layout constants, which index the table directly. Unlisted roles
// are zero-filled, and 0 is also speaker::Mono, so only the first entries up to the channel count
// mean anything.
const ChannelLayoutInfo kLayouts[layout::Count] = {
    {"None", 0, {}},
    {"Discrete", 0, {}},
    {"Mono", 1, {0}},
    {"Stereo", 2, {1, 2}},
    {"3.0", 3, {1, 2, 3}},
    {"Quad", 4, {1, 2, 5, 6}},
    {"5.0", 5, {1, 2, 3, 5, 6}},
    {"5.1", 6, {1, 2, 3, 4, 5, 6}},
    {"7.0", 7, {1, 2, 3, 7, 8, 9, 10}},
    {"7.1", 8, {1, 2, 3, 4, 7, 8, 9, 10}},
    {"5.1.2", 8, {1, 2, 3, 4, 5, 6, 15, 16}},
    {"5.1.4", 10, {1, 2, 3, 4, 5, 6, 13, 14, 17, 18}},
    {"7.1.2", 10, {1, 2, 3, 4, 7, 8, 9, 10, 15, 16}},
    {"7.1.4", 12, {1, 2, 3, 4, 7, 8, 9, 10, 13, 14, 17, 18}},
    {"9.1.6", 16, {1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
    {"Ambisonic 1", 4, {19, 19, 19, 19}},
    {"Ambisonic 2", 9, {19, 19, 19, 19, 19, 19, 19, 19, 19}},
    {"Ambisonic 3", 16, {19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19}},
};

const ChannelLayoutInfo& channelLayoutInfo(ChannelLayout l) {
    return l < layout::Count ? kLayouts[l] : kLayouts[layout::None];
}

ChannelLayout layoutForChannels(unsigned short channels) {
    switch (channels) {
    case 0:
        return layout::None;
    case 1:
        return layout::Mono;
    case 2:
        return layout::Stereo;
    default:
        // Larger counts can be ambiguous, as 4 fits both Quad and Ambisonic 1, so the descriptor
        // keeps supplying the number.
        return layout::Discrete;
    }
}

int channelOfRole(ChannelLayout l, SpeakerRole role) {
    const ChannelLayoutInfo& info = channelLayoutInfo(l);
    for (int c = 0; c < info.channels; ++c) {
        if (info.roles[c] == role) return c;
    }
    return -1;
}

MainLayoutPair effectiveMainLayout(const PluginDescriptor& d, int i) {
    if (d.mainLayouts == nullptr || d.numMainLayouts == 0) {
        return {layoutForChannels(d.mainInputs), layoutForChannels(d.mainOutputs)};
    }
    if (i < 0 || i >= d.numMainLayouts) i = 0;
    return {d.mainLayouts[i].input, d.mainLayouts[i].output};
}

unsigned short inputChannelsOf(const PluginDescriptor& d, ChannelLayout l) {
    return l == layout::Discrete ? d.mainInputs : channelLayoutInfo(l).channels;
}

unsigned short outputChannelsOf(const PluginDescriptor& d, ChannelLayout l) {
    return l == layout::Discrete ? d.mainOutputs : channelLayoutInfo(l).channels;
}

// Layout 0 is examined even without a table: then the derived pair is the
// only layout the plug-in has.
int mainLayoutCount(const PluginDescriptor& d) {
    return d.numMainLayouts > 0 && d.mainLayouts ? d.numMainLayouts : 1;
}

int findMainLayout(const PluginDescriptor& d, ChannelLayout in, ChannelLayout out) {
    for (int i = 0; i < mainLayoutCount(d); ++i) {
        MainLayoutPair p = effectiveMainLayout(d, i);
        if (p.input == in && p.output == out) return i;
    }
    return -1;
}

// The first match wins: for 4 in and 4 out, a Quad pair listed before an Ambisonic 1 pair is the
// one found.
int findMainLayoutByChannels(const PluginDescriptor& d, unsigned short inChannels,
                             unsigned short outChannels) {
    for (int i = 0; i < mainLayoutCount(d); ++i) {
        MainLayoutPair p = effectiveMainLayout(d, i);
        if (inputChannelsOf(d, p.input) == inChannels && outputChannelsOf(d, p.output) == outChannels)
            return i;
    }
    return -1;
}

bool mainLayoutsValid(const PluginDescriptor& d) {
    // Checked first because mainLayoutCount treats a null table as no table, and the loop below
    // would then examine the derived pair instead.
    if (d.numMainLayouts > 0 && d.mainLayouts == nullptr) return false;
    MainLayoutPair first = effectiveMainLayout(d, 0);
    if (first.input != layout::Discrete && channelLayoutInfo(first.input).channels != d.mainInputs)
        return false;
    if (first.output != layout::Discrete && channelLayoutInfo(first.output).channels != d.mainOutputs)
        return false;
    for (int i = 0; i < mainLayoutCount(d); ++i) {
        MainLayoutPair p = effectiveMainLayout(d, i);
        if (inputChannelsOf(d, p.input) > 16 || outputChannelsOf(d, p.output) > 16) return false;
        // Either every layout has a main input or none has: with mainInputs 0, a Stereo input in a
        // later entry is refused.
        if ((p.input == layout::None) != (d.mainInputs == 0)) return false;
    }
    return true;
}

} // namespace zra
