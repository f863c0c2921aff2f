/*
 * Checks what a host sees through the property, parameter, preset and saved-state calls of an
 * Audio Unit, plus the reference counting of the cf value layer. The fixture owns a TestPlugin
 * whose descriptor, parameters and presets a test may change first; open() then builds a Unit on
 * it, and the test drives that unit through the call:: functions or the short get and set helpers.
 * Results are checked by status code, by reading values back, and by looking into the unit's shell
 * for listeners, connections and callbacks. Strings, arrays and dictionaries that a get hands out
 * belong to the test, which releases them.
 */
#include "test_host.h"

#include "zra/core/audio_workgroup.h"
#include "zra/core/param_group.h"
#include "zra/formats/auv2/cf_value.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <cstdio>

namespace zra::test {
namespace {

using namespace au;

// Plugin changes must come before open(), because the tests expect a unit to reflect the
// descriptor as it stands when the unit is opened.
class Auv2Properties : public testing::Test {
protected:
    // The four parameters appear to the host as ids 10 to 13, so params[1] is id 11. The units are
    // chosen as cases: "dB" is recognised, "dB " with its trailing blank is not and reports as
    // generic, and clearing the flags of params[3] makes id 13 read-only.
    Auv2Properties() {
        plugin.descriptor.auType = fourCc("aumu");
        plugin.descriptor.auSubtype = fourCc("prob");
        plugin.descriptor.auManufacturer = fourCc("Test");
        plugin.params[1].unit = "dB";
        plugin.params[2].unit = "dB ";
        plugin.params[3].unit = "ms";
        plugin.params[3].flags = 0;
        plugin.entry();
    }
    // A second call builds the new Unit before the old one is destroyed, so both exist for a
    // moment. References returned by an earlier call dangle afterwards.
    Unit& open() {
        unit = std::make_unique<Unit>(probeComponent());
        return *unit;
    }
    TestPlugin plugin;
    // Declared after plugin so that it is destroyed first; the unit never outlives the plugin it
    // was opened on.
    std::unique_ptr<Unit> unit;
};

// Pins size and writability for each listed property, since a host sizes its buffers from this
// answer. A known property in a scope without data may still succeed with size 0, as the parameter
// list does in scope 1, while latency in scope 2 is an error.
TEST_F(Auv2Properties, InfoTableSizesAndWritableFlags) {
    Unit& u = open();
    // Sizes are in bytes. The global parameter list is 16 because the probe has four parameters
    // with 4-byte ids.
    struct Case {
        PropertyId id;
        Scope scope;
        OSStatus status;
        uint32_t size;
        uint8_t writable;
    } cases[] = {
        {prop::kClassInfo, 0, err::kOk, 8, 1},
        {prop::kMakeConnection, 0, err::kOk, 16, 1},
        {prop::kSampleRate, 0, err::kOk, 8, 1},
        {prop::kParameterList, 0, err::kOk, 16, 0},
        {prop::kParameterList, 1, err::kOk, 0, 0},
        {prop::kParameterInfo, 0, err::kOk, 104, 0},
        {prop::kStreamFormat, 2, err::kOk, 40, 1},
        {prop::kElementCount, 1, err::kOk, 4, 0},
        {prop::kLatency, 0, err::kOk, 8, 0},
        {prop::kLatency, 2, err::kInvalidScope, 0, 0},
        {prop::kSupportedNumChannels, 0, err::kOk, 4, 0},
        {prop::kMaximumFramesPerSlice, 0, err::kOk, 4, 1},
        {prop::kAudioChannelLayout, 2, err::kOk, 32, 1},
        {prop::kTailTime, 0, err::kOk, 8, 0},
        {prop::kBypassEffect, 0, err::kInvalidProperty, 0, 0},
        {prop::kLastRenderError, 0, err::kOk, 4, 0},
        {prop::kSetRenderCallback, 0, err::kOk, 16, 1},
        {prop::kFactoryPresets, 0, err::kOk, 8, 0},
        {prop::kHostCallbacks, 0, err::kOk, 40, 1},
        {prop::kInPlaceProcessing, 0, err::kOk, 4, 0},
        {prop::kCocoaUI, 0, err::kInvalidProperty, 0, 0},
        {prop::kSupportedChannelLayoutTags, 2, err::kOk, 4, 0},
        {prop::kParameterStringFromValue, 0, err::kOk, 24, 0},
        {prop::kParameterClumpName, 0, err::kInvalidProperty, 0, 0},
        {prop::kPresentPreset, 0, err::kOk, 16, 1},
        {prop::kParameterValueFromString, 0, err::kOk, 24, 0},
        {prop::kMidiOutputCallbackInfo, 0, err::kInvalidProperty, 0, 0},
        {prop::kMidiOutputCallback, 0, err::kInvalidProperty, 0, 0},
        {prop::kShouldAllocateBuffer, 0, err::kOk, 4, 0},
        {prop::kRenderContextObserver, 0, err::kOk, 8, 0},
        {prop::kMidiXmlNames, 0, err::kInvalidProperty, 0, 0},
        {prop::kPrivateInstance, 3, err::kOk, 8, 0},
        {5, 0, err::kInvalidProperty, 0, 0},
        {49, 0, err::kInvalidProperty, 0, 0},
    };
    // Both outputs start at zero for every row, so a refused query has to leave them at zero or
    // write zero; a stale value from the previous row cannot hide a mismatch.
    for (const Case& c : cases) {
        uint32_t size = 0;
        uint8_t writable = 0;
        EXPECT_EQ(call::getPropertyInfo(u.unit, c.id, c.scope, 0, &size, &writable), c.status) << c.id;
        EXPECT_EQ(size, c.size) << c.id;
        EXPECT_EQ(writable, c.writable) << c.id;
    }
    // A host may ask merely whether a property exists, so both output pointers can be null.
    EXPECT_EQ(call::getPropertyInfo(u.unit, prop::kSampleRate, 0, 0, nullptr, nullptr), err::kOk);
}

// Separates the three ways a get can be called: without a size pointer, without a buffer, and with
// a buffer that is too small.
TEST_F(Auv2Properties, GetChecksSizePointerAndHostBuffer) {
    Unit& u = open();
    double rate = 0.0;
    // The size pointer is required even when the buffer itself is valid.
    EXPECT_EQ(call::getProperty(u.unit, prop::kSampleRate, 0, 0, &rate, nullptr), err::kParam);
    uint32_t size = 0;
    // A null buffer turns the get into a size query. The incoming size of 0 is not judged then,
    // and 104 comes back.
    EXPECT_EQ(call::getProperty(u.unit, prop::kParameterInfo, 0, 10, nullptr, &size), err::kOk);
    EXPECT_EQ(size, 104u);
    size = 4; // too small for the value: never written past
    EXPECT_EQ(call::getProperty(u.unit, prop::kSampleRate, 0, 0, &rate, &size), err::kParam);
    // Being listed as writable does not make a property readable: the info table gives connections
    // a size of 16, yet reading one is refused.
    EXPECT_EQ(u.get(prop::kMakeConnection, 0, 0, rate), err::kInvalidProperty);
    // The buffer's 40 bytes cover the largest size the info table lists for these ids, so the
    // refusal cannot come from a short buffer.
    for (PropertyId id : {prop::kSetRenderCallback, prop::kHostCallbacks, prop::kCocoaUI}) {
        char buffer[40];
        EXPECT_EQ(u.get(id, 0, 0, buffer), err::kInvalidProperty) << id;
    }
}

// Walks one unit through its states: values are settable before initialize, locked while
// initialized, and settable again after uninitialize. The listener log must grow on accepted
// changes and stay still on refused ones.
TEST_F(Auv2Properties, SettableValuesNotifyListenersAndLockWhileInitialized) {
    Unit& u = open();
    ListenerLog log;
    for (PropertyId id : {prop::kSampleRate, prop::kMaximumFramesPerSlice, prop::kStreamFormat, prop::kPresentPreset})
        call::addPropertyListener(u.unit, id, &ListenerLog::listener, &log);
    // The sample rate notification carries the scope the host used, here output, whereas the slice
    // size below is set on output element 3 and reported as scope 0, element 0.
    EXPECT_EQ(u.set(prop::kSampleRate, scope::kOutput, 0, 96000.0), err::kOk);
    EXPECT_EQ(u.set(prop::kMaximumFramesPerSlice, scope::kOutput, 3, uint32_t(512)), err::kOk);
    // An ASSERT, because the lines below index into the log and would read past its end if a
    // notification were missing.
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].id, prop::kSampleRate);
    EXPECT_EQ(log.calls[0].scope, scope::kOutput);
    EXPECT_EQ(log.calls[0].unit, u.unit);
    EXPECT_EQ(log.calls[1].scope, 0u); // always reported globally
    EXPECT_EQ(log.calls[1].element, 0u);
    uint32_t frames = 0;
    u.get(prop::kMaximumFramesPerSlice, 0, 0, frames);
    EXPECT_EQ(frames, 512u);
    ASSERT_EQ(u.initialize(), err::kOk);
    EXPECT_EQ(u.set(prop::kSampleRate, 0, 0, 22050.0), err::kUnitInitialized);
    EXPECT_EQ(u.set(prop::kMaximumFramesPerSlice, 0, 0, uint32_t(64)), err::kUnitInitialized);
    EXPECT_EQ(u.setFormat(scope::kOutput, 0, 2), err::kUnitInitialized);
    // Still two calls: the three refused sets above notified nobody.
    EXPECT_EQ(log.calls.size(), 2u);
    // Initialize must carry the last accepted values into the instance's setup, 96000 and 512, not
    // the ones refused since.
    EXPECT_EQ(u.shell()->instance.setup.sampleRate, 96000.0);
    EXPECT_EQ(u.shell()->instance.setup.maxBlockFrames, 512u);
    // The unit is still initialized here, yet the answer is kParam and not kUnitInitialized, so
    // the length check (4 bytes for an 8-byte double) comes before the lock check.
    EXPECT_EQ(call::setProperty(u.unit, prop::kSampleRate, 0, 0, &frames, 4), err::kParam);
    // Without this the sets below would stop at kUnitInitialized and never reach the range checks.
    call::uninitialize(u.unit);
    // Rates and slice sizes a host could not mean are refused, not stored.
    for (double bad : {0.0, -48000.0, std::nan(""), 1e300})
        EXPECT_EQ(u.set(prop::kSampleRate, 0, 0, bad), err::kInvalidPropertyValue) << bad;
    EXPECT_EQ(u.setFormat(scope::kOutput, 0, 2, 0.0), err::kFormatNotSupported);
    // Covers zero, the first value above the limit and the largest 32-bit value; the limit itself
    // is not among the refused ones.
    for (uint32_t bad : {0u, Auv2Plugin::kMaxFramesLimit + 1, 0xFFFFFFFFu})
        EXPECT_EQ(u.set(prop::kMaximumFramesPerSlice, 0, 0, bad), err::kInvalidPropertyValue) << bad;
    // The 512 accepted earlier must have survived every refused set.
    u.get(prop::kMaximumFramesPerSlice, 0, 0, frames);
    EXPECT_EQ(frames, 512u);
    // Read-only properties answer a set as if they did not exist, with kInvalidProperty.
    EXPECT_EQ(call::setProperty(u.unit, prop::kPrivateInstance, 0, 0, &frames, 8), err::kInvalidProperty);
    EXPECT_EQ(call::setProperty(u.unit, prop::kParameterList, 0, 0, &frames, 8), err::kInvalidProperty);
}

