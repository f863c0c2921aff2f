#pragma once

#include "qk/string/immutable_string.h"

namespace zra {

struct PluginDescriptor;

// Per-user folders of a plug-in, after the XDG rules: state and settings in
// the data folder ($XDG_DATA_HOME/<name>), user presets in its "presets"
// subfolder, recordings and exports in the user's music folder
// (XDG_MUSIC_DIR/<name>). The standalone program's settings files live in
// the settings folder ($XDG_CONFIG_HOME/<name>).
// The name of a plug-in's per-user folders: its own folder name when it has
// one, else its name (which hosts show and may carry a vendor prefix).
const char* dataFolderName(const PluginDescriptor& descriptor);

qk::ImmutableString pluginDataDir(const char* pluginName);
qk::ImmutableString pluginPresetDir(const char* pluginName);
qk::ImmutableString pluginRecordingDir(const char* pluginName);
qk::ImmutableString pluginSettingsDir(const char* pluginName);

} // namespace zra
