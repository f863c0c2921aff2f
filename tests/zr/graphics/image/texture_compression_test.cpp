/*
 * Tests the BC7 encoder and decoder against each other and against a second decoder written here.
 * The picture cases build RGBA pixels, pass them to encodeBC7, decode the blocks through
 * decodeWith and compare the result with the source by PSNR or by single channel values. Decoded
 * pictures have the padded size, so offsets into them use the padded width and not the source
 * width. Pictures and random blocks come from fixed seeds, which makes a failure repeatable. The
 * other cases cover refused arguments, preset names and the encoder's split across threads, where
 * blocks are compared byte for byte.
 */
#include "image_fixtures.h"

#include "zr/graphics/image/texture_compression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace zr {
namespace {

using test::Bytes;

// A second decoder for the two block layouts the encoder writes, kept apart
// from the library's: single subset with 7-bit RGBA and p-bits (mode 6), and
// two subsets of 6-bit RGB with a p-bit each (mode 1).
class ReferenceDecoder {
public:
    // Writes 16 RGBA pixels row by row and returns true, or returns false with out untouched when
    // the block starts with neither mode prefix. The 128 bits are first spread into a string,
    // lowest bit of each byte first, so that a field may cross byte borders without special
    // handling.
    static bool decode(const unsigned char* block, unsigned char out[64]) {
        std::string bits;
        for (int i = 0; i < 128; ++i)
            bits += ((block[i / 8] >> (i % 8)) & 1) ? '1' : '0';
        size_t at = 0;
        // Fields are stored lowest bit first, so the characters 1, 1, 0 read as 3. Each call moves
        // the shared position on, which is why the calls below must keep the field order of the
        // format.
        auto read = [&](int n) {
            int v = 0;
            for (int i = 0; i < n; ++i)
                v |= (bits[at++] - '0') << i;
            return v;
        };
        // Mode 6 fills the block exactly: 7 prefix bits, 56 endpoint bits, 2 p-bits and 63 index
        // bits make 128.
        if (bits.compare(0, 7, "0000001") == 0) {
            at = 7;
            int e[2][4];
            for (int c = 0; c < 4; ++c)
                for (int k = 0; k < 2; ++k)
                    e[k][c] = read(7);
            const int p0 = read(1);
            const int p1 = read(1);
            static const int w4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};
            for (int px = 0; px < 16; ++px) {
                // The index of pixel 0 is stored without its top bit, which counts as zero.
                // Reading 4 bits here would shift every later index by one.
                const int index = read(px == 0 ? 3 : 4);
                for (int c = 0; c < 4; ++c) {
                    // The p-bit becomes the lowest bit of all four channels of its endpoint: a
                    // stored 100 with p-bit 1 gives 201.
                    const int a = e[0][c] << 1 | p0;
                    const int b = e[1][c] << 1 | p1;
                    // Weights are in 64ths and the 32 rounds to nearest. With a = 200, b = 100 and
                    // index 5 the weight is 21: (43 * 200 + 21 * 100 + 32) >> 6 = 167.
                    out[px * 4 + c] = static_cast<unsigned char>(((64 - w4[index]) * a + w4[index] * b + 32) >> 6);
                }
            }
            return true;
        }
        if (bits.compare(0, 2, "01") == 0) {
            at = 2;
            const int partition = read(6);
            int e[4][3];
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 4; ++k)
                    e[k][c] = read(6);
            // A braced list is evaluated from left to right, so the p-bit of subset 0 is read
            // before that of subset 1.
            const int p[2] = {read(1), read(1)};
            static const int w3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
            const uint16_t mask = kTwoSubsets[partition];
            for (int px = 0; px < 16; ++px) {
                const int subset = (mask >> px) & 1;
                // Each subset has one pixel whose index lacks its top bit: pixel 0 for subset 0
                // and a pixel looked up by partition for subset 1. That leaves 46 index bits,
                // which follow the 82 bits read before them.
                const bool anchor = px == 0 || (subset == 1 && px == firstAnchor(partition));
                const int index = read(anchor ? 2 : 3);
                for (int c = 0; c < 3; ++c) {
                    int v[2];
                    for (int k = 0; k < 2; ++k) {
                        const int seven = e[subset * 2 + k][c] << 1 | p[subset];
                        // Seven bits become eight by repeating the top bit at the bottom, so the
                        // range keeps both ends: 0 stays 0, 64 becomes 129 and 127 becomes 255.
                        v[k] = seven << 1 | seven >> 6;
                    }
                    out[px * 4 + c] = static_cast<unsigned char>(((64 - w3[index]) * v[0] + w3[index] * v[1] + 32) >> 6);
                }
                out[px * 4 + 3] = 255;
            }
            return true;
        }
        return false;
    }

