#pragma once

#include "zr/file/file_path.h"

#include <string>
#include <vector>

namespace zr {

// How one background copy or move went.
struct FileTransferResult {
    FilePath source;
    FilePath destination;
    bool move = false;
    bool ok = false;
    // On failure: the first entry that could not be copied (the source
    // itself or something inside it) and the system's word for why.
    FilePath failedPath;
    std::string reason;
    // Entries a move found in its source folders that it had not copied,
    // mostly ones another program wrote there while it ran. They stay, and
    // so do the folders that hold them.
    std::vector<FilePath> leftBehind;
};

// Deletes a file or a folder tree, going on after failures; false when
// anything stayed. Links go as links, also those that point nowhere; what
// they point at is never touched.
bool deletePathRecursive(const FilePath& path);
// Copies a file or a folder tree (merging into an existing folder), going on
// after failures; false when anything was not copied. A folder is never
// copied into itself, however the destination reaches it.
bool copyPathRecursive(const FilePath& source, const FilePath& destination, bool overwrite);
// Copies, or moves (a rename when the volume allows, else copy and delete).
// A move across volumes removes only what it copied whole, then each source
// folder only once empty: nothing it did not copy is lost.
FileTransferResult transferPath(const FilePath& source, const FilePath& destination, bool move,
                                bool overwrite);
// True when `path` is `folder` itself or lies somewhere below it, with
// links and mounts on either side resolved (device and inode), so that
// "link/sub" counts as inside the folder `link` points at.
bool folderHoldsPath(const FilePath& folder, const FilePath& path);
std::string systemErrorText(int error);

} // namespace zr
