/*
 * Turns the selector's saved state into a byte record and back. The record is a 16-byte header,
 * the path's bytes, a value count and then four bytes per snapshot value. Encoder and decoder must
 * agree on this layout, and a change to it needs a new kVersion, which the decoder compares
 * exactly.
 */
#include "zra/presets/preset_bank_state.h"

#include "zra/formats/standalone/settings_bytes.h"

#include <cstring>

namespace zra {

namespace {

constexpr uint32_t kMagic = 0x4250525A; // "ZRPB"
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderBytes = 16; // magic, version, row, path length

void appendU32(std::vector<unsigned char>& out, uint32_t value) {
    const size_t at = out.size();
    out.resize(at + 4);
    putU32(out.data() + at, value);
}

} // namespace

std::vector<unsigned char> encodePresetBankState(const PresetBankState& state) {
    std::vector<unsigned char> out;
    out.reserve(kHeaderBytes + state.userPath.size() + 4 + 4 * state.snapshot.size());
    appendU32(out, kMagic);
    appendU32(out, kVersion);
    // A row of -1 is stored as 0xFFFFFFFF and cast back to -1 when decoded.
    appendU32(out, uint32_t(state.row));
    appendU32(out, uint32_t(state.userPath.size()));
    out.insert(out.end(), state.userPath.begin(), state.userPath.end());
    appendU32(out, uint32_t(state.snapshot.size()));
    for (float v : state.snapshot) {
        uint32_t bits;
        // The float's bits are copied unchanged, so values come back exactly as they were.
        std::memcpy(&bits, &v, 4);
        appendU32(out, bits);
    }
    return out;
}

bool decodePresetBankState(const std::vector<unsigned char>& bytes, PresetBankState& out) {
    const uint64_t size = bytes.size();
    const unsigned char* data = bytes.data();
    if (size < kHeaderBytes || getU32(data) != kMagic || getU32(data + 4) != kVersion) return false;
    // Lengths are held in 64 bits, so the sums below cannot wrap even for the largest 32-bit
    // values.
    const uint64_t pathLength = getU32(data + 12);
    const uint64_t countAt = kHeaderBytes + pathLength;
    if (countAt + 4 > size) return false;
    const uint64_t count = getU32(data + countAt);
    // The size must match exactly: a 5-byte path and 2 values put the count at 21 and need 33
    // bytes. This comes before the resize, so a false count cannot cause a huge allocation, and a
    // rejected record leaves `out` untouched.
    if (countAt + 4 + 4 * count != size) return false;
    out.row = int32_t(getU32(data + 8));
    out.userPath.assign(reinterpret_cast<const char*>(data + kHeaderBytes), size_t(pathLength));
    out.snapshot.resize(size_t(count));
    for (uint64_t k = 0; k < count; ++k) {
        const uint32_t bits = getU32(data + countAt + 4 + 4 * k);
        std::memcpy(&out.snapshot[size_t(k)], &bits, 4);
    }
    return true;
}

} // namespace zra
