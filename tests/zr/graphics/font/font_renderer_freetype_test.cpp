/*
 * Checks the FreeType-backed font renderer against FreeType itself, HarfBuzz and small hand-built
 * tables. The font tests open a family at a size, take glyph handles from the font, and compare
 * measured widths, atlas pixels or raster buffers with values worked out separately. A handle
 * leads through the face's glyph cache to a glyph index, which names both a face slot and a glyph
 * id within that slot's face. Expectations tied to named families rely on those fonts being
 * installed. ColorBitmap and KernTable are tested on their own, without a platform font.
 */
#include "platform_fonts.h"
#include "qk/string/utf8.h"
#include "zr/graphics/font/color_bitmap.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/kern_table.h"
#include "zr/file/virtual_file_system.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <hb.h>
#include <iterator>
#include <vector>

namespace zr {
namespace {

using test::PlatformFontFixture;

// An independent FreeType face for reference values.
struct ReferenceFace {
    // The library has to exist before a face can be opened in it, and the destructor releases the
    // two in the opposite order.
    explicit ReferenceFace(const std::string& path) {
        FT_Init_FreeType(&library);
        FT_New_Face(library, path.c_str(), 0, &face);
    }
    ~ReferenceFace() {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The family list is tried from left to right: the misspelt first name has to fail, not turn into
// a near match, so that the second name wins. Fontconfig offers a best match for nearly any
// request, which is why an unlisted name must still give the unknown handle and a null face.
TEST_F(PlatformFontFixture, FamiliesResolveOnlyToThemselvesAndGenericsThroughFontconfig) {
    const FontFamilyHandle dejavu = manager().resolveFontFamily("Dejavu Sanz, DejaVu Sans");
    EXPECT_EQ(manager().getFontFamilyName(dejavu).view(), "DejaVu Sans");
    EXPECT_EQ(manager().getFontFamilyHandle("Dejavu Sanz"), kFamilyUnknown); // no substitute was accepted
    EXPECT_EQ(renderer->loadFaceFromFamily("Helvetica", FaceSpec{}), nullptr);
    manager().resolveDefaultFontSpecs();
    EXPECT_EQ(manager().getFontFamilyName(manager().getDefaultFontSpec().family).view(), "Noto Sans");
    EXPECT_EQ(manager().getFontFamilyName(manager().getDefaultMonospaceFontSpec().family).view(),
              "DejaVu Sans Mono");
    EXPECT_EQ(manager().getDefaultFontSpec().getSize(), 13.0f);
}

TEST_F(PlatformFontFixture, MeasuredAdvancesAndKerningEqualFreeTypesOwn) {
    FontPtr f = font("DejaVu Sans", 16.0f);
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->hasKerning);
    ReferenceFace ref(test::kDejaVuSans);
    TextPaintConfig config(f);
    // The last string holds two-byte Cyrillic and Greek letters, so walking it by bytes instead of
    // code points would give another sum.
    for (std::string_view text : {"AVATAR Wolf", "Typography", "\xD0\x96\xD0\xB8\xCE\xA9"}) {
        double expected = 0.0;
        FT_UInt previous = 0;
        int pos = 0;
        while (pos < int(text.size())) {
            const uint32_t cp = qk::utf8::decodeNext(text.data(), &pos, int(text.size()));
            const FT_UInt id = FT_Get_Char_Index(ref.face, cp);
            // Unscaled loading gives advances in whole font units, as FT_KERNING_UNSCALED does for
            // kerning, so the sum is exact and the widths can be compared with EXPECT_EQ.
            FT_Load_Glyph(ref.face, id, FT_LOAD_NO_SCALE);
            // Kerning belongs to a pair, so the first glyph has none; 0 marks that there is no
            // previous glyph.
            if (previous != 0) {
                FT_Vector k;
                FT_Get_Kerning(ref.face, previous, id, FT_KERNING_UNSCALED, &k);
                expected += double(k.x);
            }
            expected += double(ref.face->glyph->metrics.horiAdvance);
            previous = id;
        }
        EXPECT_EQ(FontStash::textWidthUnscaled(config, text, nullptr), float(expected)) << text;
    }
    // The font has 2048 units to the em, so one unit is 16 / 2048 = 0.0078125 px at this size. The
    // ascender is scaled the same way and then rounded to a whole pixel.
    EXPECT_EQ(f->scale, 16.0f / 2048.0f);
    EXPECT_EQ(f->ascender, std::round(16.0f * float(ref.face->ascender) / 2048.0f));
}

TEST_F(PlatformFontFixture, CodepointsFallBackToFacesThatCoverThem) {
    FontPtr f = font("Noto Sans", 16.0f);
    ASSERT_TRUE(f);
    auto* face = static_cast<FaceFreeType*>(f->face);
    const struct {
        uint32_t cp;
        const char* family; // expected family of the serving face; null: any that covers it
    } cases[] = {
        {'a', "Noto Sans"},
        {0x0416, "Noto Sans"},
        {0x03A9, "Noto Sans"},
        {0x0628, nullptr},
        {0x05D0, nullptr},
        {0x0915, "Noto Sans Devanagari"},
        {0x1F600, "Noto Color Emoji"},
        {0x2614, "Noto Color Emoji"},
    };
    for (const auto& c : cases) {
        const GlyphIndex gi = renderer->getGlyphIndex(face, c.cp);
        // Glyph id 0 is the missing glyph, so a nonzero id shows that some face covers the
        // character.
        ASSERT_NE(glyphIdOf(gi), 0) << std::hex << c.cp;
        // A glyph id means something only in the face of its own slot, so that face is fetched
        // before the ids are compared.
        FT_Face served = face->slotFace(glyphSlotOf(gi));
        ASSERT_NE(served, nullptr);
        EXPECT_EQ(FT_Get_Char_Index(served, c.cp), glyphIdOf(gi)) << std::hex << c.cp;
        if (c.family != nullptr) {
            EXPECT_STREQ(served->family_name, c.family) << std::hex << c.cp;
        }
    }
    // ASCII never leaves the primary face, even for a character it lacks.
    EXPECT_EQ(renderer->getGlyphIndex(face, 0x7F) >> 16, 0u);
    // A noncharacter and a lone surrogate have no glyph to find, and the search ends at index 0,
    // the missing glyph of the primary face.
    EXPECT_EQ(renderer->getGlyphIndex(face, 0xFFFF), 0u);
    EXPECT_EQ(renderer->getGlyphIndex(face, 0xD800), 0u);
}

TEST_F(PlatformFontFixture, BakedCoverageIsFreeTypesRendering) {
    FontPtr f = font("DejaVu Sans", 20.0f);
    ASSERT_TRUE(f);
    ReferenceFace ref(test::kDejaVuSans);
    // The size is given in 1/64 point, and at 72 dpi a point is one pixel, so 20 * 64 makes an em
    // of 20 px, as in the font under test.
    FT_Set_Char_Size(ref.face, 0, 20 * 64, 72, 72);
    for (uint32_t cp : {uint32_t('g'), uint32_t('W'), 0x00E9u}) {
        const GlyphHandle h = f->getGlyphFromCodepoint(cp);
        // Baking comes first: the size, offsets and atlas pixels checked below are those of the
        // baked glyph.
        ASSERT_TRUE(f->bakeGlyph(h, atlas->resetId));
        const FontGlyph& g = f->glyphs[h];
        FT_Load_Char(ref.face, cp, FT_LOAD_RENDER);
        const FT_Bitmap& b = ref.face->glyph->bitmap;
        // The baked glyph has a border of one pixel on each side, so a 10 by 12 bitmap takes up 12
        // by 14.
        ASSERT_EQ(g.width, b.width + 2);
        ASSERT_EQ(g.height, b.rows + 2);
        // The border moves the origin one pixel left and up. FreeType's bitmap_top counts upwards
        // from the baseline while offsetY counts downwards, so a bitmap_top of 11 becomes an
        // offsetY of -12.
        EXPECT_EQ(g.offsetX, ref.face->glyph->bitmap_left - 1);
        EXPECT_EQ(g.offsetY, -(ref.face->glyph->bitmap_top + 1));
        for (unsigned y = 0; y < g.height; ++y)
            for (unsigned x = 0; x < g.width; ++x) {
                // Atlas pixel (1, 1) is bitmap pixel (0, 0), and the border around the bitmap must
                // read as zero coverage.
                const bool inside = x >= 1 && y >= 1 && x <= b.width && y <= b.rows;
                const int want = inside ? b.buffer[(y - 1) * unsigned(b.pitch) + x - 1] : 0;
                ASSERT_EQ(*atlas->getRectPixel8(g.atlasRect, int(x), int(y)), want)
                    << cp << " " << x << "," << y;
            }
    }
    // A space has no bitmap.
    const GlyphHandle space = f->getGlyphFromCodepoint(' ');
    // Baking still reports success here, so success alone does not mean that there are pixels to
    // draw; noBitmap() tells the two cases apart.
    EXPECT_TRUE(f->bakeGlyph(space, atlas->resetId));
    EXPECT_TRUE(f->glyphs[space].noBitmap());
}

TEST_F(PlatformFontFixture, ColourEmojiAreScaledUnpremultipliedAndBakedOffTheUiThreadAlike) {
    FontPtr f = font("DejaVu Sans", 24.0f);
    ASSERT_TRUE(f);
    // The font is opened by the name of a text family, yet this character has to come out in
    // colour.
    const GlyphHandle h = f->getGlyphFromCodepoint(0x1F600);
    const FaceGlyph faceGlyph = f->face->glyphCache.glyphs[h];
    FontGlyph fontGlyph;
    GlyphRasterBuffer buffer;
    ASSERT_TRUE(renderer->renderGlyph(f.get(), buffer, fontGlyph, faceGlyph));
    EXPECT_TRUE(buffer.isColor);
    EXPECT_EQ(buffer.format, GlyphRasterBufferFormat::RGBA8);
    // A range is checked because the exact width at 24 px depends on the emoji font's own bitmap
    // size and proportions.
    EXPECT_GE(buffer.width, 20);
    EXPECT_LE(buffer.width, 32);
    // Counts the pixels whose alpha, the fourth byte, is 255. Requiring more than a quarter of
    // them rules out an empty or faint image.
    int opaque = 0;
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < buffer.width; ++x)
            opaque += buffer.data[y * buffer.pitch + x * 4 + 3] == 255;
    EXPECT_GT(opaque, buffer.width * buffer.height / 4);
    // Whole rows are copied by pitch, so the comparison with the job's result also requires the
    // same pitch.
    const std::vector<uint8_t> sync(buffer.data, buffer.data + buffer.pitch * buffer.height);

