#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/file_info.h"
#include "zr/file/file_path.h"

#include <vector>

namespace zr {

class FileSystemFileSystemI;

// Lists one directory across a snapshot of the registered file systems, oldest
// first, one file system after the other; a name present in several is listed
// several times. Owns only its listing handle. One thread at a time.
class DirectoryIterator {
public:
    explicit DirectoryIterator(FilePath const& directory);
    DirectoryIterator(DirectoryIterator&& other) noexcept;
    DirectoryIterator& operator=(DirectoryIterator&& other) noexcept;
    DirectoryIterator(DirectoryIterator const&) = delete;
    DirectoryIterator& operator=(DirectoryIterator const&) = delete;
    ~DirectoryIterator();

    // Restarts the listing on another directory with the same snapshot.
    DirectoryIterator& operator=(FilePath const& directory);

    explicit operator bool() const { return handle_ != nullptr; }
    DirectoryIterator& operator++() {
        nextEntry();
        return *this;
    }
    FilePath const& operator*() const { return current_; }
    FilePath const* operator->() const { return &current_; }

    FileInfo getFileInfo() const;
    // getFileInfo().type, from the listing itself where the file system
    // keeps it there: what a scan needs of every entry, without a stat of
    // each.
    uint32_t getFileType() const;
    // The entry's inode number from the listing itself (0 where its file
    // system has none): what tells a file from a later one of its name.
    uint64_t getFileNumber() const;
    bool getDisplayName(qk::ImmutableString& name) const;
    FileSystemFileSystemI* getFS() const;

    void openHandle();
    void closeHandle();

private:
    void nextEntry();
    void openFrom(int index);

    std::vector<FileSystemFileSystemI*> fileSystems_;
    FilePath directory_;
    FilePath current_;
    void* handle_ = nullptr;
    int index_ = -1;
};

// Creates a directory and each missing parent; answers for the full path only.
bool makeDirTree(FilePath const& path);

} // namespace zr
