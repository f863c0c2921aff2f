#include "zra/core/data_folders.h"

#include "zr/file/file_path.h"
#include "zr/file/xdg_directories.h"

namespace zra {

namespace {

qk::ImmutableString under(zr::FilePath base, const char* name) {
    base.append(name);
    return base.text();
}

} // namespace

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
