#pragma once

// One-shot SHA-256 (FIPS 180-4). Keeps no state; any thread may call it.

namespace qk {

inline constexpr unsigned long kSha256DigestSize = 32;

// SHA-256 of data[0, length) into out[0, 32), in the usual big-endian byte
// order.
void sha256(const unsigned char* data, unsigned long length, unsigned char* out);

} // namespace qk
