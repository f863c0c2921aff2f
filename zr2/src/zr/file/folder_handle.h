#pragma once

#include "zr/file/file_info.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// An open folder on the real disk, and what can be done to the entries in
// it by name relative to it. A folder opened so stays the one that was
// opened however its path changes later: a walk that goes only through
// these handles never follows a folder swapped for a link meanwhile. Every
// call takes the entry itself, a link as a link; failures leave errno set.
class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // The folder at `path`, links on the way followed; an empty path is
    // the working folder.
    static FolderHandle open(std::string_view path);

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // The folder `name` in this one, never through a link (ELOOP or ENOTDIR
    // when the name is no folder).
    FolderHandle openChild(std::string_view name) const;
    // Makes the folder `name`, open to this user only; false with errno set
    // (EEXIST when something has the name already).
    bool makeChild(std::string_view name) const;
    // Opens the folder `name` that makeChild just made, only while it still
    // is, as far as its record tells: a real folder of this user's own that
    // no one else may write and that holds nothing. Where others may write
    // this folder, someone may have put a folder of theirs in its place
    // meanwhile; that, or anything else, fails (EPERM for another folder).
    FolderHandle openMadeChild(std::string_view name) const;

    // The names in the folder as it is now, without "." and "..".
    bool list(std::vector<std::string>& names) const;
    bool status(EntryStatus& out) const;
    bool status(std::string_view name, EntryStatus& out) const;
    bool readLink(std::string_view name, std::string& target) const;

    // Opens a file in it for reading; only a regular file, never through a link.
    int openFileForReading(std::string_view name) const;
    // Creates the file open to this user only; with `replace`, a file or a
    // link that stands there goes first (a folder stays and fails).
    int createFilePrivate(std::string_view name, bool replace) const;
    bool makeLink(std::string_view name, std::string_view target) const;
    // A named pipe with the permission bits given, not narrowed by the umask.
    bool makeFifo(std::string_view name, uint32_t permissions) const;
    // Removes the entry; a folder (empty) with `folder`, else anything else.
    bool remove(std::string_view name, bool folder) const;
    bool setTimes(std::string_view name, int64_t accessedNs, int64_t modifiedNs) const;
    // The folder's own bits and times, through the handle.
    bool setOwnPermissions(uint32_t permissions) const;
    bool setOwnTimes(int64_t accessedNs, int64_t modifiedNs) const;

private:
    explicit FolderHandle(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The bits a copy may carry over: not set-user or set-group, which would
// hand the copy's owner's rights to whoever runs it.
constexpr uint32_t kCopiedPermissionBits = 01777;

// On an open file or folder: its permission bits (those a copy may carry)
// and its times.
bool setPermissionsOf(int fd, uint32_t permissions);
// The bits of an entry that moved to the open copy: all of them, set-user
// where the copy has the source's owner and set-group where it has its
// group, as a rename on one volume keeps them.
bool setMovedPermissionsOf(int fd, const EntryStatus& source);
// Whether the open file or folder is this user's own.
bool isOwnEntry(int fd);
bool setTimesOf(int fd, int64_t accessedNs, int64_t modifiedNs);
// Copies what is left to read of `from` into `to` and syncs it; false with
// errno set when a read, a write or the sync fails, and with ECANCELED once
// `stop` (when given) is set, which is looked at between blocks.
bool copyOpenFile(int from, int to, const std::atomic<bool>* stop = nullptr);
// Closes the file; false with errno set when closing reported an error.
bool closeFile(int fd);

// The names in the folder open as `folder`, without "." and "..".
bool listFolder(int folder, std::vector<std::string>& names);

} // namespace zr
