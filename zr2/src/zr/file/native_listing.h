#pragma once

#include "zr/file/file_path.h"

namespace zr {

// Listing a real folder for the file systems that serve real files. The
// handle is the open directory stream; "." and ".." are never listed, and the
// stream is closed as soon as the listing runs out.

// Opens `realDirectory` and yields its first entry as `dir` + name. False
// (and a null handle) when it cannot be opened or is empty.
bool openNativeListing(char const* realDirectory, void** handle, FilePath const& dir, FilePath& entry);

bool nextNativeListingEntry(void** handle, FilePath const& dir, FilePath& entry);

// False when the handle was already closed.
bool closeNativeListing(void** handle);

} // namespace zr
