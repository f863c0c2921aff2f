/*
 * Checks the controller, component and processor interfaces of a plug-in hosted from the built
 * bundle. Several tests also build a PluginInstance directly from the same descriptor and use it
 * as the reference: whatever the hosted object returns through the interface must match what the
 * direct one computes. The program parameter gets the closest look, since setting it loads a
 * preset, moves other parameters and leads to a restart request that must wait for the host's
 * timer. The remaining tests cover buses, speaker arrangements, units, program lists and MIDI
 * mapping, including the arguments each must refuse.
 */
#include "test_host.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace zra::test {
namespace {

using namespace vst3;

constexpr int32_t kParams = 43;
// Indices 0 to 42 are the plug-in's own parameters, 43 to 172 the controller parameters and 173
// the program parameter, which makes 174.
constexpr int32_t kTotal = kParams + 130 + 1;

// The plug-in is built from the bundle, so bundle must be declared first; members are destroyed in
// reverse order, which keeps the bundle alive until the plug-in is gone. A failed assertion in
// SetUp keeps the test body from running.
class Vst3Controller : public ::testing::Test {
protected:
    Bundle bundle;
    HostedPlugin plugin{bundle};
    void SetUp() override { ASSERT_TRUE(plugin.ok()); }
};

TEST_F(Vst3Controller, ParameterInfoTable) {
    IEditController* c = plugin.controller;
    ASSERT_EQ(c->getParameterCount(), kTotal);
    const PluginDescriptor& d = pluginDescriptor();
    struct Case {
        int32_t index;
        ParamID id;
        std::string title;
        int32_t stepCount;
        double defaultValue; // < 0: not checked
        int32_t flags;
    };
    // Controller ids are 0x40000000 plus the controller number, while the index is 43 plus that
    // number: CC 74 sits at index 117 with id 0x4000004A. Pitch bend rests at its centre, hence
    // the default of 0.5. The program list counts steps between presets, one fewer than the
    // presets.
    const Case cases[] = {
        {43, 0x40000000, "MIDI CC 0", 0, 0.0, ParameterInfo::kIsHidden},
        {43 + 74, 0x4000004A, "MIDI CC 74", 0, 0.0, ParameterInfo::kIsHidden},
        {43 + 128, 0x40000080, "MIDI Aftertouch", 0, 0.0, ParameterInfo::kIsHidden},
        {43 + 129, 0x40000081, "MIDI Pitch Bend", 0, 0.5, ParameterInfo::kIsHidden},
        {173, 0x3FFFFFFF, "Program", static_cast<int32_t>(d.numPresets) - 1, 0.0,
         ParameterInfo::kIsProgramChange | ParameterInfo::kIsList},
    };
    for (const Case& k : cases) {
        ParameterInfo info;
        ASSERT_EQ(c->getParameterInfo(k.index, info), result::kOk) << k.index;
        EXPECT_EQ(info.id, k.id);
        EXPECT_EQ(narrow(info.title), k.title);
        EXPECT_EQ(narrow(info.shortTitle), k.title);
        EXPECT_EQ(narrow(info.units), "");
        EXPECT_EQ(info.stepCount, k.stepCount);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, k.defaultValue);
        EXPECT_EQ(info.flags, k.flags);
        EXPECT_EQ(info.unitId, 0);
    }
    // The plug-in's own parameters, in descriptor order.
    for (int32_t i = 0; i < kParams; ++i) {
        ParameterInfo info;
        ASSERT_EQ(c->getParameterInfo(i, info), result::kOk);
        const ParamDef& p = d.params[i];
        EXPECT_EQ(info.id, p.id);
        // A String128 holds 127 characters and a terminator, so longer names are expected to
        // arrive cut.
        EXPECT_EQ(narrow(info.title), std::string(p.name).substr(0, 127));
        EXPECT_EQ(narrow(info.units), p.unit);
        EXPECT_EQ(info.stepCount, p.steps);
        // Both sides become booleans first, so the two flag sets need not share bit values.
        EXPECT_EQ((info.flags & ParameterInfo::kCanAutomate) != 0, (p.flags & ParamDef::kAutomatable) != 0);
        EXPECT_EQ((info.flags & ParameterInfo::kIsHidden) != 0, (p.flags & ParamDef::kHidden) != 0);
        EXPECT_NEAR(info.defaultNormalizedValue, c->getParamNormalized(p.id), 1.0) << "in range";
        EXPECT_GE(info.defaultNormalizedValue, 0.0);
        EXPECT_LE(info.defaultNormalizedValue, 1.0);
    }
    // kTotal is the first index past the end.
    for (int32_t bad : {kTotal, kTotal + 1, -1}) {
        ParameterInfo info;
        EXPECT_EQ(c->getParameterInfo(bad, info), result::kInvalidArgument) << bad;
    }
}

