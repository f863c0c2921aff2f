#pragma once

#include "qk/container/hash_table.h"
#include "zr/file/file_path.h"
#include "zr/file/memory_block_file.h"
#include "zr/file/read_only_file_system.h"

#include <cstdint>
#include <vector>

namespace zr {

// One open file over bytes registered with the memory file system; the bytes
// are not owned and must outlive it.
class MemoryFile : public MemoryBlockFile {
public:
    MemoryFile(FilePath path, uint8_t const* data, uint64_t size);

    int getVirtualFileType() const override { return Memory; }

private:
    FilePath path_;
};

// Read-only files whose bytes are already in memory: compiled-in resource
// tables and fallback resources added at run time. Directories exist only as
// prefixes of added paths. Adding a path again shadows the older entry; two
// paths that share a hash are still told apart by their text.
//
// Threads: addFile must not overlap with lookups on other threads; once the
// additions are done, lookups may come from any thread.
class MemoryFileSystem : public ReadOnlyFileSystem {
    ZR_TYPED_OBJECT(MemoryFileSystem, FileSystemFileSystemI)

public:
    struct FileEntry {
        FilePath path;
        uint8_t const* data = nullptr;
        uint8_t* ownedData = nullptr; // released with free()
        uint64_t size = 0;
        uint32_t hash = 0;
    };

    MemoryFileSystem() = default;
    ~MemoryFileSystem() override;

    // The bytes stay the caller's and must outlive the file system.
    void addFile(std::string_view path, uint8_t const* data, uint64_t size);
    // With takeOwnership the bytes (from malloc) are released with the file system.
    void addFile(std::string_view path, uint8_t* data, uint64_t size, bool takeOwnership);

    FileSystemFileI* openRead(std::string_view path) override;
    FileInfo getFileInfo(std::string_view path) const override;
    bool iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorCloseHandle(void** handle) const override;
    bool iteratorGetFileInfo(FileInfo& info, void* handle, FilePath const& entry) const override;

    size_t binSearch(std::string_view text) const;

    // FNV-1a over the text's bytes taken as signed; the empty text hashes to 0.
    static uint32_t hashPath(std::string_view text);

private:
    void add(std::string_view path, uint8_t const* data, uint8_t* owned, uint64_t size);
    FileEntry const* find(std::string_view key) const;

    qk::HashTableAutoDeleteOf<FileEntry> byHash_;
    std::vector<FileEntry*> sorted_;
};

// A listing handle over a sorted table of entries: position + 1, so that a
// null handle means no listing. listingHandleValue gives that number back.
void* listingHandleAt(size_t position);
uintptr_t listingHandleValue(void* handle);

// Orders path texts by bytes over the shorter length, then shorter first.
bool pathTextLess(std::string_view a, std::string_view b);

// The first level below `dir` on the way to `path` (an absolute path).
FilePath firstLevelBelow(FilePath const& dir, FilePath const& path);

// The lookup key of a path: the text itself when already normal and
// absolute (nothing is built), else "/" with the path appended, kept in `storage`.
std::string_view rootedLookupKey(std::string_view path, qk::ImmutableString& storage);

} // namespace zr
