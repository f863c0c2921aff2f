/*
 * Writes a bank as one run of bytes and reads it back field by field in the same order. The append
 * functions extend the caller's vector, so a file is one appendBankHeader followed by as many
 * appendBankEntry calls as its count says. The reader keeps a cursor over memory it does not own:
 * readHeader rewinds it and leaves it at the first entry, and each readEntry that succeeds moves
 * it on to the next.
 */
#include "zra/presets/bank_file.h"

#include <cstring>

namespace zra {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'B', 'A', 'N', 'K', '1', '\n'};

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    // Lowest byte first, whatever the machine's own order: 0x0102 is written as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

void appendBytes(std::vector<uint8_t>& out, const void* data, size_t size) {
    appendU32(out, uint32_t(size));
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

} // namespace

void appendBankHeader(std::vector<uint8_t>& out, const BankFileHeader& header) {
    out.insert(out.end(), kMagic, kMagic + sizeof kMagic);
    appendBytes(out, header.layoutId.data(), header.layoutId.size());
    appendBytes(out, header.bankName.data(), header.bankName.size());
    appendU32(out, header.count);
}

void appendBankEntry(std::vector<uint8_t>& out, const BankFileEntry& entry) {
    appendU32(out, uint32_t(entry.slot));
    appendBytes(out, entry.name.data(), entry.name.size());
    appendBytes(out, entry.meta.data(), entry.meta.size());
    appendBytes(out, entry.chunk.data(), entry.chunk.size());
}

bool BankFileReader::take(uint64_t size, const uint8_t*& at) {
    // offset_ never passes the end, so the subtraction cannot wrap, as offset_ + size could for a
    // huge size.
    if (size > data_.size() - offset_) return false;
    at = data_.data() + offset_;
    offset_ += size;
    return true;
}

bool BankFileReader::readU32(uint32_t& value) {
    const uint8_t* at = nullptr;
    if (!take(4, at)) return false;
    value = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
    return true;
}

bool BankFileReader::readText(std::string& text) {
    uint32_t size = 0;
    const uint8_t* at = nullptr;
    if (!readU32(size) || !take(size, at)) return false;
    text.assign(reinterpret_cast<const char*>(at), size);
    return true;
}

bool BankFileReader::readHeader(BankFileHeader& header) {
    offset_ = 0;
    const uint8_t* at = nullptr;
    if (!take(sizeof kMagic, at) || std::memcmp(at, kMagic, sizeof kMagic) != 0) return false;
    return readText(header.layoutId) && readText(header.bankName) && readU32(header.count);
}

bool BankFileReader::readEntry(BankFileEntry& entry) {
    uint32_t slot = 0;
    uint32_t size = 0;
    const uint8_t* at = nullptr;
    // A failure part way leaves the cursor and the texts already read as they are, so the entry is
    // not usable then.
    if (!readU32(slot) || !readText(entry.name) || !readText(entry.meta) || !readU32(size) || !take(size, at))
        return false;
    // A slot of -1 is stored as 0xFFFFFFFF and comes back as -1.
    entry.slot = int32_t(slot);
    entry.chunk.assign(at, at + size);
    return true;
}

} // namespace zra