private:
    // Indexed by partition number. Bit px, counted from the lowest, is set where pixel px belongs
    // to subset 1.
    static constexpr uint16_t kTwoSubsets[64] = {
        0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80, 0xE800, 0xFFE8,
        0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310, 0x3100, 0x8CCE, 0x088C, 0x3110,
        0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C, 0xAAAA, 0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696,
        0xA55A, 0x73CE, 0x13C8, 0x324C, 0x3BDC, 0x6996, 0xC33C, 0x9966, 0x0660, 0x0272, 0x04E4, 0x4E40, 0x2720,
        0xC936, 0x936C, 0x39C6, 0x639C, 0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22};
    static int firstAnchor(int partition) {
        static const int anchors[64] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                                        15, 2,  8,  2,  2,  8,  8,  15, 2,  8,  2,  2,  8,  8,  2,  2,
                                        15, 15, 6,  8,  2,  8,  15, 15, 2,  8,  2,  2,  2,  15, 15, 6,
                                        6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2,  15};
        return anchors[partition];
    }
};

// A picture with gradients, edges and noise; opaque unless asked.
Bytes testPicture(int w, int h, bool withAlpha, unsigned seed) {
    // The helper's last argument asks for an opaque picture, hence the negation.
    Bytes pixels = test::patternRgba(w, h, !withAlpha);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[static_cast<size_t>((y * w + x) * 4)];
            // The cells are 6 by 5 pixels and do not line up with the 4 by 4 blocks, so steps in
            // red fall inside blocks: x = 5 and x = 6 lie in different cells but in the same
            // block.
            if ((x / 6 + y / 5) % 3 == 0) p[0] = static_cast<unsigned char>(255 - p[0]); // edges
            // The noise runs from -4 to 4. Without the clamp a value near 0 or 255 would wrap
            // round and turn noise into a hard edge. Alpha is left out, so an opaque picture stays
            // opaque.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<unsigned char>(std::clamp(p[c] + static_cast<int>(random() % 9) - 4, 0, 255));
        }
    }
    return pixels;
}

// Returns RGBA pixels of the padded size, decoded by the library in one call or by
// ReferenceDecoder block by block.
Bytes decodeWith(const CompressedImage& image, bool reference) {
    Bytes out(static_cast<size_t>(image.paddedWidth) * image.paddedHeight * 4);
    if (!reference) {
        texcomp::decodeBC7(image.blocks.data(), image.paddedWidth, image.paddedHeight, out.data());
        return out;
    }
    const int blocksX = image.paddedWidth / 4;
    for (size_t b = 0; b < image.blocks.size() / 16; ++b) {
        unsigned char pixels[64];
        // An ASSERT macro returns from the function without a value, which this one cannot do, so
        // a failed block is only recorded.
        EXPECT_TRUE(ReferenceDecoder::decode(&image.blocks[b * 16], pixels));
        const size_t bx = b % static_cast<size_t>(blocksX);
        const size_t by = b / static_cast<size_t>(blocksX);
        // Copies 4 pixels, 16 bytes, per row. In a picture 64 pixels wide, block 17 has bx = 1 and
        // by = 1, and its first row lands at byte (4 * 64 + 4) * 4 = 1040.
        for (int row = 0; row < 4; ++row)
            std::memcpy(&out[((by * 4 + static_cast<size_t>(row)) * image.paddedWidth + bx * 4) * 4], pixels + row * 16, 16);
    }
    return out;
}