// The listener table has a fixed size, and removal fills the gap with the last entry instead of
// shifting the rest. Code that walks the table must therefore not rely on the order in which
// listeners were added.
TEST_F(Auv2Properties, ListenerTableHoldsThirtyTwoAndRemovalMovesTheLast) {
    Unit& u = open();
    ListenerLog logs[33];
    // One more listener than the table holds; the entry for logs[32] is dropped and the count
    // stops at 32.
    for (ListenerLog& l : logs) call::addPropertyListener(u.unit, prop::kSampleRate, &ListenerLog::listener, &l);
    EXPECT_EQ(u.shell()->listenerCount, 32u);
    u.set(prop::kSampleRate, 0, 0, 48000.0);
    EXPECT_EQ(logs[31].calls.size(), 1u);
    EXPECT_TRUE(logs[32].calls.empty());
    // Slot 3 is freed and the last entry, logs[31] from slot 31, moves into it, which brings the
    // count to 31.
    EXPECT_EQ(call::removePropertyListenerWithUserData(u.unit, prop::kSampleRate, &ListenerLog::listener, &logs[3]), err::kOk);
    EXPECT_EQ(u.shell()->listeners[3].user, &logs[31]);
    // logs[32] never got a slot, so this removes nothing and still returns kOk; the count stays at
    // 31.
    EXPECT_EQ(call::removePropertyListenerWithUserData(u.unit, prop::kSampleRate, &ListenerLog::listener, &logs[32]), err::kOk);
    EXPECT_EQ(u.shell()->listenerCount, 31u);
    // Without user data the first entry of that id and procedure goes.
    EXPECT_EQ(call::removePropertyListener(u.unit, prop::kSampleRate, &ListenerLog::listener), err::kOk);
    // Slot 0 matched first. The last entry was slot 30 by then, still holding logs[30], and it
    // moved to the front.
    EXPECT_EQ(u.shell()->listeners[0].user, &logs[30]);
    EXPECT_EQ(call::removePropertyListener(u.unit, prop::kLatency, &ListenerLog::listener), err::kOk);
    EXPECT_EQ(u.shell()->listenerCount, 30u);
}

