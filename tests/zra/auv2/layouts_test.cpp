/*
 * Tests how a unit agrees channel counts, stream formats and layout tags with the host. A
 * descriptor gives main bus counts and may add a list of input and output layout pairs. Setting a
 * format or tag checks that one bus against its side of the list, and initialize then looks for a
 * pair that fits both buses together. A refused setting leaves the unit as it was, and once
 * initialized the unit refuses to change its formats and tags.
 */
#include "test_host.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

using namespace au;

// Each pair is input first, then output. The descriptor stores a pointer to the list, so the array
// must outlive the plugin that uses it.
const MainLayoutPair kStereoOrMono[] = {{layout::Stereo, layout::Stereo}, {layout::Mono, layout::Mono}};

// An effect whose main buses are both stereo or both mono.
void stereoOrMono(TestPlugin& plugin) {
    // The output count is left alone, because a TestPlugin already starts with two outputs.
    plugin.descriptor.mainInputs = 2;
    plugin.descriptor.numMainLayouts = 2;
    plugin.descriptor.mainLayouts = kStereoOrMono;
}

// The instrument's arrangement: no main input, stereo output, no layout list.
TEST(Auv2Layouts, InstrumentHasOneStereoOutputAndNoInputs) {
    Unit u(instrumentComponent());
    ASSERT_EQ(u.openStatus, err::kOk);
    // Starts at 99 so that the 0 expected next must have been written by the call.
    uint32_t n = 99;
    EXPECT_EQ(u.get(prop::kElementCount, scope::kInput, 0, n), err::kOk);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(u.get(prop::kElementCount, scope::kOutput, 0, n), err::kOk);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(u.get(prop::kElementCount, scope::kGlobal, 0, n), err::kOk);
    EXPECT_EQ(n, 1u);
    uint32_t tags[4] = {};
    uint32_t size = sizeof(tags);
    EXPECT_EQ(call::getProperty(u.unit, prop::kSupportedChannelLayoutTags, scope::kOutput, 0, tags, &size), err::kOk);
    // The size comes back as the bytes filled in: room for four tags was offered, and 4 bytes
    // means one tag.
    EXPECT_EQ(size, 4u);
    // The low 16 bits of a tag are its channel count: 2 here, and 12 in 0xCA000C further down.
    EXPECT_EQ(tags[0], 0x650002u);
    AudioChannelLayout layout{};
    EXPECT_EQ(u.get(prop::kAudioChannelLayout, scope::kOutput, 0, layout), err::kOk);
    EXPECT_EQ(layout.tag, 0x650002u);
    EXPECT_EQ(u.get(prop::kAudioChannelLayout, scope::kInput, 0, layout), err::kInvalidProperty);
    int16_t pairs[2] = {};
    EXPECT_EQ(u.get(prop::kSupportedNumChannels, scope::kGlobal, 0, pairs), err::kOk);
    EXPECT_EQ(pairs[0], 0);
    EXPECT_EQ(pairs[1], 2);
    EXPECT_EQ(u.setFormat(scope::kOutput, 0, 2), err::kOk);
    EXPECT_EQ(u.setFormat(scope::kOutput, 0, 1), err::kFormatNotSupported);
    // With no input bus, element 0 does not exist in the input scope, so the element is refused
    // before the format matters.
    EXPECT_EQ(u.setFormat(scope::kInput, 0, 2), err::kInvalidElement);
    // The channel count of 2 would fit, but the tag names a layout other than stereo, so a
    // matching count is not enough.
    EXPECT_EQ(u.setTag(scope::kOutput, 0x930002), err::kInvalidPropertyValue);
    EXPECT_EQ(u.setTag(scope::kOutput, 0x650002), err::kOk);
}

