/*
 * Checks who owns a BitmapData's pixels while it is reset, moved, copied and released, and then
 * its pixel queries and conversions. Buffers come in three kinds: made by the bitmap, adopted from
 * malloc, or borrowed together with a release callback. The tests follow each kind to the point
 * where it is freed or handed over. What release() returns belongs to the test, which passes it to
 * std::free.
 */
#include "zr/graphics/image/bitmap_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace zr {
namespace {

// Makes a buffer of four bytes per pixel for a BitmapData to adopt. The bitmap frees it, so
// callers do not, unless they take it back through release().
unsigned char* mallocPixels(int w, int h, unsigned char fill) {
    auto* p = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w * h * 4)));
    std::memset(p, fill, static_cast<size_t>(w * h * 4));
    return p;
}

// Copies the value in the machine's byte order: on a little-endian machine 0x800080FF is stored as
// FF 80 00 80, red first. The coordinates must lie inside the bitmap.
void setPixel(BitmapData& bitmap, int x, int y, uint32_t rgba) {
    std::memcpy(bitmap.pixels + (y * bitmap.width + x) * 4, &rgba, 4);
}

TEST(BitmapData, OwnedBuffersGrowInStepsAndAreReused) {
    BitmapData bitmap({3, 3});
    // Nine pixels need 36 bytes but get 256. Later, 9 x 9 needs 324 and moves up to 512.
    EXPECT_EQ(bitmap.capacity, 256u);
    unsigned char* first = bitmap.pixels;
    ASSERT_TRUE(bitmap.reset({2, 2}, BitmapData::Opaque));
    EXPECT_EQ(bitmap.pixels, first); // smaller sizes keep the buffer
    EXPECT_EQ(bitmap.flags, BitmapData::Opaque);
    ASSERT_TRUE(bitmap.reset({9, 9}, BitmapData::None));
    EXPECT_EQ(bitmap.capacity, 512u);
    // A zero dimension is accepted and keeps a buffer, so here emptiness shows in the width and
    // not in a null pointer.
    ASSERT_TRUE(bitmap.reset({0, 5}, BitmapData::None));
    EXPECT_EQ(bitmap.width, 0);
    EXPECT_NE(bitmap.pixels, nullptr);
}

int releasedCount = 0;
void countRelease(void* user) {
    ++releasedCount;
    EXPECT_EQ(user, &releasedCount);
}

TEST(BitmapData, BorrowedBuffersAreReleasedThroughTheirCallbackAndNeverHandedOut) {
    // The counter is global, so a repeated run in the same process has to start it again from
    // zero.
    releasedCount = 0;
    static const unsigned char shared[16] = {1, 2, 3, 4};
    {
        BitmapData bitmap;
        bitmap.resetBorrowed({2, 2}, shared, BitmapData::None, &releasedCount, countRelease);
        // The 99 shows that a refused release still writes the capacity.
        unsigned long capacity = 99;
        // The caller could not free borrowed memory, so release() returns null and leaves the
        // bitmap as it was.
        EXPECT_EQ(bitmap.release(capacity), nullptr);
        EXPECT_EQ(capacity, 0u);
        EXPECT_EQ(bitmap.pixels, shared);
        // The move passes on the duty to run the callback. The source loses its pixels and nothing
        // is released yet.
        BitmapData moved(std::move(bitmap));
        EXPECT_EQ(bitmap.pixels, nullptr);
        EXPECT_EQ(releasedCount, 0);
        // The size is unchanged, but the borrowed pixels are const and shared, so the bitmap lets
        // go of them and makes its own.
        ASSERT_TRUE(moved.reset({2, 2}, BitmapData::None)); // becomes owned
        EXPECT_EQ(releasedCount, 1);
        EXPECT_NE(moved.pixels, shared);
    }
    // Both bitmaps are destroyed by now, and neither has run the callback a second time.
    EXPECT_EQ(releasedCount, 1);

    BitmapData owned({2, 1}, mallocPixels(2, 1, 7), BitmapData::None);
    unsigned long capacity = 0;
    unsigned char* taken = owned.release(capacity);
    // An adopted buffer reports its exact 2 x 1 x 4 bytes, not the stepped capacity of a buffer
    // the bitmap made.
    EXPECT_EQ(capacity, 8u);
    EXPECT_EQ(owned.width, 0);
    std::free(taken);
}

