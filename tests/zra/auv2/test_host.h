#pragma once

// An in-process Audio Unit host: it registers the library's factory and a
// probe plug-in's in our component manager, opens units through it and
// drives them only through the selectors.

#include "../core/test_plugin.h"
#include "zra/formats/auv2/au_calls.h"
#include "zra/formats/auv2/au_component_manager.h"
#include "zra/formats/auv2/auv2_plugin.h"

#include <cstdint>
#include <vector>

namespace zra::test {

// The component of the instrument (ZraAuFactory) and of the probe plug-in
// (whose descriptor is gCurrentPlugin's at open time).
const au::Component* instrumentComponent();
const au::Component* probeComponent();
// A probe whose processor names notes 36 ("Kick & <Snare>") and 38 (empty).
const au::Component* namingProbeComponent();

// One opened unit; closes it on destruction.
class Unit {
public:
    explicit Unit(const au::Component* component);
    ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    au::AudioUnit unit = nullptr;
    au::OSStatus openStatus = 0;
    // The shell behind the handle, for state the selectors do not show.
    Auv2Plugin* shell() const;

    template <typename T> au::OSStatus get(au::PropertyId id, au::Scope scope, au::Element element, T& out) {
        uint32_t size = sizeof(T);
        return au::call::getProperty(unit, id, scope, element, &out, &size);
    }
    template <typename T> au::OSStatus set(au::PropertyId id, au::Scope scope, au::Element element, const T& v) {
        return au::call::setProperty(unit, id, scope, element, &v, sizeof(T));
    }
    au::OSStatus setFormat(au::Scope scope, au::Element element, uint32_t channels, double rate = 48000.0);
    au::OSStatus setTag(au::Scope scope, uint32_t tag);
    au::OSStatus initialize() { return au::call::initialize(unit); }
};

// Non-interleaved float buffers a host hands to render.
struct HostBuffers {
    HostBuffers(unsigned channels, unsigned frames, bool nullData = false);
    au::AudioBufferList* list() { return reinterpret_cast<au::AudioBufferList*>(storage.data()); }
    const float* channel(unsigned c) { return static_cast<const float*>(list()->buffers[c].data); }

    std::vector<unsigned char> storage;
    std::vector<std::vector<float>> data;
};

au::AudioTimeStamp sampleTime(double t);

// Records property-listener calls.
struct ListenerLog {
    struct Call {
        au::PropertyId id;
        au::Scope scope;
        au::Element element;
        au::AudioUnit unit;
    };
    static void listener(void* user, au::AudioUnit unit, au::PropertyId id, au::Scope scope, au::Element element);
    std::vector<Call> calls;
};

// Records the event-listener notifications while it lives.
struct EventLog {
    EventLog();
    ~EventLog();
    std::vector<au::AudioUnitEvent> events;
};

} // namespace zra::test
