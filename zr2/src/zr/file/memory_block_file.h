#pragma once

#include "zr/file/file_system_file_i.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace zr {

// A read-only open file over one block of bytes in memory. Who owns the bytes
// is the derived file's business; the block must outlive this object.
class MemoryBlockFile : public FileSystemFileI {
public:
    MemoryBlockFile(uint8_t const* data, int64_t size) : data_(data), size_(size) {}

    uint64_t size() override { return static_cast<uint64_t>(size_); }
    // Copies whole items only.
    size_t read(void* buffer, size_t itemSize, size_t count) override;
    size_t write(void const*, size_t, size_t) override { return 0; }
    bool seek(int64_t offset, SeekOrigin origin) override;
    int64_t tell() override { return position_; }
    bool atEnd() override { return position_ >= size_; }
    std::pair<uint8_t const*, uint64_t> getMemoryFileData() const override {
        return {data_, static_cast<uint64_t>(size_)};
    }

protected:
    uint8_t const* data_;
    int64_t size_;
    int64_t position_ = 0;
};

} // namespace zr