// Covers parameter lists, parameter info with groups, group names, and the direct get and set
// calls, including which arguments those calls check and which they ignore.
TEST_F(Auv2Properties, ParameterInfoAndCalls) {
    // Each group gives its id, the index of its parent in this array, and its name; -1 means no
    // parent. "Env" has parent 0, so its full name becomes "Filter / Env".
    const ParamGroup groups[] = {{7, -1, "Filter"}, {9, 0, "Env"}};
    // One entry per parameter, counted from 1 so that 0 can mean no group. The 2 for params[1]
    // picks groups[1], and id 11 therefore reports clump id 9.
    const uint16_t membership[] = {0, 2, 0, 0};
    plugin.descriptor.numGroups = 2;
    plugin.descriptor.groups = groups;
    plugin.descriptor.paramGroup = membership;
    Unit& u = open();
    uint32_t ids[4] = {};
    EXPECT_EQ(u.get(prop::kParameterList, 0, 0, ids), err::kOk);
    EXPECT_EQ(ids[0], 10u);
    EXPECT_EQ(ids[3], 13u);
    // Expected unit and flags by parameter id; the rows follow from the constructor's unit texts
    // and from the membership array above.
    struct Case {
        uint32_t id;
        uint32_t unit;
        bool writable;
        bool clump;
    } cases[] = {{10, unit::kGeneric, true, false}, {11, unit::kDecibels, true, true},
                 {12, unit::kGeneric, true, false}, {13, unit::kMilliseconds, false, false}};
    for (const Case& c : cases) {
        AudioUnitParameterInfo info{};
        ASSERT_EQ(u.get(prop::kParameterInfo, 0, c.id, info), err::kOk);
        EXPECT_STREQ(info.name, "P");
        EXPECT_EQ(cf::stringText(info.cfNameString), "P");
        // The string comes with a reference for the caller, which the kCfNameRelease flag checked
        // below tells the host.
        cf::release(info.cfNameString);
        EXPECT_EQ(info.unit, c.unit) << c.id;
        EXPECT_EQ((info.flags & paramflag::kWritable) != 0, c.writable) << c.id;
        EXPECT_EQ((info.flags & paramflag::kHasClump) != 0, c.clump) << c.id;
        EXPECT_TRUE(info.flags & paramflag::kReadable);
        EXPECT_TRUE(info.flags & paramflag::kCfNameRelease);
        // The host receives the group's own id, 9, not its position in the array; parameters
        // without a group report 0.
        EXPECT_EQ(info.clumpId, c.clump ? 9u : 0u);
        EXPECT_EQ(info.defaultValue, 0.5f);
    }
    AudioUnitParameterInfo info{};
    EXPECT_EQ(u.get(prop::kParameterInfo, 0, 99, info), err::kInvalidParameter);
    // The same struct carries the question and the answer: the id goes in, and outName comes back
    // owned by the caller.
    ParameterNameInfo clump{9, 0, nullptr};
    ASSERT_EQ(u.get(prop::kParameterClumpName, 0, 0, clump), err::kOk);
    EXPECT_EQ(cf::stringText(clump.outName), "Filter / Env");
    cf::release(clump.outName);
    clump.id = 8;
    EXPECT_EQ(u.get(prop::kParameterClumpName, 0, 0, clump), err::kInvalidPropertyValue);

    // The element is ignored for parameters: a value set on element 5 is read back from element 3.
    // The offset of 17 does not delay it either, since the read sees 0.75 before any render.
    EXPECT_EQ(call::setParameter(u.unit, 11, scope::kGlobal, 5, 0.75f, 17), err::kOk);
    float v = 0.0f;
    EXPECT_EQ(call::getParameter(u.unit, 11, scope::kGlobal, 3, &v), err::kOk);
    EXPECT_EQ(v, 0.75f);
    // The scope is checked, unlike the element, and a null output pointer gives the same error as
    // an unknown id.
    EXPECT_EQ(call::getParameter(u.unit, 11, scope::kInput, 0, &v), err::kInvalidParameter);
    EXPECT_EQ(call::getParameter(u.unit, 11, scope::kGlobal, 0, nullptr), err::kInvalidParameter);
    EXPECT_EQ(call::getParameter(u.unit, 99, scope::kGlobal, 0, &v), err::kInvalidParameter);
    EXPECT_EQ(call::setParameter(u.unit, 99, scope::kGlobal, 0, 1.0f, 0), err::kInvalidParameter);
    EXPECT_EQ(call::setParameter(u.unit, 10, scope::kOutput, 0, 1.0f, 0), err::kInvalidParameter);
}

