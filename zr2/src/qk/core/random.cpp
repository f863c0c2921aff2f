#include "qk/core/random.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>

namespace qk {

void seedRand(unsigned int seed) {
    std::srand(seed);
}

void seedRandAuto() {
    std::srand(static_cast<unsigned int>(std::time(nullptr)));
}

int rand(int max) {
    if (max <= 0) return 0;
    // Unsigned so that max = 2^31 - 1 gives the modulus 2^31 without overflow.
    uint32_t const modulus = static_cast<uint32_t>(max) + 1u;
    return static_cast<int>(static_cast<uint32_t>(std::rand()) % modulus);
}

int randRange(int min, int max) {
    if (max <= min) return min;
    // The span of the full 32-bit range needs 33 bits.
    int64_t const span = static_cast<int64_t>(max) - min + 1;
    return static_cast<int>(min + static_cast<int64_t>(std::rand()) % span);
}

} // namespace qk
