#include "zra/core/patch_file.h"

#include "zra/core/state_blob.h"

namespace zra {

bool savePatchFile(PluginInstance& instance, std::string_view path) {
    const unsigned long size = stateSize(instance);
    if (size == 0) return false;
    std::vector<unsigned char> blob(size);
    const unsigned long written = saveState(instance, blob.data(), size);
    return written > 0 && saveBlobFile(path, blob.data(), written);
}

bool loadPatchFile(PluginInstance& instance, std::string_view path) {
    std::vector<unsigned char> blob;
    if (!loadBlobFile(path, blob)) return false;
    return loadState(instance, blob.data(), blob.size());
}

} // namespace zra