    FontRendererI::AsyncGlyphJob job;
    ASSERT_TRUE(renderer->createAsyncGlyphJob(job, f.get(), faceGlyph));
    // The job is called directly on the test's thread: what is compared is its output, byte for
    // byte, with that of renderGlyph.
    const AsyncGlyphResult result = job();
    ASSERT_NE(result.data, nullptr);
    EXPECT_EQ(int(result.width), buffer.width);
    EXPECT_EQ(result.offsetY, fontGlyph.offsetY);
    EXPECT_EQ(std::vector<uint8_t>(result.data, result.data + result.pitch * int(result.height)), sync);
    // The caller owns the pixels of a job's result and has to release them with free, not
    // delete[].
    std::free(result.data);
    // Monochrome glyphs are never handed to workers.
    FontRendererI::AsyncGlyphJob none;
    EXPECT_FALSE(renderer->createAsyncGlyphJob(none, f.get(),
                                               f->face->glyphCache.glyphs[f->getGlyphFromCodepoint('a')]));
}

TEST(ColorBitmap, ScalingAveragesPremultipliedPixelsAndOutputIsStraightAlpha) {
    // Two pixels: opaque red and transparent; halved they give half-transparent pure red.
    const uint8_t bgra[8] = {0, 0, 255, 255, 0, 0, 0, 0};
    const ColorBitmap source = ColorBitmap::fromFreeType(bgra, 2, 1, 8, true);
    // Red and alpha both average to 127.5. Alpha is written as 128, and dividing red by alpha
    // brings it back to 255; without that division the red would come out dark.
    const ColorBitmap half = source.scaled(1, 1);
    uint8_t out[4];
    half.writeStraightRgba(out, 4);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[3], 128);
}

// Counts contours by their starts and closes and ignores the segments between them.
class Outline : public GlyphOutlineSink {
public:
    void moveTo(float, float) override { ++moves; }
    void lineTo(float, float) override {}
    void quadTo(float, float, float, float) override {}
    void cubicTo(float, float, float, float, float, float) override {}
    void close() override { ++closes; }
    int moves = 0, closes = 0;
};

TEST_F(PlatformFontFixture, OutlinesAndTablesComeFromThePrimaryFace) {
    FontPtr f = font("Fira Code", 16.0f);
    ASSERT_TRUE(f);
    Outline outline;
    const GlyphIndex o = f->face->glyphCache.glyphs[f->getGlyphFromCodepoint('o')].glyphIndex;
    ASSERT_TRUE(renderer->getGlyphOutline(f.get(), o, outline));
    // The letter o has an outer and an inner contour, and each has to be started and closed once.
    EXPECT_EQ(outline.moves, 2);
    EXPECT_EQ(outline.closes, 2);
    std::vector<uint8_t> gsub;
    EXPECT_TRUE(f->face->copyFontTable(0x47535542, gsub));
    EXPECT_GT(gsub.size(), 1000u);
    EXPECT_FALSE(f->face->copyFontTable(0x6B65726E, gsub)); // no 'kern' table
    // The vector still held the previous table when the copy failed, so a failed copy has to clear
    // it.
    EXPECT_TRUE(gsub.empty());
}

TEST(KernTable, ReadsTheFirstHorizontalPairListAndRefusesWhatDoesNotFit) {
    // Version 0: one format-0 horizontal subtable with two pairs.
    std::vector<uint8_t> v0 = {0, 0, 0, 1, 0, 0, 0, 26,   0,    1, 0, 2, 0, 12, 0,
                               1, 0, 0, 0, 5, 0, 7, 0xFF, 0xF6, 0, 6, 0, 1, 0,  20};
    KernTable table;
    table.load(v0.data(), v0.size());
    ASSERT_EQ(table.size(), 2u);
    // Pair values are signed 16-bit numbers, so 0xFFF6 reads as -10.
    EXPECT_EQ(table.lookup(5, 7), -10);
    EXPECT_EQ(table.lookup(6, 1), 20);
    // A pair is ordered, left glyph first; the reverse of a listed pair is not listed, and gives
    // 0.
    EXPECT_EQ(table.lookup(7, 5), 0);
    // One missing byte refuses the whole subtable, including the first pair, which is still
    // complete. The pairs of the previous load are gone as well.
    table.load(v0.data(), v0.size() - 1); // the last pair is cut off
    EXPECT_TRUE(table.empty());
    v0[9] = 3; // minimum values, not kerning
    table.load(v0.data(), v0.size());
    EXPECT_TRUE(table.empty());
    // Version 1: coverage byte 0 selects the subtable.
    std::vector<uint8_t> v1 = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 22, 0, 0, 0,
                               0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 3, 0,  4, 0, 9};
    table.load(v1.data(), v1.size());
    EXPECT_EQ(table.lookup(3, 4), 9);
    // A null pointer with size 0 is accepted and clears what the last load left.
    table.load(nullptr, 0);
    EXPECT_TRUE(table.empty());
}

} // namespace
} // namespace zr

