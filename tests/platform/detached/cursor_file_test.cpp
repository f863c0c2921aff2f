/*
 * Checks the path from cursor file bytes to a pointer over a window: decoding, reading from disk,
 * and loading as an X cursor. The decoding tests build their files in memory, with known pixels
 * and hot spots, and compare the decoded image or spoil one field and expect a refusal. The
 * reading test uses real paths, some of which would block or never end if read plainly. Only the
 * last test needs an X server and a running main loop.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cursor_file_bytes.h"
#include "detached/linux/cursor_file.h"
#include "detached/linux/cursors.h"
#include "detached/linux/window_ops.h"
#include "main_loop_thread.h"
#include "support/temp_path.h"
#include "x_server.h"

namespace detached {
namespace {

using Bytes = std::vector<uint8_t>;

// Overwrites two existing bytes, low byte first; higher bits of v are dropped. The vector must
// already reach at + 1.
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// The low half goes first, so 0xFFFFFFF0 is stored as F0 FF FF FF.
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

using test::cursorFile;
using Image = test::CursorFileImage;

// A w x w image of 32 bits whose pixels are all `bgra`, without a mask.
Image solid(int width, uint32_t bgra, int hot) {
    return test::solidCursorImage(width, bgra, hot, hot);
}

// Each image's hot spot is its index in the list, so the decoded hot spot tells which image was
// taken: for 48, 32, 32 a result of 1 means the first of the two equal widths won, not the last.
TEST(CursorFile, TheNarrowestImageIsTakenWithItsHotSpot) {
    struct Case {
        const char* name;
        std::vector<int> widths;
        int expectedWidth;
        int expectedHot;
    } cases[] = {
        {"48, 32, 32: the first 32", {48, 32, 32}, 32, 1},
        {"one image", {16}, 16, 0},
        {"width byte 0 counts as 256", {256}, 256, 0},
        {"256 loses to anything", {256, 24}, 24, 1},
    };
    for (const Case& c : cases) {
        std::vector<Image> images;
        for (size_t i = 0; i < c.widths.size(); ++i)
            images.push_back(solid(c.widths[i], 0xFF102030u + uint32_t(i), int(i)));
        CursorImage decoded;
        // The two calls build equal bytes, and the vector that data() points into lives until the
        // decode has returned.
        ASSERT_TRUE(decodeCursorFile(cursorFile(images).data(), cursorFile(images).size(), decoded)) << c.name;
        EXPECT_EQ(decoded.width, c.expectedWidth) << c.name;
        EXPECT_EQ(decoded.height, c.expectedWidth) << c.name;
        EXPECT_EQ(decoded.hotX, c.expectedHot) << c.name;
        EXPECT_EQ(decoded.hotY, c.expectedHot) << c.name;
        ASSERT_EQ(decoded.pixels.size(), size_t(c.expectedWidth * c.expectedWidth)) << c.name;
        // The lowest byte is masked off because it differs by image: 0x30 plus the index.
        EXPECT_EQ(decoded.pixels[0] & 0xFFFFFF00u, 0xFF102000u) << c.name;
    }
}

TEST(CursorFile, TransparencyComesFromAlphaOrFromTheMask) {
    // 2 x 2, 32 bits: a half-transparent red pixel is premultiplied.
    Image alpha;
    alpha.width = alpha.height = 2;
    // The first pixel is blue 0, green 0, red 255, alpha 128; premultiplied, red becomes 255 * 128
    // / 255 = 128, giving 0x80800000. The fully opaque pixels keep their colours.
    alpha.rows = {{0, 0, 255, 128, 0, 0, 0, 0}, {255, 255, 255, 255, 0, 255, 0, 255}};
    CursorImage decoded;
    Bytes file = cursorFile({alpha});
    ASSERT_TRUE(decodeCursorFile(file.data(), file.size(), decoded));
    EXPECT_EQ(decoded.pixels, (std::vector<uint32_t>{0x80800000u, 0, 0xFFFFFFFFu, 0xFF00FF00u}));

    // 2 x 2, 1 bit with a palette of black and white; the mask hides the
    // top right pixel. Rows are padded to four bytes.
    Image mono;
    mono.width = mono.height = 2;
    mono.bits = 1;
    mono.palette = {0, 0, 0, 0, 255, 255, 255, 0};
    // The highest bit is the leftmost pixel: 0x80 is white then black, 0x40 black then white. In
    // the mask 0x40 hides the top right one, which decodes to 0. The palette's fourth bytes are 0,
    // yet the pixels shown come out opaque.
    mono.rows = {{0x80, 0, 0, 0}, {0x40, 0, 0, 0}};
    mono.maskRows = {{0x40, 0, 0, 0}, {0x00, 0, 0, 0}};
    file = cursorFile({mono});
    ASSERT_TRUE(decodeCursorFile(file.data(), file.size(), decoded));
    EXPECT_EQ(decoded.pixels, (std::vector<uint32_t>{0xFFFFFFFFu, 0, 0xFF000000u, 0xFFFFFFFFu}));

    // 32 bits with no alpha at all: the mask decides.
    Image opaque = solid(2, 0x00FFFFFFu, 0);
    // Mask bit 0x80 hides the top left pixel only; the other three become opaque white although
    // their stored alpha is 0.
    opaque.maskRows = {{0x80, 0, 0, 0}, {0, 0, 0, 0}};
    file = cursorFile({opaque});
    ASSERT_TRUE(decodeCursorFile(file.data(), file.size(), decoded));
    EXPECT_EQ(decoded.pixels, (std::vector<uint32_t>{0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}));

    // An icon has no hot spot.
    Image hot = solid(4, 0xFF000000u, 3);
    // The directory entry still carries 3, 3, but with type 1 those fields are not read as a hot
    // spot.
    file = cursorFile({hot}, 1);
    ASSERT_TRUE(decodeCursorFile(file.data(), file.size(), decoded));
    EXPECT_EQ(decoded.hotX, 0);
}

// The good file is 126 bytes: a 6-byte header, a 16-byte entry at 6, a 40-byte bitmap header at 22
// and 64 bytes of pixels. Each case damages its own copy.
TEST(CursorFile, BrokenFilesAreRefused) {
    const Bytes good = cursorFile({solid(4, 0xFF000000u, 1)});
    CursorImage decoded;
    ASSERT_TRUE(decodeCursorFile(good.data(), good.size(), decoded));
    // Offsets 6 + n are fields of the directory entry and 22 + n fields of the bitmap header. The
    // offset 0xFFFFFFF0 plus the 104 bytes of data would wrap to 88 in 32 bits, which lies inside
    // the file, so the bounds check has to survive that. The case of rows cut short also lowers
    // the entry's size to 103, so that the entry still fits the file and the missing pixel byte is
    // what gets it refused.
    struct Case {
        const char* name;
        void (*spoil)(Bytes&);
    } cases[] = {
        {"five bytes", [](Bytes& b) { b.resize(5); }},
        {"not starting with zero", [](Bytes& b) { b[0] = 1; }},
        {"a type other than icon or cursor", [](Bytes& b) { put16(b, 2, 3); }},
        {"no images", [](Bytes& b) { put16(b, 4, 0); }},
        {"a directory longer than the file", [](Bytes& b) { put16(b, 4, 4000); }},
        {"image data past the end", [](Bytes& b) { put32(b, 6 + 8, uint32_t(b.size())); }},
        {"image offset past the end", [](Bytes& b) { put32(b, 6 + 12, 0xFFFFFFF0u); }},
        {"pixel rows cut short", [](Bytes& b) { b.resize(b.size() - 1); put32(b, 6 + 8, uint32_t(b.size() - 22)); }},
        {"a PNG image", [](Bytes& b) { b[22] = 0x89, b[23] = 'P', b[24] = 'N', b[25] = 'G'; }},
        {"compressed bitmap", [](Bytes& b) { put32(b, 22 + 16, 1); }},
        {"16 bits a pixel", [](Bytes& b) { put16(b, 22 + 14, 16); }},
        {"no width", [](Bytes& b) { put32(b, 22 + 4, 0); }},
        {"wider than a pointer gets", [](Bytes& b) { put32(b, 22 + 4, 4096); }},
        {"a header shorter than a bitmap's", [](Bytes& b) { put32(b, 22, 12); }},
    };
    for (const Case& c : cases) {
        Bytes file = good;
        c.spoil(file);
        EXPECT_FALSE(decodeCursorFile(file.data(), file.size(), decoded)) << c.name;
        // decoded still holds the good file's pixels when the first case runs, so a refusal must
        // clear them rather than leave the old image.
        EXPECT_TRUE(decoded.pixels.empty()) << c.name;
    }
    // A null pointer is refused whatever length comes with it.
    EXPECT_FALSE(decodeCursorFile(nullptr, 100, decoded));
}

// A file of the given size starting with bytes (the rest a hole of zeros).
std::string fileOf(const std::string& name, const Bytes& bytes, size_t size) {
    const std::string path = zr::test::tempPath(name);
    FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_EQ(truncate(path.c_str(), off_t(size)), 0);
    return path;
}

TEST(CursorFile, OnlyRegularFilesOfAPointerFileSizeAreRead) {
    const Bytes valid = cursorFile({solid(16, 0xFF0000FFu, 3)});
    // mkfifo fails if the path exists, so anything left there is removed first.
    const std::string fifo = zr::test::tempPath("pointer.fifo");
    ::unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool read;
        size_t size;
    };
    // The sizes at the limit and one byte above it pin the limit as inclusive.
    const Case cases[] = {
        {fileOf("valid.cur", valid, valid.size()), true, valid.size()},
        {fileOf("largest.cur", valid, kMaxCursorFileBytes), true, kMaxCursorFileBytes},
        {fileOf("too-large.cur", valid, kMaxCursorFileBytes + 1), false, 0},
        {fifo, false, 0},  // no writer: blocks a plain open
        {"/dev/zero", false, 0},  // never ends
        {::testing::TempDir(), false, 0},
        {zr::test::tempPath("missing.cur"), false, 0},
    };
    for (const Case& c : cases) {
        // Starts non-empty, so that size 0 after a refusal shows the old contents were dropped.
        Bytes bytes{1, 2, 3};
        EXPECT_EQ(readCursorFile(c.path.c_str(), bytes), c.read) << c.path;
        EXPECT_EQ(bytes.size(), c.size) << c.path;
        if (c.read) {
            // Only the leading bytes are compared, as the largest file goes on with zeros after
            // them.
            EXPECT_TRUE(std::equal(valid.begin(), valid.end(), bytes.begin())) << c.path;
        }
    }
    Bytes bytes;
    EXPECT_FALSE(readCursorFile(nullptr, bytes));
    ::unlink(fifo.c_str());
}

TEST(CursorFileConcurrent, LoadedPointersBecomeXCursorsShownOverAWindow) {
    ASSERT_TRUE(test::XServer::shared().isRunning());
    test::MainLoopThread mainLoop;
    const Bytes file = cursorFile({solid(16, 0xFF0000FFu, 3)});
    const uintptr_t cursor = loadCustomMousePointerData(file.data(), file.size());
    EXPECT_NE(cursor, 0u);
    // Five bytes are fewer than the 6-byte file header, so no cursor is made and the handle is 0.
    EXPECT_EQ(loadCustomMousePointerData(file.data(), 5), 0u);

    const std::string path = zr::test::tempPath("pointer.cur");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    EXPECT_NE(loadCustomMousePointer(path.c_str()), 0u);
    std::remove(path.c_str());
    EXPECT_EQ(loadCustomMousePointer(path.c_str()), 0u) << "gone";
    EXPECT_EQ(loadCustomMousePointer(nullptr), 0u);
    const std::string huge = fileOf("huge.cur", file, kMaxCursorFileBytes + 1);
    EXPECT_EQ(loadCustomMousePointer(huge.c_str()), 0u) << "too large";
    std::remove(huge.c_str());

    WindowHandle window = createWindow(10, 10, 50, 50, 96, kNoWindow, nullptr, 0, "cursor");
    ASSERT_NE(window, kNoWindow);
    // What the window shows is not asserted; this part exercises setting a loaded cursor, then
    // handle 0, then destroying the window while the main loop runs.
    setCustomMouseCursor(window, cursor, true);
    setCustomMouseCursor(window, 0, true);
    mainLoop.settle();
    destroyWindow(window);
    mainLoop.settle();
}

} // namespace
} // namespace detached
