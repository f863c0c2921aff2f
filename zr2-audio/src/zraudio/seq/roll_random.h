#pragma once

#include <cstdint>

namespace zr::seq {

// The random source of the tools: a 32-bit xorshift, the same on every
// machine for a given seed.
class RollRandom {
public:
    explicit RollRandom(uint32_t seed) : state_(seed * 0x9E3779B1u + 0x9E3779B9u) {
        if (state_ == 0)
            state_ = 1;
    }

    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // In [0, 1).
    double uniform() { return double(next() >> 8) * (1.0 / 16777216.0); }
    // In [0, n); n must be above 0.
    uint32_t below(uint32_t n) { return next() % n; }

private:
    uint32_t state_;
};

} // namespace zr::seq
