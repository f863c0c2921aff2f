/*
 * Registers a table of compiled-in files with the memory file system, skipping paths that already
 * exist.
 */
#include "zr/file/embedded_files.h"

#include "zr/file/virtual_file_system.h"

#include <string>

namespace zr {

uint32_t mountEmbeddedFiles(VirtualFileSystem& vfs, std::string_view mountPath,
                            const EmbeddedResourceTable::Entry* entries, uint64_t count) {
    if (vfs.memoryFileSystem() == nullptr) return 0;
    std::string prefix(mountPath);
    // "/resources" and "/resources/" give the same paths; an empty mountPath gets no slash, so
    // entry paths stay as they are.
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    uint32_t added = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const std::string path = prefix + entries[i].path;
        if (vfs.fileExists(path)) continue;
        vfs.addMemoryFile(path, entries[i].data, entries[i].size);
        ++added;
    }
    return added;
}

} // namespace zr
