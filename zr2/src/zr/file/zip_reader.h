#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

// Reader of a zip archive held whole in memory. Every header is bounds-checked
// against the archive's bytes, so a damaged or hostile archive can make opening
// or extracting fail but never reads outside the block. Handles Zip64 and
// stored and deflated entries; refuses multi-disk archives and encrypted
// entries. The bytes are not copied and must outlive the reader.
//
// After open() the reader is immutable: stat and extractTo may run on several
// threads at once.
class ZipReader {
public:
    struct EntryStat {
        std::string_view name; // points into the archive's bytes
        uint64_t compressedSize = 0;
        uint64_t uncompressedSize = 0;
        uint64_t localHeaderOffset = 0;
        uint32_t crc32 = 0;
        uint16_t method = 0;
        uint16_t flags = 0;
        bool isDirectory = false;
        bool isEncrypted = false;
    };

    // What the extractable entries of one archive may claim to expand to together.
    static constexpr uint64_t kMaxTotalUncompressed = uint64_t(256) << 20;

    // False when the bytes are not a readable single-disk archive, when an
    // entry name holds a NUL, when the bytes of two entries overlap (one
    // compressed stream served many times) or when the entries that could be
    // extracted claim more than kMaxTotalUncompressed in all; the reader is
    // then empty.
    bool open(uint8_t const* data, uint64_t size);
    void close();
    bool isOpen() const { return data_ != nullptr; }

    uint32_t entryCount() const { return static_cast<uint32_t>(centralHeaders_.size()); }
    bool stat(uint32_t index, EntryStat& out) const;
    // Whether the claimed uncompressed size could come out of the stored bytes;
    // lets callers refuse absurd sizes before allocating for them.
    bool sizeIsPlausible(uint32_t index) const;
    // Extracts the entry into a caller buffer of at least its uncompressed size.
    // Fails on a size or CRC-32 mismatch, an unknown method, encryption or
    // damaged data; the buffer's content is then unspecified.
    bool extractTo(uint32_t index, void* buffer, uint64_t bufferSize) const;

private:
    bool findEndOfCentralDirectory(uint64_t& cdOffset, uint64_t& cdSize, uint64_t& count) const;
    bool readZip64End(uint64_t locatorPos, uint64_t& cdOffset, uint64_t& cdSize, uint64_t& count) const;
    bool indexCentralDirectory(uint64_t cdOffset, uint64_t cdSize, uint64_t count);
    bool entriesDisjointAndBounded() const;
    bool parseCentralHeader(uint64_t pos, EntryStat& out, uint64_t& next) const;
    bool entryData(EntryStat const& stat, uint8_t const*& begin) const;

    uint8_t const* data_ = nullptr;
    uint64_t size_ = 0;
    std::vector<uint64_t> centralHeaders_;
};

} // namespace zr