TEST(Auv2Layouts, StreamFormatsAcceptedOrRefused) {
    TestPlugin plugin;
    stereoOrMono(plugin);
    plugin.descriptor.auxOutputBuses = 1;
    plugin.descriptor.sidechainChannels = 1;
    plugin.entry();
    struct Case {
        Scope scope;
        // Element 0 is the main bus. Element 1 is the sidechain on the input side and the
        // auxiliary bus on the output side, and 2 is past the end of both.
        Element element;
        uint32_t channels;
        // 0x29 is float (1), packed (8) and non-interleaved (0x20) added together. Without 0x20 it
        // is 0x09, and without the float bit it is 0x28.
        uint32_t flags;
        uint32_t bits;
        OSStatus expected;
    } cases[] = {
        {scope::kInput, 0, 2, 0x29, 32, err::kOk},
        {scope::kInput, 0, 1, 0x29, 32, err::kOk},                 // adopts the mono count
        {scope::kInput, 0, 3, 0x29, 32, err::kFormatNotSupported}, // no pair has 3
        {scope::kInput, 1, 1, 0x29, 32, err::kOk},                 // sidechain
        {scope::kInput, 1, 2, 0x29, 32, err::kFormatNotSupported},
        {scope::kInput, 2, 2, 0x29, 32, err::kInvalidElement},
        {scope::kOutput, 1, 2, 0x29, 32, err::kOk},                // auxiliary output
        {scope::kOutput, 2, 2, 0x29, 32, err::kInvalidElement},
        {scope::kOutput, 0, 2, 0x09, 32, err::kFormatNotSupported}, // interleaved
        {scope::kOutput, 0, 2, 0x28, 32, err::kFormatNotSupported}, // integer
        {scope::kOutput, 0, 2, 0x29, 16, err::kFormatNotSupported},
        {scope::kInput, 0, 1, 0x09, 32, err::kFormatNotSupported}, // refused: keeps 2 channels
    };
    for (const Case& c : cases) {
        // Each case gets a new unit, so a mono count adopted by one case does not carry into the
        // next.
        Unit u(probeComponent());
        AudioStreamBasicDescription f{};
        f.sampleRate = 96000.0;
        f.formatId = kFormatLinearPcm;
        f.formatFlags = c.flags;
        f.channelsPerFrame = c.channels;
        f.bitsPerChannel = c.bits;
        EXPECT_EQ(u.set(prop::kStreamFormat, c.scope, c.element, f), c.expected)
            << c.scope << "/" << c.element << " " << c.channels;
        double rate = 0.0;
        u.get(prop::kSampleRate, scope::kGlobal, 0, rate);
        // An accepted format also sets the sample rate. A refused one changes neither the rate nor
        // the channel counts, even when only one of its fields was wrong.
        EXPECT_EQ(rate, c.expected == err::kOk ? 96000.0 : 44100.0);
        if (c.expected != err::kOk) {
            EXPECT_EQ(u.shell()->inChannels, 2);
            EXPECT_EQ(u.shell()->outChannels, 2);
        }
    }
}

TEST(Auv2Layouts, AdoptedMonoInputFailsInitializeWhileOutputIsStereo) {
    TestPlugin plugin;
    stereoOrMono(plugin);
    plugin.entry();
    Unit u(probeComponent());
    // Accepted although the output still has two channels, because the list has a mono input in
    // some pair.
    ASSERT_EQ(u.setFormat(scope::kInput, 0, 1), err::kOk);
    AudioStreamBasicDescription f{};
    u.get(prop::kStreamFormat, scope::kInput, 0, f);
    EXPECT_EQ(f.channelsPerFrame, 1u);
    EXPECT_EQ(f.formatFlags, 0x29u);
    // One input with two outputs matches neither pair. The failure leaves the unit uninitialized,
    // so the output can still be changed to complete the mono pair.
    EXPECT_EQ(u.initialize(), err::kFormatNotSupported);
    ASSERT_EQ(u.setFormat(scope::kOutput, 0, 1), err::kOk);
    EXPECT_EQ(u.initialize(), err::kOk);
    EXPECT_EQ(u.shell()->layoutIndex, 1);
    // Stereo is in the list, so it is the initialized state alone that refuses it.
    EXPECT_EQ(u.setFormat(scope::kOutput, 0, 2), err::kUnitInitialized);
}