// Must use the same formula as fillPattern. Neighbouring bytes differ (1, 14, 27, ...) and the
// sequence repeats after 256 bytes, so a shifted or cut-off copy is noticed.
bool holdsPattern(const unsigned char* p, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != static_cast<unsigned char>(i * 13 + 1)) return false;
    return true;
}

void fillPattern(unsigned char* p, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(i * 13 + 1);
}

// Buffers adopted from malloc go back to free(), and what release() hands
// out is the caller's to free(), at every size: large buffers the bitmap
// makes itself do not come from malloc.
TEST(BitmapData, AdoptedAndReleasedBuffersBelongToTheCAllocator) {
    const qk::Vec2T<int> sizes[] = {{2, 1}, {100, 80}, {300, 200}, {1024, 1024}};
    for (const qk::Vec2T<int> size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        const size_t bytes = static_cast<size_t>(size.x) * size.y * 4;
        {
            // How these buffers are freed has no EXPECT of its own. Memory given to the wrong
            // allocator would show as a crash or a heap checker's report.
            BitmapData byDestructor(size, mallocPixels(size.x, size.y, 1), BitmapData::None);
            BitmapData byFreeData(size, mallocPixels(size.x, size.y, 2), BitmapData::None);
            byFreeData.freeData();
            EXPECT_EQ(byFreeData.pixels, nullptr);
            byFreeData.reset(size, mallocPixels(size.x, size.y, 3), BitmapData::Opaque);
            byFreeData.reset(size, mallocPixels(size.x, size.y, 4), BitmapData::None); // frees the third
            BitmapData grown(size, mallocPixels(size.x, size.y, 5), BitmapData::None);
            ASSERT_TRUE(grown.reset({size.x * 2, size.y * 2}, BitmapData::None)); // reallocated, then freed
        }

        unsigned char* adopted = mallocPixels(size.x, size.y, 6);
        BitmapData handedBack(size, adopted, BitmapData::None);
        unsigned long capacity = 0;
        unsigned char* taken = handedBack.release(capacity);
        EXPECT_EQ(taken, adopted);
        EXPECT_EQ(capacity, bytes);
        std::free(taken);

        for (const bool grownFromSmall : {false, true}) {
            // One round allocates at full size, the other starts from a single pixel, so that at
            // the larger sizes the reset has to replace the buffer first.
            BitmapData own(grownFromSmall ? qk::Vec2T<int>{1, 1} : size);
            ASSERT_TRUE(own.reset(size, BitmapData::None));
            fillPattern(own.pixels, bytes);
            // The pointer may differ from own.pixels, since a large buffer has to be moved into
            // malloc memory first. Only the contents are compared.
            taken = own.release(capacity);
            ASSERT_NE(taken, nullptr);
            EXPECT_GE(capacity, bytes);
            EXPECT_EQ(own.pixels, nullptr);
            EXPECT_EQ(own.width, 0);
            EXPECT_TRUE(holdsPattern(taken, bytes));
            std::free(taken);
        }
    }
}

