/*
 * Reads zip archives straight from a block of memory. Opening finds the end record from the back,
 * takes the central directory's place from it or from its Zip64 counterpart, notes where each
 * central header starts and then checks the entries against each other. Only those positions are
 * kept, so stat, the plausibility check and extraction parse the header again from the archive's
 * bytes on each call. Extraction follows the central header to the local one, copies or inflates
 * the data and compares its CRC-32.
 */
#include "zr/file/zip_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <zlib.h>

namespace zr {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// Sizes of the fixed parts only; names, extra fields and comments follow them and are checked
// separately.
constexpr uint64_t kEndSize = 22;
constexpr uint64_t kZip64LocatorSize = 20;
constexpr uint64_t kZip64EndSize = 56;
constexpr uint64_t kCentralSize = 46;
constexpr uint64_t kLocalSize = 30;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
// Deflate cannot expand data by more than about 1032:1; anything claiming more
// is damaged or hostile.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Reading byte by byte works at odd addresses and on hosts of either byte order: the bytes 50 4B
// give 0x4B50.
uint16_t le16(uint8_t const* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(uint8_t const* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t le64(uint8_t const* p) {
    return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}

// True when [pos, pos + length) lies inside a block of `size` bytes, without overflow.
bool fits(uint64_t pos, uint64_t length, uint64_t size) {
    // Testing `pos` first keeps the subtraction from wrapping. A plain pos + length could wrap,
    // since Zip64 fields can hold any 64-bit value.
    return pos <= size && length <= size - pos;
}

// Replaces the 32-bit fields that hold 0xFFFFFFFF by their Zip64 values, in the
// order the format lists them. False when the extra field is damaged.
bool applyZip64Extra(uint8_t const* extra, uint64_t extraLength, ZipReader::EntryStat& stat,
                     bool needUncompressed, bool needCompressed, bool needOffset) {
    uint64_t pos = 0;
    while (pos + 4 <= extraLength) {
        uint16_t id = le16(extra + pos);
        uint16_t length = le16(extra + pos + 2);
        pos += 4;
        if (length > extraLength - pos) return false;
        if (id == kZip64ExtraId) {
            uint8_t const* field = extra + pos;
            uint64_t left = length;
            // Only fields that were saturated in the header are present in the extra data. If just
            // the offset is needed, the first 8 bytes are the offset, so taking an unneeded size
            // first would misread it.
            auto take = [&](uint64_t& value) {
                if (left < 8) return false;
                value = le64(field);
                field += 8;
                left -= 8;
                return true;
            };
            if (needUncompressed && !take(stat.uncompressedSize)) return false;
            if (needCompressed && !take(stat.compressedSize)) return false;
            if (needOffset && !take(stat.localHeaderOffset)) return false;
            return true;
        }
        pos += length;
    }
    // Without a Zip64 record the header is still good, provided none of its fields asked for one.
    return !(needUncompressed || needCompressed || needOffset);
}

// Inflates a raw deflate stream that must produce exactly outSize bytes and
// end there. zlib counts in 32 bits, so both sides are fed in slices.
bool inflateRaw(uint8_t const* in, uint64_t inSize, uint8_t* out, uint64_t outSize) {
    constexpr uint64_t kSlice = 1u << 30;
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Negative window bits tell zlib to expect raw deflate data with no zlib header or checksum,
    // which is how zip stores it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
    uint64_t inUsed = 0;
    uint64_t outUsed = 0;
    uint8_t overflowProbe = 0;
    int result = Z_OK;
    // Truncated input ends the loop too: once inflate can make no progress it returns Z_BUF_ERROR
    // instead of Z_OK.
    while (result == Z_OK) {
        uInt inChunk = static_cast<uInt>(inSize - inUsed < kSlice ? inSize - inUsed : kSlice);
        // For an outSize of 0 this is 0 from the start, so the first call already writes to the
        // probe.
        uInt outChunk = static_cast<uInt>(outSize - outUsed < kSlice ? outSize - outUsed : kSlice);
        stream.next_in = const_cast<Bytef*>(in + inUsed);
        stream.avail_in = inChunk;
        // With the output full, a one-byte probe catches a stream that would go on.
        stream.next_out = outChunk > 0 ? out + outUsed : &overflowProbe;
        stream.avail_out = outChunk > 0 ? outChunk : 1;
        result = inflate(&stream, Z_NO_FLUSH);
        // avail_in now holds what was left over, so the difference is what inflate consumed; the
        // next round starts right behind it.
        inUsed += inChunk - stream.avail_in;
        if (outChunk > 0)
            outUsed += outChunk - stream.avail_out;
        else if (stream.avail_out == 0)
            result = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    // Z_STREAM_END alone is not enough, as a stream may end early and leave the tail of the buffer
    // unwritten.
    return result == Z_STREAM_END && outUsed == outSize;
}

uint32_t crcOf(uint8_t const* data, uint64_t size) {
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // crc32 takes a 32-bit length, so larger data goes through in slices of 1 GiB, each
        // continuing from the previous value.
        uInt chunk = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace

bool ZipReader::open(uint8_t const* data, uint64_t size) {
    close();
    // The search below subtracts kEndSize from the size, which would wrap for a shorter block.
    if (data == nullptr || size < kEndSize) return false;
    data_ = data;
    size_ = size;
    uint64_t cdOffset = 0, cdSize = 0, count = 0;
    // The order matters: the index needs the directory's place, and the last check goes through
    // the indexed headers.
    if (!findEndOfCentralDirectory(cdOffset, cdSize, count) ||
        !indexCentralDirectory(cdOffset, cdSize, count) || !entriesDisjointAndBounded()) {
        close();
        return false;
    }
    return true;
}

void ZipReader::close() {
    data_ = nullptr;
    size_ = 0;
    centralHeaders_.clear();
}

bool ZipReader::findEndOfCentralDirectory(uint64_t& cdOffset, uint64_t& cdSize, uint64_t& count) const {
    // The end record sits at the very end, followed only by a comment of at most 65535 bytes.
    uint64_t lowest = size_ - kEndSize > 0xFFFF ? size_ - kEndSize - 0xFFFF : 0;
    // Starting one higher and decrementing inside the test lets the unsigned position reach 0
    // without running on below it.
    for (uint64_t pos = size_ - kEndSize + 1; pos-- > lowest;) {
        uint8_t const* p = data_ + pos;
        if (le32(p) != kEndSignature) continue;
        // The signature may also occur by chance inside the comment. A match counts only if its
        // own comment length fits; bytes left over behind that comment are tolerated.
        if (pos + kEndSize + le16(p + 20) > size_) continue;
        uint16_t disk = le16(p + 4), cdDisk = le16(p + 6);
        uint16_t onDisk = le16(p + 8), total = le16(p + 10);
        cdSize = le32(p + 12);
        cdOffset = le32(p + 16);
        count = total;
        // A Zip64 locator directly before the end record takes precedence, and its values replace
        // all three read above.
        if (pos >= kZip64LocatorSize && le32(p - kZip64LocatorSize) == kZip64LocatorSignature)
            return readZip64End(pos - kZip64LocatorSize, cdOffset, cdSize, count);
        // Saturated fields announce Zip64 values, so without a locator the real numbers are
        // unknown.
        if (total == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) return false;
        return disk == 0 && cdDisk == 0 && onDisk == total;
    }
    return false;
}

bool ZipReader::readZip64End(uint64_t locatorPos, uint64_t& cdOffset, uint64_t& cdSize,
                             uint64_t& count) const {
    uint8_t const* locator = data_ + locatorPos;
    uint32_t endDisk = le32(locator + 4);
    uint64_t endPos = le64(locator + 8);
    uint32_t diskCount = le32(locator + 16);
    if (endDisk != 0 || diskCount > 1) return false;
    // The Zip64 end record must lie wholly before its locator.
    if (!fits(endPos, kZip64EndSize, locatorPos)) return false;
    uint8_t const* end = data_ + endPos;
    if (le32(end) != kZip64EndSignature) return false;
    uint32_t disk = le32(end + 16), cdDisk = le32(end + 20);
    uint64_t onDisk = le64(end + 24);
    count = le64(end + 32);
    cdSize = le64(end + 40);
    cdOffset = le64(end + 48);
    return disk == 0 && cdDisk == 0 && onDisk == count;
}

// Walks `count` headers from cdOffset and records where each begins. A single bad header fails the
// whole archive.
bool ZipReader::indexCentralDirectory(uint64_t cdOffset, uint64_t cdSize, uint64_t count) {
    if (!fits(cdOffset, cdSize, size_)) return false;
    // Each header takes at least 46 bytes: a count the directory cannot hold is a lie.
    if (count > cdSize / kCentralSize || count > 0xFFFFFFFFu) return false;
    centralHeaders_.reserve(static_cast<size_t>(count));
    uint64_t pos = cdOffset;
    uint64_t const end = cdOffset + cdSize;
    for (uint64_t i = 0; i < count; ++i) {
        EntryStat stat;
        uint64_t next = 0;
        // A header can fit in the archive and still run past the end of the directory, hence the
        // second test.
        if (!parseCentralHeader(pos, stat, next) || next > end) return false;
        centralHeaders_.push_back(pos);
        pos = next;
    }
    return true;
}

// Entries whose headers and data share bytes would let a small archive expand
// many times over. The sizes of the entries that could be extracted (claims
// their stored bytes cannot produce never are) bound what it expands to.
bool ZipReader::entriesDisjointAndBounded() const {
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    spans.reserve(centralHeaders_.size());
    uint64_t total = 0;
    for (uint32_t i = 0; i < entryCount(); ++i) {
        EntryStat stat;
        if (!this->stat(i, stat)) return false;
        if (sizeIsPlausible(i)) {
            // `total` never exceeds the limit, so the subtraction cannot wrap. With 200 MiB
            // counted, 56 MiB remain and an entry claiming 100 MiB is refused.
            if (stat.uncompressedSize > kMaxTotalUncompressed - total) return false;
            total += stat.uncompressedSize;
        }
        // An entry whose local header cannot be read yields nothing to overlap with.
        uint8_t const* begin = nullptr;
        // The span runs from the local header to the end of the data, so sharing either counts as
        // overlap.
        if (entryData(stat, begin))
            spans.emplace_back(stat.localHeaderOffset, uint64_t(begin - data_) + stat.compressedSize);
    }
    // Once sorted by start, comparing neighbours is enough. Spans 0 to 50 and 50 to 90 may touch,
    // while 0 to 50 and 40 to 90 fail.
    std::sort(spans.begin(), spans.end());
    for (size_t k = 1; k < spans.size(); ++k)
        if (spans[k].first < spans[k - 1].second) return false;
    return true;
}

bool ZipReader::parseCentralHeader(uint64_t pos, EntryStat& out, uint64_t& next) const {
    if (!fits(pos, kCentralSize, size_)) return false;
    uint8_t const* p = data_ + pos;
    if (le32(p) != kCentralSignature) return false;
    uint16_t nameLength = le16(p + 28), extraLength = le16(p + 30), commentLength = le16(p + 32);
    uint64_t variable = uint64_t{nameLength} + extraLength + commentLength;
    // The first check proved that pos + kCentralSize is within the archive, so this sum cannot
    // wrap.
    if (!fits(pos + kCentralSize, variable, size_)) return false;
    out = EntryStat{};
    out.flags = le16(p + 8);
    out.method = le16(p + 10);
    out.crc32 = le32(p + 16);
    out.compressedSize = le32(p + 20);
    out.uncompressedSize = le32(p + 24);
    out.localHeaderOffset = le32(p + 42);
    out.name = std::string_view(reinterpret_cast<char const*>(p + kCentralSize), nameLength);
    // A NUL would end the name early wherever it is used as a C string.
    if (out.name.find('\0') != std::string_view::npos) return false;
    // Noted before applyZip64Extra runs, because it overwrites the very fields tested here.
    bool needUncompressed = out.uncompressedSize == 0xFFFFFFFF;
    bool needCompressed = out.compressedSize == 0xFFFFFFFF;
    bool needOffset = out.localHeaderOffset == 0xFFFFFFFF;
    if (!applyZip64Extra(p + kCentralSize + nameLength, extraLength, out, needUncompressed, needCompressed,
                         needOffset))
        return false;
    uint32_t const externalAttributes = le32(p + 38);
    // The high byte names the system that made the entry. Bit 0x10 means a directory only in DOS
    // attributes; for other systems the trailing '/' decides.
    bool const madeByDos = (le16(p + 4) >> 8) == 0;
    out.isDirectory =
        (!out.name.empty() && out.name.back() == '/') || (madeByDos && (externalAttributes & 0x10));
    out.isEncrypted = (out.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0;
    next = pos + kCentralSize + variable;
    return true;
}

bool ZipReader::stat(uint32_t index, EntryStat& out) const {
    if (index >= centralHeaders_.size()) return false;
    uint64_t next = 0;
    return parseCentralHeader(centralHeaders_[index], out, next);
}

bool ZipReader::sizeIsPlausible(uint32_t index) const {
    EntryStat stat;
    if (!this->stat(index, stat)) return false;
    if (stat.method == kMethodStored) return stat.uncompressedSize == stat.compressedSize;
    // The division rounds down, so the limit is slightly generous: 10 compressed bytes allow up to
    // 11351, since 11351 / 1032 is 10. Multiplying instead could overflow on a huge compressed
    // size.
    if (stat.method == kMethodDeflated)
        return stat.compressedSize <= size_ &&
               stat.uncompressedSize / kMaxDeflateRatio <= stat.compressedSize;
    return false;
}

// Finds where an entry's data starts; `begin` is set only on success.
bool ZipReader::entryData(EntryStat const& stat, uint8_t const*& begin) const {
    if (!fits(stat.localHeaderOffset, kLocalSize, size_)) return false;
    uint8_t const* local = data_ + stat.localHeaderOffset;
    if (le32(local) != kLocalSignature) return false;
    // The name and extra lengths come from the local header, as its extra field may differ in
    // length from the central one. The compressed size still comes from the central header.
    uint64_t dataPos = stat.localHeaderOffset + kLocalSize + le16(local + 26) + le16(local + 28);
    if (!fits(dataPos, stat.compressedSize, size_)) return false;
    begin = data_ + dataPos;
    return true;
}

bool ZipReader::extractTo(uint32_t index, void* buffer, uint64_t bufferSize) const {
    EntryStat stat;
    // A larger buffer is fine; only the first uncompressedSize bytes are written.
    if (!this->stat(index, stat) || stat.isEncrypted || bufferSize < stat.uncompressedSize) return false;
    if (stat.uncompressedSize > 0 && buffer == nullptr) return false;
    uint8_t const* source = nullptr;
    if (!entryData(stat, source)) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    if (stat.method == kMethodStored) {
        if (stat.compressedSize != stat.uncompressedSize) return false;
        // An empty entry may come with a null buffer, which memcpy must not be given even for 0
        // bytes.
        if (stat.uncompressedSize > 0) std::memcpy(out, source, stat.uncompressedSize);
    } else if (stat.method == kMethodDeflated) {
        // Repeated here because callers may extract without asking sizeIsPlausible first.
        if (!sizeIsPlausible(index)) return false;
        if (!inflateRaw(source, stat.compressedSize, out, stat.uncompressedSize)) return false;
    } else {
        return false;
    }
    // Catches damage that leaves the size intact. The bytes are already in the buffer by then, so
    // callers must discard it on failure.
    return crcOf(out, stat.uncompressedSize) == stat.crc32;
}

} // namespace zr