TEST(Auv2Layouts, LayoutTagsAcceptedOrRefused) {
    // Input tags are matched against the left column and output tags against the right, whichever
    // row they come from. The list is declared before the plugin, so it outlives it.
    const MainLayoutPair pairs[] = {{layout::Surround50, layout::Surround70},
                                    {layout::Discrete, layout::Ambisonic1},
                                    {layout::Stereo, layout::Surround714}};
    TestPlugin plugin;
    // These counts also give the Discrete layout its size, which is why 0x930005 is accepted on
    // the input and 0x930002 is not.
    plugin.descriptor.mainInputs = 5;
    plugin.descriptor.mainOutputs = 7;
    plugin.descriptor.numMainLayouts = 3;
    plugin.descriptor.mainLayouts = pairs;
    plugin.entry();
    struct Case {
        Scope scope;
        uint32_t tag;
        OSStatus expected;
        // The count expected on the bus afterwards; a refused tag leaves the starting 5 or 7.
        uint16_t channels;
    } cases[] = {
        {scope::kInput, 0x750005, err::kOk, 5},
        {scope::kInput, 0x760005, err::kOk, 5},
        {scope::kInput, 0x930005, err::kOk, 5},  // Discrete with the descriptor's count
        {scope::kInput, 0x930002, err::kInvalidPropertyValue, 5},
        {scope::kInput, 0x650002, err::kOk, 2},
        {scope::kOutput, 0x8C0007, err::kOk, 7},
        {scope::kOutput, 0xBE0004, err::kOk, 4},
        {scope::kOutput, 0xCA000C, err::kOk, 12},
        {scope::kOutput, 0x800008, err::kInvalidPropertyValue, 7},
        {scope::kOutput, 0, err::kInvalidPropertyValue, 7},
    };
    for (const Case& c : cases) {
        Unit u(probeComponent());
        EXPECT_EQ(u.setTag(c.scope, c.tag), c.expected) << std::hex << c.tag;
        AudioChannelLayout got{};
        u.get(prop::kAudioChannelLayout, c.scope, 0, got);
        const bool in = c.scope == scope::kInput;
        EXPECT_EQ(in ? u.shell()->inChannels : u.shell()->outChannels, c.channels) << std::hex << c.tag;
        if (c.expected == err::kOk) {
            // Surround50 answers to both 0x750005 and 0x760005, so the unit has to remember the
            // tag that was set and not just the layout.
            EXPECT_EQ(got.tag, c.tag);
        }
    }
    Unit u(probeComponent());
    uint32_t tags[8] = {};
    uint32_t size = sizeof(tags);
    ASSERT_EQ(call::getProperty(u.unit, prop::kSupportedChannelLayoutTags, scope::kOutput, 0, tags, &size), err::kOk);
    // Three pairs give four tags of 4 bytes each, since Surround714 contributes two.
    ASSERT_EQ(size, 16u);
    EXPECT_EQ(tags[0], 0x8C0007u);
    EXPECT_EQ(tags[1], 0xBE0004u);
    EXPECT_EQ(tags[2], 0xC0000Cu);
    EXPECT_EQ(tags[3], 0xCA000Cu);
    // Room for three of the four tags: the call fails here and does not return a shortened list.
    size = 12;
    EXPECT_EQ(call::getProperty(u.unit, prop::kSupportedChannelLayoutTags, scope::kOutput, 0, tags, &size), err::kParam);
    EXPECT_EQ(u.setTag(scope::kGlobal, 0x650002), err::kInvalidProperty);
    AudioChannelLayout l{};
    // The size is checked before the content: a tag of 0 in a full-sized layout gives
    // kInvalidPropertyValue, as in the table above.
    EXPECT_EQ(call::setProperty(u.unit, prop::kAudioChannelLayout, scope::kOutput, 0, &l, 11), err::kParam);
}