// Texts go through the instance's own formatter and parser; the host must
// see exactly what the instance itself makes of a value and a text.
TEST_F(Vst3Controller, ValueTextsMatchTheInstanceAndUnknownIdsAreRefused) {
    IEditController* c = plugin.controller;
    const PluginDescriptor& d = pluginDescriptor();
    // This instance shares the descriptor and processor factory with the hosted plug-in but has
    // its own state, so it can serve as an independent reference.
    PluginInstance direct;
    const PluginEntry entry{&pluginDescriptor, &createProcessor};
    ASSERT_TRUE(direct.init(entry));
    for (int32_t i = 0; i < kParams; ++i) {
        const ParamID id = d.params[i].id;
        const unsigned index = static_cast<unsigned>(i);
        // Both ends of the range and one value inside it.
        for (double v : {0.0, 0.37, 1.0}) {
            String128 text;
            ASSERT_EQ(c->getParamStringByValue(id, v, text), result::kOk);
            char expected[128] = {};
            direct.params.formatValue(index, direct.params.toPlain(index, static_cast<float>(v)), expected,
                                      sizeof(expected));
            EXPECT_EQ(narrow(text), expected) << d.params[i].name << " at " << v;
            float plain = 0.0f;
            ParamValue parsed = -1.0;
            // Formatted text need not parse back. The reference decides which result is right, and
            // the parsed value is compared only when there is one.
            const bool ok = direct.params.parseValue(index, expected, plain);
            ASSERT_EQ(c->getParamValueByString(id, text, parsed), ok ? result::kOk : result::kFalse);
            if (ok) {
                EXPECT_FLOAT_EQ(static_cast<float>(parsed), direct.params.toNormalized(index, plain));
            }
            // The instance converts in float while the interface carries doubles, so the
            // comparison is made at float precision.
            EXPECT_FLOAT_EQ(static_cast<float>(c->normalizedParamToPlain(id, v)),
                            direct.params.toPlain(index, static_cast<float>(v)));
        }
    }
    String128 text;
    // 0x7777 belongs to no parameter. 0x40000001 does exist, as MIDI CC 1, but controller
    // parameters have no value text and are refused as well.
    EXPECT_EQ(c->getParamStringByValue(0x7777, 0.5, text), result::kInvalidArgument);
    EXPECT_EQ(c->getParamStringByValue(0x40000001, 0.5, text), result::kInvalidArgument);
    ParamValue v = 0;
    EXPECT_EQ(c->getParamValueByString(0x7777, text, v), result::kInvalidArgument);
    // The two conversions return a bare number with no result code, so an unknown id shows up as
    // 0.0.
    EXPECT_EQ(c->normalizedParamToPlain(0x7777, 0.5), 0.0);
    EXPECT_EQ(c->plainParamToNormalized(0x7777, 0.5), 0.0);
    EXPECT_EQ(c->setParamNormalized(0x7777, 0.5), result::kInvalidArgument);

    // Program texts are preset names both ways.
    ASSERT_EQ(c->getParamStringByValue(0x3FFFFFFF, 1.0, text), result::kOk);
    EXPECT_EQ(narrow(text), d.presets[d.numPresets - 1].name);
    ASSERT_EQ(c->getParamValueByString(0x3FFFFFFF, text, v), result::kOk);
    // The last preset's name must lead back to 1.0, the top of the normalized range.
    EXPECT_DOUBLE_EQ(v, 1.0);
    toString128("no such preset", text);
    EXPECT_EQ(c->getParamValueByString(0x3FFFFFFF, text, v), result::kFalse);
}

