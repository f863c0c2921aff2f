/*
 * Tests the texture file format: a 24-byte header followed by BC7 blocks. The helpers build files
 * in memory from blocks whose decoded colour is known, and the tests feed them to the header
 * check, to loadTextureFile and to BitmapLoader. The last flag of the load calls decides whether a
 * bitmap receives the blocks as they are or decoded RGBA pixels. Files held by the virtual file
 * system can lend their blocks to a bitmap, so such bitmaps have to be gone before the file system
 * shuts down.
 */
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_loader.h"
#include "zr/graphics/image/texture_compression.h"
#include "zr/file/virtual_file_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace zr {
namespace {

using Bytes = std::vector<unsigned char>;

// Appends the low bytes of value, lowest first: put(out, 10, 4) adds 10, 0, 0, 0.
void put(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A mode 6 block of one colour (even channel values): both endpoints equal,
// p-bits 0, every index 0.
Bytes solidBlock(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    // The block starts as zeros and field only sets bits, so the p-bits and indices at the end
    // need no writing.
    Bytes block(16, 0);
    int bit = 0;
    auto field = [&](uint32_t value, int width) {
        for (int i = 0; i < width; ++i, ++bit)
            if (((value >> i) & 1) != 0) block[static_cast<size_t>(bit / 8)] |= static_cast<unsigned char>(1 << (bit % 8));
    };
    field(1u << 6, 7); // mode 6
    for (unsigned char c : {r, g, b, a}) {
        // Each channel is written twice, once per endpoint, without its lowest bit. The zero p-bit
        // fills that place: 200 is stored as 100 and decodes to 200, while 255 would come back as
        // 254.
        field(c >> 1, 7);
        field(c >> 1, 7);
    }
    return block;
}

// Puts the width at byte 8, the height at 12 and the payload size at 16. The size is a separate
// argument so that a test can make it disagree with the payload.
Bytes textureFile(uint32_t width, uint32_t height, uint32_t payloadField, const Bytes& payload) {
    Bytes out = {'Z', 'R', 'T', 'X'};
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, width, 4);
    put(out, height, 4);
    put(out, payloadField, 4);
    put(out, 0, 4);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

TEST(TextureFile, HeaderChecks) {
    const Bytes payload(144, 0);
    struct Case {
        uint32_t width, height, field;
        size_t payloadBytes;
        bool valid;
    };
    // 10 x 10 pixels need 3 x 3 blocks of 16 bytes, 144 in all. The size field must match that
    // exactly and the data may not be shorter, but extra bytes at the end are accepted.
    const Case cases[] = {
        {10, 10, 144, 144, true},    {10, 10, 143, 144, false},     {10, 10, 144, 143, false},
        {10, 10, 144, 200, true},    {0, 10, 0, 0, false},          {65533, 4, 16383 * 16 + 16, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.field);
        const Bytes file = textureFile(c.width, c.height, c.field, Bytes(c.payloadBytes, 0));
        unsigned w = 0;
        unsigned h = 0;
        // Only recognises the format, so it holds for the refused headers too.
        EXPECT_TRUE(texcomp::isTextureFile(file.data(), file.size()));
        EXPECT_EQ(texcomp::textureFileBlocks(file.data(), file.size(), w, h) != nullptr, c.valid);
    }
    // 65532 is a multiple of 4 and needs no padding: 16383 blocks in one row. The result points
    // into the file's own bytes, just behind the header.
    Bytes wide = textureFile(65532, 4, 16383 * 16, Bytes(16383 * 16, 0));
    unsigned w = 0;
    unsigned h = 0;
    EXPECT_EQ(texcomp::textureFileBlocks(wide.data(), wide.size(), w, h), wide.data() + 24);
    EXPECT_EQ(w, 65532u);
    Bytes version = textureFile(4, 4, 16, Bytes(16, 0));
    version[6] = 2;
    EXPECT_EQ(texcomp::textureFileBlocks(version.data(), version.size(), w, h), nullptr);
    // One byte short of a full header.
    EXPECT_FALSE(texcomp::isTextureFile(version.data(), 23));
    EXPECT_FALSE(texcomp::isTextureFile(nullptr, 100));
}

TEST(TextureFile, LoadsDecodedWithPackedRowsOrAsBlocks) {
    // 6 x 6 pixels: 2 x 2 blocks of different colours.
    Bytes payload;
    const unsigned char colours[4][4] = {{200, 10, 20, 255}, {30, 40, 250, 255}, {90, 90, 90, 128}, {0, 0, 0, 0}};
    for (const auto& c : colours) {
        const Bytes block = solidBlock(c[0], c[1], c[2], c[3]);
        payload.insert(payload.end(), block.begin(), block.end());
    }
    const Bytes file = textureFile(6, 6, 64, payload);
    BitmapData bitmap;
    ASSERT_TRUE(texcomp::loadTextureFile(file.data(), file.size(), false, bitmap));
    EXPECT_EQ(bitmap.width, 6);
    EXPECT_EQ(bitmap.flags, BitmapData::None);
    // Rows are 24 bytes apart: pixel (5, 5) is in the last block.
    unsigned value = 0;
    ASSERT_TRUE(bitmap.getPixelValue({5, 5}, value));
    EXPECT_EQ(value, 0u);
    // Pixel (4, 1) is in the second block and (3, 4) below in the third. Red is in the lowest byte
    // and alpha in the highest; red stays 90 with alpha 128, so alpha is not multiplied in.
    ASSERT_TRUE(bitmap.getPixelValue({4, 1}, value));
    EXPECT_EQ(value & 0xFF, 30u);
    ASSERT_TRUE(bitmap.getPixelValue({3, 4}, value));
    EXPECT_EQ(value & 0xFF, 90u);
    EXPECT_EQ(value >> 24, 128u);

    // The bitmap still holds the decoded pixels, so this load also has to replace them.
    ASSERT_TRUE(texcomp::loadTextureFile(file.data(), file.size(), true, bitmap));
    EXPECT_EQ(bitmap.flags, BitmapData::Compressed);
    EXPECT_EQ(std::memcmp(bitmap.pixels, payload.data(), 64), 0);

    // The magic wins over the name.
    ASSERT_EQ(BitmapLoader::loadFromMemory(file.data(), static_cast<int>(file.size()), 96, "icon.svg", bitmap,
                                           {0, 0}, false),
              0);
    EXPECT_EQ(bitmap.width, 6);
    Bytes broken = file;
    // Changes the low byte of the payload size from 64 to 63. The file is still recognised, and
    // the loader answers 2 for bad data, as against 1 for a missing file below.
    broken[16] = 63;
    EXPECT_EQ(BitmapLoader::loadFromMemory(broken.data(), static_cast<int>(broken.size()), 96, "a.png", bitmap,
                                           {0, 0}, false),
              2);
}

TEST(TextureFile, FilesHeldInMemoryLendTheirBlocksUntilTheBitmapLetsGo) {
    Bytes payload;
    for (int i = 0; i < 4; ++i) {
        const Bytes block = solidBlock(static_cast<unsigned char>(40 * i), 80, 120, 254);
        payload.insert(payload.end(), block.begin(), block.end());
    }
    const Bytes file = textureFile(8, 8, 64, payload);
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    vfs.initialize();
    vfs.addMemoryFile("/mem/icon.zrtx", file.data(), file.size());
    {
        BitmapData lent;
        ASSERT_EQ(BitmapLoader::loadFromFile("/mem/icon.zrtx", 96, lent, {0, 0}, true), 0);
        EXPECT_EQ(lent.flags, BitmapData::Compressed);
        EXPECT_EQ(lent.capacity, 0u); // borrowed, not copied
        // The bitmap needs this function to give the borrowed blocks back when it is destroyed.
        ASSERT_NE(lent.releaseFn, nullptr);
        EXPECT_EQ(std::memcmp(lent.pixels, payload.data(), payload.size()), 0);
        unsigned long capacity = 1;
        EXPECT_EQ(lent.release(capacity), nullptr); // a borrowed buffer is never handed out

        BitmapData copy(lent); // copying makes an owned buffer
        EXPECT_NE(copy.pixels, lent.pixels);
        EXPECT_EQ(copy.flags, BitmapData::Compressed);
        EXPECT_NE(copy.capacity, 0u);

        BitmapData decoded;
        ASSERT_EQ(BitmapLoader::loadFromFile("/mem/icon.zrtx", 96, decoded, {0, 0}, false), 0);
        EXPECT_EQ(decoded.flags, BitmapData::None);
        unsigned value = 0;
        // Pixel (5, 1) lies in block 1, whose red is 40 * 1.
        ASSERT_TRUE(decoded.getPixelValue({5, 1}, value));
        EXPECT_EQ(value & 0xFF, 40u);
    } // the lent bitmap closes the file here; the sanitizers see any slip
    BitmapData missing;
    EXPECT_EQ(BitmapLoader::loadFromFile("/mem/none.zrtx", 96, missing, {0, 0}, true), 1);
    EXPECT_EQ(BitmapLoader::loadFromFile("/mem/none.png", 96, missing, {0, 0}, false), 1);
    vfs.shutdown();
}

TEST(Bc7Decoder, ReservedBlocksAreTransparentBlack) {
    const Bytes reserved(16, 0);
    unsigned char pixels[64];
    // The fill value shows that the decoder really writes zeros. A block of zero bytes has no mode
    // bit set, and its alpha must come out as 0 too.
    std::memset(pixels, 0x55, sizeof(pixels));
    texcomp::decodeBC7Block(reserved.data(), pixels);
    for (unsigned char p : pixels)
        ASSERT_EQ(p, 0);
}

} // namespace
} // namespace zr
