#pragma once

#include "engine/orvane_dsp.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"

namespace zra::test {

// The real instrument as the plug-in entry hands it to an instance.
inline const PluginEntry& instrumentEntry() {
    static PluginEntry entry{&pluginDescriptor, []() -> Processor* { return new orvane::OrvaneDSP; }};
    return entry;
}

} // namespace zra::test
