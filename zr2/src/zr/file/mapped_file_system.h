#pragma once

#include "zr/file/file_path.h"
#include "zr/file/memory_block_file.h"
#include "zr/file/read_only_file_system.h"

namespace zr {

// A read-only memory map of one real file. The map stays valid until the
// object is destroyed, also when the file systems are shut down in between.
class MappedFile : public MemoryBlockFile {
public:
    // Maps a regular file read-only (an empty file gives an empty block).
    // Null if open, fstat or mmap fails, or the path is not a regular file.
    static MappedFile* open(FilePath const& realPath);
    ~MappedFile() override;
    MappedFile(MappedFile const&) = delete;
    MappedFile& operator=(MappedFile const&) = delete;

    int getVirtualFileType() const override { return Mapped; }

private:
    MappedFile(uint8_t const* data, int64_t size) : MemoryBlockFile(data, size) {}
};

// Maps the virtual prefix `mountPoint` onto a real folder, read-only. A path
// that would climb out of the folder with ".." is refused. No mutable state.
class MappedFileSystem : public ReadOnlyFileSystem {
    ZR_TYPED_OBJECT(MappedFileSystem, FileSystemFileSystemI)

public:
    MappedFileSystem(std::string_view mountPoint, std::string_view realDirectory);

    FilePath const& mountPoint() const { return mountPoint_; }
    FilePath const& realDirectory() const { return realDirectory_; }

    bool toRealPath(std::string_view path, FilePath& out) const;

    FileSystemFileI* openRead(std::string_view path) override;
    FileInfo getFileInfo(std::string_view path) const override;
    bool iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorCloseHandle(void** handle) const override;
    bool iteratorGetFileInfo(FileInfo& info, void* handle, FilePath const& entry) const override;

private:
    FilePath mountPoint_;
    FilePath realDirectory_;
};

} // namespace zr