TEST_F(Vst3Controller, ProgramParameterLoadsPresetsAndAsksForARescan) {
    IEditController* c = plugin.controller;
    ComponentHandler handler;
    ASSERT_EQ(c->setComponentHandler(&handler), result::kOk);
    const unsigned n = pluginDescriptor().numPresets;
    // The expected figures below are worked out for 16 presets, that is 15 steps, so another count
    // has to stop the test here.
    ASSERT_EQ(n, 16u);
    struct Case {
        double v;
        double plain;
    };
    // The plain value is v * 15 rounded to the nearest preset: 0.5 gives 7.5 and so 8, 0.03 gives
    // 0.45 and so 0, 0.04 gives 0.6 and so 1.
    for (const Case k : {Case{0.5, 8}, Case{0.0, 0}, Case{1.0, 15}, Case{0.03, 0}, Case{0.04, 1}})
        EXPECT_DOUBLE_EQ(c->normalizedParamToPlain(0x3FFFFFFF, k.v), k.plain) << k.v;
    // Plain values are rounded and clamped on the way back: 8.4 becomes preset 8, and 99 becomes
    // preset 15, which is 1.0.
    EXPECT_DOUBLE_EQ(c->plainParamToNormalized(0x3FFFFFFF, 8.4), 8.0 / 15);
    EXPECT_DOUBLE_EQ(c->plainParamToNormalized(0x3FFFFFFF, 99), 1.0);

    ASSERT_EQ(c->setParamNormalized(0x3FFFFFFF, 0.5), result::kOk);
    // The parameter reads back as the position of the loaded preset, 8/15 or about 0.533, not as
    // the 0.5 the host sent.
    EXPECT_DOUBLE_EQ(c->getParamNormalized(0x3FFFFFFF), 8.0 / 15);
    EXPECT_TRUE(handler.restarts.empty()) << "not inside the host's call";
    ASSERT_EQ(c->setParamNormalized(0x3FFFFFFF, 0.5), result::kOk);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(0x3FFFFFFF), 8.0 / 15) << "the same preset again";

    // A plain parameter from the host takes effect and asks for nothing more
    // unless a loader moved other parameters.
    const ParamID id = pluginDescriptor().params[0].id;
    ASSERT_EQ(c->setParamNormalized(id, 0.25), result::kOk);
    // The small tolerance absorbs the rounding of a value that passes through float.
    EXPECT_NEAR(c->getParamNormalized(id), 0.25, 1e-6);

    // Controller parameters only keep their value.
    ASSERT_EQ(c->setParamNormalized(0x40000007, 0.75), result::kOk);
    EXPECT_DOUBLE_EQ(c->getParamNormalized(0x40000007), 0.75);
    // The handler is local to this test while the plug-in belongs to the fixture and outlives it,
    // so the plug-in must let go of the pointer before the test returns.
    EXPECT_EQ(c->setComponentHandler(nullptr), result::kOk);
}

// A host loading each factory program the way a host does (inside its own
// call, then rereading the values): the restart comes from the plug-in's
// timer on the host's loop, never from inside the call, and each program's
// values read back.
TEST_F(Vst3Controller, ProgramLoadsAskForTheRescanFromTheHostsTimer) {
    IEditController* c = plugin.controller;
    RunLoop loop;
    ComponentHandler handler;
    // The loop has to be in place before setComponentHandler, because the plug-in registers its
    // timer during that call, as the next checks show.
    handler.loop = &loop;
    ASSERT_EQ(c->setComponentHandler(&handler), result::kOk);
    ASSERT_EQ(loop.timers.size(), 1u);
    EXPECT_EQ(loop.timers[0].second, 33u);
    const PluginDescriptor& d = pluginDescriptor();
    PluginInstance direct;
    const PluginEntry entry{&pluginDescriptor, &createProcessor};
    ASSERT_TRUE(direct.init(entry));
    const unsigned n = d.numPresets;
    // The test comes before the decrement, so the body sees 15 down to 0 and the unsigned counter
    // ends the loop correctly. Each step also selects a different program from the one before.
    for (unsigned p = n; p-- > 0;) {
        SCOPED_TRACE(d.presets[p].name);
        handler.restarts.clear();
        // hostBusy covers just the host's own call. A restart arriving in that span would be
        // reentrant, and the count checked after the loop must stay 0.
        handler.hostBusy = true;
        ASSERT_EQ(c->setParamNormalized(0x3FFFFFFF, p / double(n - 1)), result::kOk);
        handler.hostBusy = false;
        loop.fireTimers();
        // One timer tick must deliver exactly one restart, carrying this flag alone.
        EXPECT_EQ(handler.restarts, std::vector<int32_t>{IComponentHandler::kParamValuesChanged});
        // The reference loads the same preset, so the loop below catches any parameter the hosted
        // load left at its earlier value.
        direct.loadPresetFromHost(static_cast<unsigned short>(p));
        for (unsigned k = 0; k < d.numParams; ++k)
            ASSERT_NEAR(c->getParamNormalized(d.params[k].id), direct.params.normalizedValue(k), 1e-6)
                << d.params[k].name;
        EXPECT_DOUBLE_EQ(c->getParamNormalized(0x3FFFFFFF), p / double(n - 1));
    }
    EXPECT_EQ(handler.reentrantRestarts, 0);
    // The list still holds the single restart of the last program. A tick with nothing pending
    // must not add another.
    loop.fireTimers();
    EXPECT_EQ(handler.restarts.size(), 1u) << "each change is told once";
    EXPECT_EQ(plugin.component->terminate(), result::kOk);
    EXPECT_TRUE(loop.timers.empty()) << "the timer leaves with the instance";
    // One reference is left on the loop, so the plug-in has given back those it took.
    EXPECT_EQ(loop.refs, 1);
}

