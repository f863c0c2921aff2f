#pragma once

#include "zr/file/file_info.h"
#include "zr/file/file_path.h"
#include "zr/file/file_tree_walk.h" // FileTreeStep, setFileTreeStepHook
#include "zr/file/folder_handle.h"
#include "qk/string/immutable_string.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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
    // On failure: it was stopped before it was whole (its window went).
    bool stopped = false;
    // Entries that stayed where they were: sockets and devices, which no
    // copy can stand for, and, of a move, what it found in its source
    // folders that it had not copied or that changed after it was read
    // (mostly what another program wrote meanwhile). The folders that hold
    // them stay too.
    std::vector<FilePath> leftBehind;
    // On success: what the destination is now, read on the worker.
    FileInfo destinationInfo;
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
// How a transfer into a folder held open goes.
struct FolderTransferOptions {
    bool move = false;
    bool overwrite = false;
    // The entry takes the first of its name's copy names (copyNameOf) that
    // no entry has when it is made, by an exclusive make that moves on to
    // the next name on a taken one, never a name chosen before.
    bool freeName = false;
    // Set by another thread to stop: looked at before each entry and
    // between the blocks of a file; the file under way is removed.
    const std::atomic<bool>* stop = nullptr;
};
// As transferPath, into the open folder `target` under `name`: the entry
// goes into that folder whatever its path (`targetPath`, which only names
// it in the result) leads to meanwhile. With freeName, `name` is the one
// whose copy names are tried; the result's destination is the one taken.
FileTransferResult transferIntoFolder(const FolderHandle& target, const FilePath& targetPath,
                                      const FilePath& source, std::string_view name,
                                      const FolderTransferOptions& options);
// True when `path` is `folder` itself or lies somewhere below it, with
// links and mounts on either side resolved (device and inode), so that
// "link/sub" counts as inside the folder `link` points at.
bool folderHoldsPath(const FilePath& folder, const FilePath& path);
// Whether any of `folders` holds `path`, as folderHoldsPath tells, the
// folders above `path` climbed once for all of them: a drop of many entries
// looks at its target's side once.
bool anyFolderHoldsPath(std::span<const qk::ImmutableString> folders, const FilePath& path);
std::string systemErrorText(int error);

} // namespace zr
