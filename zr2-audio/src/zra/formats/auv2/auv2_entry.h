#pragma once

// The component entry points of the Audio Unit library. The interface
// record's first four slots are the platform's plug-in interface; the fifth
// owns the unit, and a sixth (ours, after them) names the plug-in entry the
// unit is made from.

#include "zra/core/plugin_entry.h"
#include "zra/formats/auv2/au_types.h"

namespace zra {

class Auv2Plugin;

struct AuInterfaceRecord {
    au::AudioComponentPlugInInterface plugin;
    Auv2Plugin* unit;
    const PluginEntry* entry;
};

// A new record for `entry` with `lookup` as its lookup function.
au::AudioComponentPlugInInterface* makeAuInterface(const PluginEntry& entry, void* (*lookup)(int16_t));

au::OSStatus auOpen(void* record, au::AudioUnit componentInstance);
au::OSStatus auClose(void* record);
void* auLookup(int16_t selector);
// The selector table for a plug-in of this descriptor's component type.
void* auLookupFor(const PluginDescriptor& descriptor, int16_t selector);

} // namespace zra

extern "C" zra::au::AudioComponentPlugInInterface* ZraAuFactory(const zra::au::AudioComponentDescription* description);
