/*
 * Tests raster, SVG, GIF and grey-only decoding by comparing return codes and pixel bytes with
 * references. Inputs come from two sources: pictures that ImageMagick converts inside a temporary
 * folder, and GIF, BMP and PNG files assembled byte by byte in memory. Most tests pass the bytes
 * through decode(), which returns 0 for a picture and 2 for a refusal, and then compare the
 * bitmap's RGBA buffer by way of pixelsOf(). The animation and grey tests call BitmapLoaderSTBI
 * directly, because they check frame limits, delays and single-channel output. Colours held as
 * 32-bit words assume that the lowest byte comes first in memory and is red.
 */
#include "image_fixtures.h"

#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_loader.h"
#include "zr/graphics/image/bitmap_loader_stbi.h"
#include "zr/graphics/image/image_writer.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace zr {
namespace {

using test::Bytes;

// The default name has no extension, so a raster file decoded through it must be recognised from
// its bytes. Tests that depend on the name pass their own.
int decode(const Bytes& file, BitmapData& out, std::string_view name = "picture") {
    return BitmapLoader::loadFromMemory(file.data(), static_cast<int>(file.size()), 96, name, out, {0, 0}, false);
}

// Copies byteCount() bytes in one run, so a comparison with width x height x 4 expected bytes also
// proves that the rows have no padding. The bitmap must hold pixels when this is called.
Bytes pixelsOf(const BitmapData& bitmap) {
    return Bytes(bitmap.pixels, bitmap.pixels + bitmap.byteCount());
}

class BitmapLoaderFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // With the opaque flag off the alpha varies, so cases that keep alpha have something to
        // lose. The file is 37 x 23 x 4 = 3404 bytes.
        source = test::patternRgba(kWidth, kHeight, false);
        ASSERT_TRUE(test::writeFile(dir.path("source.rgba"), source));
    }

    // Converts the raw pattern (after a preparation step) with ImageMagick.
    Bytes convert(const std::string& prepare, const std::string& options, const std::string& target) {
        // A raw RGBA file has no header, so its size and depth must stand on the command line
        // before the file name.
        const std::string size = "-size " + std::to_string(kWidth) + "x" + std::to_string(kHeight);
        const bool made = test::runConvert(size + " -depth 8 rgba:" + dir.path("source.rgba") + " " + prepare + " " +
                                           options + " " + dir.path(target));
        // ASSERT_TRUE returns without a value and cannot be used in a function that returns Bytes.
        // A failed conversion is therefore only recorded here, and the caller goes on with
        // whatever the file holds.
        EXPECT_TRUE(made) << options << " " << target;
        return test::readFile(dir.path(target));
    }

    // An odd width leaves the last byte of a packed row partly used: 37 pixels take 5 bytes at 1
    // bit, with 5 bits used in the last one, and 19 bytes at 4 bits, with half of the last one
    // used.
    static constexpr int kWidth = 37;
    static constexpr int kHeight = 23;
    test::FixtureDir dir;
    Bytes source;
};

