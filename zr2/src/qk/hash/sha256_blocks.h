#pragma once

#include <cstddef>
#include <cstdint>

// The SHA-256 compression function over whole 64-byte blocks, in a portable
// form and, on x86-64 processors with the SHA extensions, a hardware form.
// Both update the eight state words in place.

namespace qk::sha256blocks {

void compressPortable(uint32_t state[8], unsigned char const* blocks, size_t count);

// False when the processor (or the build target) lacks the SHA extensions;
// compressHardware must then not be called.
bool hasHardware();
void compressHardware(uint32_t state[8], unsigned char const* blocks, size_t count);

// The best available form.
void compress(uint32_t state[8], unsigned char const* blocks, size_t count);

} // namespace qk::sha256blocks