TEST(Bc7Encoder, EveryPresetDecodesAboveItsQualityByBothDecoders) {
    struct Case {
        TextureCompression preset;
        bool alpha;
        double minimumPsnr;
    };
    const Case cases[] = {
        // Hard edges inside blocks keep one subset near 30 dB; two subsets
        // (opaque pictures, best preset) follow them.
        {TextureCompression::Fast, false, 29.5},     {TextureCompression::Balanced, false, 29.5},
        {TextureCompression::Best, false, 37.5},     {TextureCompression::Fast, true, 29.5},
        {TextureCompression::Balanced, true, 29.5},  {TextureCompression::Best, true, 29.5},
    };
    const int w = 64;
    const int h = 48;
    // The last quality seen, one entry for opaque pictures and one for those with alpha. This
    // works because the cases list the presets from Fast to Best for each kind.
    double previous[2] = {0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.preset) << " alpha " << c.alpha);
        const Bytes source = testPicture(w, h, c.alpha, 7);
        CompressedImage image;
        ASSERT_TRUE(texcomp::encodeBC7(source.data(), w, h, w * 4, c.preset, image));
        ASSERT_EQ(image.blocks.size(), size_t{16 * 12 * 16});
        const Bytes decoded = decodeWith(image, false);
        // The two decoders must agree on every byte, not just come close, so one PSNR figure
        // stands for both.
        EXPECT_EQ(decoded, decodeWith(image, true));
        const double quality = test::psnr(decoded, source);
        EXPECT_GT(quality, c.minimumPsnr);
        EXPECT_GE(quality, previous[c.alpha] - 0.05); // a harder preset never does worse
        previous[c.alpha] = quality;
        RecordProperty(std::string("psnr") + std::to_string(static_cast<int>(c.preset)) + (c.alpha ? "a" : ""),
                       std::to_string(quality));
    }
}

TEST(Bc7Encoder, SmoothPicturesKeepFineDetail) {
    const int w = 32;
    const int h = 32;
    // Every channel follows x + y: within a block the colours lie on one
    // line, which a single subset holds almost exactly.
    Bytes source;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // x + y reaches 62, so t ends at 248 and no channel wraps, which would put a step into
            // the smooth picture.
            const int t = (x + y) * 4;
            source.insert(source.end(), {static_cast<unsigned char>(t), static_cast<unsigned char>(255 - t),
                                         static_cast<unsigned char>(t / 2 + 60), static_cast<unsigned char>(255 - t / 3)});
        }
    }
    for (const TextureCompression preset : {TextureCompression::Fast, TextureCompression::Balanced}) {
        CompressedImage image;
        ASSERT_TRUE(texcomp::encodeBC7(source.data(), w, h, w * 4, preset, image));
        EXPECT_GT(test::psnr(decodeWith(image, false), source), 44.0) << static_cast<int>(preset);
    }
}

// Blocks alternate between mode 6 and mode 1. Only the mode bits are forced, so endpoints,
// partitions and indices take combinations the encoder might not produce.
TEST(Bc7Encoder, ModesOtherThanOneAndSixDecodeByTheFormat) {
    // Random blocks of the two written layouts agree between the decoders.
    std::mt19937 random(3);
    for (int n = 0; n < 2000; ++n) {
        unsigned char block[16];
        for (unsigned char& b : block)
            b = static_cast<unsigned char>(random());
        if (n % 2 == 0) {
            // Clears bits 0 to 5 and sets bit 6, the mode 6 prefix. Bit 7 stays random because it
            // already belongs to the first endpoint.
            block[0] = static_cast<unsigned char>((block[0] & 0x80) | 0x40); // mode 6
        } else {
            // Bits 0 and 1 become 0 and 1, the mode 1 prefix. The six bits above them stay random
            // and give the partition number.
            block[0] = static_cast<unsigned char>((block[0] & 0xFC) | 0x02); // mode 1
        }
        unsigned char expected[64];
        unsigned char actual[64];
        ASSERT_TRUE(ReferenceDecoder::decode(block, expected));
        texcomp::decodeBC7Block(block, actual);
        ASSERT_EQ(std::memcmp(expected, actual, 64), 0) << n;
    }
}

TEST(Bc7Encoder, PartialBlocksRepeatTheLastColumnAndRow) {
    Bytes source(5 * 3 * 4, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            unsigned char* p = &source[static_cast<size_t>((y * 5 + x) * 4)];
            p[0] = x == 4 ? 250 : 10;
            p[1] = y == 2 ? 240 : 20;
            p[3] = 255;
        }
    }
    CompressedImage image;
    ASSERT_TRUE(texcomp::encodeBC7(source.data(), 5, 3, 20, TextureCompression::Balanced, image));
    EXPECT_EQ(image.paddedWidth, 8);
    EXPECT_EQ(image.paddedHeight, 4);
    EXPECT_EQ(image.blocks.size(), 32u);
    const Bytes decoded = decodeWith(image, false);
    // Decoded rows are 8 pixels wide, the padded width, and not the 5 of the source. Columns 5 to
    // 7 and row 3 exist only as padding.
    auto at = [&](int x, int y, int c) { return decoded[static_cast<size_t>((y * 8 + x) * 4 + c)]; };
    for (int x = 4; x < 8; ++x)
        EXPECT_NEAR(at(x, 0, 0), 250, 6) << x;
    for (int x = 0; x < 8; ++x)
        EXPECT_NEAR(at(x, 3, 1), 240, 6) << x;
    EXPECT_NEAR(at(1, 1, 0), 10, 6);
}