// With no groups the info call denies the property itself, while a get recognises it and rejects
// the id. Hosts can take either route, so both answers are pinned.
TEST_F(Auv2Properties, ClumpNameWithoutGroupsDiffersBetweenInfoAndGet) {
    Unit& u = open();
    ParameterNameInfo clump{1, 0, nullptr};
    EXPECT_EQ(call::getPropertyInfo(u.unit, prop::kParameterClumpName, 0, 0, nullptr, nullptr), err::kInvalidProperty);
    EXPECT_EQ(u.get(prop::kParameterClumpName, 0, 0, clump), err::kInvalidPropertyValue);
}

// Converts a value to text and back through the host's structs, then feeds in texts that must not
// convert.
TEST_F(Auv2Properties, ValueTextsBothWays) {
    Unit& u = open();
    call::setParameter(u.unit, 10, 0, 0, 0.25f, 0);
    const float given = 0.75f;
    ParameterStringFromValue toText{10, &given, nullptr};
    ASSERT_EQ(u.get(prop::kParameterStringFromValue, 0, 0, toText), err::kOk);
    char expected[128];
    // The expected text comes from the instance's own formatter, so the test does not depend on
    // how many digits it prints. Index 0 here is the parameter with id 10.
    u.shell()->instance.params.formatValue(0, 0.75f, expected, sizeof(expected));
    EXPECT_EQ(cf::stringText(toText.outString), expected);
    cf::release(toText.outString);
    toText.value = nullptr; // the current value
    ASSERT_EQ(u.get(prop::kParameterStringFromValue, 0, 0, toText), err::kOk);
    u.shell()->instance.params.formatValue(0, 0.25f, expected, sizeof(expected));
    EXPECT_EQ(cf::stringText(toText.outString), expected);

    // Borrows the string made above, which is why its release waits until after the conversion.
    ParameterValueFromString fromText{10, toText.outString, -1.0f};
    ASSERT_EQ(u.get(prop::kParameterValueFromString, 0, 0, fromText), err::kOk);
    // The text may hold fewer digits than the float, so the way back is compared with a tolerance.
    EXPECT_NEAR(fromText.outValue, 0.25f, 1e-3f);
    cf::release(toText.outString);
    cf::Ref junk = cf::makeString("not a number at all");
    fromText.string = junk;
    EXPECT_EQ(u.get(prop::kParameterValueFromString, 0, 0, fromText), err::kParam);
    cf::release(junk);
    cf::Ref longText = cf::makeString(std::string(200, '1'));
    fromText.string = longText;
    EXPECT_EQ(u.get(prop::kParameterValueFromString, 0, 0, fromText), err::kParam);
    cf::release(longText);
    // A missing string is told apart from unreadable text: null gives kInvalidParameter, bad text
    // gives kParam.
    fromText.string = nullptr;
    EXPECT_EQ(u.get(prop::kParameterValueFromString, 0, 0, fromText), err::kInvalidParameter);
    toText.paramId = 99;
    EXPECT_EQ(u.get(prop::kParameterStringFromValue, 0, 0, toText), err::kInvalidParameter);
}

// Writes 124 letters and a 4-byte character, 128 bytes before the terminator. In a 128-byte buffer
// snprintf keeps 127 of them, which splits the last character and leaves the caller to drop the
// fragment.
int formatLongEmoji(float, char* buffer, size_t size) {
    return std::snprintf(buffer, size, "%s🎹", std::string(124, 'x').c_str());
}

