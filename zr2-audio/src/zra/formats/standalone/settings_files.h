#pragma once

#include "qk/string/immutable_string.h"
#include "zra/core/state_blob.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zra {

class PluginInstance;

// The standalone program's settings files, all in the plug-in's settings
// folder. Building a path creates the folder. Every write goes to a file
// beside the target that is renamed over it once complete, so a crash
// during a save leaves the previous file whole.
qk::ImmutableString statePath(const char* pluginName);
qk::ImmutableString windowSettingsPath(const char* pluginName);
qk::ImmutableString audioSettingsPath(const char* pluginName);
qk::ImmutableString linkSettingsPath(const char* pluginName);

// The largest "state.zra" read: as much state as a host may hand the
// plug-in.
constexpr uint64_t kMaxStateFileBytes = kMaxStateBytes;

// Where a `problem` is asked for, a file that exists but is not used, or a
// file that could not be written, leaves "<path>: <reason>" there; a
// missing file (a first start) leaves it empty.

// Saves the bytes over the file as zr::replaceFile does (through links, with
// the file's permission bits), then calls the user-data hook; false when the
// bytes did not all land, with the reason the system gave.
bool writeSettingsFile(std::string_view path, const void* data, size_t size, std::string* problem = nullptr);

// Reads the whole file when it is a regular file of 1 to maxBytes bytes;
// anything else (a folder, a pipe or a device) is refused without being
// opened, so nothing waits for a writer.
bool readSettingsFile(std::string_view path, uint64_t maxBytes, std::vector<unsigned char>& out,
                      std::string* problem = nullptr);
// Fills `out` with the file's bytes only when the file is exactly `size`
// bytes long and reads in full; anything else leaves `out` untouched.
bool readFixedSizeFile(std::string_view path, void* out, size_t size, std::string* problem = nullptr);
// Sets the problem for a record read whole that its decoder refused.
void noteUnreadableRecord(std::string_view path, std::string* problem);

// "state.zra" is the instance's state blob and nothing else. Saving writes
// nothing (and keeps the previous file) when the instance yields no blob.
bool saveStateFile(PluginInstance& instance, std::string* problem = nullptr);
// False, with the instance unchanged, for a missing, empty or oversized
// file, one that is not a regular file, a short read or a blob the
// instance refuses.
bool restoreStateFile(PluginInstance& instance, std::string* problem = nullptr);

} // namespace zra
