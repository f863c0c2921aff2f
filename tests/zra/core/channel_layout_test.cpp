/*
 * Checks that a plugin descriptor's main bus layouts and its parameter groups are looked up and
 * validated as plain tables. The layout finders answer with a table index or -1, and a descriptor
 * without a table still has one layout, derived from its channel counts. The group tests share a
 * fixture that wires a small three-level tree into a descriptor. The path builder and the
 * validator then work on that tree.
 */
#include "zra/core/channel_layout.h"
#include "zra/core/param_group.h"
#include "zra/core/plugin_descriptor.h"

#include <cstring>
#include <gtest/gtest.h>

namespace zra {
namespace {

// Sets just the two channel counts and no layout table, so a lookup has to derive the layout from
// 0 in and 2 out.
PluginDescriptor instrumentShape() {
    PluginDescriptor d;
    d.mainInputs = 0;
    d.mainOutputs = 2;
    return d;
}

TEST(ChannelLayout, DescriptorWithoutTableDerivesItsOnlyLayout) {
    PluginDescriptor d = instrumentShape();
    // Index 0 stands for the derived layout although there is no table to index; -1 means no
    // match.
    EXPECT_EQ(findMainLayoutByChannels(d, 0, 2), 0);
    EXPECT_EQ(findMainLayout(d, layout::None, layout::Stereo), 0);
    EXPECT_EQ(findMainLayout(d, layout::None, layout::Mono), -1);
    EXPECT_EQ(findMainLayoutByChannels(d, 0, 1), -1);
    EXPECT_TRUE(mainLayoutsValid(d));
}

TEST(ChannelLayout, FindersReturnFirstMatchingTableEntry) {
    static const MainLayoutPair table[] = {
        {layout::Stereo, layout::Stereo}, {layout::Mono, layout::Stereo}, {layout::Discrete, layout::Quad}};
    PluginDescriptor d;
    d.mainInputs = 2;
    d.mainOutputs = 2;
    d.numMainLayouts = 3;
    d.mainLayouts = table;
    EXPECT_EQ(findMainLayout(d, layout::Mono, layout::Stereo), 1);
    // Entry 0 is two channels in and two out, so a 1-in, 2-out query passes over it and stops at
    // entry 1.
    EXPECT_EQ(findMainLayoutByChannels(d, 1, 2), 1);
    // Discrete takes its count from the descriptor's main inputs.
    EXPECT_EQ(findMainLayoutByChannels(d, 2, 4), 2);
    EXPECT_EQ(findMainLayout(d, layout::Stereo, layout::Mono), -1);
    EXPECT_TRUE(mainLayoutsValid(d));
}

TEST(ChannelLayout, ValidationCases) {
    static const MainLayoutPair stereoStereo[] = {{layout::Stereo, layout::Stereo}};
    // The first entry agrees with 0 inputs and 2 outputs, so the rejection rests on the second,
    // which wants a mono input the plugin lacks.
    static const MainLayoutPair inputWithoutInputs[] = {{layout::None, layout::Stereo},
                                                        {layout::Mono, layout::Stereo}};
    static const MainLayoutPair tooWide[] = {{layout::Stereo, layout::Stereo},
                                             {layout::Stereo, layout::Discrete}};
    struct Case {
        const char* name;
        uint16_t inputs, outputs, count;
        const MainLayoutPair* table;
        bool valid;
    };
    const Case cases[] = {
        {"first entry disagrees with mainInputs", 1, 2, 1, stereoStereo, false},
        {"first entry agrees", 2, 2, 1, stereoStereo, true},
        {"count without table", 0, 2, 2, nullptr, false},
        {"input layout on an instrument without inputs", 0, 2, 2, inputWithoutInputs, false},
        {"discrete output wider than 16", 2, 17, 2, tooWide, false},
        {"no inputs but a derived input layout", 0, 0, 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginDescriptor d;
        d.mainInputs = c.inputs;
        d.mainOutputs = c.outputs;
        d.numMainLayouts = c.count;
        d.mainLayouts = c.table;
        EXPECT_EQ(mainLayoutsValid(d), c.valid);
    }
}

TEST(ChannelLayout, LookupsByCountAndRole) {
    EXPECT_EQ(layoutForChannels(0), layout::None);
    EXPECT_EQ(layoutForChannels(1), layout::Mono);
    EXPECT_EQ(layoutForChannels(2), layout::Stereo);
    EXPECT_EQ(layoutForChannels(6), layout::Discrete); // never guessed as 5.1
    // The answer is the zero-based position of the speaker inside the layout, or -1 when the
    // layout has no such speaker.
    EXPECT_EQ(channelOfRole(layout::Quad, speaker::LeftSurround), 2);
    EXPECT_EQ(channelOfRole(layout::Stereo, speaker::Center), -1);
    EXPECT_EQ(channelOfRole(layout::Surround714, speaker::TopRearRight), 11);
    // A number that names no layout gets the None entry, so a caller can print the name without
    // checking the range first.
    EXPECT_STREQ(channelLayoutInfo(40).name, "None");
    EXPECT_STREQ(channelLayoutInfo(layout::Surround916).name, "9.1.6");
    // 16 is the widest layout allowed, and 9.1.6 reaches it exactly: 9 + 1 + 6.
    for (unsigned l = 0; l < layout::Count; ++l) {
        SCOPED_TRACE(kLayouts[l].name);
        EXPECT_LE(kLayouts[l].channels, 16);
    }
}

// Builds Osc at the top, Pitch under it and Fine under Pitch; a parent is a table index, with -1
// for the top level. The descriptor points into this object's own arrays, so a copy would still
// point at the original's. Build a new fixture where a fresh one is needed.
struct GroupFixture {
    ParamGroup groups[3] = {{1, -1, "Osc"}, {2, 0, "Pitch"}, {3, 1, "Fine"}};
    uint16_t paramGroup[2] = {0, 2};
    PluginDescriptor d;
    GroupFixture() {
        d.numGroups = 3;
        d.groups = groups;
        d.numParams = 2;
        d.paramGroup = paramGroup;
    }
};

TEST(ParamGroup, PathJoinsNamesFromTheTop) {
    GroupFixture f;
    char buffer[64];
    paramGroupPath(f.d, 1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Osc / Pitch");
    paramGroupPath(f.d, 2, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Osc / Pitch / Fine");
    // The size includes the terminating zero, so 9 leaves room for the eight characters of "Osc /
    // Pi".
    paramGroupPath(f.d, 2, buffer, 9);
    EXPECT_STREQ(buffer, "Osc / Pi");
    // Old text goes in first, so that an empty result proves the call wrote the terminator for an
    // index just past the table.
    std::strcpy(buffer, "stale");
    paramGroupPath(f.d, 3, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    paramGroupPath(f.d, -1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    // A missing name counts as empty text, but its separator is kept.
    f.groups[0].name = nullptr;
    paramGroupPath(f.d, 1, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, " / Pitch");
}

TEST(ParamGroup, ValidationCases) {
    struct Case {
        const char* name;
        void (*change)(GroupFixture&);
        bool valid;
    };
    // Each change breaks or varies a single thing in a well-formed tree. A parent has to come
    // earlier in the table than its child, which rules out loops, so a walk towards the top always
    // ends.
    const Case cases[] = {
        {"well formed", [](GroupFixture&) {}, true},
        {"parent is its own index", [](GroupFixture& f) { f.groups[1].parent = 1; }, false},
        {"parent later in the table", [](GroupFixture& f) { f.groups[0].parent = 2; }, false},
        {"parent below -1", [](GroupFixture& f) { f.groups[2].parent = -2; }, false},
        {"id 0", [](GroupFixture& f) { f.groups[2].id = 0; }, false},
        {"duplicate id", [](GroupFixture& f) { f.groups[2].id = 1; }, false},
        {"parameter in a group beyond the table", [](GroupFixture& f) { f.paramGroup[1] = 4; }, false},
        {"parameter in the last group", [](GroupFixture& f) { f.paramGroup[1] = 3; }, true},
        {"groups counted but missing", [](GroupFixture& f) { f.d.groups = nullptr; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupFixture f;
        c.change(f);
        EXPECT_EQ(paramGroupsValid(f.d), c.valid);
    }
}

} // namespace
} // namespace zra
