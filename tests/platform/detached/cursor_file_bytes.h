#pragma once

#include <cstdint>
#include <vector>

namespace detached::test {

// A Windows cursor file of one size x size image of 32-bit pixels, all
// `bgra`, with its hot spot and an all-opaque mask.
std::vector<uint8_t> solidCursorFile(int size, uint32_t bgra, int hotX, int hotY);

} // namespace detached::test