TEST_F(BitmapLoaderFiles, PngInEveryColourTypeAndDepthDecodesToItsPixels) {
    struct Case {
        const char* prepare;
        const char* options;
        int levels; // 0: full RGBA comparison
        bool grey;
        // False where the file carries no alpha, so that each decoded alpha byte must be 255.
        bool keepsAlpha;
    };
    const Case cases[] = {
        {"-alpha off -colorspace gray -threshold 50%", "-define png:color-type=0 -define png:bit-depth=1", 2, true, false},
        {"-alpha off -colorspace gray -depth 2", "-define png:color-type=0 -define png:bit-depth=2", 4, true, false},
        {"-alpha off -colorspace gray -depth 4", "-define png:color-type=0 -define png:bit-depth=4", 16, true, false},
        {"-alpha off -colorspace gray", "-define png:color-type=0 -define png:bit-depth=8", 256, true, false},
        {"-alpha off -colorspace gray", "-define png:color-type=0 -define png:bit-depth=16", 256, true, false},
        {"-colorspace gray", "-define png:color-type=4 -define png:bit-depth=8", 256, true, true},
        {"-alpha off", "-define png:color-type=2 -define png:bit-depth=8", 0, false, false},
        {"-alpha off", "-define png:color-type=2 -define png:bit-depth=16", 0, false, false},
        {"", "-define png:color-type=6 -define png:bit-depth=8", 0, false, true},
        {"", "-define png:color-type=6 -define png:bit-depth=16", 0, false, true},
        {"", "-define png:color-type=6 -interlace PNG", 0, false, true},
        {"-alpha off -colors 200", "-define png:color-type=3", -1, false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // The running number gives each case its own file, and the reference is written beside it
        // as, for example, case3.png.rgba.
        const std::string name = "case" + std::to_string(index++) + ".png";
        const Bytes file = convert(c.prepare, c.options, name);
        // The reference is what ImageMagick itself reads back, as 8-bit RGBA.
        ASSERT_TRUE(test::runConvert(dir.path(name) + " -depth 8 rgba:" + dir.path(name + ".rgba")));
        // Because the reference is read back from the finished PNG, losses made by the conversion,
        // such as the threshold or the cut to 200 colours, are in both sides of the comparison.
        // What remains is the decoder's own work, and it must match exactly.
        const Bytes expected = test::readFile(dir.path(name + ".rgba"));
        BitmapData bitmap;
        ASSERT_EQ(decode(file, bitmap), 0);
        EXPECT_EQ(bitmap.width, kWidth);
        EXPECT_EQ(bitmap.height, kHeight);
        EXPECT_EQ(pixelsOf(bitmap), expected);
        if (!c.keepsAlpha) {
            // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4.
            for (size_t i = 3; i < expected.size(); i += 4)
                ASSERT_EQ(bitmap.pixels[i], 255);
        }
    }
}

TEST_F(BitmapLoaderFiles, SixteenBitSamplesKeepTheirHighByte) {
    // A raw 16-bit source whose low bytes differ from the high bytes.
    Bytes wide(static_cast<size_t>(kWidth * kHeight * 8));
    for (size_t i = 0; i < wide.size(); i += 2) {
        // At i = 2 the sample is the bytes 14 and 253, or 3837 of 65535. Rounding to 8 bits would
        // give 15, while keeping the high byte gives 14, so the test tells the two apart.
        wide[i] = static_cast<unsigned char>(i * 7);        // high byte (big-endian raw)
        wide[i + 1] = static_cast<unsigned char>(255 - i);  // low byte
    }
    ASSERT_TRUE(test::writeFile(dir.path("wide.rgba"), wide));
    // The size written here must agree with kWidth and kHeight, and -endian MSB with the
    // high-byte-first order of the buffer. Otherwise ImageMagick reads different samples from
    // those compared below.
    ASSERT_TRUE(test::runConvert("-size 37x23 -depth 16 -endian MSB rgba:" + dir.path("wide.rgba") +
                                 " -define png:bit-depth=16 -define png:color-type=6 " + dir.path("wide.png")));
    BitmapData bitmap;
    ASSERT_EQ(decode(test::readFile(dir.path("wide.png")), bitmap), 0);
    for (size_t i = 0; i < static_cast<size_t>(kWidth * kHeight * 4); ++i)
        ASSERT_EQ(bitmap.pixels[i], wide[i * 2]) << i;
}

TEST_F(BitmapLoaderFiles, BaselineAndProgressiveJpegDecodeCloseToTheSource) {
    // JPEG has no alpha channel, so the source is compared with its alpha forced to 255. Without
    // this the alpha differences would lower the ratio, as psnr() counts all four channels.
    Bytes opaque = source;
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 255;
    for (const char* options : {"-quality 95", "-quality 95 -interlace JPEG", "-quality 90 -colorspace gray"}) {
        SCOPED_TRACE(options);
        const Bytes file = convert("-alpha off", options, "picture.jpg");
        ASSERT_TRUE(test::runConvert(dir.path("picture.jpg") + " -depth 8 rgba:" + dir.path("picture.rgba")));
        BitmapData bitmap;
        ASSERT_EQ(decode(file, bitmap), 0);
        // Decoders may round the inverse transform differently.
        EXPECT_GT(test::psnr(pixelsOf(bitmap), test::readFile(dir.path("picture.rgba"))), 40.0);
        // The grey variant has lost its colour and can only be compared with ImageMagick's
        // reading. For the others 28 dB allows a mean squared error of about 103 against the
        // source, while the 40 dB above allows about 6.5 between the two decoders.
        if (std::strstr(options, "gray") == nullptr) {
            EXPECT_GT(test::psnr(pixelsOf(bitmap), opaque), 28.0);
        }
    }
}

TEST(BitmapLoader, BmpOfEveryDepthTopDownAndBottomUp) {
    // At 13 pixels each depth except 32 needs row padding: 2 bytes become 4 at 1 bit, and 39
    // become 40 at 24 bits. A decoder that skips the padding wrongly would shift the following
    // rows.
    const int w = 13;
    const int h = 5;
    const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080,
                                           0x123456, 0xABCDEF, 0x111111, 0x222222, 0x333333, 0x444444,
                                           0x555555, 0x666666, 0x777777, 0x888888};
    for (int bits : {1, 4, 8, 24, 32}) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, top-down " << topDown);
            std::vector<uint32_t> values(static_cast<size_t>(w * h));
            Bytes expected(static_cast<size_t>(w * h * 4));
            for (int i = 0; i < w * h; ++i) {
                uint32_t rgba = 0;
                if (bits <= 8) {
                    // The index stays inside the 16 palette entries even at 8 bits, and inside 2
                    // at 1 bit. For i = 13, the start of the second row, it is (91 + 1) % 16 = 12.
                    const uint32_t index = static_cast<uint32_t>((i * 7 + i / w) % (bits == 1 ? 2 : 16));
                    values[static_cast<size_t>(i)] = index;
                    const uint32_t rgb = palette[index];
                    // Swaps red and blue, since the palette is 0xRRGGBB and the expected word has
                    // red lowest. 0x123456 becomes 0xFF563412, which lies in memory as 12 34 56
                    // FF.
                    rgba = (rgb >> 16) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16) | 0xFF000000u;
                } else {
                    // The product is unsigned and wraps, which spreads values over all four bytes.
                    // Pixel 0 becomes 0, so at 32 bits a fully transparent pixel must come back
                    // with its alpha of 0.
                    rgba = static_cast<uint32_t>(i * 2654435761u);
                    // A 24-bit file cannot store alpha, so the expected pixel is opaque.
                    if (bits == 24) rgba |= 0xFF000000u;
                    values[static_cast<size_t>(i)] = rgba;
                }
                std::memcpy(&expected[static_cast<size_t>(i * 4)], &rgba, 4);
            }
            BitmapData bitmap;
            ASSERT_EQ(decode(test::makeBmp(w, h, bits, topDown, palette, values), bitmap), 0);
            EXPECT_EQ(bitmap.width, w);
            EXPECT_EQ(pixelsOf(bitmap), expected);
        }
    }
}

