/*
 * Follows an Audio Unit component from the factory through open, initialize, uninitialize and
 * close. The factory makes a record with an empty unit slot; a successful open fills it and takes
 * a reference on the editor runtime, which close gives back. Tests that open a probe unit set up a
 * TestPlugin and call entry() first, because opening reads the descriptor.
 */
#include "test_host.h"

#include "zra/formats/auv2/auv2_entry.h"

#include "detached/linux/plugin_editor.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

using namespace au;

TEST(Auv2Component, FactoryHandsOutAFreshRecordEachCall) {
    AudioComponentPlugInInterface* a = ZraAuFactory(nullptr);
    AudioComponentPlugInInterface* b = ZraAuFactory(nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->open, &auOpen);
    EXPECT_EQ(a->close, &auClose);
    EXPECT_EQ(a->reserved, nullptr);
    // The cast works because the interface is the first thing in the record. The unit slot stays
    // null until open succeeds.
    EXPECT_EQ(reinterpret_cast<AuInterfaceRecord*>(a)->unit, nullptr);
    // A record that was never opened must still be closed once, since close is what frees it.
    EXPECT_EQ(a->close(a), err::kOk);
    EXPECT_EQ(b->close(b), err::kOk);
}

TEST(Auv2Component, ComponentManagerFindsTheInstrumentByItsCodes) {
    instrumentComponent();
    // A zero field matches anything: the manufacturer is 0 here, yet the component found carries
    // Zr2a. Type and subtype must match, so aufx with the same subtype finds nothing.
    const Component* found = findNextComponent(nullptr, {fourCc("aumu"), fourCc("orva"), 0, 0, 0});
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, instrumentComponent());
    EXPECT_EQ(found->description.componentManufacturer, fourCc("Zr2a"));
    EXPECT_EQ(findNextComponent(nullptr, {fourCc("aufx"), fourCc("orva"), 0, 0, 0}), nullptr);
}

TEST(Auv2Component, SelectorTableFollowsTheComponentType) {
    struct Case {
        const char* type;
        bool musicDevice;
    } cases[] = {{"aumu", true}, {"aumf", true}, {"aufx", false}};
    TestPlugin plugin;
    const int16_t always[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 14, 15, 16, 17, 18};
    const int16_t music[] = {257, 258, 261, 262};
    // These are the gaps inside the accepted ranges and the numbers just outside them, such as 8
    // between 7 and 9 or 263 after 262.
    const int16_t never[] = {0, 8, 12, 13, 19, 256, 259, 260, 263, -1};
    for (const Case& c : cases) {
        // fourCc is given five characters, as a literal with its terminator would have, so the
        // pointer's characters are copied out one by one.
        plugin.descriptor.auType = fourCc({c.type[0], c.type[1], c.type[2], c.type[3], 0});
        for (int16_t s : always) EXPECT_NE(auLookupFor(plugin.descriptor, s), nullptr) << c.type << " " << s;
        for (int16_t s : music) EXPECT_EQ(auLookupFor(plugin.descriptor, s) != nullptr, c.musicDevice) << c.type << " " << s;
        for (int16_t s : never) EXPECT_EQ(auLookupFor(plugin.descriptor, s), nullptr) << c.type << " " << s;
    }
    // The library's own table answers for the instrument, an instrument.
    EXPECT_NE(auLookup(selector::kMidiEvent), nullptr);
}

TEST(Auv2Component, OpenCountsOneEditorRuntimeReferencePerUnit) {
    TestPlugin plugin;
    plugin.entry();
    // The count belongs to the process, so only the difference from this starting value means
    // anything.
    const int32_t before = plugin_detached::pluginRefCount();
    {
        Unit a(probeComponent());
        Unit b(probeComponent());
        ASSERT_EQ(a.openStatus, err::kOk);
        EXPECT_EQ(plugin_detached::pluginRefCount(), before + 2);
        EXPECT_NE(a.shell(), b.shell());
        EXPECT_EQ(a.shell()->componentInstance, a.unit);
    }
    // Both units were closed at the end of the inner scope, and each gave back its one reference.
    EXPECT_EQ(plugin_detached::pluginRefCount(), before);
}

TEST(Auv2Component, OpenFailsWhenTheInstanceCannotStart) {
    TestPlugin plugin;
    plugin.factoryFails = true;
    plugin.entry();
    const int32_t before = plugin_detached::pluginRefCount();
    // The record's own functions: a failed open leaves the slot empty and close only frees.
    AudioComponentPlugInInterface* record = probeComponent()->factory(nullptr);
    EXPECT_EQ(record->open(record, nullptr), err::kFailedInitialization);
    EXPECT_EQ(reinterpret_cast<AuInterfaceRecord*>(record)->unit, nullptr);
    // A failed open has no later step that would return the reference, so it must not leave one
    // behind.
    EXPECT_EQ(plugin_detached::pluginRefCount(), before);
    EXPECT_EQ(record->close(record), err::kOk);
    // Through the manager the handle stays null.
    Unit u(probeComponent());
    EXPECT_EQ(u.openStatus, err::kFailedInitialization);
    EXPECT_EQ(u.unit, nullptr);
}

TEST(Auv2Component, InitializeIsIdempotentAndUninitializeAlwaysSucceeds) {
    TestPlugin plugin;
    plugin.entry();
    Unit u(probeComponent());
    Auv2Plugin* s = u.shell();
    // Uninitialize before the first initialize is accepted and changes nothing.
    EXPECT_EQ(call::uninitialize(u.unit), err::kOk);
    EXPECT_FALSE(s->initialized);
    ASSERT_EQ(u.initialize(), err::kOk);
    // The buffer address and the prepare count are kept to show that a second initialize neither
    // allocates nor prepares again.
    const float* scratch = s->outScratch.get();
    const int prepares = plugin.probe(s->instance)->prepareCount;
    EXPECT_EQ(u.initialize(), err::kOk);
    EXPECT_EQ(s->outScratch.get(), scratch);
    EXPECT_EQ(plugin.probe(s->instance)->prepareCount, prepares);
    EXPECT_EQ(call::uninitialize(u.unit), err::kOk);
    EXPECT_FALSE(s->initialized);
    // The scratch buffer is freed here, so the next initialize has to allocate it afresh.
    EXPECT_EQ(s->outScratch, nullptr);
    EXPECT_EQ(u.initialize(), err::kOk); // again after uninitialize
}

TEST(Auv2Component, ConstructionTakesTheDescriptorsBusesAndBypass) {
    TestPlugin plugin;
    plugin.descriptor.mainInputs = 2;
    plugin.params[2].flags |= ParamDef::kBypass;
    plugin.params[3].flags |= ParamDef::kBypass;
    plugin.entry();
    Unit u(probeComponent());
    EXPECT_EQ(u.shell()->inChannels, 2);
    EXPECT_EQ(u.shell()->outChannels, 2);
    // Parameters 2 and 3 both carry the bypass flag; the lower index is the one taken.
    EXPECT_EQ(u.shell()->bypassParamIndex, 2);
    // The rate and slice size a unit starts with, before the host has set anything.
    EXPECT_EQ(u.shell()->sampleRate, 44100.0);
    EXPECT_EQ(u.shell()->maxFramesPerSlice, 1156u);
    EXPECT_EQ(u.shell()->factoryPresetCount, 4);
}

} // namespace
} // namespace zra::test
