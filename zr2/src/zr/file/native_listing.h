#pragma once

#include "zr/file/file_info.h"
#include "zr/file/file_path.h"

#include <cstdint>

namespace zr {

// Listing a real folder for the file systems that serve real files. The
// handle holds the open directory stream; "." and ".." are never listed, and
// the stream is closed as soon as the listing runs out.

// Opens `realDirectory` and yields its first entry as `dir` + name. False
// (and a null handle) when it cannot be opened or is empty.
bool openNativeListing(char const* realDirectory, void** handle, FilePath const& dir, FilePath& entry);

bool nextNativeListingEntry(void** handle, FilePath const& dir, FilePath& entry);

// What the listing itself says the latest entry is, without asking the
// entry (FileInfo::File, Directory or Other); None for a link, which may
// lead anywhere, and where the file system does not say.
uint32_t nativeListingEntryType(void* handle);

// The latest entry's inode number as the listing gives it (that of a link
// itself, not of what it leads to).
uint64_t nativeListingEntryNumber(void* handle);

// False when the handle was already closed.
bool closeNativeListing(void** handle);

} // namespace zr