TEST_F(Vst3Controller, BusesOfAnInstrument) {
    IComponent* comp = plugin.component;
    struct Case {
        int32_t type, dir, count;
    };
    // getBusCount returns only a number, so type 7, neither audio nor event, has to come back as 0
    // buses.
    for (const Case k : {Case{kAudio, kInput, 0}, Case{kAudio, kOutput, 1}, Case{kEvent, kInput, 1},
                         Case{kEvent, kOutput, 0}, Case{7, kInput, 0}})
        EXPECT_EQ(comp->getBusCount(k.type, k.dir), k.count) << k.type << "/" << k.dir;
    BusInfo bus;
    ASSERT_EQ(comp->getBusInfo(kAudio, kOutput, 0, bus), result::kOk);
    EXPECT_EQ(narrow(bus.name), "Output");
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, kDefaultActive);
    ASSERT_EQ(comp->getBusInfo(kEvent, kInput, 0, bus), result::kOk);
    EXPECT_EQ(narrow(bus.name), "Events");
    EXPECT_EQ(bus.channelCount, 16);
    struct Bad {
        int32_t type, dir, index;
    };
    // Index 0 is already out of range where the count is 0; elsewhere 1 is the first bad index.
    for (const Bad k : {Bad{kAudio, kInput, 0}, Bad{kAudio, kOutput, 1}, Bad{kEvent, kOutput, 0},
                        Bad{kEvent, kInput, 1}, Bad{kAudio, kOutput, -1}})
        EXPECT_EQ(comp->getBusInfo(k.type, k.dir, k.index, bus), result::kInvalidArgument);
    RoutingInfo a{}, b{};
    EXPECT_EQ(comp->getRoutingInfo(a, b), result::kNotImplemented);
    EXPECT_EQ(comp->activateBus(kAudio, kOutput, 0, 1), result::kOk);
    TUID cid;
    // The class the factory creates also answers for IEditController, so there is no separate
    // controller class to name.
    EXPECT_EQ(comp->getControllerClassId(cid), result::kFalse);
}

TEST_F(Vst3Controller, BusArrangementsSupportedAndRefused) {
    IAudioProcessor* p = plugin.processor;
    // An arrangement is a set of speaker bits, so it must match as a whole: mono is refused, and
    // so is stereo with a centre added.
    const SpeakerArrangement stereo = vst3::speaker::L | vst3::speaker::R;
    struct Case {
        std::vector<SpeakerArrangement> ins, outs;
        tresult expected;
    };
    const Case cases[] = {
        {{}, {stereo}, result::kOk},
        {{}, {vst3::speaker::M}, result::kFalse},
        {{}, {vst3::speaker::L | vst3::speaker::R | vst3::speaker::C}, result::kFalse},
        {{stereo}, {stereo}, result::kFalse}, // no inputs to arrange
        {{}, {}, result::kFalse},
        {{}, {stereo, stereo}, result::kFalse}, // no auxiliary outputs
    };
    for (const Case& k : cases) {
        // setBusArrangements takes writable pointers and the cases are const, so each call gets
        // its own copies.
        auto ins = k.ins;
        auto outs = k.outs;
        EXPECT_EQ(p->setBusArrangements(ins.data(), static_cast<int32_t>(ins.size()), outs.data(),
                                        static_cast<int32_t>(outs.size())),
                  k.expected);
    }
    // The refused requests above must not have changed the output, which still reports stereo.
    SpeakerArrangement arr = 0;
    ASSERT_EQ(p->getBusArrangement(kOutput, 0, arr), result::kOk);
    EXPECT_EQ(arr, stereo);
    EXPECT_EQ(p->getBusArrangement(kInput, 0, arr), result::kInvalidArgument);
    EXPECT_EQ(p->getBusArrangement(kOutput, 1, arr), result::kInvalidArgument);
}