// Texts beyond ASCII reach the host whole, and a fixed-size copy ends
// before a character it cannot hold.
TEST_F(Auv2Properties, TextsKeepWholeCharacters) {
    // The 52nd byte of the field must be the terminator, which leaves 51 for text: after the 50
    // letters one byte is free, but К takes two, so the fixed copy ends at 50.
    const std::string longName = std::string(50, 'a') + "Кл"; // the К would need bytes 51 and 52
    const char* const names[] = {"Кларнет", "音色の明るさ", "Keys 🎹 warm", longName.c_str()};
    for (int k = 0; k < 4; ++k)
        plugin.params[k].name = names[k];
    plugin.params[0].format = &formatLongEmoji;
    const ParamGroup groups[2] = {{1, -1, "Группа"}, {2, 0, "音 🎹"}};
    const uint16_t paramGroup[4] = {2, 0, 0, 0};
    plugin.descriptor.numGroups = 2;
    plugin.descriptor.groups = groups;
    plugin.descriptor.paramGroup = paramGroup;
    plugin.presets[0].name = "Кларнет 🎹";
    Unit& u = open();
    struct Case {
        uint32_t id;
        const char* fixed; // the name in the 52-byte field
    };
    const std::string cut = std::string(50, 'a');
    const Case cases[] = {{10, "Кларнет"}, {11, "音色の明るさ"}, {12, "Keys 🎹 warm"}, {13, cut.c_str()}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        AudioUnitParameterInfo info{};
        ASSERT_EQ(u.get(prop::kParameterInfo, 0, cases[k].id, info), err::kOk);
        // The fixed field may be shortened, but the string object next to it must carry the full
        // name, as the fourth case shows.
        EXPECT_STREQ(info.name, cases[k].fixed);
        EXPECT_EQ(cf::stringText(info.cfNameString), names[k]);
        cf::release(info.cfNameString);
    }
    const float given = 0.5f;
    ParameterStringFromValue toText{10, &given, nullptr};
    ASSERT_EQ(u.get(prop::kParameterStringFromValue, 0, 0, toText), err::kOk);
    EXPECT_EQ(cf::stringText(toText.outString), std::string(124, 'x')) << "cut before the emoji";
    cf::release(toText.outString);
    ParameterNameInfo clump{2, 0, nullptr};
    ASSERT_EQ(u.get(prop::kParameterClumpName, 0, 0, clump), err::kOk);
    EXPECT_EQ(cf::stringText(clump.outName), "Группа / 音 🎹");
    cf::release(clump.outName);
    cf::Ref list = nullptr;
    ASSERT_EQ(u.get(prop::kFactoryPresets, 0, 0, list), err::kOk);
    // The item and its name belong to the list, so they are read before the list is released and
    // are not released on their own.
    EXPECT_EQ(cf::stringText(static_cast<const AuPreset*>(cf::arrayItem(list, 0))->presetName), "Кларнет 🎹");
    cf::release(list);
}

// One batch mixes an event that applies with three that are skipped: a ramp, a wrong scope and an
// unknown id. The call still returns kOk, so one bad event does not spoil the batch.
TEST_F(Auv2Properties, ScheduledImmediateEventsApplyRampsDoNot) {
    Unit& u = open();
    AudioUnitParameterEvent events[4] = {};
    events[0] = {scope::kGlobal, 0, 10, kParameterEventImmediate, {}};
    events[0].eventValues.immediate.value = 0.9f;
    events[1] = {scope::kGlobal, 0, 11, kParameterEventRamped, {}};
    events[1].eventValues.ramp = {0, 64, 0.1f, 0.2f};
    events[2] = {scope::kInput, 0, 12, kParameterEventImmediate, {}};
    events[2].eventValues.immediate.value = 0.9f;
    events[3] = {scope::kGlobal, 0, 77, kParameterEventImmediate, {}};
    EXPECT_EQ(call::scheduleParameters(u.unit, events, 4), err::kOk);
    // The first value is the event's; the other three stay at the default of 0.5.
    const float expected[] = {0.9f, 0.5f, 0.5f, 0.5f};
    for (uint32_t k = 0; k < 4; ++k) {
        float v = 0.0f;
        call::getParameter(u.unit, 10 + k, 0, 0, &v);
        EXPECT_EQ(v, expected[k]) << k;
    }
}

// The bypass property exists only when a parameter carries the bypass flag. The first unit is
// opened without it, in its own block because the second open() ends the life of that reference.
TEST_F(Auv2Properties, BypassFollowsTheBypassParameter) {
    {
        Unit& u = open();
        uint32_t on = 1;
        EXPECT_EQ(u.get(prop::kBypassEffect, 0, 0, on), err::kInvalidProperty);
        EXPECT_EQ(u.set(prop::kBypassEffect, 0, 0, on), err::kInvalidProperty);
    }
    plugin.params[1].flags |= ParamDef::kBypass;
    Unit& u = open();
    ListenerLog log;
    call::addPropertyListener(u.unit, prop::kBypassEffect, &ListenerLog::listener, &log);
    uint32_t on = 0;
    EXPECT_EQ(u.get(prop::kBypassEffect, 0, 0, on), err::kOk);
    EXPECT_EQ(on, 1u); // default 0.5 counts as on
    // Reading insists on the global scope, but the set on the next line is accepted with the
    // output scope.
    EXPECT_EQ(u.get(prop::kBypassEffect, scope::kOutput, 0, on), err::kInvalidScope);
    EXPECT_EQ(u.set(prop::kBypassEffect, scope::kOutput, 0, uint32_t(0)), err::kOk);
    float v = 1.0f;
    call::getParameter(u.unit, 11, 0, 0, &v);
    EXPECT_EQ(v, 0.0f);
    // Any nonzero word means on and is stored as 1.0, not as 7.
    EXPECT_EQ(u.set(prop::kBypassEffect, 0, 0, uint32_t(7)), err::kOk);
    call::getParameter(u.unit, 11, 0, 0, &v);
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(log.calls.size(), 2u);
}

