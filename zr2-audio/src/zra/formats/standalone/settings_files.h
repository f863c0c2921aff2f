#pragma once

#include "qk/string/immutable_string.h"

#include <cstddef>
#include <string_view>

namespace zra {

class PluginInstance;

// The standalone program's settings files, all in the plug-in's settings
// folder. Building a path creates the folder. Every write goes to a file
// beside the target that is renamed over it once complete, so a crash
// during a save leaves the previous file whole.
qk::ImmutableString statePath(const char* pluginName);
qk::ImmutableString windowSettingsPath(const char* pluginName);
qk::ImmutableString audioSettingsPath(const char* pluginName);

// Replaces the file with the bytes through a temporary beside it, then
// calls the user-data hook; false when the bytes did not all land.
bool writeSettingsFile(std::string_view path, const void* data, size_t size);

// Fills `out` with the file's bytes only when the file is exactly `size`
// bytes long and reads in full; anything else leaves `out` untouched.
bool readFixedSizeFile(std::string_view path, void* out, size_t size);

// "state.zra" is the instance's state blob and nothing else. Saving writes
// nothing (and keeps the previous file) when the instance yields no blob.
bool saveStateFile(PluginInstance& instance);
// False, with the instance unchanged, for a missing or empty file, a short
// read or a blob the instance refuses.
bool restoreStateFile(PluginInstance& instance);

} // namespace zra
