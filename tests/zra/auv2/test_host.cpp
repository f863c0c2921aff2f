/*
 * Builds the test host's side of the unit tests: three registered components, a wrapper that opens
 * one as a unit, and the buffers, time stamps and logs that tests pass to it. Opening a probe
 * component runs its interface function, which hands makeAuInterface a static entry; that entry's
 * callbacks read gCurrentPlugin at call time. So gCurrentPlugin must be set before a probe unit is
 * opened and stay valid while those callbacks can run.
 */
#include "test_host.h"

#include "zra/formats/auv2/auv2_entry.h"

#include <cstring>

namespace zra::test {

using namespace au;

namespace {

const PluginDescriptor& currentDescriptor() {
    return gCurrentPlugin->descriptor;
}

Processor* probeFactory() {
    return gCurrentPlugin->factoryFails ? nullptr : new ProbeProcessor;
}

class NamingProbe : public ProbeProcessor {
public:
    bool hasNoteNames() const override { return true; }
    // Returning true with an empty buffer (note 38) is a different answer from returning false,
    // which means the note has no name.
    bool noteName(int note, char* buffer, size_t size) const override {
        if (note == 36) std::snprintf(buffer, size, "Kick & <Snare>");
        else if (note == 38) buffer[0] = 0;
        else return false;
        return true;
    }
};

Processor* namingFactory() {
    return new NamingProbe;
}

const PluginEntry gProbeEntry{&currentDescriptor, &probeFactory};
const PluginEntry gNamingEntry{&currentDescriptor, &namingFactory};

void* probeLookup(int16_t selector) {
    return auLookupFor(gCurrentPlugin->descriptor, selector);
}

AudioComponentPlugInInterface* probeInterface(const AudioComponentDescription*) {
    return makeAuInterface(gProbeEntry, &probeLookup);
}

AudioComponentPlugInInterface* namingInterface(const AudioComponentDescription*) {
    return makeAuInterface(gNamingEntry, &probeLookup);
}

void eventSink(void* user, const AudioUnitEvent& e) {
    static_cast<EventLog*>(user)->events.push_back(e);
}

} // namespace

// The function-local static registers on the first call only; later calls return the same
// component.
const Component* instrumentComponent() {
    static const Component* c =
        registerComponent({fourCc("aumu"), fourCc("orva"), fourCc("Zr2a"), 0, 0}, &ZraAuFactory);
    return c;
}

const Component* probeComponent() {
    static const Component* c = registerComponent({fourCc("aumu"), fourCc("prob"), fourCc("Test"), 0, 0}, &probeInterface);
    return c;
}

const Component* namingProbeComponent() {
    static const Component* c = registerComponent({fourCc("aumu"), fourCc("name"), fourCc("Test"), 0, 0}, &namingInterface);
    return c;
}

Unit::Unit(const Component* component) {
    openStatus = instanceNew(component, &unit);
}

Unit::~Unit() {
    if (unit) instanceDispose(unit);
}

// Null when opening left no handle, so tests assert on openStatus or unit before they dereference
// it.
Auv2Plugin* Unit::shell() const {
    return unit ? reinterpret_cast<AuInterfaceRecord*>(unit->plugin)->unit : nullptr;
}

OSStatus Unit::setFormat(Scope scope, Element element, uint32_t channels, double rate) {
    AudioStreamBasicDescription f{};
    f.sampleRate = rate;
    f.formatId = kFormatLinearPcm;
    f.formatFlags = kFormatFlagIsFloat | kFormatFlagIsPacked | kFormatFlagIsNonInterleaved;
    // Non-interleaved buffers carry one channel each, so a frame is 4 bytes whatever the channel
    // count: stereo gives 4, not 8.
    f.bytesPerPacket = f.bytesPerFrame = 4;
    f.framesPerPacket = 1;
    f.channelsPerFrame = channels;
    f.bitsPerChannel = 32;
    return set(prop::kStreamFormat, scope, element, f);
}

OSStatus Unit::setTag(Scope scope, uint32_t tag) {
    AudioChannelLayout l{};
    l.tag = tag;
    return set(prop::kAudioChannelLayout, scope, 0, l);
}

// AudioBufferList already contains one AudioBuffer, so two channels add one more; the zero case
// keeps the unsigned subtraction from wrapping.
HostBuffers::HostBuffers(unsigned channels, unsigned frames, bool nullData)
    : storage(sizeof(AudioBufferList) + sizeof(AudioBuffer) * (channels ? channels - 1 : 0)), data(channels) {
    list()->numberBuffers = channels;
    for (unsigned c = 0; c < channels; ++c) {
        // Samples that render leaves untouched still read -9.
        data[c].assign(frames, -9.0f);
        list()->buffers[c] = {1, frames * 4, nullData ? nullptr : data[c].data()};
    }
}

AudioTimeStamp sampleTime(double t) {
    AudioTimeStamp ts{};
    ts.sampleTime = t;
    ts.flags = kTimeStampSampleTimeValid;
    return ts;
}

void ListenerLog::listener(void* user, AudioUnit unit, PropertyId id, Scope scope, Element element) {
    static_cast<ListenerLog*>(user)->calls.push_back({id, scope, element, unit});
}

EventLog::EventLog() {
    setEventSink(&eventSink, this);
}

// The sink holds a raw pointer to this log, so it is cleared before the events vector goes.
EventLog::~EventLog() {
    setEventSink(nullptr, nullptr);
}

} // namespace zra::test