// A decoded picture is the caller's to take with release() and free() (or
// the bitmap's to free), small or large: the decoder's large buffers, and
// those its inflating grows, are not malloc's.
TEST(BitmapLoader, DecodedPixelsAreReleasedToTheCAllocator) {
    // The two sizes decode to 36 and 360000 bytes, one on each side of the small and large cases.
    for (const int side : {3, 300}) {
        const Bytes rgba = test::patternRgba(side, side, false);
        std::vector<char> png;
        ASSERT_TRUE(encodePng(rgba.data(), side, side, png, PngSpeed::Fast));
        std::vector<uint32_t> values(rgba.size() / 4);
        // The pattern's bytes are taken over as words, so red sits in the low byte, which is the
        // order makeBmp() expects of its pixels.
        std::memcpy(values.data(), rgba.data(), rgba.size());
        const Bytes files[] = {Bytes(png.begin(), png.end()), test::makeBmp(side, side, 32, true, {}, values)};
        for (const Bytes& file : files) {
            SCOPED_TRACE(testing::Message() << side << " x " << side << ", " << (&file == files ? "PNG" : "BMP"));
            // Left for its destructor to free, while the second bitmap gives its buffer away. Both
            // ways of ending a buffer's life are thus run for each file.
            BitmapData kept;
            ASSERT_EQ(decode(file, kept), 0);
            BitmapData bitmap;
            ASSERT_EQ(decode(file, bitmap), 0);
            EXPECT_EQ(pixelsOf(bitmap), rgba);
            unsigned long capacity = 0;
            // After release() the buffer belongs to the test, which must free it. The reported
            // capacity must equal the pixel bytes, without spare room left over from decoding.
            unsigned char* taken = bitmap.release(capacity);
            ASSERT_NE(taken, nullptr);
            EXPECT_EQ(capacity, rgba.size());
            EXPECT_EQ(Bytes(taken, taken + rgba.size()), rgba);
            std::free(taken);
        }
    }
}

