/*
 * Condenses an item's id, extra and row into one 64-bit key. The largest 64-bit value is never
 * returned, as it becomes the one below it.
 */
#include "zr/model/h_index_map.h"

namespace zr {

namespace {

uint64_t splitMix(uint64_t v) {
    uint64_t z = v + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

uint64_t indexKey(const ItemIndex& index) {
    const uint64_t a = splitMix(index.id);
    // Through uint32_t, -1 enters as 0xFFFFFFFF without sign extension.
    const uint64_t b = splitMix(uint64_t(uint32_t(index.extra)));
    const uint64_t c = splitMix(uint64_t(uint32_t(index.row)));
    const uint64_t key = splitMix(a ^ (b + 0xBF58476D1CE4E5B9ull) ^ (c + 0x9E3779B97F4A7C15ull));
    return key >= 0xFFFFFFFFFFFFFFFEull ? 0xFFFFFFFFFFFFFFFEull : key;
}

} // namespace zr
