/*
 * Compares glyph rows built by FontStash with what HarfBuzz produces from the same font files,
 * glyph by glyph and position by position. reference() gives the expected list, ours() brings a
 * GlyphRow into the same form, and the tests walk both lists in step. Further tests cover the
 * shaped glyph cache, the map from bytes to glyphs, pixel snapping, and ligature runs spliced into
 * plain text. The shaped glyph cache outlives a single test, so SetUp clears it each time.
 */
#include "platform_fonts.h"
#include "zr/graphics/font/font_ligatures.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/shaped_glyph_cache.h"

#include <cmath>
#include <hb.h>

namespace zr {
namespace {

using test::PlatformFontFixture;

// Common form for both sides of a comparison. It holds the glyph's id in the font file, because
// the handles a GlyphRow stores mean nothing to HarfBuzz.
struct ShapedGlyph {
    uint16_t id;
    float x;
};

// HarfBuzz's own shaping of a text with a font file, x in pixels at size.
std::vector<ShapedGlyph> reference(const std::string& file, std::string_view text, float size) {
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const unsigned upem = hb_face_get_upem(face);
    // With the scale set to the units per em, HarfBuzz reports positions in font units, so the pen
    // adds up integers and nothing is rounded before the conversion to pixels.
    hb_font_set_scale(font, int(upem), int(upem));
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
    // Takes script and direction from the text; hb_shape needs a direction. Right-to-left runs
    // come back in visual order, so the pen below can move left to right for them too.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
    std::vector<ShapedGlyph> out;
    int64_t pen = 0;
    for (unsigned i = 0; i < n; ++i) {
        // After shaping, codepoint holds a glyph index, no longer a character. The offset shifts
        // this glyph alone and stays out of the pen. At 1000 units per em and size 20, a pen of
        // 500 gives x = 10.
        out.push_back({uint16_t(info[i].codepoint), float(double(pen + pos[i].x_offset) * size / upem)});
        pen += pos[i].x_advance;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

class ShapedTextTest : public PlatformFontFixture {
protected:
    void SetUp() override {
        PlatformFontFixture::SetUp();
        // An entry left by an earlier test would otherwise answer the cache lookups below and make
        // results depend on test order.
        FontStash::clearShapedGlyphCache();
    }
    // Handles index the glyph cache of one face, so f must be the font the row was laid out with.
    std::vector<ShapedGlyph> ours(const GlyphRow& row, const Font* f) {
        std::vector<ShapedGlyph> out;
        const auto& glyphs = f->face->glyphCache.glyphs;
        for (const PositionedGlyph& g : row.glyphs) {
            // Plain rows mark white space with the invalid handle; here it is the space glyph.
            const GlyphHandle h =
                g.glyph != kInvalidGlyph ? g.glyph : f->face->glyphCache.handleForCodepoint(' ');
            out.push_back({glyphIdOf(glyphs[h].glyphIndex), g.x});
        }
        return out;
    }
    // Fira Code with its ligature search ready.
    FontPtr ligatureFont(float size) {
        FontPtr f = font("Fira Code", size);
        std::vector<uint8_t> gsub;
        // An empty pointer means the font or its table could not be had, so callers assert on the
        // result before using it.
        if (!f || !f->face->copyFontTable(0x47535542, gsub)) return {};
        f->face->ligatures = std::make_unique<font::FontLigatures>(gsub.data(), gsub.size(), nullptr);
        f->face->ligatureState = 2;
        return f;
    }
};

TEST_F(ShapedTextTest, RunsMatchHarfBuzzForEveryScript) {
    const struct {
        const char* name;
        const char* family;
        // For the two emoji cases this is not the family's own file. The row is requested from
        // DejaVu Sans and compared with the emoji font's glyph ids, which also checks the
        // fallback.
        const std::string* file; // the file that serves the run
        std::string_view text;
    } cases[] = {
        {"latin with kerning", "DejaVu Sans", &test::kDejaVuSans, "AVATAR Wo"},
        {"arabic joining", "Noto Sans Arabic", &test::kNotoArabic,
         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},
        {"devanagari", "Noto Sans Devanagari", &test::kNotoDevanagari,
         "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
        {"combining marks", "DejaVu Sans", &test::kDejaVuSans, "e\xCC\x81o\xCC\x88"},
        {"skin tone", "DejaVu Sans", &test::kNotoEmoji, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
        {"family", "DejaVu Sans", &test::kNotoEmoji,
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
    };
    for (const auto& c : cases) {
        FontPtr f = font(c.family, 20.0f);
        ASSERT_TRUE(f) << c.name;
        TextPaintConfig config(f);
        // The reference keeps fractional positions, so snapping to whole pixels would break the
        // 1e-3 comparison.
        config.pixelSnap = PixelSnapOff;
        GlyphRow row;
        FontStash::makeGlyphRowShaped(row, config, 0.0f, c.text, {});
        const auto want = reference(*c.file, c.text, 20.0f);
        const auto got = ours(row, f.get());
        // Has to stop the test on a mismatch, because the loop indexes both lists with one
        // counter.
        ASSERT_EQ(got.size(), want.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, want[i].id) << c.name << " glyph " << i;
            EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << c.name << " glyph " << i;
        }
    }
}

TEST_F(ShapedTextTest, ShortRunsAreCachedWithTheirByteMapAndSnapRelativeToTheStart) {
    FontPtr f = font("DejaVu Sans", 15.0f);
    TextPaintConfig config(f);
    config.pixelSnap = PixelSnapGlyphs;
    const std::string_view text = "e\xCC\x81x"; // e with a combining acute composes to one glyph
    // One entry for each byte plus one for the end. The -1 fill makes an entry that was never
    // written show up.
    std::vector<int> map(text.size() + 1, -1);
    GlyphRow row;
    FontStash::makeGlyphRowShaped(row, config, 10.3f, text, map);
    ASSERT_EQ(row.glyphs.size(), 2u);
    // The three bytes of the accented e map to glyph 0, the x to glyph 1, and the end to 2, the
    // glyph count.
    EXPECT_EQ(map, (std::vector<int>{0, 0, 0, 1, 2}));
    // Positions are relative to the row's start, so the sum is what must be whole: a g.x of -0.3
    // would draw at 10.
    for (const PositionedGlyph& g : row.glyphs)
        EXPECT_EQ(g.x + 10.3f, std::round(g.x + 10.3f));
    // Snapping glyphs leaves the row's end fractional; PixelSnapAdvances below rounds it instead.
    EXPECT_NE(row.endX, std::round(row.endX));
    const ShapedGlyphCache::Entry* entry = ShapedGlyphCache::instance().find(f.get(), text);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->byteMapValid, 1);
    GlyphRow again;
    config.pixelSnap = PixelSnapAdvances;
    // The run is cached by now, and a different snap mode must still yield the same map.
    std::vector<int> map2(text.size() + 1, -1);
    FontStash::makeGlyphRowShaped(again, config, 10.3f, text, map2);
    EXPECT_EQ(map2, map);
    EXPECT_EQ(again.endX, std::round(again.endX));
    // At 41 bytes the run is not kept in the cache, unlike the four-byte one above.
    const std::string longRun(41, 'a');
    FontStash::makeGlyphRowShaped(row, config, 0.0f, longRun, {});
    EXPECT_EQ(ShapedGlyphCache::instance().find(f.get(), longRun), nullptr);
}

TEST_F(ShapedTextTest, LigatedRowsSpliceShapedRunsIntoPlainText) {
    FontPtr f = ligatureFont(14.0f);
    ASSERT_TRUE(f);
    TextPaintConfig config(f);
    config.pixelSnap = PixelSnapOff;
    config.ligatures = 2;
    for (std::string_view text : {"a -> b", "x != y && z", "f(x) <=> g \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}) {
        std::vector<int> map(text.size() + 1, -1);
        GlyphRow row;
        FontStash::makeGlyphRowLigated(row, config, 0.0f, text, map, {});
        const auto want = reference(test::kFiraCode, text, 14.0f);
        const auto got = ours(row, f.get());
        // Outside the emoji the whole line shaped at once gives the same glyphs.
        if (text.find('\xF0') == std::string_view::npos) {
            ASSERT_EQ(got.size(), want.size()) << text;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].id, want[i].id) << text << " " << i;
                EXPECT_NEAR(got[i].x, want[i].x, 0.01) << text << " " << i;
            }
        }
        // The extra last entry is the glyph count, and the map never steps backwards, even across
        // the joins between plain and shaped runs.
        EXPECT_EQ(map.back(), int(row.glyphs.size()));
        EXPECT_TRUE(std::is_sorted(map.begin(), map.end())) << text;
    }
    // Plain ASCII under emoji-only shaping is exactly the plain row.
    config.ligatures = 1;
    GlyphRow ligated, plain;
    // The two empty arguments ask for no byte map and name no offsets to keep apart.
    FontStash::makeGlyphRowLigated(ligated, config, 3.0f, "a -> b", {}, {});
    FontStash::makeGlyphRow(plain, config, 3.0f, "a -> b");
    ASSERT_EQ(ligated.glyphs.size(), plain.glyphs.size());
    for (size_t i = 0; i < plain.glyphs.size(); ++i)
        EXPECT_EQ(ligated.glyphs[i].glyph, plain.glyphs[i].glyph);
    EXPECT_EQ(ligated.endX, plain.endX);
}

TEST_F(ShapedTextTest, KeptApartOffsetsInsideARunLeaveItPlain) {
    FontPtr f = ligatureFont(14.0f);
    ASSERT_TRUE(f);
    TextPaintConfig config(f);
    config.pixelSnap = PixelSnapOff;
    config.ligatures = 2;
    const std::string_view text = "x->y"; // the arrow is bytes [1, 3)
    GlyphRow apart, atEdge, plain;
    // Offset 2 falls between the two characters of the arrow and stops it from being shaped.
    // Offsets 1 and 3 are the arrow's own borders, so it can still be shaped whole.
    const int inside[] = {2};
    const int edge[] = {1, 3};
    FontStash::makeGlyphRowLigated(apart, config, 0.0f, text, {}, inside);
    FontStash::makeGlyphRowLigated(atEdge, config, 0.0f, text, {}, edge);
    FontStash::makeGlyphRow(plain, config, 0.0f, text);
    // Handles can be compared directly here because the three rows come from one face.
    auto ids = [](const GlyphRow& row) {
        std::vector<GlyphHandle> out;
        for (const PositionedGlyph& g : row.glyphs)
            out.push_back(g.glyph);
        return out;
    };
    EXPECT_EQ(ids(apart), ids(plain));
    // Shaped, the arrow takes the font's ligature glyphs.
    EXPECT_NE(ids(atEdge), ids(plain));
}

} // namespace
} // namespace zr