TEST(BitmapData, CopiesCarryCompressedBlocksWhole) {
    // A 1 x 1 compressed picture is one 16-byte block, more than 1 x 1 x 4.
    BitmapData blocks({1, 1}, mallocPixels(2, 2, 0xAB), BitmapData::Compressed);
    EXPECT_EQ(blocks.byteCount(), 16u);
    BitmapData copy(blocks);
    ASSERT_NE(copy.pixels, nullptr);
    EXPECT_EQ(copy.flags, BitmapData::Compressed);
    EXPECT_EQ(std::memcmp(copy.pixels, blocks.pixels, 16), 0);
    // Sizes round up to whole 4 x 4 blocks of 16 bytes: 5 x 3 takes two blocks, 8 x 8 takes four.
    EXPECT_EQ(BitmapData::compressedByteCount(5, 3), 32u);
    EXPECT_EQ(BitmapData::compressedByteCount(8, 8), 64u);
}

TEST(BitmapData, PixelQueries) {
    BitmapData bitmap({5, 4});
    bitmap.clearPixels();
    // The centre of 5 x 4 is found by integer halving: (2, 2).
    setPixel(bitmap, 2, 2, 0x11223344);
    unsigned int value = 1;
    EXPECT_TRUE(bitmap.getCenterPixelValue(value));
    EXPECT_EQ(value, 0x11223344u);
    // Valid x runs from 0 to 4. A failed query also sets the value to 0, so an old result cannot
    // linger.
    EXPECT_FALSE(bitmap.getPixelValue({5, 0}, value));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(bitmap.getPixelValue({0, -1}, value));
    BitmapData empty;
    EXPECT_FALSE(empty.getCenterPixelValue(value));
}

TEST(BitmapData, InnerOpaqueRectCoversTheFirstOpaqueBandOnly) {
    BitmapData bitmap({6, 6});
    bitmap.clearPixels();
    setPixel(bitmap, 2, 1, 0xFF000000);
    setPixel(bitmap, 4, 2, 0xFF000000);
    setPixel(bitmap, 0, 4, 0xFF000000); // a second band after a transparent row
    // Rows 1 and 2 hold opaque pixels at x = 2 and x = 4, which gives columns 2 to 4. The
    // transparent row 3 ends the band, so the pixel at (0, 4) does not widen it.
    const qk::RectT<int> rect = bitmap.getInnerOpaqueRect();
    EXPECT_EQ(rect.x, 2);
    EXPECT_EQ(rect.y, 1);
    EXPECT_EQ(rect.w, 3);
    EXPECT_EQ(rect.h, 2);

    // With the flag set the answer is the full size, although most pixels are still transparent.
    bitmap.flags = BitmapData::Opaque;
    const qk::RectT<int> full = bitmap.getInnerOpaqueRect();
    EXPECT_EQ(full.w, 6);
    EXPECT_EQ(full.h, 6);
    bitmap.flags = BitmapData::None;
    bitmap.clearPixels();
    EXPECT_EQ(bitmap.getInnerOpaqueRect().w, 0);
}

TEST(BitmapData, PremultiplyingRoundsDownOnceOnly) {
    BitmapData bitmap({2, 1});
    setPixel(bitmap, 0, 0, 0x800080FF); // (255, 128, 0, 128)
    setPixel(bitmap, 1, 0, 0xFFFFFFFF);
    bitmap.preMultiplyAlpha();
    // Each colour is multiplied by alpha and divided by 256, rounding down: 255 * 128 gives 127,
    // and white at full alpha gives 254.
    const unsigned char expected[8] = {127, 64, 0, 128, 254, 254, 254, 255};
    EXPECT_EQ(std::memcmp(bitmap.pixels, expected, 8), 0);
    // Going by the Premultiplied flag, the second call leaves the bytes alone; another pass would
    // take 127 down to 63.
    bitmap.preMultiplyAlpha();
    EXPECT_EQ(std::memcmp(bitmap.pixels, expected, 8), 0);
    EXPECT_EQ(bitmap.flags, BitmapData::Premultiplied);

    unsigned char bgra[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    swizzleBgraToRgba(bgra, 2, 1);
    const unsigned char rgba[8] = {3, 2, 1, 4, 7, 6, 5, 8};
    EXPECT_EQ(std::memcmp(bgra, rgba, 8), 0);
}

} // namespace
} // namespace zr
