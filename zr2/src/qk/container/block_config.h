#pragma once

#include <cstdint>

namespace qk {

// Sizes a stable block array and everything built on it: block 0 and block 1
// hold firstBlockSize elements each, block b >= 2 holds firstBlockSize·2^(b-1),
// so blockCount blocks hold firstBlockSize·2^(blockCount-1) elements.
// firstBlockSize is a power of two.
struct BlockConfig {
    uint32_t firstBlockSize;
    uint32_t blockCount;

    constexpr uint64_t capacity() const { return uint64_t{firstBlockSize} << (blockCount - 1); }
};

// How a stable block array treats its storage.
enum class InitMode : uint8_t {
    // Elements are made with T's constructors and destroyed with its destructor.
    Constructed = 0,
    // Blocks are zero-filled when allocated; the owner constructs and destroys
    // elements itself.
    ZeroFilled = 2,
};

// Handle value that names nothing, in every pool, map and tree.
inline constexpr uint16_t kInvalidHandle = 0xFFFF;

} // namespace qk
