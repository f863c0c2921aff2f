#pragma once

#include "zr/file/file_info.h"
#include "zr/file/file_system_file_i.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace zr {

class FilePath;

// Move-only handle of one open file, opened through the virtual file system.
// Operations on a closed handle answer neutral values instead of failing.
class File {
public:
    using SeekOrigin = FileSystemFileI::SeekOrigin;

    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(File const&) = delete;
    File& operator=(File const&) = delete;
    ~File();

    // Close any open file first, then open through the virtual file system.
    bool openRead(FilePath const& path);
    bool openWrite(FilePath const& path);
    bool openReadWrite(FilePath const& path);
    // Any mode other than Read, Write or ReadWrite fails and leaves the handle untouched.
    bool open(FilePath const& path, FileMode mode);
    void close();
    // Pushes what was written through to the storage device and closes the
    // file; false when writing it back, syncing or closing failed, or when
    // nothing was open.
    bool commit();
    bool opened() const { return file_ != nullptr; }
    FileMode mode() const { return mode_; }

    uint64_t size();
    size_t read(void* buffer, size_t itemSize, size_t count);
    size_t write(void const* data, size_t itemSize, size_t count);
    size_t write(std::string_view text);
    bool seek(int64_t offset, SeekOrigin origin);
    int64_t tell();
    bool atEnd();
    int getVirtualFileType() const;
    std::pair<uint8_t const*, uint64_t> getMemoryFileData() const;

    static bool fileExists(std::string_view path);
    static bool deleteFile(std::string_view path);
    static bool deleteDir(std::string_view path);
    static bool makeDir(std::string_view path);
    static bool rename(std::string_view from, std::string_view to, bool overwrite);
    static bool copyFile(std::string_view from, std::string_view to, bool overwrite);

    // Desktop integration; both may block while the file manager works.
    static bool revealInFileManager(FilePath const& path);
    static bool moveToTrash(FilePath const& path);

private:
    bool adopt(FileSystemFileI* file, FileMode mode);

    std::unique_ptr<FileSystemFileI> file_;
    FileMode mode_ = FileMode::None;
};

} // namespace zr
