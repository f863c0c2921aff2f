#include "zra/core/patch_file.h"

#include "zra/core/state_blob.h"
#include "zraudio/file/regular_file_read.h"

namespace zra {

bool savePatchFile(PluginInstance& instance, std::string_view path) {
    const unsigned long size = stateSize(instance);
    if (size == 0) return false;
    std::vector<unsigned char> blob(size);
    const unsigned long written = saveState(instance, blob.data(), size);
    return written > 0 && saveBlobFile(path, blob.data(), written);
}

bool loadPatchFile(PluginInstance& instance, std::string_view path, std::string* reason) {
    std::vector<unsigned char> blob;
    std::string why;
    if (!zr::readRegularFile(path, kMaxStateBytes, blob, &why)) {
        if (reason != nullptr) *reason = why.empty() ? "gone" : why;
        return false;
    }
    if (loadState(instance, blob.data(), blob.size())) return true;
    if (reason != nullptr) *reason = "not a preset this version can load";
    return false;
}

} // namespace zra
