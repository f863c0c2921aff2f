/*
 * Builds a plug-in's per-user folder paths by appending the given name to an XDG base directory,
 * with the preset folder nested in the data folder.
 */
#include "zra/core/data_folders.h"

#include "zr/file/file_path.h"
#include "zr/file/xdg_directories.h"
#include "zra/core/plugin_descriptor.h"

namespace zra {

namespace {

qk::ImmutableString under(zr::FilePath base, const char* name) {
    base.append(name);
    return base.text();
}

} // namespace

// An empty folderName counts as unset. The result points at the descriptor's own string or a
// literal, so the caller must not free it or keep it longer than that string.
const char* dataFolderName(const PluginDescriptor& descriptor) {
    if (descriptor.folderName != nullptr && descriptor.folderName[0] != '\0') return descriptor.folderName;
    return descriptor.name != nullptr ? descriptor.name : "";
}

qk::ImmutableString pluginDataDir(const char* pluginName) {
    return under(zr::xdgDataHome(), pluginName);
}

qk::ImmutableString pluginPresetDir(const char* pluginName) {
    return under(zr::FilePath(pluginDataDir(pluginName)), "presets");
}

qk::ImmutableString pluginRecordingDir(const char* pluginName) {
    return under(zr::xdgUserDirectory("MUSIC", "Music"), pluginName);
}

qk::ImmutableString pluginSettingsDir(const char* pluginName) {
    return under(zr::xdgConfigHome(), pluginName);
}

} // namespace zra
