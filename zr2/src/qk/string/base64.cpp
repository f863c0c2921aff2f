#include "qk/string/base64.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace qk {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPad = '=';
constexpr uint8_t kNotAlphabet = 0xFF;

// Two output characters per 12 input bits, so encoding does two lookups
// per three bytes instead of four.
constexpr std::array<uint16_t, 4096> makePairTable() {
    std::array<uint16_t, 4096> table{};
    for (unsigned i = 0; i < 4096; ++i) {
        auto const first = static_cast<uint8_t>(kAlphabet[i >> 6]);
        auto const second = static_cast<uint8_t>(kAlphabet[i & 63]);
        // The first character in the low byte.
        table[i] = static_cast<uint16_t>(first | second << 8);
    }
    return table;
}

constexpr std::array<uint8_t, 256> makeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& entry : table)
        entry = kNotAlphabet;
    for (unsigned i = 0; i < 64; ++i)
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return table;
}

constexpr auto kPairs = makePairTable();
constexpr auto kDecode = makeDecodeTable();

size_t encodedSize(unsigned long length) {
    return (length / 3 + (length % 3 != 0)) * 4;
}

bool isWhitespace(unsigned char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// Four output characters of one 3-byte group, in memory order.
inline uint32_t encodeGroup(uint32_t bits) {
    uint32_t const first = kPairs[bits >> 12];
    uint32_t const second = kPairs[bits & 0xFFF];
    if constexpr (std::endian::native == std::endian::little) return first | second << 16;
    return (first & 0xFF) << 24 | (first >> 8) << 16 | (second & 0xFF) << 8 | second >> 8;
}

// Writes exactly encodedSize(length) characters. Each group is read fully
// before it is stored with one store, so the character stores (which may
// alias anything) do not force the input to be read again.
void encodeInto(char* out, const unsigned char* data, unsigned long length) {
    size_t i = 0;
    for (; i + 6 <= length; i += 6) {
        uint32_t const a = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        uint32_t const b = uint32_t(data[i + 3]) << 16 | uint32_t(data[i + 4]) << 8 | data[i + 5];
        uint32_t const words[2] = {encodeGroup(a), encodeGroup(b)};
        std::memcpy(out, words, 8);
        out += 8;
    }
    if (i + 3 <= length) {
        uint32_t const word = encodeGroup(uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2]);
        std::memcpy(out, &word, 4);
        out += 4;
        i += 3;
    }
    size_t const rest = length - i;
    if (rest == 0) return;
    uint32_t bits = uint32_t(data[i]) << 16;
    if (rest == 2) bits |= uint32_t(data[i + 1]) << 8;
    out[0] = kAlphabet[bits >> 18];
    out[1] = kAlphabet[(bits >> 12) & 63];
    out[2] = rest == 2 ? kAlphabet[(bits >> 6) & 63] : kPad;
    out[3] = kPad;
}

struct Scan {
    bool valid;
    size_t count; // counted characters: alphabet and pads
    size_t pads;
};

// The general path's first pass over the whole text.
Scan scan(std::string_view text) {
    size_t count = 0;
    size_t pads = 0;
    for (char ch : text) {
        auto const c = static_cast<unsigned char>(ch);
        if (isWhitespace(c)) continue;
        if (c == kPad) {
            ++pads;
        } else if (kDecode[c] == kNotAlphabet || pads > 0) {
            return {false, 0, 0};
        }
        ++count;
    }
    if (count % 4 != 0 || pads > 2) return {false, 0, 0};
    return {true, count, pads};
}

size_t decodedSizeOf(Scan const& s) {
    return s.count / 4 * 3 - s.pads;
}

// Writes the bytes of one group of four 6-bit values; pads count as zero.
void storeGroup(unsigned char* out, uint32_t bits, size_t bytes) {
    out[0] = static_cast<unsigned char>(bits >> 16);
    if (bytes > 1) out[1] = static_cast<unsigned char>(bits >> 8);
    if (bytes > 2) out[2] = static_cast<unsigned char>(bits);
}

// Groups of four alphabet characters with the pads only at the very end.
// Returns false, writing nothing that counts, when any other character
// shows up, so that the caller falls back to the general path.
bool decodeFast(std::string_view text, std::vector<unsigned char>& out) {
    size_t const length = text.size();
    size_t pads = 0;
    if (text[length - 1] == kPad) pads = text[length - 2] == kPad ? 2 : 1;
    auto const* in = reinterpret_cast<unsigned char const*>(text.data());
    out.resize(length / 4 * 3 - pads);
    unsigned char* dst = out.data();
    size_t const fullGroups = length / 4 - (pads ? 1 : 0);
    for (size_t g = 0; g < fullGroups; ++g, in += 4, dst += 3) {
        uint32_t const a = kDecode[in[0]], b = kDecode[in[1]], c = kDecode[in[2]], d = kDecode[in[3]];
        // Valid values are below 64; any marker sets the top bits.
        if ((a | b | c | d) & 0xC0) return false;
        storeGroup(dst, a << 18 | b << 12 | c << 6 | d, 3);
    }
    if (!pads) return true;
    uint32_t bits = 0;
    for (size_t k = 0; k < 4 - pads; ++k) {
        uint32_t const v = kDecode[in[k]];
        if (v == kNotAlphabet) return false;
        bits |= v << (18 - 6 * k);
    }
    storeGroup(dst, bits, 3 - pads);
    return true;
}

bool decodeGeneral(std::string_view text, std::vector<unsigned char>& out) {
    Scan const s = scan(text);
    if (!s.valid) {
        out.clear();
        return false;
    }
    out.resize(decodedSizeOf(s));
    unsigned char* dst = out.data();
    uint32_t bits = 0;
    size_t inGroup = 0;
    size_t groupsLeft = s.count / 4;
    for (char ch : text) {
        auto const c = static_cast<unsigned char>(ch);
        if (isWhitespace(c)) continue;
        uint32_t const v = c == kPad ? 0 : kDecode[c];
        bits = bits << 6 | v;
        if (++inGroup < 4) continue;
        --groupsLeft;
        size_t const bytes = groupsLeft == 0 ? 3 - s.pads : 3;
        storeGroup(dst, bits, bytes);
        dst += bytes;
        bits = 0;
        inGroup = 0;
    }
    return true;
}

} // namespace

void base64Encode(const unsigned char* data, unsigned long length, MutableString& out) {
    size_t const start = out.size();
    size_t const added = encodedSize(length);
    out.reserve(start + added);
    if (added == 0) return;
    out.resize(start + added);
    encodeInto(out.data() + start, data, length);
}

void base64EncodeTo(std::vector<char>& out, const unsigned char* data, unsigned long length) {
    size_t const start = out.size();
    size_t const added = encodedSize(length);
    if (out.capacity() < start + added) out.reserve(start + added);
    if (added == 0) return;
    out.resize(start + added);
    encodeInto(out.data() + start, data, length);
}

unsigned long base64DecodedSize(std::string_view text) {
    Scan const s = scan(text);
    return s.valid ? decodedSizeOf(s) : 0;
}

bool base64Decode(std::string_view text, std::vector<unsigned char>& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    if (text.size() % 4 == 0 && decodeFast(text, out)) return true;
    return decodeGeneral(text, out);
}

} // namespace qk