namespace zr {
namespace {

// A face compiled into the program has no file on disk: it is read from the
// virtual file system's memory part, and a path found nowhere loads nothing.
TEST_F(PlatformFontFixture, FacesLoadFromTheVirtualFileSystemsMemory) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    // The file system is shared by the whole process, so it is initialized only if nothing has
    // done so before.
    if (vfs.getFileSystems().empty()) vfs.initialize();
    ASSERT_NE(vfs.memoryFileSystem(), nullptr);
    // Static, so that the bytes outlive the test: the shared file system still lists the path
    // afterwards.
    static std::vector<uint8_t> bytes;
    {
        std::ifstream in(test::kDejaVuSansMono, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(bytes.empty());
    const char* path = "/font-test/embedded-mono.ttf";
    // When the test runs again in the same process, the path is already registered.
    if (!vfs.fileExists(path)) vfs.addMemoryFile(path, bytes.data(), bytes.size());
    Face* face = renderer->loadFaceFromFile(path, 0, FaceSpec{});
    ASSERT_NE(face, nullptr);
    EXPECT_GT(face->ascender, 0.0f) << "the face was read";
    // HarfBuzz reads it from there too: e and a combining acute become é.
    hb_font_t* shaper = static_cast<FaceFreeType*>(face)->shaperFont(0);
    ASSERT_NE(shaper, nullptr);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, "e\xCC\x81", -1, 0, -1);
    // Shaping needs a direction, script and language; they are derived here from the characters
    // just added.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(shaper, buffer, nullptr, 0);
    EXPECT_EQ(hb_buffer_get_length(buffer), 1u);
    hb_buffer_destroy(buffer);
    // The loaded face belongs to the caller. The shaper was obtained from it, so shaping has to be
    // finished by now.
    delete face;
    EXPECT_EQ(renderer->loadFaceFromFile("/font-test/none.ttf", 0, FaceSpec{}), nullptr);
}

} // namespace
} // namespace zr
