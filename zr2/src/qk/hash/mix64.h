#pragma once

#include <cstdint>

namespace qk {

// The finaliser of splitmix64: spreads every input bit over the whole word,
// for hash keys built from small integers.
constexpr uint64_t mix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

} // namespace qk
