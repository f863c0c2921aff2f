/*
 * Stateless loops over vertices, indices and pixels, with an inverse for 2x3 matrices. Counts are
 * in elements, not bytes, and the caller provides large enough destinations. Text quads are
 * expanded to corners and go through batchTransformPositions.
 */
#include "vg/vg_util.h"

#include <cmath>
#include <cstring>

namespace vgutil {

bool invertMatrix3(const float t[6], float out[6]) {
    // All inputs are read before out is written, so out may be t. For scale 2 and x shift 10, det
    // is 4, giving scale 0.5 and shift -20 / 4 = -5.
    const double a = t[0], b = t[1], c = t[2], d = t[3], e = t[4], f = t[5];
    const double det = a * d - b * c;
    if (std::fabs(det) < 1e-6) {
        const float identity[6] = {1, 0, 0, 1, 0, 0};
        std::memcpy(out, identity, sizeof(identity));
        return false;
    }
    const double inv = 1.0 / det;
    out[0] = static_cast<float>(d * inv);
    out[1] = static_cast<float>(-b * inv);
    out[2] = static_cast<float>(-c * inv);
    out[3] = static_cast<float>(a * inv);
    out[4] = static_cast<float>((c * f - d * e) * inv);
    out[5] = static_cast<float>((b * e - a * f) * inv);
    return true;
}

namespace {

// Copies bytes, so neither pointer needs to be aligned.
template <size_t Bytes>
void fillRun(void* dst, uint32_t count, const void* value) {
    auto* out = static_cast<unsigned char*>(dst);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(out + size_t(i) * Bytes, value, Bytes);
}

} // namespace

void memset32(void* dst, uint32_t count, const void* value) {
    fillRun<4>(dst, count, value);
}
void memset64(void* dst, uint32_t count, const void* value) {
    fillRun<8>(dst, count, value);
}
void memset128(void* dst, uint32_t count, const void* value) {
    fillRun<16>(dst, count, value);
}

void batchTransformPositions(const float* src, uint32_t count, float* dst, const float mtx[6]) {
    const float a = mtx[0], b = mtx[1], c = mtx[2], d = mtx[3], e = mtx[4], f = mtx[5];
    for (uint32_t i = 0; i < count; ++i) {
        // Both coordinates are read before either is written, which makes working in place
        // possible.
        const float x = src[2 * i];
        const float y = src[2 * i + 1];
        dst[2 * i] = a * x + c * y + e;
        dst[2 * i + 1] = b * x + d * y + f;
    }
}

void genQuadIndices_unaligned(uint16_t* dst, uint32_t quadCount, uint16_t firstVertex) {
    for (uint32_t q = 0; q < quadCount; ++q) {
        // Wraps at 16 bits: from vertex 0, quad 16384 would start at 0 again.
        const uint16_t v = static_cast<uint16_t>(firstVertex + 4 * q);
        const uint16_t quad[6] = {v,
                                  static_cast<uint16_t>(v + 1),
                                  static_cast<uint16_t>(v + 2),
                                  v,
                                  static_cast<uint16_t>(v + 2),
                                  static_cast<uint16_t>(v + 3)};
        // Copied as bytes because dst may lie at an odd address.
        std::memcpy(dst + 6 * size_t(q), quad, sizeof(quad));
    }
}

void batchTransformTextQuads(const float* quads, uint32_t count, const float mtx[6], float* dst) {
    for (uint32_t i = 0; i < count; ++i) {
        const float* q = quads + 8 * size_t(i);
        // A local copy of the corners lets dst be the quads array itself.
        const float corners[8] = {q[0], q[1], q[2], q[1], q[2], q[3], q[0], q[3]};
        batchTransformPositions(corners, 4, dst + 8 * size_t(i), mtx);
    }
}

void batchTransformDrawIndices(const uint16_t* src, uint32_t count, uint16_t* dst, uint16_t delta) {
    for (uint32_t i = 0; i < count; ++i)
        dst[i] = static_cast<uint16_t>(src[i] + delta);
}

void convertA8_to_RGBA8(uint32_t* dst, const uint8_t* src, uint32_t width, uint32_t height, uint32_t rgb) {
    // Widened first, as 65536 x 65536 would be 0 in 32 bits. Rows are read without padding.
    const uint64_t pixels = uint64_t(width) * height;
    const uint32_t colour = rgb & 0x00FFFFFFu;
    for (uint64_t i = 0; i < pixels; ++i)
        dst[i] = colour | (uint32_t(src[i]) << 24);
}

} // namespace vgutil
