/*
 * A Reader walks the input once from front to back and stops at its end, so even a short or empty
 * input yields a value. buildValue spends one byte on the kind and further bytes on the contents,
 * calling itself for the members of arrays and dictionaries. The caller owns the reference it gets
 * back and must release it.
 */
#pragma once

// Turns fuzz bytes into the values an Audio Unit host hands a unit: nested
// dictionaries, arrays, strings, numbers and data, and property records
// whose pointer fields hold values the host could really pass.
#include "zra/formats/auv2/cf_value.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace auv2fuzz {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    size_t left() const { return size - pos; }
    std::string bytes(size_t n) {
        n = n < left() ? n : left();
        std::string s(reinterpret_cast<const char*>(data + pos), n);
        pos += n;
        return s;
    }
};

inline const char* keyName(uint8_t k) {
    static const char* const keys[] = {"version", "type", "subtype", "manufacturer", "name", "data", "", "x"};
    return keys[k % 8];
}

inline zra::cf::Ref buildValue(Reader& r, int depth) {
    namespace cf = zra::cf;
    const uint8_t op = r.byte();
    switch (op % 6) {
    // The int32_t step keeps the sign: four bytes of 0xFF give -1, not 4294967295.
    case 0: return cf::makeInt(int64_t(int32_t(r.byte() | r.byte() << 8 | r.byte() << 16 | uint32_t(r.byte()) << 24)));
    case 1: {
        const std::string s = r.bytes(r.byte() % 32);
        cf::Ref v = cf::makeString(s);
        return v ? v : cf::makeString("");
    }
    case 2: {
        // The top three bits of op scale the length: op 224 picks this case and shifts by 7, so a
        // length byte of 255 asks for 32640 bytes, cut to what is left.
        const std::string s = r.bytes(size_t(r.byte()) << (op >> 5));
        return cf::makeData(s.data(), s.size());
    }
    case 3:
        // With the root at depth 0, containers nest at most four deep; below that a plain number
        // ends the recursion.
        if (depth < 4) {
            cf::Ref a = cf::makeArray(true);
            for (int n = r.byte() % 4; n > 0 && r.left(); --n) {
                cf::Ref item = buildValue(r, depth + 1);
                cf::arrayAppend(a, item);
                cf::release(item);
            }
            return a;
        }
        return cf::makeDouble(double(r.byte()) / 3.0);
    case 4:
        if (depth < 4) {
            cf::Ref d = cf::makeDictionary();
            for (int n = r.byte() % 8; n > 0 && r.left(); --n) {
                const char* key = keyName(r.byte());
                cf::Ref item = buildValue(r, depth + 1);
                cf::dictionarySet(d, key, item);
                cf::release(item);
            }
            return d;
        }
        return cf::makeInt(0);
    default: return cf::makeFileUrl("/tmp/x");
    }
}

} // namespace auv2fuzz
