#pragma once

#include "zra/core/plugin_instance.h"
#include "zra/presets/preset_library.h"

#include <string>

namespace zra::test {

// The real instrument, for instances of a test's own.
const PluginEntry& instrumentEntry();
// Configures a library the way the instrument's editor does (without its
// callbacks); false with the reason when the configuration is refused.
bool configureAsInstrument(PresetLibrary& lib, PluginInstance* instance, std::string& err);
// A state blob of the instance as it stands.
std::string stateBlobOf(PluginInstance& instance);
// A preset file's bytes that load, told apart by n (the instance's first
// parameter, which stays set to it).
std::string presetBytesOf(PluginInstance& instance, int n);

} // namespace zra::test
