#pragma once

#include "zr/file/module_resources.h"

#include <cstdint>
#include <string_view>

namespace zr {

class VirtualFileSystem;

// Adds files compiled into the program (cmake: zr_embed_resources) as
// read-only memory files under mountPath: entry "a/b.css" at "/resources"
// becomes "/resources/a/b.css". A path the file system already holds is
// left alone, so mounting twice adds nothing. Answers how many were added;
// 0 before the file system is initialised. Start-up only (the VFS's rule).
uint32_t mountEmbeddedFiles(VirtualFileSystem& vfs, std::string_view mountPath,
                            const EmbeddedResourceTable::Entry* entries, uint64_t count);

} // namespace zr
