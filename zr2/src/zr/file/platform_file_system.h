#pragma once

#include "qk/string/immutable_string.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/file_system_file_system_i.h"

#include <cstdio>
#include <memory>

namespace zr {

// One open native file over a stdio stream. The stream buffers through a
// block of the file's own, so stdio never asks the system for a block size,
// and the size of a file that has not been written is one fstat.
// Reads of a buffer or more from a file this object has not written skip
// the stream: stdio would split them into a whole-block read and a refill
// when they do not start on a block boundary. The file's own position is
// then kept here, and the stream is set to it before anything else uses it.
class PosixFile : public FileSystemFileI {
public:
    explicit PosixFile(FILE* stream);
    ~PosixFile() override;
    PosixFile(PosixFile const&) = delete;
    PosixFile& operator=(PosixFile const&) = delete;

    uint64_t size() override;
    size_t read(void* buffer, size_t itemSize, size_t count) override;
    size_t write(void const* data, size_t itemSize, size_t count) override;
    bool seek(int64_t offset, SeekOrigin origin) override;
    int64_t tell() override;
    // Set only after a read has come back short at the end.
    bool atEnd() override;
    int getVirtualFileType() const override { return Native; }
    std::pair<uint8_t const*, uint64_t> getMemoryFileData() const override { return {nullptr, 0}; }
    // fflush, fsync and fclose, each checked.
    bool commit() override;

private:
    static constexpr size_t kBufferBytes = 4096;

    bool canReadDirect(size_t bytes);
    size_t readDirect(void* buffer, size_t bytes);
    // Hands the position back to the stream; false when it cannot seek there.
    bool leaveDirect();
    // The position a seek counts from while reading directly; false when
    // it is unknown and the stream must do the seek.
    bool directSeekBase(SeekOrigin origin, int64_t& base);
    bool moveDirect(int64_t base, int64_t offset);

    FILE* stream_;
    std::unique_ptr<char[]> buffer_;
    bool written_ = false;
    // While direct_ is set the stream's position is stale: position_ and
    // directEnd_ stand for ftello and feof.
    bool direct_ = false;
    bool directEnd_ = false;
    int64_t position_ = 0;
};

// The real disk. Paths go to the native calls unchanged, so relative paths
// are relative to the working directory; the root only tells native file
// systems apart for directory listings. The only file system that knows the
// special directories. No mutable state: usable from any thread.
class PlatformFileSystem : public FileSystemFileSystemI {
    ZR_TYPED_OBJECT(PlatformFileSystem, FileSystemFileSystemI)

public:
    explicit PlatformFileSystem(std::string_view root);

    qk::ImmutableString const& root() const { return root_; }

    FileSystemFileI* openRead(std::string_view path) override;
    FileSystemFileI* openWrite(std::string_view path) override;
    FileSystemFileI* openReadWrite(std::string_view path) override;
    bool deleteFile(std::string_view path) override;
    bool deleteDir(std::string_view path) override;
    bool makeDir(std::string_view path) override;
    bool rename(std::string_view from, std::string_view to) override;
    bool renameNoReplace(std::string_view from, std::string_view to) override;
    // Through zr::replaceFile or zr::createFile.
    bool saveFile(std::string_view path, std::string_view bytes, SaveMode mode, ReplaceFileResult& out) override;
    FileSystemFileI* openWriteNew(std::string_view path) override;
    bool syncFolder(std::string_view path) override;
    FileInfo getFileInfo(std::string_view path) const override;
    bool isLink(std::string_view path) const override;
    bool getFileIdentity(std::string_view path, FileIdentity& out) const override;
    bool getEntryStatus(std::string_view path, bool followLinks, EntryStatus& out) const override;
    bool readLink(std::string_view path, std::string& target) const override;
    bool makeLink(std::string_view path, std::string_view target) override;
    bool makeFifo(std::string_view path, uint32_t permissions) override;
    FileSystemFileI* openWriteNewPrivate(std::string_view path) override;
    bool makeDirPrivate(std::string_view path) override;
    bool setPermissions(std::string_view path, uint32_t permissions) override;
    bool setTimes(std::string_view path, int64_t accessedNs, int64_t modifiedNs) override;
    FilePath getSpecialDirectory(SpecialDirectory which) const override;
    bool iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const override;
    bool iteratorCloseHandle(void** handle) const override;
    bool iteratorGetFileInfo(FileInfo& info, void* handle, FilePath const& entry) const override;
    // From the listing where it says (no stat), else from getFileInfo.
    uint32_t iteratorGetFileType(void* handle, FilePath const& entry) const override;
    uint64_t iteratorGetFileNumber(void* handle) const override;
    bool iteratorGetDisplayName(qk::ImmutableString& name, void* handle) const override;

private:
    qk::ImmutableString root_;
};

} // namespace zr
