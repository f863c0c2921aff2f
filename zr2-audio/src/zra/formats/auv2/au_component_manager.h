#pragma once

// Our own component manager: it keeps the registered Audio Unit components,
// opens instances through their factories and offers the calls a host (or
// another unit) makes on an opened instance, each looked up by selector as
// the platform does. Registration and opening take a lock; the calls on an
// instance take none, so render may run on the host's audio thread.

#include "zra/formats/auv2/au_types.h"

namespace zra::au {

struct Component {
    AudioComponentDescription description;
    AudioComponentFactoryFunction factory;
};

struct ComponentInstanceRecord {
    AudioComponentPlugInInterface* plugin;
    const Component* component;
};

// Registered components live until the process ends.
const Component* registerComponent(const AudioComponentDescription& description,
                                   AudioComponentFactoryFunction factory);
// The next component after `after` (null: from the first) whose non-zero
// type, subtype and manufacturer fields equal those of `match`.
const Component* findNextComponent(const Component* after, const AudioComponentDescription& match);

// Creates the instance through the factory and opens it; on failure `out`
// stays null and the open's status is returned.
OSStatus instanceNew(const Component* component, AudioUnit* out);
OSStatus instanceDispose(AudioUnit unit);
void* lookupSelector(AudioUnit unit, int16_t selector);

// Where event-listener and parameter-listener notifications go: one sink per
// process (the test host's), null for none.
using EventSink = void (*)(void* user, const AudioUnitEvent& event);
void setEventSink(EventSink sink, void* user);
void eventListenerNotify(const AudioUnitEvent& event);
void parameterListenerNotify(const AudioUnitParameter& parameter);

} // namespace zra::au
