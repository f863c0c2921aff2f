/*
 * Serialises the added entries into one zip archive held in a byte vector. The build walks the
 * entries twice: the first pass writes each local header and payload and remembers the CRC, sizes
 * and offset, and the second writes the central directory from those remembered values, so both
 * places agree. The end records follow, since they need the directory's final offset and size. The
 * small helpers append integers low byte first, the byte order zip uses.
 */
#include "zip_writer.h"

#include <cstring>
#include <zlib.h>

namespace zr::test {

namespace {

// Writes only the low 16 bits, low byte first: 0x0403 becomes 03 04. The wider parameter lets
// callers pass sizes and header constants without a cast.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put64(std::vector<uint8_t>& out, uint64_t v) {
    put32(out, static_cast<uint32_t>(v));
    put32(out, static_cast<uint32_t>(v >> 32));
}

void putBytes(std::vector<uint8_t>& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Compresses the whole input in one call. Negative window bits select raw deflate, with no zlib
// header or trailer, which is what a zip entry holds.
std::string deflateRaw(std::string const& data) {
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the stream's settings, so it is asked for after initialisation. A
    // buffer this large lets a single Z_FINISH call complete; total_out then trims the slack.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// What the first pass learns about an entry and the directory pass needs again. Element i belongs
// to entries_[i].
struct Prepared {
    std::string payload;
    uint32_t crc = 0;
    uint64_t uncompressed = 0;
    uint64_t localOffset = 0;
};

} // namespace

void ZipWriter::add(std::string_view name, std::string_view data, Method method) {
    Entry entry;
    entry.name = name;
    entry.data = data;
    entry.method = method;
    entries_.push_back(std::move(entry));
}

// The name is stored as given. External attributes are written as zero, so a trailing slash in the
// name is the only mark of a directory and the caller has to supply it.
void ZipWriter::addDirectory(std::string_view name) {
    Entry entry;
    entry.name = name;
    entry.method = Method::Stored;
    entries_.push_back(std::move(entry));
}

std::vector<uint8_t> ZipWriter::build() const {
    std::vector<uint8_t> out;
    std::vector<Prepared> prepared;
    for (Entry const& e : entries_) {
        Prepared p;
        p.payload = e.method == Method::Deflated ? deflateRaw(e.data) : e.data;
        // The CRC covers the uncompressed data, whichever method stores it.
        p.crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<Bytef const*>(e.data.data()), static_cast<uInt>(e.data.size())));
        // XOR with a non-zero constant guarantees a value different from the real CRC.
        if (e.corruptCrc) p.crc ^= 0x5A5A5A5A;
        // Only the uncompressed size can be faked; the compressed size stays real, so the next
        // header is still found. Zero means no claim.
        p.uncompressed = e.claimedSize != 0 ? e.claimedSize : e.data.size();
        // Must be taken before the first header byte goes out, because the directory points at the
        // signature.
        p.localOffset = out.size();
        uint16_t const method = e.method == Method::Deflated ? 8 : 0;
        put32(out, 0x04034b50);
        put16(out, zip64_ ? 45 : 20);
        put16(out, e.flags);
        put16(out, method);
        put32(out, 0); // time and date
        put32(out, p.crc);
        // With Zip64 on, all ones in a 32-bit field sends the reader to the extra field for the
        // 64-bit value.
        put32(out, zip64_ ? 0xFFFFFFFF : static_cast<uint32_t>(p.payload.size()));
        put32(out, zip64_ ? 0xFFFFFFFF : static_cast<uint32_t>(p.uncompressed));
        put16(out, static_cast<uint32_t>(e.name.size()));
        // 20 bytes of extra field: 2 for the id, 2 for the length and two 8-byte sizes.
        put16(out, zip64_ ? 20 : 0);
        putBytes(out, e.name);
        if (zip64_) {
            put16(out, 1);
            put16(out, 16);
            // The extra field has the uncompressed size first, the reverse of the header fields
            // above.
            put64(out, p.uncompressed);
            put64(out, p.payload.size());
        }
        putBytes(out, p.payload);
        prepared.push_back(std::move(p));
    }
    uint64_t const cdOffset = out.size();
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry const& e = entries_[i];
        Prepared const& p = prepared[i];
        put32(out, 0x02014b50);
        put16(out, (3 << 8) | 45); // made by Unix
        put16(out, zip64_ ? 45 : 20);
        put16(out, e.flags);
        put16(out, e.method == Method::Deflated ? 8 : 0);
        put32(out, 0);
        put32(out, p.crc);
        put32(out, zip64_ ? 0xFFFFFFFF : static_cast<uint32_t>(p.payload.size()));
        put32(out, zip64_ ? 0xFFFFFFFF : static_cast<uint32_t>(p.uncompressed));
        put16(out, static_cast<uint32_t>(e.name.size()));
        // 28 is 4 bytes of id and length plus 24 of data: both sizes and the local header offset.
        put16(out, zip64_ ? 28 : 0);
        put16(out, 0); // comment
        put16(out, 0); // disk
        put16(out, 0); // internal attributes
        put32(out, 0); // external attributes
        put32(out, zip64_ ? 0xFFFFFFFF : static_cast<uint32_t>(p.localOffset));
        putBytes(out, e.name);
        if (zip64_) {
            put16(out, 1);
            put16(out, 24);
            put64(out, p.uncompressed);
            put64(out, p.payload.size());
            put64(out, p.localOffset);
        }
    }
    // Measured before the end records are appended, otherwise they would count as part of the
    // directory.
    uint64_t const cdSize = out.size() - cdOffset;
    if (zip64_) {
        uint64_t const endOffset = out.size();
        put32(out, 0x06064b50);
        // Length of the rest of this record, without the signature and this field: 2 + 2 + 4 + 4 +
        // 4 * 8 = 44.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, entries_.size());
        put64(out, entries_.size());
        put64(out, cdSize);
        put64(out, cdOffset);
        put32(out, 0x07064b50);
        put32(out, 0);
        // The locator holds the offset of the Zip64 end record written just before it.
        put64(out, endOffset);
        put32(out, 1);
    }
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64_ ? 0xFFFF : static_cast<uint32_t>(entries_.size()));
    put16(out, zip64_ ? 0xFFFF : static_cast<uint32_t>(entries_.size()));
    put32(out, zip64_ ? 0xFFFFFFFF : static_cast<uint32_t>(cdSize));
    put32(out, zip64_ ? 0xFFFFFFFF : static_cast<uint32_t>(cdOffset));
    put16(out, static_cast<uint32_t>(comment_.size()));
    putBytes(out, comment_);
    return out;
}

} // namespace zr::test
