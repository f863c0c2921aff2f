#pragma once

#include "zr/file/file_info.h"

#include <cstddef>
#include <string>

struct stat;
struct timespec;

namespace zr {

// Fills a record from a native stat of `realPath` (NUL-terminated), the way
// the native and mapped file systems answer. `birthTimeAsCreated` picks the
// birth time (when the file system keeps one) over the status-change time.
// Links are followed; `isSymlink` tells that the path itself is one.
FileInfo nativeFileInfo(char const* realPath, bool birthTimeAsCreated);

// The text of the link at `path` (NUL-terminated), whatever its length;
// `sizeHint` is the length a stat reported, if known. False with errno set.
bool nativeReadLink(char const* path, size_t sizeHint, std::string& out);

// The record of what a native stat found.
EntryStatus entryStatusOf(const struct stat& info);

// A time as the native calls take it.
struct timespec timespecOfNs(int64_t ns);

} // namespace zr
