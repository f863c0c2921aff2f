#include "engine/orvane_dsp.h"
#include "zra/core/plugin_entry.h"

namespace zra {

// The plug-in shells' processor factory: the instrument's sound engine.
Processor* createProcessor() {
    return new orvane::OrvaneDSP;
}

const PluginEntry& thisPlugin() {
    static const PluginEntry entry{&pluginDescriptor, &createProcessor};
    return entry;
}

} // namespace zra
