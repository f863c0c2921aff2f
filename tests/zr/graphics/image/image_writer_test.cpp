/*
 * Encodes small generated images with the PNG and JPEG writers and checks the results through
 * independent decoders, libpng and libjpeg, so an error shared by an encoder and its own reader
 * cannot hide. PNG is lossless and is compared byte for byte; JPEG is compared by PSNR or a small
 * tolerance after the source has been laid over white. Where a decoder would forgive or conceal a
 * detail, the tests read the JPEG bytes themselves: quantisation tables, scan stuffing and the end
 * marker. Refused input is checked as well, including what happens to the output vector.
 */
#include "image_fixtures.h"

#include "zr/graphics/image/image_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

namespace zr {
namespace {

using test::Bytes;

// libpng's own reader, as RGBA.
Bytes readPng(const std::vector<char>& file, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Failure returns an empty buffer and leaves width and height as they were, so the caller's
    // pixel comparison is what fails.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    // The format has to be set between the two read calls: PNG_IMAGE_SIZE and the conversion in
    // png_image_finish_read both depend on it. Grey and opaque files thus come back as four bytes
    // a pixel too.
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

// libjpeg's decoder, as RGB.
Bytes readJpeg(const std::vector<char>& file, int& width, int& height) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // libjpeg reports through info.err even while the decompressor is being created, so the
    // handler is installed first.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header fills in default output settings, so the colour space is chosen after it
    // and before decompression starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    Bytes pixels(static_cast<size_t>(width * height * 3));
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (info.output_scanline < info.output_height) {
        unsigned char* row = &pixels[static_cast<size_t>(info.output_scanline) * width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

TEST(PngWriter, EveryComponentCountReadsBackExactly) {
    const int w = 29;
    const int h = 17;
    const Bytes rgba = test::patternRgba(w, h, false);
    for (int components = 1; components <= 4; ++components) {
        for (PngSpeed speed : {PngSpeed::Default, PngSpeed::Fast}) {
            SCOPED_TRACE(testing::Message() << components << " components, speed " << static_cast<int>(speed));
            Bytes source;
            Bytes expected;
            for (size_t i = 0; i < rgba.size(); i += 4) {
                // One and two component sources store the green byte as grey, and the decoder is
                // expected to repeat it in r, g and b. Without an alpha component the expected
                // alpha is 255.
                const unsigned char grey = rgba[i + 1];
                const unsigned char r = components >= 3 ? rgba[i] : grey;
                const unsigned char g = components >= 3 ? rgba[i + 1] : grey;
                const unsigned char b = components >= 3 ? rgba[i + 2] : grey;
                const unsigned char a = components == 2 || components == 4 ? rgba[i + 3] : 255;
                if (components >= 3) {
                    source.insert(source.end(), {r, g, b});
                } else {
                    source.push_back(grey);
                }
                if (components == 2 || components == 4) source.push_back(a);
                expected.insert(expected.end(), {r, g, b, a});
            }
            std::vector<char> file;
            ASSERT_TRUE(encodePng(source.data(), w, h, components, file, speed));
            int width = 0;
            int height = 0;
            EXPECT_EQ(readPng(file, width, height), expected);
            // The pixel comparison already fixes width times height, so a matching width settles
            // the height too.
            EXPECT_EQ(width, w);
            int level = 0;
            int filter = 0;
            // Read after every encode, at both speeds: the encoder's settings must still be 8 and
            // -1, so a Fast encode may not leave its own behind.
            pngEncoderSettings(level, filter);
            EXPECT_EQ(level, 8);
            EXPECT_EQ(filter, -1);
        }
    }
    // Filled beforehand so that the empty check proves a refused component count clears the
    // vector.
    std::vector<char> file(10, 'x');
    EXPECT_FALSE(encodePng(rgba.data(), w, h, 5, file, PngSpeed::Default));
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(encodePng(nullptr, w, h, file, PngSpeed::Fast));
    EXPECT_FALSE(encodePng(rgba.data(), 0, h, file, PngSpeed::Fast));
}

TEST(PngWriter, FilesAreWrittenWhole) {
    test::FixtureDir dir;
    const Bytes rgba = test::patternRgba(8, 8, false);
    ASSERT_TRUE(writePngFile(dir.path("out.png").c_str(), rgba.data(), 8, 8, PngSpeed::Fast));
    const Bytes bytes = test::readFile(dir.path("out.png"));
    int w = 0;
    int h = 0;
    EXPECT_EQ(readPng(std::vector<char>(bytes.begin(), bytes.end()), w, h), rgba);
    // The parent directory does not exist, and the writer is expected to fail rather than create
    // it.
    EXPECT_FALSE(writePngFile(dir.path("missing/out.png").c_str(), rgba.data(), 8, 8, PngSpeed::Fast));
    EXPECT_FALSE(writePngFile(nullptr, rgba.data(), 8, 8, PngSpeed::Fast));
}

// The DQT tables as written, in zig-zag order.
std::vector<int> quantTable(const std::vector<char>& file, int which) {
    for (size_t i = 0; i + 3 < file.size(); ++i) {
        if (static_cast<unsigned char>(file[i]) != 0xFF || static_cast<unsigned char>(file[i + 1]) != 0xDB) continue;
        // Skips the two marker bytes, two length bytes and one table id byte. Both tables are
        // expected in one segment with one-byte entries, 65 bytes apart: table 0 starts at i + 5,
        // table 1 at i + 70.
        const size_t start = i + 5 + static_cast<size_t>(which) * 65;
        std::vector<int> table;
        for (size_t k = 0; k < 64; ++k)
            table.push_back(static_cast<unsigned char>(file[start + k]));
        return table;
    }
    return {};
}

TEST(JpegWriter, QualityScalesTheStandardTables) {
    const Bytes pixel = {10, 20, 30, 255};
    struct Case {
        int quality;
        int lumaFirst, lumaLast, chromaLast;
    };
    // First zig-zag entries 16 and 17; last 99.
    const Case cases[] = {{50, 16, 99, 99}, {75, 8, 50, 50}, {100, 1, 1, 1}, {0, 255, 255, 255}, {-3, 255, 255, 255},
                          {200, 1, 1, 1}, {10, 80, 255, 255}};
    // The expected entries follow the usual libjpeg scaling. Quality 75 gives 50 percent, so 16
    // becomes (16 * 50 + 50) / 100 = 8 and 99 becomes 50; quality 10 gives 500 percent, so 16
    // becomes 80 and 99 is capped at 255. Entries never drop below 1, and qualities outside 1 to
    // 100 act like the nearest end.
    for (const Case& c : cases) {
        std::vector<char> file;
        ASSERT_TRUE(encodeJpeg(pixel.data(), 1, 1, c.quality, file));
        const std::vector<int> luma = quantTable(file, 0);
        const std::vector<int> chroma = quantTable(file, 1);
        ASSERT_EQ(luma.size(), 64u);
        EXPECT_EQ(luma.front(), c.lumaFirst) << c.quality;
        EXPECT_EQ(luma.back(), c.lumaLast) << c.quality;
        EXPECT_EQ(chroma.back(), c.chromaLast) << c.quality;
    }
}

TEST(JpegWriter, DecodesCloseToTheSourceOverWhite) {
    // None of these sizes is a multiple of 8, so blocks at the right and bottom edges are only
    // partly covered by the image.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{9, 9}, std::pair{61, 35}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const Bytes rgba = test::patternRgba(w, h, false);
        std::vector<char> file;
        ASSERT_TRUE(encodeJpeg(rgba.data(), w, h, 95, file));
        int width = 0;
        int height = 0;
        const Bytes decoded = readJpeg(file, width, height);
        ASSERT_EQ(width, w);
        ASSERT_EQ(height, h);
        Bytes expected;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const float a = rgba[i + 3];
            for (int c = 0; c < 3; ++c)
                expected.push_back(static_cast<unsigned char>(rgba[i + static_cast<size_t>(c)] * a / 255 + (255 - a) + 0.5f));
        }
        EXPECT_GT(test::psnr(decoded, expected), 34.0);
    }
    // Transparent is white; black at half alpha is mid grey.
    const Bytes two = {0, 0, 0, 0, 0, 0, 0, 128};
    std::vector<char> file;
    ASSERT_TRUE(encodeJpeg(two.data(), 2, 1, 100, file));
    int w = 0;
    int h = 0;
    const Bytes decoded = readJpeg(file, w, h);
    EXPECT_NEAR(decoded[0], 255, 3);
    EXPECT_NEAR(decoded[3], 127, 3);
}

TEST(JpegWriter, ScanBytesAreStuffedAndSizesBounded) {
    const Bytes rgba = test::patternRgba(40, 40, true);
    std::vector<char> file;
    ASSERT_TRUE(encodeJpeg(rgba.data(), 40, 40, 100, file));
    size_t scanStart = 0;
    for (size_t i = 0; i + 1 < file.size(); ++i) {
        if (static_cast<unsigned char>(file[i]) == 0xFF && static_cast<unsigned char>(file[i + 1]) == 0xDA) {
            // The scan header takes 14 bytes with three components: marker 2, length 2, count 1,
            // two for each component, and 3 closing parameters.
            scanStart = i + 14;
            break;
        }
    }
    ASSERT_GT(scanStart, 0u);
    ASSERT_EQ(static_cast<unsigned char>(file[file.size() - 2]), 0xFF);
    ASSERT_EQ(static_cast<unsigned char>(file.back()), 0xD9);
    int stuffed = 0;
    // Stops short of the final FF D9. Any other FF in the entropy-coded data must be followed by a
    // zero byte, or a decoder would take it for a marker.
    for (size_t i = scanStart; i + 2 < file.size(); ++i) {
        if (static_cast<unsigned char>(file[i]) != 0xFF) continue;
        ASSERT_EQ(file[i + 1], 0) << i;
        ++stuffed;
    }
    // Guards against a scan without a single FF, for which the loop above would prove nothing.
    EXPECT_GT(stuffed, 0);

    // Unlike the refused PNG component count, a refused JPEG leaves the vector alone. The widths
    // 16384 and 16385 sit on either side of the limit.
    std::vector<char> untouched = {'k'};
    const Bytes row(16385 * 4, 255);
    EXPECT_FALSE(encodeJpeg(row.data(), 16385, 1, 90, untouched));
    EXPECT_FALSE(encodeJpeg(nullptr, 1, 1, 90, untouched));
    EXPECT_EQ(untouched.size(), 1u);
    EXPECT_TRUE(encodeJpeg(row.data(), 16384, 1, 90, untouched));
}

} // namespace
} // namespace zr
