#pragma once

#include "zr/file/file_path.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/file_system_file_system_i.h"

namespace zr {

// A read-only memory map of one real file. The map stays valid until the
// object is destroyed, also when the file systems are shut down in between.
class MappedFile : public FileSystemFileI {
public:
    // Null for anything that is not a regular file or cannot be mapped.
    static MappedFile* open(FilePath const& realPath);
    ~MappedFile() override;
    MappedFile(MappedFile const&) = delete;
    MappedFile& operator=(MappedFile const&) = delete;

    uint64_t size() override { return static_cast<uint64_t>(size_); }
    size_t read(void* buffer, size_t itemSize, size_t count) override;
    size_t write(void const*, size_t, size_t) override { return 0; }
    bool seek(int64_t offset, SeekOrigin origin) override;
    int64_t tell() override { return position_; }
    bool atEnd() override { return position_ >= size_; }
    int getVirtualFileType() const override { return Mapped; }
    std::pair<uint8_t const*, uint64_t> getMemoryFileData() const override {
        return {data_, static_cast<uint64_t>(size_)};
    }

private:
    MappedFile(uint8_t const* data, int64_t size) : data_(data), size_(size) {}

    uint8_t const* data_;
    int64_t size_;
    int64_t position_ = 0;
};

// Maps the virtual prefix `mountPoint` onto a real folder, read-only. A path
// that would climb out of the folder with ".." is refused. No mutable state.
class MappedFileSystem : public FileSystemFileSystemI {
    ZR_TYPED_OBJECT(MappedFileSystem, FileSystemFileSystemI)

public:
    MappedFileSystem(std::string_view mountPoint, std::string_view realDirectory);

    FilePath const& mountPoint() const { return mountPoint_; }
    FilePath const& realDirectory() const { return realDirectory_; }

    bool toRealPath(std::string_view path, FilePath& out) const;

    FileSystemFileI* openRead(std::string_view path) override;
    FileSystemFileI* openWrite(std::string_view) override { return nullptr; }
    FileSystemFileI* openReadWrite(std::string_view) override { return nullptr; }
    bool deleteFile(std::string_view) override { return false; }
    bool deleteDir(std::string_view) override { return false; }
    bool makeDir(std::string_view) override { return false; }
    FileInfo getFileInfo(std::string_view path) const override;
    FilePath getSpecialDirectory(SpecialDirectory) const override { return FilePath(); }
    bool iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorCloseHandle(void** handle) const override;
    bool iteratorGetFileInfo(FileInfo& info, void* handle, FilePath const& entry) const override;
    bool iteratorGetDisplayName(qk::ImmutableString&, void*) const override { return false; }

private:
    FilePath mountPoint_;
    FilePath realDirectory_;
};

} // namespace zr
