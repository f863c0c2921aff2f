#include "zra/core/patch_file.h"

#include "zra/core/state_blob.h"

#include <cerrno>

namespace zra {

bool savePatchFile(PluginInstance& instance, std::string_view path) {
    return savePatchFile(instance, path, zr::SaveMode::Replace).ok();
}

zr::ReplaceFileResult savePatchFile(PluginInstance& instance, std::string_view path, zr::SaveMode mode) {
    const unsigned long size = stateSize(instance);
    std::vector<unsigned char> blob(size);
    const unsigned long written = size == 0 ? 0 : saveState(instance, blob.data(), size);
    if (written == 0) return zr::ReplaceFileResult{zr::ReplaceFileStep::Write, ENODATA};
    return saveUserFile(path, std::string_view(reinterpret_cast<const char*>(blob.data()), written), mode);
}

bool loadPatchFile(PluginInstance& instance, std::string_view path) {
    std::vector<unsigned char> blob;
    if (!loadBlobFile(path, blob)) return false;
    return loadState(instance, blob.data(), blob.size());
}

} // namespace zra
