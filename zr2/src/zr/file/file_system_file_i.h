#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace zr {

// One open file of some file system. Owned by whoever opened it; destroying it
// closes the file. Used by one thread at a time.
class FileSystemFileI {
public:
    enum SeekOrigin : int { Begin = 0, Current = 1, End = 2 };

    virtual ~FileSystemFileI() = default;
    virtual uint64_t size() = 0;
    // Counts whole items and advances the position.
    virtual size_t read(void* buffer, size_t itemSize, size_t count) = 0;
    // Read-only kinds answer 0.
    virtual size_t write(void const* data, size_t itemSize, size_t count) = 0;
    virtual bool seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t tell() = 0;
    virtual bool atEnd() = 0;
    virtual int getVirtualFileType() const = 0;
    // Direct view of an in-memory file's bytes, valid until this object is
    // destroyed; native files answer {nullptr, 0}.
    virtual std::pair<uint8_t const*, uint64_t> getMemoryFileData() const = 0;
    // Ends writing: pushes buffered bytes through to the storage device and
    // closes the file, false when any of that failed. Only destruction may
    // follow. Kinds that keep nothing on a device answer true.
    virtual bool commit() { return true; }
};

} // namespace zr
