/*
 * Saves an instance's state to a file and loads it back, passing the bytes through a memory buffer
 * so that serialising and file access stay separate steps.
 */
#include "zra/core/patch_file.h"

#include "zra/core/state_blob.h"
#include "zr/file/regular_file_read.h"

#include <cerrno>

namespace zra {

bool savePatchFile(PluginInstance& instance, std::string_view path) {
    return savePatchFile(instance, path, zr::SaveMode::Replace).ok();
}

zr::ReplaceFileResult savePatchFile(PluginInstance& instance, std::string_view path, zr::SaveMode mode) {
    const unsigned long size = stateSize(instance);
    std::vector<unsigned char> blob(size);
    const unsigned long written = size == 0 ? 0 : saveState(instance, blob.data(), size);
    // Stops before the file is touched, so an empty state cannot replace an existing preset.
    if (written == 0) return zr::ReplaceFileResult{zr::ReplaceFileStep::Write, ENODATA};
    // Passes on the count saveState returned, not the buffer size.
    return saveUserFile(path, std::string_view(reinterpret_cast<const char*>(blob.data()), written), mode);
}

bool loadPatchFile(PluginInstance& instance, std::string_view path, std::string* reason) {
    std::vector<unsigned char> blob;
    std::string why;
    if (!zr::readRegularFile(path, kMaxStateBytes, blob, &why)) {
        // A read that fails without an explanation is reported as "gone".
        if (reason != nullptr) *reason = why.empty() ? "gone" : why;
        return false;
    }
    if (loadState(instance, blob.data(), blob.size())) return true;
    if (reason != nullptr) *reason = "not a preset this version can load";
    return false;
}

} // namespace zra
