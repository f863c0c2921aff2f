/*
 * Builds the paths of a plug-in's settings files and moves whole files between disk and memory.
 * The fixed-size and state readers go through readSettingsFile, and state saving ends in
 * writeSettingsFile. A failure that has a reason passes through fail, which builds the problem
 * text and supplies the false its caller returns.
 */
#include "zra/formats/standalone/settings_files.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/file/virtual_file_system.h"
#include "zra/core/data_folders.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/state_blob.h"
#include "zr/file/regular_file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace zra {

namespace {

// The folders are made before the file name is appended, so no folder is ever created under the
// file's own name.
qk::ImmutableString settingsFile(const char* pluginName, const char* fileName) {
    zr::FilePath path(pluginSettingsDir(pluginName));
    zr::makeDirTree(path);
    path.append(fileName);
    return path.text();
}

// An instance without a descriptor gives an empty name, never a null pointer.
const char* nameOf(const PluginInstance& instance) {
    return instance.descriptor ? dataFolderName(*instance.descriptor) : "";
}

bool fail(std::string_view path, std::string_view reason, std::string* problem) {
    if (problem != nullptr) *problem = std::string(path) + ": " + std::string(reason);
    return false;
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

qk::ImmutableString linkSettingsPath(const char* pluginName) {
    return settingsFile(pluginName, "connections.zra");
}

bool readSettingsFile(std::string_view path, uint64_t maxBytes, std::vector<unsigned char>& out,
                      std::string* problem) {
    // Cleared first, so text from an earlier call cannot pass for this one's: false with an empty
    // problem then means there was no file.
    if (problem != nullptr) problem->clear();
    std::string reason;
    if (zr::readRegularFile(path, maxBytes, out, &reason)) return true;
    // Nothing there yet is no problem: a first start.
    // A huge one goes aside, as a damaged layout file does.
    return reason.empty() ? false : fail(path, reason + zr::setAsideWhenHuge(path), problem);
}

bool readFixedSizeFile(std::string_view path, void* out, size_t size, std::string* problem) {
    // Read into a scratch copy so a short read leaves the caller's record as it was.
    std::vector<unsigned char> bytes;
    // One byte over is let through so that a slightly long file is reported by its length: for a
    // 12-byte record, 13 bytes are read and give "13 bytes, not 12", while anything longer is
    // already refused by the read.
    if (!readSettingsFile(path, uint64_t(size) + 1, bytes, problem)) return false;
    if (bytes.size() != size)
        return fail(path, std::to_string(bytes.size()) + " bytes, not " + std::to_string(size), problem);
    std::copy(bytes.begin(), bytes.end(), static_cast<unsigned char*>(out));
    return true;
}

void noteUnreadableRecord(std::string_view path, std::string* problem) {
    fail(path, "not a settings file this version reads", problem);
}

bool writeSettingsFile(std::string_view path, const void* data, size_t size, std::string* problem) {
    if (problem != nullptr) problem->clear();
    // Stops before the target is touched; an empty file would replace a good one and then be
    // refused by readSettingsFile.
    if (data == nullptr || size == 0) return fail(path, "not written: nothing to write", problem);
    const zr::ReplaceFileResult saved = zr::saveUserFile(path, std::string_view(static_cast<const char*>(data), size));
    // Runs before the result is looked at, so the hook is called after a failed save too.
    flushUserData();
    if (saved) return true;
    // A folder, a device or another user's link in its place.
    if (saved.refusal != nullptr) return fail(path, std::string("not written: ") + saved.refusal, problem);
    return fail(path, std::string("could not be written: ") + std::strerror(saved.error), problem);
}

bool saveStateFile(PluginInstance& instance, std::string* problem) {
    if (problem != nullptr) problem->clear();
    std::vector<unsigned char> blob(stateSize(instance));
    // The save may fill less than the size asked for, so only the count it returns goes to the
    // file, not the whole buffer.
    const unsigned long written = blob.empty() ? 0 : saveState(instance, blob.data(), blob.size());
    if (written == 0) {
        // This path never reaches writeSettingsFile, which otherwise calls the hook, so it is
        // called here.
        flushUserData();
        return false;
    }
    return writeSettingsFile(statePath(nameOf(instance)).view(), blob.data(), written, problem);
}

bool restoreStateFile(PluginInstance& instance, std::string* problem) {
    const qk::ImmutableString path = statePath(nameOf(instance));
    std::vector<unsigned char> blob;
    if (!readSettingsFile(path.view(), kMaxStateFileBytes, blob, problem)) return false;
    // The bytes are judged only by the instance; the read above checked no more than the file's
    // kind and size.
    if (loadState(instance, blob.data(), blob.size())) return true;
    return fail(path.view(), "holds no state this version can load", problem);
}

} // namespace zra
