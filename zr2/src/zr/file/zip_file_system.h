#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/file_path.h"
#include "zr/file/memory_block_file.h"
#include "zr/file/read_only_file_system.h"
#include "zr/file/zip_reader.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr {

class ZipFileSystem;

// One open zip entry over bytes extracted once and shared by every open file
// of that entry; closing the last one releases them.
class ZipItemFile : public MemoryBlockFile {
public:
    ZipItemFile(qk::ImmutableString path, uint8_t const* data, int64_t size, qk::ImmutableString cacheKey,
                ZipFileSystem* owner);
    ~ZipItemFile() override;
    ZipItemFile(ZipItemFile const&) = delete;
    ZipItemFile& operator=(ZipItemFile const&) = delete;

    // Returns complete items read; if fewer than itemSize bytes remain for the
    // last item, they are still copied and the position moves past them.
    size_t read(void* buffer, size_t itemSize, size_t count) override;
    bool seek(int64_t offset, SeekOrigin origin) override;
    int getVirtualFileType() const override { return ZipEntry; }

private:
    qk::ImmutableString path_;
    qk::ImmutableString cacheKey_;
    ZipFileSystem* owner_;
};

// Entries of zip archives held in memory, readable under absolute mount
// paths. An entry whose name leads outside its mount path is never mounted.
//
// Threads: openRead and closing files take the lock and may run on several
// threads; adding archives must not overlap with any other use; file info and
// listings read the tables without the lock.
class ZipFileSystem : public ReadOnlyFileSystem {
public:
    struct FileEntry {
        FilePath path; // a directory entry keeps its trailing '/'
        uint64_t size = 0;
        uint32_t fileIndex = 0;
        int32_t archiveIndex = -1;
        bool isDirectory = false;
    };

    struct ArchiveEntry {
        FilePath mountPoint;
        uint8_t const* data = nullptr;
        uint8_t* ownedData = nullptr; // released with free()
        uint64_t size = 0;
        std::unique_ptr<ZipReader> reader;
    };

    struct CachedFileData {
        uint8_t* data = nullptr; // from malloc
        uint64_t size = 0;
        int32_t useCount = 0;
    };

    // Entries above this size are refused rather than extracted.
    static constexpr uint64_t kMaxEntrySize = 0x80000000u;

    ZipFileSystem() = default;
    ~ZipFileSystem() override;

    bool addZipArchiveFile(std::string_view path, std::string_view mountPath);
    // The bytes stay the caller's and must outlive the file system.
    bool addZipArchiveMem(std::string_view mountPath, uint8_t const* data, uint64_t size);
    // With takeOwnership the malloc'd bytes belong to the file system from
    // now on, also when mounting fails.
    bool addZipArchiveMem(std::string_view mountPath, uint8_t* data, uint64_t size, bool takeOwnership);

    FileSystemFileI* openRead(std::string_view path) override;
    FileInfo getFileInfo(std::string_view path) const override;
    bool iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorCloseHandle(void** handle) const override;
    bool iteratorGetFileInfo(FileInfo& info, void* handle, FilePath const& entry) const override;

    void releaseCachedFileData(qk::ImmutableString const& cacheKey);
    size_t binSearch(std::string_view text) const;
    size_t archiveCount() const { return archives_.size(); }

private:
    bool mount(std::string_view mountPath, uint8_t const* data, uint8_t* owned, uint64_t size);
    void addEntries(size_t archiveIndex);
    void addEntry(FileEntry entry);
    // Archives need not store their folders (zip -D): each folder an entry
    // lies in gets an entry of its own, as a stored folder would have.
    void addFoldersAbove(std::string_view path, std::string_view mountPoint, size_t archiveIndex);
    uint8_t* extract(FileEntry const& entry);

    // Looked up by view, without building a key string.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::mutex lock_;
    std::unordered_map<std::string, CachedFileData, TextHash, std::equal_to<>> cache_;
    // Keys view the entries' own path texts.
    std::unordered_map<std::string_view, std::unique_ptr<FileEntry>> entries_;
    std::vector<FileEntry*> sorted_;
    std::vector<ArchiveEntry> archives_;
};

} // namespace zr