// Follows the present preset through its states: the untitled start, a factory preset, a refused
// number, and a preset named by the host. Two logs tell apart property notifications and parameter
// events.
TEST_F(Auv2Properties, FactoryAndPresentPresets) {
    Unit& u = open();
    EventLog events;
    ListenerLog log;
    call::addPropertyListener(u.unit, prop::kPresentPreset, &ListenerLog::listener, &log);
    cf::Ref list = nullptr;
    ASSERT_EQ(u.get(prop::kFactoryPresets, 0, 0, list), err::kOk);
    ASSERT_EQ(cf::arrayCount(list), 4u);
    // Points into the list, so it must not be used after the list is released.
    const auto* second = static_cast<const AuPreset*>(cf::arrayItem(list, 1));
    EXPECT_EQ(second->presetNumber, 1);
    EXPECT_EQ(cf::stringText(second->presetName), "Dark");
    cf::release(list);

    AuPreset p{};
    ASSERT_EQ(u.get(prop::kPresentPreset, 0, 0, p), err::kOk);
    EXPECT_EQ(p.presetNumber, -1);
    EXPECT_EQ(cf::stringText(p.presetName), "Untitled");
    cf::release(p.presetName);

    // The number alone selects a factory preset; the name may be null, and a later read reports
    // the plugin's own name, "Soft".
    AuPreset choose{2, nullptr};
    ASSERT_EQ(u.set(prop::kPresentPreset, 0, 0, choose), err::kOk);
    float v = 0.0f;
    call::getParameter(u.unit, 10, 0, 0, &v);
    EXPECT_FLOAT_EQ(v, 0.3f);
    ASSERT_EQ(events.events.size(), 1u);
    // A preset can change many parameters, so one event with kAnyParameter stands for all of them.
    EXPECT_EQ(events.events[0].argument.parameter.parameterId, kAnyParameter);
    EXPECT_EQ(events.events[0].argument.parameter.audioUnit, u.unit);
    ASSERT_EQ(u.get(prop::kPresentPreset, 0, 0, p), err::kOk);
    EXPECT_EQ(p.presetNumber, 2);
    EXPECT_EQ(cf::stringText(p.presetName), "Soft");
    cf::release(p.presetName);

    // Four presets are numbered 0 to 3, which makes 4 the first invalid number.
    AuPreset outOfRange{4, nullptr};
    EXPECT_EQ(u.set(prop::kPresentPreset, 0, 0, outOfRange), err::kInvalidPropertyValue);
    cf::Ref mine = cf::makeString("My sound");
    // A negative number marks a preset of the host's own: the unit keeps the name and leaves the
    // parameters alone.
    AuPreset user{-1, mine};
    ASSERT_EQ(u.set(prop::kPresentPreset, 0, 0, user), err::kOk);
    cf::release(mine); // the unit keeps its own reference
    EXPECT_EQ(events.events.size(), 1u); // a host preset loads nothing
    ASSERT_EQ(u.get(prop::kPresentPreset, 0, 0, p), err::kOk);
    EXPECT_EQ(p.presetNumber, -1);
    EXPECT_EQ(cf::stringText(p.presetName), "My sound");
    cf::release(p.presetName);
    // Only the two accepted choices were reported; the refused number 4 was not.
    EXPECT_EQ(log.calls.size(), 2u);
    // One byte short of the 16-byte struct is already refused.
    EXPECT_EQ(call::setProperty(u.unit, prop::kPresentPreset, 0, 0, &user, 15), err::kParam);
}

// Saves one unit's state as a dictionary, loads it into a second unit, and saves again. Comparing
// the two dictionaries catches anything lost on the way, beyond the one parameter that is checked
// directly.
TEST_F(Auv2Properties, ClassInfoRoundTripsIntoANewUnit) {
    Unit& a = open();
    call::setParameter(a.unit, 10, 0, 0, 0.125f, 0);
    call::setParameter(a.unit, 13, 0, 0, 0.875f, 0);
    cf::Ref saved = nullptr;
    ASSERT_EQ(a.get(prop::kClassInfo, 0, 0, saved), err::kOk);
    int64_t n = 0;
    EXPECT_TRUE(cf::numberInt(cf::dictionaryGet(saved, "version"), n));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(cf::numberInt(cf::dictionaryGet(saved, "subtype"), n));
    EXPECT_EQ(n, int32_t(fourCc("prob")));
    EXPECT_EQ(cf::stringText(cf::dictionaryGet(saved, "name")), "Untitled");
    ASSERT_TRUE(cf::isKind(cf::dictionaryGet(saved, "data"), cf::Kind::Data));

    // A separate local unit, because open() would replace the one behind a.
    Unit b(probeComponent());
    ASSERT_EQ(b.set(prop::kClassInfo, 0, 0, saved), err::kOk);
    float v = 0.0f;
    call::getParameter(b.unit, 13, 0, 0, &v);
    EXPECT_EQ(v, 0.875f);
    cf::Ref again = nullptr;
    ASSERT_EQ(b.get(prop::kClassInfo, 0, 0, again), err::kOk);
    EXPECT_TRUE(cf::equal(saved, again));
    cf::release(saved);
    cf::release(again);
}

