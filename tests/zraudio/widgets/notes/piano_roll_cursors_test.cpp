/*
 * Reads the built-in cursor files as raw bytes, with no image library in between. One test pins
 * the order, names, sizes and hot spots of the files; the other looks at the pixels of the smaller
 * image. Both step over a 6-byte file header and 16-byte image entries, and take 16-bit fields
 * through a shared reader.
 */
#include "zraudio/widgets/notes/piano_roll_cursors.h"

#include <gtest/gtest.h>

#include <string>

// The tool cursor files as the X11 cursor reader takes them: two bitmap
// images of 32 and 64 pixels, hot spots doubled on the larger one.

namespace zr::test {
namespace {

// Low byte first, as cursor files store numbers: bytes 0x20 0x00 give 32.
int word(const uint8_t* b, int at) {
    return b[at] | b[at + 1] << 8;
}

TEST(PianoRollCursors, TenCursorFilesWithTheirHotSpots) {
    struct Case {
        const char* name;
        int hotX, hotY;
    };
    const Case cases[] = {{"draw", 2, 30}, {"paint", 2, 30},  {"paintdrum", 3, 2}, {"delete", 3, 2},
                          {"mute", 3, 2},  {"slice", 10, 30}, {"select", 3, 2},    {"zoom", 12, 12},
                          {"play", 4, 16}, {"copy", 3, 2}};
    const auto files = prcursors::files();
    ASSERT_EQ(files.size(), std::size(cases));
    for (size_t i = 0; i < files.size(); ++i) {
        const prcursors::File& f = files[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(std::string(f.name), cases[i].name);
        // 6 + 2 * 16 bytes of headers, then 40 + 4096 + 128 and 40 + 16384 + 512 for each image's
        // header, colours and 1-bit mask.
        ASSERT_EQ(f.size, 21238u);
        EXPECT_EQ(word(f.bytes, 2), 2) << "a cursor file";
        ASSERT_EQ(word(f.bytes, 4), 2) << "two images";
        for (int image = 0; image < 2; ++image) {
            const uint8_t* entry = f.bytes + 6 + 16 * image;
            EXPECT_EQ(entry[0], 32 << image);
            EXPECT_EQ(word(entry, 4), cases[i].hotX << image);
            EXPECT_EQ(word(entry, 6), cases[i].hotY << image);
            // The field has 32 bits; its low half is enough, as the file is shorter than 65536
            // bytes.
            const int offset = word(entry, 12);
            EXPECT_EQ(word(f.bytes, offset + 14), 32) << "32-bit colour";
        }
    }
}

TEST(PianoRollCursors, TheGlyphIsOpaqueAtItsHotSpotAndClearInACorner) {
    for (const prcursors::File& f : prcursors::files()) {
        SCOPED_TRACE(f.name);
        const uint8_t* entry = f.bytes + 6;
        const int hotX = word(entry, 4), hotY = word(entry, 6), pixels = word(entry, 12) + 40;
        // Rows are stored bottom up and alpha is the fourth byte of a pixel: (2, 30) lies in
        // stored row 1, at byte (32 + 2) * 4 + 3 = 139.
        auto alpha = [&](int x, int y) { return f.bytes[pixels + ((31 - y) * 32 + x) * 4 + 3]; };
        EXPECT_EQ(alpha(hotX, hotY), 0xFF);
        EXPECT_EQ(alpha(31, 0) == 0 || alpha(0, 31) == 0 || alpha(31, 31) == 0, true);
    }
}

} // namespace
} // namespace zr::test