class GifFrames : public ::testing::Test {
protected:
    // Palette: 0 red, 1 green, 2 blue, 3 white, 9 the transparent index.
    const std::vector<uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // These are pixel words with alpha highest and red lowest, unlike the 0xRRGGBB palette above.
    // Red is therefore 0xFF0000 there and 0xFF0000FF here.
    static constexpr uint32_t kRed = 0xFF0000FF;
    static constexpr uint32_t kGreen = 0xFF00FF00;
    static constexpr uint32_t kBlue = 0xFFFF0000;
    static constexpr uint32_t kWhite = 0xFFFFFFFF;

    // Builds a frame of one palette index. The delay is in hundredths of a second, so the default
    // of 5 is reported as 50 ms.
    static test::GifFrame fill(int x, int y, int w, int h, uint8_t index, int disposal, int delay = 5) {
        test::GifFrame frame;
        frame.x = x;
        frame.y = y;
        frame.w = w;
        frame.h = h;
        frame.disposal = disposal;
        frame.delayCs = delay;
        frame.indices.assign(static_cast<size_t>(w * h), index);
        return frame;
    }

    static uint32_t at(const GifFrameData& data, int frame, int x, int y) {
        uint32_t v;
        // The frames lie one after another in a single buffer, each a full canvas. In an 8 x 8
        // animation, frame 1 at (7, 7) is pixel (8 + 7) * 8 + 7 = 127, at byte 508.
        std::memcpy(&v, &data.pixels[static_cast<size_t>(((frame * data.height + y) * data.width + x) * 4)], 4);
        return v;
    }
};