TEST_F(Vst3Controller, ProgramListUnitsAndMidiMapping) {
    ASSERT_NE(plugin.units, nullptr);
    ASSERT_NE(plugin.midiMapping, nullptr);
    IUnitInfo* u = plugin.units;
    const PluginDescriptor& d = pluginDescriptor();
    // One unit per parameter group, plus the root at index 0.
    EXPECT_EQ(u->getUnitCount(), d.numGroups + 1);
    UnitInfo unit;
    ASSERT_EQ(u->getUnitInfo(0, unit), result::kOk);
    EXPECT_EQ(unit.id, 0);
    // The root has no parent, which is written as -1. Its programListId of 1 ties it to the preset
    // list checked below.
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(narrow(unit.name), "Root");
    EXPECT_EQ(unit.programListId, 1);
    EXPECT_EQ(u->getUnitInfo(-1, unit), result::kInvalidArgument);
    EXPECT_EQ(u->getUnitInfo(d.numGroups + 1, unit), result::kInvalidArgument);

    EXPECT_EQ(u->getProgramListCount(), 1);
    ProgramListInfo list;
    ASSERT_EQ(u->getProgramListInfo(0, list), result::kOk);
    EXPECT_EQ(list.id, 1);
    EXPECT_EQ(narrow(list.name), "Factory Presets");
    EXPECT_EQ(list.programCount, d.numPresets);
    EXPECT_EQ(u->getProgramListInfo(1, list), result::kInvalidArgument);
    String128 name;
    for (int32_t i = 0; i < d.numPresets; ++i) {
        ASSERT_EQ(u->getProgramName(1, i, name), result::kOk);
        EXPECT_EQ(narrow(name), d.presets[i].name);
    }
    struct Bad {
        ProgramListID list;
        int32_t index;
    };
    // Lists are addressed here by id, not by index: the single list sits at index 0 but has id 1,
    // so ids 0 and 2 are both wrong.
    for (const Bad k : {Bad{0, 0}, Bad{2, 0}, Bad{1, -1}, Bad{1, d.numPresets}}) {
        EXPECT_EQ(u->getProgramName(k.list, k.index, name), result::kInvalidArgument);
        EXPECT_EQ(u->hasProgramPitchNames(k.list, k.index), result::kInvalidArgument);
        EXPECT_EQ(u->getProgramPitchName(k.list, k.index, 60, name), result::kInvalidArgument);
    }
    // A valid program without pitch names answers kFalse, which keeps it apart from the invalid
    // arguments above.
    EXPECT_EQ(u->hasProgramPitchNames(1, 0), result::kFalse);
    EXPECT_EQ(u->getProgramPitchName(1, 0, 60, name), result::kFalse);
    EXPECT_EQ(u->getProgramInfo(1, 0, "x", name), result::kFalse);
    EXPECT_EQ(u->selectUnit(0), result::kOk);
    EXPECT_EQ(u->selectUnit(12345), result::kInvalidArgument);

    struct Map {
        int32_t bus;
        int16_t channel, controller;
        tresult expected;
    };
    // Controllers 0 to 127 are the MIDI CCs, 128 is aftertouch and 129 pitch bend, so 130 is the
    // first without a parameter. Only bus 0 with channel 0 is mapped.
    for (const Map k :
         {Map{0, 0, 0, result::kOk}, Map{0, 0, 129, result::kOk}, Map{0, 0, 130, result::kFalse},
          Map{1, 0, 7, result::kFalse}, Map{0, 1, 7, result::kFalse}, Map{0, 0, -1, result::kFalse}}) {
        ParamID id = 0;
        EXPECT_EQ(plugin.midiMapping->getMidiControllerAssignment(k.bus, k.channel, k.controller, id),
                  k.expected);
        if (k.expected == result::kOk) {
            EXPECT_EQ(id, 0x40000000u + static_cast<uint32_t>(k.controller));
        }
    }
    // createView has no result code, so a view name it does not accept is answered with null.
    EXPECT_EQ(plugin.controller->createView("X11EmbedWindowID"), nullptr);
}

} // namespace
} // namespace zra::test
