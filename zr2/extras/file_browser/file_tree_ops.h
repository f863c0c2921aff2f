#pragma once

#include "zr/file/file_path.h"
#include "zr/file/file_tree_walk.h" // FileTreeStep, setFileTreeStepHook

#include <cstdint>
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
    // On failure: entries copied whole before it, which stay on the
    // destination.
    bool partialCopyKept = false;
    // Entries that stayed where they were: sockets and devices, which no
    // copy can stand for, and, of a move, what it found in its source
    // folders that it had not copied or that changed after it was read
    // (mostly what another program wrote meanwhile). The folders that hold
    // them stay too.
    std::vector<FilePath> leftBehind;
};

// How one background delete went.
struct FileDeleteResult {
    FilePath path;
    bool ok = false;
    // On failure: the first entry that could not be deleted and why.
    FilePath failedPath;
    std::string reason;
};

// Deletes a file or a folder tree, going on after failures. Links, pipes
// and sockets go as themselves, also links that point nowhere; what a link
// points at is never touched.
FileDeleteResult deletePath(const FilePath& path);
// As deletePath; false when anything stayed.
bool deletePathRecursive(const FilePath& path);
// Copies a file or a folder tree (merging into an existing folder), going on
// after failures; false when anything was not copied. Links are copied as
// links (also one at the top), pipes are made anew, sockets and devices are
// left out; each copy gets its source's permission bits. A folder is never
// copied into itself, however the destination reaches it.
bool copyPathRecursive(const FilePath& source, const FilePath& destination, bool overwrite);
// Copies, or moves (a rename when the volume allows, else copy and delete,
// keeping the modification times). A move across volumes removes only what
// it copied whole and what is still as it was when read, never through a
// link, then each source folder only once empty: nothing it did not copy
// is lost.
FileTransferResult transferPath(const FilePath& source, const FilePath& destination, bool move,
                                bool overwrite);
// True when `path` is `folder` itself or lies somewhere below it, with
// links and mounts on either side resolved (device and inode), so that
// "link/sub" counts as inside the folder `link` points at.
bool folderHoldsPath(const FilePath& folder, const FilePath& path);
std::string systemErrorText(int error);

} // namespace zr