TEST_F(GifFrames, EveryDisposalMethodAndTransparency) {
    std::vector<test::GifFrame> frames = {
        fill(0, 0, 8, 8, 0, 1),     // red canvas, kept
        fill(0, 0, 4, 4, 1, 3, 0),  // green corner, then back to the previous canvas
        fill(4, 4, 4, 4, 2, 2),     // blue corner, then restored
        fill(2, 2, 4, 4, 3, 0),     // white square with a transparent hole
    };
    // Index 9 lies past the four given colours, where makeGif() fills the table with black. If
    // transparency were ignored, (3, 3) would come out black instead of red.
    frames[3].transparentIndex = 9;
    frames[3].indices[5] = 9; // pixel (1, 1) of the square: (3, 3) on the canvas
    const Bytes file = test::makeGif(8, 8, palette, frames);
    GifFrameData data;
    // The last argument is the frame limit. With 0 all four frames load, so 0 sets no limit of its
    // own here.
    ASSERT_EQ(BitmapLoaderSTBI::loadGifFromMemory(file.data(), static_cast<int>(file.size()), data, 0), 0);
    ASSERT_EQ(data.frameCount, 4);
    EXPECT_EQ(data.pixels.size(), size_t{8 * 8 * 4 * 4});
    EXPECT_EQ(data.delays, (std::vector<int>{50, 100, 50, 50})); // delay 0 shows for 100 ms

    EXPECT_EQ(at(data, 1, 0, 0), kGreen);
    EXPECT_EQ(at(data, 1, 7, 7), kRed);
    // Restore-to-previous: the green corner is red again under frame 3.
    EXPECT_EQ(at(data, 2, 0, 0), kRed);
    // The green corner covers 0 to 3 on both axes, so this checks its last pixel as well as its
    // first.
    EXPECT_EQ(at(data, 2, 3, 3), kRed);
    EXPECT_EQ(at(data, 2, 5, 5), kBlue);
    // Restore-to-background: the decoder puts back the canvas as it was
    // before the blue frame.
    EXPECT_EQ(at(data, 3, 7, 7), kRed);
    EXPECT_EQ(at(data, 3, 2, 2), kWhite);
    EXPECT_EQ(at(data, 3, 3, 3), kRed); // seen through the transparent pixel
}

TEST_F(GifFrames, FirstFrameOnlyThroughTheSniffingLoader) {
    // The second frame paints the whole canvas red, so a loader that returned the last frame
    // instead of the first would be caught.
    const Bytes file = test::makeGif(4, 2, palette, {fill(0, 0, 4, 2, 2, 0), fill(0, 0, 4, 2, 0, 0)});
    BitmapData bitmap;
    ASSERT_EQ(decode(file, bitmap, "anim.gif"), 0);
    unsigned int value = 0;
    ASSERT_TRUE(bitmap.getPixelValue({3, 1}, value));
    EXPECT_EQ(value, kBlue);
}

TEST_F(GifFrames, LimitsRefuseTheWholeAnimation) {
    std::vector<test::GifFrame> many(10000, fill(0, 0, 1, 1, 0, 0));
    const Bytes file = test::makeGif(1, 1, palette, many);
    GifFrameData data;
    // The limit is inclusive: 10000 frames fail at 9999 and pass at 10000. A refusal leaves no
    // frames behind rather than the first 9999.
    EXPECT_EQ(BitmapLoaderSTBI::loadGifFromMemory(file.data(), static_cast<int>(file.size()), data, 9999), 2);
    EXPECT_EQ(data.frameCount, 0);
    EXPECT_EQ(BitmapLoaderSTBI::loadGifFromMemory(file.data(), static_cast<int>(file.size()), data, 10000), 0);
    EXPECT_EQ(data.frameCount, 10000);

    const Bytes two = test::makeGif(1, 1, palette, {fill(0, 0, 1, 1, 0, 0), fill(0, 0, 1, 1, 1, 0)});
    EXPECT_EQ(BitmapLoaderSTBI::loadGifFromMemory(two.data(), static_cast<int>(two.size()), data, 1), 2);

    // A huge canvas is refused from its header.
    const Bytes huge = test::makeGif(65535, 65535, palette, {fill(0, 0, 1, 1, 0, 0)});
    // The canvas alone would need 65535 x 65535 x 4 bytes, about 17 GB for one frame, although the
    // file holds a single pixel of image data.
    EXPECT_EQ(BitmapLoaderSTBI::loadGifFromMemory(huge.data(), static_cast<int>(huge.size()), data, 0), 2);
    const Bytes notGif = {'G', 'I', 'F', '0'};
    EXPECT_EQ(BitmapLoaderSTBI::loadGifFromMemory(notGif.data(), 4, data, 0), 2);
}

