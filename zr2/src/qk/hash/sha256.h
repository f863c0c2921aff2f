#pragma once

// One-shot SHA-256 (FIPS 180-4). Keeps no state; any thread may call it.

namespace qk {

inline constexpr unsigned long kSha256DigestSize = 32;

// Writes the 32-byte digest of length bytes at data to out: the eight hash
// words big-endian, in order.
void sha256(const unsigned char* data, unsigned long length, unsigned char* out);

} // namespace qk
