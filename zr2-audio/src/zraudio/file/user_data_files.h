#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/replace_file.h"

#include <string_view>
#include <vector>

namespace zr {

// User data as whole files through the virtual file system (look files,
// preset files, state files). Paths are virtual-file-system paths; failure
// is reported by false.

// Creates the parent folders first, then saves as zr::replaceFile does:
// through links, with the old file's permission bits, by a file of its own
// beside the target that is renamed over it once every byte is synced
// (NewName: that takes the name only when it is free). A failure names the
// step and errno and leaves the target as it was.
ReplaceFileResult saveUserFile(std::string_view path, std::string_view bytes, SaveMode mode = SaveMode::Replace);
// saveUserFile, false also for no bytes.
bool saveBlobFile(std::string_view path, const void* data, unsigned long size);
// Whether a file name is that of a save's own file, left behind when the
// program was stopped in the middle of it (also one still under its pending
// name, and the "<name>.<pid>-<n>.saving" of earlier versions); `pid`
// receives the process that wrote it.
bool isLeftoverSaveName(std::string_view fileName, long& pid);
// Reads the whole file, a regular one of 1 to kMaxWholeFileBytes bytes (as
// readRegularFile does); out is empty unless the read was complete.
bool loadBlobFile(std::string_view path, std::vector<unsigned char>& out);
// Appends, sorted by bytes, the paths of the folder's regular files (also
// through a link) whose names end with extension (case-sensitive); returns
// how many were appended.
unsigned listPatchFiles(std::string_view folder, std::string_view extension,
                        std::vector<qk::ImmutableString>& out);
bool deletePatchFile(std::string_view path);
// Called after every write of user data; nothing needs syncing here.
void flushUserData();

} // namespace zr