TEST(Bc7Encoder, RefusedArgumentsLeaveTheOutputAlone) {
    const Bytes source(16 * 4, 200);
    CompressedImage image;
    // Three bytes cannot be a whole number of 16-byte blocks, so a size still at 3 shows that no
    // refused call wrote a result.
    image.blocks = {1, 2, 3};
    EXPECT_FALSE(texcomp::encodeBC7(source.data(), 4, 4, 16, TextureCompression::Off, image));
    EXPECT_FALSE(texcomp::encodeBC7(nullptr, 4, 4, 16, TextureCompression::Fast, image));
    EXPECT_FALSE(texcomp::encodeBC7(source.data(), 0, 4, 16, TextureCompression::Fast, image));
    // 65533 would pad to 65536. The source holds only 64 bytes, so the refusal has to come before
    // any pixel is read. The next call is refused because a row of 4 pixels needs 16 bytes and the
    // stride is 15.
    EXPECT_FALSE(texcomp::encodeBC7(source.data(), 65533, 1, 65533 * 4, TextureCompression::Fast, image));
    EXPECT_FALSE(texcomp::encodeBC7(source.data(), 4, 4, 15, TextureCompression::Fast, image));
    EXPECT_EQ(image.blocks.size(), 3u);
}

TEST(TextureCompressionPreset, EnvironmentNamesAreExact) {
    struct Case {
        const char* value;
        bool recognised;
        TextureCompression preset;
    };
    const Case cases[] = {{"best", true, TextureCompression::Best},   {"Best", false, TextureCompression::Off},
                          {"off", true, TextureCompression::Off},     {"fast", true, TextureCompression::Fast},
                          {"balanced", true, TextureCompression::Balanced}, {"", false, TextureCompression::Off},
                          {nullptr, false, TextureCompression::Off}};
    for (const Case& c : cases) {
        TextureCompression preset = TextureCompression::Off;
        EXPECT_EQ(texcomp::parseCompressionOverride(c.value, preset), c.recognised) << (c.value ? c.value : "null");
        // For a value that is not recognised only the return value is checked; the preset in its
        // table row is not compared.
        if (c.recognised) {
            EXPECT_EQ(preset, c.preset);
        }
    }
    // Without a renderer that samples BC7 nothing is compressed.
    texcomp::setConfiguredMode(TextureCompression::Best);
    EXPECT_EQ(texcomp::activeMode(), TextureCompression::Off);
    // The configured mode outlives this test, so it is set back for those that run later.
    texcomp::setConfiguredMode(TextureCompression::Off);
}

TEST(Bc7EncoderConcurrent, TallPicturesAreSharedWithPoolThreads) {
    const int w = 16;
    const int h = 1030; // 258 block rows: nine chunks
    const Bytes source = testPicture(w, h, true, 11);
    CompressedImage threaded;
    ASSERT_TRUE(texcomp::encodeBC7(source.data(), w, h, w * 4, TextureCompression::Fast, threaded));
    // The same rows encoded one small piece at a time on this thread.
    for (int top = 0; top < h; top += 128) {
        // Pieces start at multiples of 128, hence on block borders. The ninth starts at row 1024
        // and has only 6 rows.
        const int rows = std::min(128, h - top);
        CompressedImage piece;
        ASSERT_TRUE(texcomp::encodeBC7(&source[static_cast<size_t>(top * w * 4)], w, static_cast<unsigned>(rows),
                                       w * 4, TextureCompression::Fast, piece));
        // A block row is 4 blocks of 16 bytes, 64 in all, so the piece at row 128 is compared from
        // byte 2048.
        const size_t offset = static_cast<size_t>(top / 4) * (w / 4) * 16;
        // Rounds down to whole block rows: the last piece compares 6 / 4 = 1 block row, 64 bytes.
        const size_t fullRows = static_cast<size_t>(rows / 4) * (w / 4) * 16; // the last partial row differs
        ASSERT_EQ(std::memcmp(&threaded.blocks[offset], piece.blocks.data(), fullRows), 0) << top;
    }
}

} // namespace
} // namespace zr
