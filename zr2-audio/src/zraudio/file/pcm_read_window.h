#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zr {

class File;

// Whole frames of a file's sample data, handed out so that they are decoded
// straight from where they lie: in place for a file held in memory, else
// from a buffer. A read that carries on from the last one fills the whole
// buffer with one call to the file (a few large reads a file instead of one
// a block, each small enough to stay in the second-level cache while it is
// decoded); a read anywhere else fetches only the frames it asks for.
// Used by one thread at a time, like the file.
class PcmReadWindow {
public:
    static constexpr size_t kDefaultBufferBytes = size_t(256) << 10;

    // The data's bytes are [dataStart, dataEnd) of the file. The buffer holds
    // bufferBytes rounded down to whole frames, one frame at least; it is
    // made here unless the file is held in memory, so that reads allocate
    // nothing.
    PcmReadWindow(File const& file, uint32_t frameBytes, int64_t dataStart, int64_t dataEnd,
                  size_t bufferBytes = kDefaultBufferBytes);

    struct Frames {
        uint8_t const* bytes = nullptr; // null when the file cannot be positioned there
        uint32_t count = 0;
    };

    // Between one and `wanted` frames starting at byte `offset` of the file,
    // which lies on a frame of the data. Bytes the file does not hold come
    // back as zeros and are not kept: the next call looks for them again.
    Frames frames(File& file, int64_t offset, uint32_t wanted);

private:
    Frames inMemory(File& file, int64_t offset, uint32_t wanted) const;
    Frames fromBuffer(File& file, int64_t offset, uint32_t wanted);
    Frames fill(File& file, int64_t offset, uint32_t wanted);

    uint32_t frameBytes_;
    int64_t dataEnd_;
    size_t capacity_;

    std::unique_ptr<uint8_t[]> buffer_; // made on first use at the latest
    int64_t start_;                     // the file offset of buffer_[0]
    size_t held_ = 0;                   // whole frames' bytes that a later call may use
};

} // namespace zr
