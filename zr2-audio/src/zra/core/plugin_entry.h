#pragma once

#include "zra/core/plugin_descriptor.h"
#include "zra/core/processor.h"

namespace zra {

// What a host or shell needs to create one plug-in: its static description
// and its processor factory.
struct PluginEntry {
    const PluginDescriptor& (*descriptor)() = nullptr;
    Processor* (*createProcessor)() = nullptr;
};

// The entry of the plug-in a shell library is built for: the program's
// descriptor and processor factory.
const PluginEntry& thisPlugin();

} // namespace zra