// Builds a PNG of only a signature, a header chunk and an end chunk. The sizes can claim anything
// without the test having to produce pixels.
Bytes pngHeaderOnly(uint32_t width, uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(v >> shift));
    out.insert(out.end(), {8, 6, 0, 0, 0});
    // The checksum covers the chunk type and its 13 data bytes, 17 in all. It starts at offset 12,
    // after the 8-byte signature and the 4-byte length.
    const uLong crc = crc32(0, out.data() + 12, 17);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(crc >> shift));
    // The end chunk has no data, so its checksum is the same in every PNG and can be written out.
    out.insert(out.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return out;
}

void appendChunk(Bytes& out, const char* type, const Bytes& data) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(data.size() >> shift));
    // Marked after the length has been written, because a PNG chunk's checksum covers the type and
    // the data but not the length. The type must be four characters long.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(crc >> shift));
}

// A 1 x 1 RGBA picture whose image data is the compressed rows, split into
// chunks of the given sizes (the last chunk takes the rest).
Bytes onePixelPng(const Bytes& rows, bool interlaced, std::vector<size_t> chunkSizes = {}) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    appendChunk(out, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, static_cast<unsigned char>(interlaced ? 1 : 0)});
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    Bytes packed(packedSize);
    // compress2() reads packedSize as the room available and overwrites it with the length used.
    // The resize that follows drops the unused tail, which would otherwise end up in the last
    // chunk.
    EXPECT_EQ(compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9), Z_OK);
    packed.resize(packedSize);
    size_t at = 0;
    // The sizes must not add up to more than the compressed length. With {3, 0, 0, 4} the stream
    // is cut into 3 bytes, two empty chunks, 4 bytes and then the rest.
    for (size_t chunk : chunkSizes) {
        appendChunk(out, "IDAT", Bytes(packed.begin() + long(at), packed.begin() + long(at + chunk)));
        at += chunk;
    }
    appendChunk(out, "IDAT", Bytes(packed.begin() + long(at), packed.end()));
    appendChunk(out, "IEND", {});
    return out;
}

TEST(BitmapLoader, PngImageDataIsBoundByThePictureItClaims) {
    // One row: the filter byte and the pixel.
    const Bytes row = {0, 10, 20, 30, 255};
    // Starts with the valid row, so only the amount of data that follows it, all zeros, separates
    // this case from the plain interlaced one.
    Bytes bomb = row;
    bomb.resize(size_t(32) << 20);  // inflates to 32 MiB for 4 bytes of picture
    struct Case {
        const char* name;
        Bytes file;
        int result;
    };
    const Case cases[] = {
        {"plain", onePixelPng(row, false), 0},
        {"interlaced", onePixelPng(row, true), 0},
        {"empty first image data chunk", onePixelPng(row, false, {0}), 0},
        {"empty chunks among the image data", onePixelPng(row, false, {3, 0, 0, 4}), 0},
        // Interlaced pictures may carry data after their rows: not this much.
        {"interlaced with data far beyond its rows", onePixelPng(bomb, true), 2},
    };
    for (const Case& c : cases) {
        BitmapData bitmap;
        ASSERT_EQ(decode(c.file, bitmap), c.result) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(pixelsOf(bitmap), (Bytes{10, 20, 30, 255})) << c.name;
        }
    }
}

TEST(BitmapLoader, HostileSizesAndBadDataGiveTheDecodeFailure) {
    BitmapData bitmap;
    EXPECT_EQ(decode(pngHeaderOnly(65535, 65535), bitmap), 2);
    // This size would need 1,600,000,000 bytes, which still fits a signed 32-bit int, while the
    // one before it does not. An overflow check alone would not cover both.
    EXPECT_EQ(decode(pngHeaderOnly(20000, 20000), bitmap), 2);
    EXPECT_EQ(decode(pngHeaderOnly(4, 4), bitmap), 2); // no image data
    EXPECT_EQ(decode(Bytes{1, 2, 3}, bitmap), 2);
    // A Huffman table claiming more than 256 codes, before the frame header.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x13, 0x00};
    // Sixteen counts of 255 claim 4080 codes, although only 256 values follow.
    jpeg.insert(jpeg.end(), 16, 0xFF);
    jpeg.insert(jpeg.end(), 256, 0x01);
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    EXPECT_EQ(decode(jpeg, bitmap), 2);
    EXPECT_EQ(BitmapLoader::loadFromMemory(nullptr, 0, 96, "x.png", bitmap, {0, 0}, false), 2);
}

