#pragma once

#include <string>

namespace zra {
class PluginInstance;
class PresetLibrary;
} // namespace zra

// The tags every preset benchmark offers, and the library set up as the
// instrument sets up its own (fields, extension), on `folder`.
extern const char* const kBenchTags[9];
void configureBenchLibrary(zra::PresetLibrary& lib, zra::PluginInstance& instance, const std::string& folder);
