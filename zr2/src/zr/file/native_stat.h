#pragma once

#include "zr/file/file_info.h"

namespace zr {

// Fills a record from a native stat of `realPath` (NUL-terminated), the way
// the native and mapped file systems answer. `birthTimeAsCreated` picks the
// birth time (when the file system keeps one) over the status-change time.
// Links are followed; `isSymlink` tells that the path itself is one.
FileInfo nativeFileInfo(char const* realPath, bool birthTimeAsCreated);

} // namespace zr