TEST(Auv2Layouts, HostOrderMapsOntoProcessorChannels) {
    const MainLayoutPair pairs[] = {{layout::Surround50, layout::Surround70}};
    TestPlugin plugin;
    plugin.descriptor.mainInputs = 5;
    plugin.descriptor.mainOutputs = 7;
    plugin.descriptor.numMainLayouts = 1;
    plugin.descriptor.mainLayouts = pairs;
    plugin.entry();
    Unit u(probeComponent());
    ListenerLog log;
    call::addPropertyListener(u.unit, prop::kStreamFormat, &ListenerLog::listener, &log);
    call::addPropertyListener(u.unit, prop::kAudioChannelLayout, &ListenerLog::listener, &log);
    ASSERT_EQ(u.setTag(scope::kInput, 0x760005), err::kOk);
    ASSERT_EQ(log.calls.size(), 2u); // the layout, then the format it implies
    EXPECT_EQ(log.calls[0].id, prop::kAudioChannelLayout);
    EXPECT_EQ(log.calls[1].id, prop::kStreamFormat);
    EXPECT_EQ(log.calls[1].scope, scope::kInput);
    ASSERT_EQ(u.initialize(), err::kOk);
    // The tags chosen order their channels differently from the processor, so the maps are not the
    // identity: position 2 refers to channel 4, and positions 3 and 4 to channels 2 and 3. The
    // output map is filled in too, although no output tag was set.
    const uint8_t in[] = {0, 1, 4, 2, 3};
    const uint8_t out[] = {0, 1, 4, 2, 3, 5, 6};
    for (int c = 0; c < 5; ++c) EXPECT_EQ(u.shell()->inChannelMap[c], in[c]) << c;
    for (int c = 0; c < 7; ++c) EXPECT_EQ(u.shell()->outChannelMap[c], out[c]) << c;
    EXPECT_EQ(u.setTag(scope::kInput, 0x750005), err::kUnitInitialized);
    // The refused tag has not replaced the one that the channel maps were built from.
    EXPECT_EQ(u.shell()->inLayoutTag, 0x760005u);
}

TEST(Auv2Layouts, SupportedTagsNeverRepeatOverARepeatedList) {
    std::vector<MainLayoutPair> pairs;
    // One pair for each layout from Mono up to Count, none of them with an input.
    for (ChannelLayout l = layout::Mono; l < layout::Count; ++l) pairs.push_back({layout::None, l});
    for (int k = 0; k < 3; ++k) pairs.insert(pairs.end(), pairs.begin(), pairs.end());
    TestPlugin plugin;
    plugin.descriptor.mainOutputs = 1;
    plugin.descriptor.numMainLayouts = uint16_t(pairs.size());
    plugin.descriptor.mainLayouts = pairs.data();
    plugin.entry();
    Unit u(probeComponent());
    uint32_t tags[Auv2Plugin::kMaxTags] = {};
    // Passing false asks for the output side, the only one with layouts in this list.
    const unsigned n = u.shell()->supportedTags(false, tags);
    EXPECT_EQ(n, 18u); // every table entry and ambisonic order once
    // Compares each tag with all later ones, because equal tags need not be neighbours.
    for (unsigned a = 0; a < n; ++a)
        for (unsigned b = a + 1; b < n; ++b) EXPECT_NE(tags[a], tags[b]);
    int16_t counts[4] = {};
    // An entry is two 16-bit counts, 4 bytes, so 6 bytes hold one entry and the 2 left over stay
    // unused.
    uint32_t size = 6; // room for one entry only
    EXPECT_EQ(call::getProperty(u.unit, prop::kSupportedNumChannels, scope::kGlobal, 0, counts, &size), err::kOk);
    // The size returned is what the whole list needs, not what was written. Repeated pairs count
    // here, unlike in the tag list.
    EXPECT_EQ(size, 4u * pairs.size());
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[2], 0); // the second entry did not fit
}

} // namespace
} // namespace zra::test
