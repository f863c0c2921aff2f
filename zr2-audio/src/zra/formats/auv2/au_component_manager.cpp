/*
 * Keeps the process's list of components and its one event sink, both guarded by gMutex, and turns
 * a component into an open unit. A pointer from registerComponent or findNextComponent goes to
 * instanceNew, whose result serves the selector calls until instanceDispose. Factories, open,
 * close and the sink run outside the lock.
 */
#include "zra/formats/auv2/au_component_manager.h"

#include <cstdlib>
#include <deque>
#include <mutex>

namespace zra::au {

namespace {

std::mutex gMutex;
// Built on first use, so a component can register from another file's static initialiser.
std::deque<Component>& components() {
    static std::deque<Component> list; // a deque keeps handed-out pointers valid
    return list;
}

EventSink gSink = nullptr;
void* gSinkUser = nullptr;

// A zero field in `m` matches anything; zeros in `d` get no such treatment.
bool matches(const AudioComponentDescription& d, const AudioComponentDescription& m) {
    return (m.componentType == 0 || m.componentType == d.componentType) &&
           (m.componentSubType == 0 || m.componentSubType == d.componentSubType) &&
           (m.componentManufacturer == 0 || m.componentManufacturer == d.componentManufacturer);
}

} // namespace

const Component* registerComponent(const AudioComponentDescription& description,
                                   AudioComponentFactoryFunction factory) {
    if (!factory) return nullptr;
    std::lock_guard<std::mutex> lock(gMutex);
    components().push_back({description, factory});
    return &components().back();
}

const Component* findNextComponent(const Component* after, const AudioComponentDescription& match) {
    std::lock_guard<std::mutex> lock(gMutex);
    bool passed = after == nullptr;
    for (const Component& c : components()) {
        if (!passed) {
            // Skips up to and including `after`; if `after` is not in the list, the search ends
            // with null.
            passed = &c == after;
            continue;
        }
        if (matches(c.description, match)) return &c;
    }
    return nullptr;
}

OSStatus instanceNew(const Component* component, AudioUnit* out) {
    if (!component || !out) return err::kParam;
    *out = nullptr;
    AudioComponentPlugInInterface* plugin = component->factory(&component->description);
    if (!plugin) return err::kFailedInitialization;
    auto* record = static_cast<ComponentInstanceRecord*>(std::calloc(1, sizeof(ComponentInstanceRecord)));
    if (!record) {
        plugin->close(plugin);
        return err::kFailedInitialization;
    }
    record->plugin = plugin;
    record->component = component;
    const OSStatus status = plugin->open(plugin, record);
    if (status != err::kOk) {
        // A failed open still needs close, which releases what the factory made; the record is
        // freed after it because open was given its address.
        plugin->close(plugin);
        std::free(record);
        return status;
    }
    *out = record;
    return err::kOk;
}

OSStatus instanceDispose(AudioUnit unit) {
    if (!unit) return err::kParam;
    const OSStatus status = unit->plugin->close(unit->plugin);
    // The record goes whatever close returned, so the unit is gone even on an error status.
    std::free(unit);
    return status;
}

void* lookupSelector(AudioUnit unit, int16_t selector) {
    return unit ? unit->plugin->lookup(selector) : nullptr;
}

void setEventSink(EventSink sink, void* user) {
    std::lock_guard<std::mutex> lock(gMutex);
    gSink = sink;
    gSinkUser = user;
}

void eventListenerNotify(const AudioUnitEvent& event) {
    EventSink sink;
    void* user;
    {
        // Copies the pair under the lock and calls after releasing it, so a sink may itself call
        // setEventSink without deadlock.
        std::lock_guard<std::mutex> lock(gMutex);
        sink = gSink;
        user = gSinkUser;
    }
    if (sink) sink(user, event);
}

void parameterListenerNotify(const AudioUnitParameter& parameter) {
    AudioUnitEvent e{};
    e.eventType = event::kParameterValueChange;
    e.argument.parameter = parameter;
    eventListenerNotify(e);
}

} // namespace zra::au
