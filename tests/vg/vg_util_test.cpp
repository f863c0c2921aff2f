/*
 * Checks the low-level helpers on small inputs worked out by hand: matrix inversion, index and
 * position transforms, pattern fills, coverage conversion and the default allocator. Matrices are
 * six floats a, b, c, d, e, f with x' = a * x + c * y + e and y' = b * x + d * y + f. The tests
 * share no state. Where results are exact they are compared byte by byte, otherwise within a small
 * margin.
 */
#include "vg/vg_allocator.h"
#include "vg/vg_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(VgUtil, InvertMatrixTable) {
    struct Case {
        const char* name;
        float t[6];
        bool invertible;
        float expected[6];
    };
    // The first row maps x to 2x + 10, so its inverse is x / 2 - 5. Without an inverse the
    // function returns false and writes the identity. That includes determinants merely close to
    // zero: 1e-4 * 1e-3 = 1e-7 is refused.
    const Case cases[] = {
        {"scale and offset", {2, 0, 0, 4, 10, 20}, true, {0.5f, 0, 0, 0.25f, -5, -5}},
        {"singular", {1, 2, 2, 4, 0, 0}, false, {1, 0, 0, 1, 0, 0}},
        {"tiny determinant", {1e-4f, 0, 0, 1e-3f, 3, 3}, false, {1, 0, 0, 1, 0, 0}},
        {"rotation", {0, 1, -1, 0, 5, 0}, true, {0, -1, 1, 0, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float out[6];
        EXPECT_EQ(vgutil::invertMatrix3(c.t, out), c.invertible);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << i;
    }
    // The zeros of a diagonal inverse are negative zeros.
    const float t[6] = {2, 0, 0, 4, 10, 20};
    float out[6];
    vgutil::invertMatrix3(t, out);
    // Zero and negative zero compare equal, so the table above cannot see the difference; signbit
    // can.
    EXPECT_TRUE(std::signbit(out[1]) && std::signbit(out[2]));
}

TEST(VgUtil, QuadsAndIndexRuns) {
    uint16_t quads[12];
    // Two quads from vertex 10 on. Each takes four vertices, split along the diagonal from its
    // first: 10, 11, 12 and 10, 12, 13.
    vgutil::genQuadIndices_unaligned(quads, 2, 10);
    const uint16_t expected[12] = {10, 11, 12, 10, 12, 13, 14, 15, 16, 14, 16, 17};
    EXPECT_EQ(std::memcmp(quads, expected, sizeof(quads)), 0);

    // The first two pairs are opposite corners, (1, 2) and (3, 4), spread to four corners in order
    // round the quad. The nines must not show up in the result.
    const float quad[8] = {1, 2, 3, 4, 9, 9, 9, 9};
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    float corners[8];
    vgutil::batchTransformTextQuads(quad, 1, identity, corners);
    const float expectedCorners[8] = {1, 2, 3, 2, 3, 4, 1, 4};
    EXPECT_EQ(std::memcmp(corners, expectedCorners, sizeof(corners)), 0);

    // 0xFFFF + 1 does not fit 16 bits and has to come out as 0, not stick at the maximum.
    const uint16_t src[3] = {0xFFFF, 0, 7};
    uint16_t dst[3];
    vgutil::batchTransformDrawIndices(src, 3, dst, 1);
    EXPECT_EQ(dst[0], 0); // wraps
    EXPECT_EQ(dst[1], 1);
    EXPECT_EQ(dst[2], 8);
}

TEST(VgUtil, TransformPositionsInPlace) {
    float points[6] = {1, 0, 0, 1, 2, 3};
    const float m[6] = {2, 0, 0, 3, 10, 20};
    // Source and destination are the same array. The point (2, 3) becomes (2 * 2 + 10, 3 * 3 + 20)
    // = (14, 29); small whole numbers are exact in float, so memcmp will do.
    vgutil::batchTransformPositions(points, 3, points, m);
    const float expected[6] = {12, 20, 10, 23, 14, 29};
    EXPECT_EQ(std::memcmp(points, expected, sizeof(points)), 0);
}

TEST(VgUtil, FillsWriteExactlyCount) {
    // Counts 0 to 5 cover the empty fill and both odd and even lengths, where a loop that writes
    // in larger blocks could run past the end.
    for (uint32_t count = 0; count < 6; ++count) {
        SCOPED_TRACE(count);
        std::vector<uint8_t> buffer(16 * 8, 0xAB);
        const uint8_t value[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        vgutil::memset64(buffer.data(), count, value);
        for (uint32_t i = 0; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], i < count * 8 ? value[i % 8] : 0xAB) << i;
        vgutil::memset128(buffer.data(), count, value);
        // The first byte after the fill must be untouched. At count 5 that is byte 80 of 128, and
        // the fill before it reached only byte 40.
        EXPECT_EQ(buffer[count * 16], 0xAB);
        vgutil::memset32(buffer.data(), count, value);
    }
}

TEST(VgUtil, CoverageBecomesAlpha) {
    const uint8_t coverage[3] = {0, 128, 255};
    uint32_t pixels[3];
    // Coverage ends up in the top byte while the colour bytes stay unscaled: 128 gives 0x80112233,
    // so the result is not premultiplied.
    vgutil::convertA8_to_RGBA8(pixels, coverage, 3, 1, 0xFF112233u);
    EXPECT_EQ(pixels[0], 0x00112233u);
    EXPECT_EQ(pixels[1], 0x80112233u);
    EXPECT_EQ(pixels[2], 0xFF112233u);
}

TEST(VgDefaultAllocator, OverAlignedBlocksKeepTheirDistanceAndPayload) {
    vgu::DefaultAllocator allocator;
    // Size 0 means release: with no block there is nothing to do and the result is null.
    EXPECT_EQ(allocator.realloc(nullptr, 0, 16, nullptr, 0), nullptr);
    for (size_t align : {16u, 64u, 256u}) {
        SCOPED_TRACE(align);
        auto* p = static_cast<uint8_t*>(allocator.realloc(nullptr, 40, align, nullptr, 0));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
        uint32_t distance;
        // The four bytes just before the block hold a distance. It is at least 4, the room it
        // takes up itself, and at most the alignment.
        std::memcpy(&distance, p - 4, 4);
        EXPECT_GE(distance, 4u);
        EXPECT_LE(distance, align);
        for (int i = 0; i < 40; ++i)
            p[i] = static_cast<uint8_t>(i);
        // Growing far moves the block; the payload follows.
        p = static_cast<uint8_t*>(allocator.realloc(p, 1 << 20, align, nullptr, 0));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(p[i], i);
        p = static_cast<uint8_t*>(allocator.realloc(p, 24, align, nullptr, 0));
        // Shrinking keeps the first 24 bytes, so byte 23 is the last that must survive.
        EXPECT_EQ(p[23], 23);
        EXPECT_EQ(allocator.realloc(p, 0, align, nullptr, 0), nullptr);
    }
    // Alignment 8 goes through the same cycle of allocate, grow and release, without looking for a
    // distance before the block.
    void* plain = allocator.realloc(nullptr, 10, 8, nullptr, 0);
    plain = allocator.realloc(plain, 100, 8, nullptr, 0);
    EXPECT_NE(plain, nullptr);
    allocator.realloc(plain, 0, 8, nullptr, 0);
}

} // namespace
