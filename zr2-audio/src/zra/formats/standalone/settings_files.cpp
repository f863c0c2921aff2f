#include "zra/formats/standalone/settings_files.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zra/core/data_folders.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/state_blob.h"

#include <algorithm>
#include <vector>

namespace zra {

namespace {

qk::ImmutableString settingsFile(const char* pluginName, const char* fileName) {
    zr::FilePath path(pluginSettingsDir(pluginName));
    zr::makeDirTree(path);
    path.append(fileName);
    return path.text();
}

const char* nameOf(const PluginInstance& instance) {
    return instance.descriptor ? dataFolderName(*instance.descriptor) : "";
}

} // namespace

qk::ImmutableString statePath(const char* pluginName) {
    return settingsFile(pluginName, "state.zra");
}

qk::ImmutableString windowSettingsPath(const char* pluginName) {
    return settingsFile(pluginName, "window.zra");
}

qk::ImmutableString audioSettingsPath(const char* pluginName) {
    return settingsFile(pluginName, "audio.zra");
}

bool readFixedSizeFile(std::string_view path, void* out, size_t size) {
    zr::File f;
    if (!f.openRead(zr::FilePath(path))) return false;
    if (f.size() != size) return false;
    // Read into a scratch copy so a short read leaves the caller's record as it was.
    std::vector<unsigned char> bytes(size);
    if (f.read(bytes.data(), 1, size) != size) return false;
    std::copy(bytes.begin(), bytes.end(), static_cast<unsigned char*>(out));
    return true;
}

bool writeSettingsFile(std::string_view path, const void* data, size_t size) {
    const bool saved = saveBlobFile(path, data, size);
    flushUserData();
    return saved;
}

bool saveStateFile(PluginInstance& instance) {
    std::vector<unsigned char> blob(stateSize(instance));
    const unsigned long written = blob.empty() ? 0 : saveState(instance, blob.data(), blob.size());
    if (written == 0) {
        flushUserData();
        return false;
    }
    return writeSettingsFile(statePath(nameOf(instance)).view(), blob.data(), written);
}

bool restoreStateFile(PluginInstance& instance) {
    std::vector<unsigned char> blob;
    if (!loadBlobFile(statePath(nameOf(instance)).view(), blob)) return false;
    return loadState(instance, blob.data(), blob.size());
}

} // namespace zra
