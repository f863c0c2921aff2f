#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zra {

// The bank file format: the magic "KVBANK1\n", then the layout id, the bank
// name and the entry count, then the entries (slot, name, metadata text,
// state blob). Integers are 32-bit little-endian, texts and blobs are
// preceded by their length.
struct BankFileEntry {
    int32_t slot = -1;
    std::string name;
    std::string meta;
    std::vector<uint8_t> chunk;
};

struct BankFileHeader {
    std::string layoutId;
    std::string bankName;
    uint32_t count = 0;
};

void appendBankHeader(std::vector<uint8_t>& out, const BankFileHeader& header);
void appendBankEntry(std::vector<uint8_t>& out, const BankFileEntry& entry);

// Reads a bank file held in memory. Every length is checked against the end
// of the data before its bytes are taken.
class BankFileReader {
public:
    explicit BankFileReader(std::span<const uint8_t> data) : data_(data) {}

    // False when the data lacks the magic or the header runs past the end.
    bool readHeader(BankFileHeader& header);
    // False when the entry runs past the end (the file is damaged).
    bool readEntry(BankFileEntry& entry);

private:
    bool take(uint64_t size, const uint8_t*& at);
    bool readU32(uint32_t& value);
    bool readText(std::string& text);

    std::span<const uint8_t> data_;
    uint64_t offset_ = 0;
};

} // namespace zra
