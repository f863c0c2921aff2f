#pragma once

#include "zr/file/file_path.h"
#include "zr/file/folder_handle.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace zr {

// The steps a walk over a file tree on the disk takes, each on one entry:
// copies, moves and deletes of whole folders. Every step goes through the
// folder that holds the entry, opened before and never through a link, so
// that nothing acts through a name another program changed meanwhile.
enum class FileTreeStep : uint8_t { OpenFolder, MakeFolder, MakeEntry, WriteFile, SetMode, Delete };
// Asked before each step, on the thread that takes it, with the entry's
// path; true refuses the step as an I/O error. For tests, which set it
// while no walk runs.
using FileTreeStepHook = std::function<bool(FileTreeStep, const FilePath&)>;
void setFileTreeStepHook(FileTreeStepHook hook);
// True, with errno set to EIO, when the hook refuses the step.
bool fileTreeStepRefused(FileTreeStep step, const FilePath& path);

// The first thing that went wrong in a walk over a tree, which goes on.
struct FileTreeFailure {
    FilePath path;
    int error = 0;
    // Why, in words, where the system's text for error would not say it.
    const char* words = nullptr;

    // Keeps the first failure only; always false.
    bool fail(const FilePath& at, int code, const char* why = nullptr);
};

// An entry of a tree as a walk reaches it: its name in a folder the walk
// holds open, and its full path, which only names it in reports.
struct FileTreePlace {
    const FolderHandle& folder;
    std::string_view name;
    const FilePath& path;
};

FilePath childPathOf(const FilePath& folder, std::string_view name);
// The path without a trailing slash.
FilePath barePathOf(const FilePath& path);

// True when the path lies on the real disk, which walks through folder
// handles: the file system that holds it (or, for a path not there yet,
// the nearest folder above it) is the platform one. Memory and archive
// mounts are walked by path through the virtual file system.
bool walksOnDisk(const FilePath& path);

struct FileTreeDeleteOptions {
    // Folders whose names begin with a dot stay, with what they hold; the
    // folders above them then stay too, and the delete fails.
    bool keepHiddenFolders = false;
};

// Deletes a file or a folder tree, going on after failures; true only when
// all of it went (nothing there counts as deleted). Links, pipes and
// sockets go as themselves, also links that point nowhere; what a link
// points at is never touched, and a folder swapped for a link while the
// walk is in it goes as the link.
bool deleteFileTree(const FilePath& path, FileTreeFailure& failure, const FileTreeDeleteOptions& options = {});

} // namespace zr