TEST(BitmapLoader, NamesChooseTheDecoder) {
    struct Case {
        const char* path;
        const char* extension;
        bool has;
    };
    const Case cases[] = {{"icon.svg", ".svg", true},     {"icon.SVG", ".svg", false}, {"icon", ".svg", false},
                          {"a.b/icon.svg", ".svg", true}, {"a.svg/icon", ".svg", false}, {"x.png", ".png", true}};
    // The match is case-sensitive and looks at the end of the path, so a folder called a.svg does
    // not make its files scalable.
    for (const Case& c : cases)
        EXPECT_EQ(BitmapLoader::fileHasExtension(c.path, c.extension), c.has) << c.path;
    EXPECT_TRUE(BitmapLoader::isScalableFormat("a.svg"));
    EXPECT_FALSE(BitmapLoader::isScalableFormat("a.Svg"));

    const std::string_view svg = R"(<svg width="4" height="2"><rect width="4" height="2" fill="red"/></svg>)";
    const Bytes text(svg.begin(), svg.end());
    BitmapData bitmap;
    // The identical bytes are decoded twice, so the name alone accounts for the different results.
    EXPECT_EQ(decode(text, bitmap, "icon.svg"), 0);
    EXPECT_EQ(bitmap.width, 4);
    EXPECT_EQ(decode(text, bitmap, "icon.SVG"), 2); // capitals go to the raster decoders
}

TEST(BitmapLoader, GreyDecodingAcceptsOnlyGreyPictures) {
    test::FixtureDir dir;
    // The gradient runs from black in the top row to white in the bottom one, which is why the
    // first grey byte must be 0 and the last 255.
    ASSERT_TRUE(test::runConvert("-size 6x3 gradient:black-white -define png:color-type=0 " + dir.path("g.png")));
    ASSERT_TRUE(test::runConvert("-size 6x3 gradient:red-blue " + dir.path("c.png")));
    ASSERT_TRUE(test::runConvert("-size 6x3 gradient:black-white -colorspace gray " + dir.path("g.jpg")));
    std::vector<unsigned char> grey;
    qk::Vec2T<int> size;
    const Bytes png = test::readFile(dir.path("g.png"));
    ASSERT_EQ(BitmapLoaderSTBI::loadGreyFromMemory(png.data(), static_cast<int>(png.size()), grey, size), 0);
    EXPECT_EQ(size, (qk::Vec2T<int>{6, 3}));
    // Grey output is one byte per pixel: 6 x 3 = 18.
    ASSERT_EQ(grey.size(), 18u);
    EXPECT_EQ(grey.front(), 0);
    EXPECT_EQ(grey.back(), 255);
    const Bytes jpg = test::readFile(dir.path("g.jpg"));
    EXPECT_EQ(BitmapLoaderSTBI::loadGreyFromMemory(jpg.data(), static_cast<int>(jpg.size()), grey, size), 0);
    const Bytes colour = test::readFile(dir.path("c.png"));
    EXPECT_EQ(BitmapLoaderSTBI::loadGreyFromMemory(colour.data(), static_cast<int>(colour.size()), grey, size), 2);
    // The vector still held the JPEG's pixels before this call, so a refusal must clear the output
    // and not just leave it alone.
    EXPECT_TRUE(grey.empty());
    // All four pixels are black, yet the file is refused: grey-looking content in a 24-bit BMP is
    // not enough.
    const Bytes bmp = test::makeBmp(2, 2, 24, false, {}, {0, 0, 0, 0});
    EXPECT_EQ(BitmapLoaderSTBI::loadGreyFromMemory(bmp.data(), static_cast<int>(bmp.size()), grey, size), 2);
}

} // namespace
} // namespace zr
