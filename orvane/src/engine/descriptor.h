#pragma once

#include "zra/core/plugin_descriptor.h"

namespace orvane {

// The instrument's class identifier for VST 3 hosts. Hosts store it with
// their projects: it must never change.
extern const uint8_t kClassId[16];

// The instrument's descriptor, filled on the first call (thread-safe); the
// same object as zra::pluginDescriptor().
const zra::PluginDescriptor& descriptor();

} // namespace orvane