// A load is all or nothing: after each damaged blob the second unit must still hold its own value.
TEST_F(Auv2Properties, DamagedClassInfoIsRefusedWhole) {
    Unit& a = open();
    call::setParameter(a.unit, 10, 0, 0, 0.125f, 0);
    cf::Ref saved = nullptr;
    ASSERT_EQ(a.get(prop::kClassInfo, 0, 0, saved), err::kOk);
    // Borrowed from the dictionary and therefore not released; the bytes are copied so that each
    // case can damage its own version.
    cf::Ref blob = cf::dictionaryGet(saved, "data");
    const size_t size = cf::dataSize(blob);
    std::vector<uint8_t> bytes(cf::dataBytes(blob), cf::dataBytes(blob) + size);

    Unit b(probeComponent());
    // 0.625 differs both from the default 0.5 and from the saved 0.125, so neither a reset nor a
    // partial load can go unnoticed.
    call::setParameter(b.unit, 10, 0, 0, 0.625f, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut short", {bytes.begin(), bytes.end() - 3}},
        {"one byte longer", [&] { auto v = bytes; v.push_back(0); return v; }()},
        {"wrong magic", [&] { auto v = bytes; v[0] ^= 0xFF; return v; }()},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        cf::Ref d = cf::makeDictionary();
        cf::Ref data = cf::makeData(c.bytes.data(), c.bytes.size());
        cf::dictionarySet(d, "data", data);
        // The dictionary holds its own reference by now, so releasing d frees the data as well.
        cf::release(data);
        EXPECT_EQ(b.set(prop::kClassInfo, 0, 0, d), err::kInvalidPropertyValue) << c.what;
        cf::release(d);
        float v = 0.0f;
        call::getParameter(b.unit, 10, 0, 0, &v);
        EXPECT_EQ(v, 0.625f) << c.what;
    }
    // No blob, or a blob that is no data: accepted, nothing changes.
    cf::Ref noData = cf::makeDictionary();
    EXPECT_EQ(b.set(prop::kClassInfo, 0, 0, noData), err::kOk);
    cf::Ref text = cf::makeString("data");
    cf::dictionarySet(noData, "data", text);
    EXPECT_EQ(b.set(prop::kClassInfo, 0, 0, noData), err::kOk);
    cf::release(noData);
    EXPECT_EQ(b.set(prop::kClassInfo, 0, 0, text), err::kParam); // not a dictionary
    cf::release(text);
    cf::Ref none = nullptr;
    EXPECT_EQ(b.set(prop::kClassInfo, 0, 0, none), err::kParam);
    cf::release(saved);
}

// Scope and element do not matter for the private instance, as output scope with element 7 shows.
// The observer returned by the unit passes the host's workgroup on to that same instance.
TEST_F(Auv2Properties, PrivateInstanceRenderObserverAndFixedAnswers) {
    Unit& u = open();
    PluginInstance* instance = nullptr;
    EXPECT_EQ(u.get(prop::kPrivateInstance, scope::kOutput, 7, instance), err::kOk);
    EXPECT_EQ(instance, &u.shell()->instance);
    RenderContextObserver* observer = nullptr;
    ASSERT_EQ(u.get(prop::kRenderContextObserver, 0, 0, observer), err::kOk);
    void* workgroup = audioWorkgroupCreate(0, 2);
    AudioUnitRenderContext context{workgroup, {}};
    observer->invoke(observer, &context);
    EXPECT_EQ(instance->workgroup, workgroup);
    audioWorkgroupRelease(workgroup); // the instance holds its own reference
    // A null context means there is no workgroup any more, so the instance has to let go of the
    // one it held.
    observer->invoke(observer, nullptr);
    EXPECT_EQ(instance->workgroup, nullptr);
    // Each get hands out an observer that the caller ends through its dispose function.
    observer->dispose(observer);
    // Starts at a value that is neither expected answer, so a get that succeeds without writing
    // would be noticed.
    uint32_t word = 9;
    EXPECT_EQ(u.get(prop::kShouldAllocateBuffer, 0, 0, word), err::kOk);
    EXPECT_EQ(word, 1u);
    EXPECT_EQ(u.get(prop::kInPlaceProcessing, 0, 0, word), err::kOk);
    EXPECT_EQ(word, 0u);
    double seconds = -1.0;
    EXPECT_EQ(u.get(prop::kLatency, 0, 0, seconds), err::kOk);
    EXPECT_EQ(seconds, 0.0);
    CocoaViewInfo view{};
    EXPECT_EQ(u.get(prop::kCocoaUI, 0, 0, view), err::kInvalidProperty);
}

