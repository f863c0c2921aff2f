#pragma once

#include "qk/string/immutable_string.h"

#include <string_view>
#include <vector>

namespace zr {

// User data as whole files through the virtual file system (look files,
// preset files, state files). Paths are virtual-file-system paths; failure
// is reported by false.

// Creates the parent folders first, writes a file beside the target and
// renames it over the target once every byte is written and synced to the
// device, then syncs the folder. False when any step fails, the close of
// the written file included; a failure before the rename leaves the target
// as it was.
bool saveBlobFile(std::string_view path, const void* data, unsigned long size);
// Reads the whole file; out is empty unless the read was complete.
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
