/*
 * Finds the first usable pair list in a font's big-endian 'kern' table, copies it and answers
 * kerning queries by binary search. load() must run first; before that, or after a table it
 * rejects, lookup() gives 0 for each pair. Nothing here sorts the pairs, so the search depends on
 * the table's own order.
 */
#include "zr/graphics/font/kern_table.h"

#include <algorithm>

namespace zr {

namespace {
uint16_t u16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}
uint32_t u32(const uint8_t* p) {
    return (uint32_t(u16(p)) << 16) | u16(p + 2);
}
} // namespace

void KernTable::load(const uint8_t* data, size_t length) {
    pairs.clear();
    if (data == nullptr || length < 4) return;
    size_t pairStart = 0, pairCount = 0;
    if (u16(data) == 0) {
        for (size_t pos = 4; pos + 6 <= length;) {
            const uint8_t* sub = data + pos;
            const uint16_t subLength = u16(sub + 2);
            const uint8_t format = sub[4], coverage = sub[5];
            // The low coverage bits must read 1: horizontal set, minimum values clear.
            if (format == 0 && (coverage & 3) == 1 && pos + 14 <= length) {
                pairStart = pos + 14;
                pairCount = u16(sub + 6);
                break;
            }
            // A zero length would leave pos in place and loop forever.
            if (subLength == 0) return;
            pos += subLength;
        }
    } else if (u32(data) == 0x00010000u && length >= 8) {
        for (size_t pos = 8; pos + 8 <= length;) {
            const uint8_t* sub = data + pos;
            const uint32_t subLength = u32(sub);
            if (sub[4] == 0 && pos + 16 <= length) {
                pairStart = pos + 16;
                pairCount = u16(sub + 8);
                break;
            }
            if (subLength == 0) return;
            pos += subLength;
        }
    }
    // Zero means no subtable matched. Ten pairs starting at byte 18 need a table of at least 78
    // bytes.
    if (pairStart == 0 || pairStart + pairCount * 6 > length) return;
    pairs.reserve(pairCount);
    for (size_t i = 0; i < pairCount; ++i) {
        const uint8_t* p = data + pairStart + i * 6;
        pairs.push_back({u32(p), int16_t(u16(p + 4))});
    }
}

int KernTable::lookup(uint16_t left, uint16_t right) const {
    // Left 3 and right 5 give 0x00030005, the same form load() reads.
    const uint32_t key = (uint32_t(left) << 16) | right;
    const auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                                     [](const Pair& p, uint32_t k) { return p.key < k; });
    return it != pairs.end() && it->key == key ? it->value : 0;
}

} // namespace zr