TEST_F(Auv2Properties, InstrumentReportsItsTailAndNoBypass) {
    Unit u(instrumentComponent());
    double tail = 0.0;
    EXPECT_EQ(u.get(prop::kTailTime, 0, 0, tail), err::kOk);
    EXPECT_EQ(tail, 12.0);
    uint32_t on = 0;
    EXPECT_EQ(call::getPropertyInfo(u.unit, prop::kBypassEffect, 0, 0, nullptr, nullptr), err::kInvalidProperty);
    EXPECT_EQ(u.get(prop::kBypassEffect, 0, 0, on), err::kInvalidProperty);
    EXPECT_EQ(u.set(prop::kBypassEffect, 0, 0, on), err::kInvalidProperty);
}

// Main input and sidechain count as one element each, however many channels they have, so 0 and 1
// are valid here and 2 is not.
TEST_F(Auv2Properties, ConnectionsAndRenderCallbacksCheckTheirElement) {
    plugin.descriptor.mainInputs = 2;
    plugin.descriptor.sidechainChannels = 2;
    Unit& u = open();
    AudioUnitConnection c{u.unit, 0, 1};
    // destInputNumber picks the input. The scope and element of the set call are not used for
    // that: output scope, element 0 still fills connections[1].
    EXPECT_EQ(u.set(prop::kMakeConnection, scope::kOutput, 0, c), err::kOk);
    EXPECT_EQ(u.shell()->connections[1].sourceAudioUnit, u.unit);
    c.destInputNumber = 2;
    EXPECT_EQ(u.set(prop::kMakeConnection, 0, 0, c), err::kInvalidElement);
    EXPECT_EQ(call::setProperty(u.unit, prop::kMakeConnection, 0, 0, &c, 12), err::kParam);
    // A marker that is stored and never called, because nothing renders in this test.
    RenderCallbackStruct cb{reinterpret_cast<RenderCallback>(1), nullptr};
    EXPECT_EQ(u.set(prop::kSetRenderCallback, scope::kInput, 1, cb), err::kOk);
    EXPECT_EQ(u.set(prop::kSetRenderCallback, scope::kInput, 2, cb), err::kInvalidElement);
    EXPECT_EQ(u.set(prop::kSetRenderCallback, scope::kOutput, 0, cb), err::kInvalidScope);
    HostCallbackInfo h{};
    h.hostUserData = &c;
    // A shorter struct is accepted; its first 8 bytes hold the user pointer, which must arrive.
    EXPECT_EQ(call::setProperty(u.unit, prop::kHostCallbacks, 0, 0, &h, 8), err::kOk);
    EXPECT_EQ(u.shell()->hostCallbacks.hostUserData, &c);
    // Null data clears the stored callbacks instead of failing.
    EXPECT_EQ(call::setProperty(u.unit, prop::kHostCallbacks, 0, 0, nullptr, 40), err::kOk);
    EXPECT_EQ(u.shell()->hostCallbacks.hostUserData, nullptr);
}

// The MIDI output properties appear once the descriptor says that the plugin emits notes; without
// that the info table expects both to be unknown.
TEST_F(Auv2Properties, MidiOutputPropertiesNeedTheOutputFlag) {
    plugin.descriptor.emitsNoteEvents = 1;
    Unit& u = open();
    cf::Ref names = nullptr;
    ASSERT_EQ(u.get(prop::kMidiOutputCallbackInfo, 0, 0, names), err::kOk);
    ASSERT_EQ(cf::arrayCount(names), 1u);
    EXPECT_EQ(cf::stringText(static_cast<cf::Ref>(cf::arrayItem(names, 0))), "MIDI Out");
    cf::release(names);
    MidiOutputCallbackStruct cb{reinterpret_cast<MidiOutputCallback>(1), &names};
    EXPECT_EQ(u.set(prop::kMidiOutputCallback, 0, 0, cb), err::kOk);
    EXPECT_EQ(u.shell()->midiOutCallback.userData, &names);
}

// Builds a string inside a dictionary inside an array and gives up its own references early, so
// the array alone keeps everything alive until it is released.
TEST(Auv2Values, LayerCountsReferencesAndLeavesNothingBehind) {
    // A baseline rather than zero, so values that other code keeps alive do not matter.
    const int64_t before = cf::liveValues();
    cf::Ref d = cf::makeDictionary();
    cf::Ref s = cf::makeString("x");
    cf::dictionarySet(d, "a", s);
    EXPECT_EQ(cf::retainCount(s), 2);
    // Setting the same value again takes one reference and gives one back: 2 + 1 - 1 = 2.
    cf::dictionarySet(d, "a", s); // replacing keeps one reference
    EXPECT_EQ(cf::retainCount(s), 2);
    cf::Ref a = cf::makeArray(true);
    cf::arrayAppend(a, d);
    cf::release(s);
    cf::release(d);
    EXPECT_EQ(cf::stringText(cf::dictionaryGet(static_cast<cf::Ref>(cf::arrayItem(a, 0)), "a")), "x");
    cf::release(a);
    EXPECT_EQ(cf::liveValues(), before);
    EXPECT_EQ(cf::makeString("\xC0\x80"), nullptr);     // overlong
    EXPECT_EQ(cf::makeString("\xED\xA0\x80"), nullptr); // surrogate
    EXPECT_EQ(cf::makeString("\xE2\x82"), nullptr);     // cut
    EXPECT_EQ(cf::makeFileUrl("relative"), nullptr);
    // The complete form of the sequence cut short above, which shows that the refusals concern bad
    // encoding and not multi-byte text as such.
    cf::Ref ok = cf::makeString("\xE2\x82\xAC");
    EXPECT_NE(ok, nullptr);
    cf::release(ok);
}

} // namespace
} // namespace zra::test
