#include "platform_fonts.h"
#include "qk/string/grapheme.h"
#include "qk/string/utf8.h"
#include "zr/graphics/font/font_stash.h"

#include <algorithm>
#include <cmath>
#include <fribidi.h>
#include <hb.h>
#include <functional>
#include <map>

namespace zr {
namespace {

using test::PlatformFontFixture;

struct DrawnGlyph {
    std::string file;
    uint16_t id;
    float x;
    int y;
};

std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    int pos = 0;
    while (pos < int(text.size()))
        out.push_back(char32_t(qk::utf8::decodeNext(text.data(), &pos, int(text.size()))));
    return out;
}

// What HarfBuzz and FriBidi make of a line on their own: FriBidi's levels
// and display order, runs of one level and font file (a character cluster
// drawn by the file that serves its first character), each shaped by
// HarfBuzz and laid side by side in display order.
class Reference {
public:
    explicit Reference(std::function<std::string(char32_t)> fileOf) : fileOf(std::move(fileOf)) {}
    ~Reference() {
        for (auto& [file, font] : fonts) {
            hb_font_destroy(font);
        }
    }

    std::vector<DrawnGlyph> shape(std::string_view text, float size) {
        const std::vector<char32_t> cps = codePoints(text);
        const auto n = FriBidiStrIndex(cps.size());
        std::vector<FriBidiCharType> types(cps.size());
        std::vector<FriBidiBracketType> brackets(cps.size());
        std::vector<FriBidiLevel> levels(cps.size());
        std::vector<FriBidiStrIndex> map(cps.size());
        const auto* chars = reinterpret_cast<const FriBidiChar*>(cps.data());
        fribidi_get_bidi_types(chars, n, types.data());
        fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
        FriBidiParType direction = FRIBIDI_PAR_ON;
        EXPECT_GT(fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()), 0);
        for (int i = 0; i < n; ++i)
            map[size_t(i)] = i;
        EXPECT_GT(fribidi_reorder_line(0, types.data(), n, 0, direction, levels.data(), nullptr, map.data()), 0);
        // Each code point's file is its cluster's.
        std::vector<std::string> files(cps.size());
        int byte = 0;
        size_t cp = 0;
        while (cp < cps.size()) {
            const int end = qk::grapheme::next(text, byte);
            const std::string file = fileOf(cps[cp]);
            for (; cp < cps.size() && byte < end; ++cp) {
                files[cp] = file;
                char bytes[4];
                byte += qk::utf8::encode(unsigned(cps[cp]), bytes);
            }
        }
        struct Run {
            int first, end;
        };
        std::vector<Run> runs;
        for (int i = 0; i < n; ++i) {
            if (!runs.empty() && levels[size_t(i)] == levels[size_t(runs.back().first)] &&
                files[size_t(i)] == files[size_t(runs.back().first)])
                runs.back().end = i + 1;
            else
                runs.push_back({i, i + 1});
        }
        // A run's place on screen is where its characters go in FriBidi's order.
        std::vector<int> visualIndex(cps.size());
        for (int v = 0; v < n; ++v)
            visualIndex[size_t(map[size_t(v)])] = v;
        std::sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) {
            return visualIndex[size_t(a.first)] < visualIndex[size_t(b.first)];
        });
        std::vector<DrawnGlyph> out;
        double pen = 0.0;
        for (const Run& r : runs) {
            hb_font_t* font = fontFor(files[size_t(r.first)]);
            const double unit = size / double(hb_face_get_upem(hb_font_get_face(font)));
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_codepoints(buffer, reinterpret_cast<const hb_codepoint_t*>(cps.data()), n,
                                     unsigned(r.first), r.end - r.first);
            hb_buffer_set_direction(buffer, (levels[size_t(r.first)] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_script_t script = HB_SCRIPT_COMMON;
            for (int i = r.first; i < r.end; ++i) {
                const hb_script_t s = hb_unicode_script(hb_unicode_funcs_get_default(), cps[size_t(i)]);
                if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED) {
                    script = s;
                    break;
                }
            }
            hb_buffer_set_script(buffer, script);
            hb_shape(font, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned i = 0; i < count; ++i) {
                const char32_t c = cps[info[i].cluster];
                const bool lone = (i == 0 || info[i - 1].cluster != info[i].cluster) &&
                                  (i + 1 == count || info[i + 1].cluster != info[i].cluster);
                if (!(lone && (c == ' ' || c == '\t')))
                    out.push_back({files[size_t(r.first)], uint16_t(info[i].codepoint),
                                   float(pen + double(pos[i].x_offset) * unit),
                                   int(std::lround(-double(pos[i].y_offset) * unit))});
                pen += double(pos[i].x_advance) * unit;
            }
            hb_buffer_destroy(buffer);
        }
        return out;
    }

private:
    hb_font_t* fontFor(const std::string& file) {
        hb_font_t*& font = fonts[file];
        if (font == nullptr) {
            hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
            hb_face_t* face = hb_face_create(blob, 0);
            font = hb_font_create(face);
            hb_font_set_scale(font, int(hb_face_get_upem(face)), int(hb_face_get_upem(face)));
            hb_face_destroy(face);
            hb_blob_destroy(blob);
        }
        return font;
    }

    std::function<std::string(char32_t)> fileOf;
    std::map<std::string, hb_font_t*> fonts;
};

class ShapedLineTest : public PlatformFontFixture {
protected:
    ShapedLineTest() { extraFonts = {test::kNotoThai, test::kNanumGothic}; }
    void SetUp() override {
        PlatformFontFixture::SetUp();
        FontStash::clearShapedGlyphCache();
        uiFont = font("Noto Sans", 20.0f);
        ASSERT_TRUE(uiFont);
        config = TextPaintConfig(uiFont);
        config.pixelSnap = PixelSnapOff;
    }
    void TearDown() override {
        config = TextPaintConfig();
        uiFont.reset();
        PlatformFontFixture::TearDown();
    }
    // The file our face draws a character from.
    std::string fileOf(char32_t cp) {
        auto* face = static_cast<FaceFreeType*>(uiFont->face);
        const GlyphIndex gi = renderer->getGlyphIndex(face, cp);
        return face->slots[glyphSlotOf(glyphIdOf(gi) != 0 ? gi : 0)].file.path;
    }
    std::vector<DrawnGlyph> drawn(const GlyphRow& row) {
        auto* face = static_cast<FaceFreeType*>(uiFont->face);
        std::vector<DrawnGlyph> out;
        for (const PositionedGlyph& g : row.glyphs) {
            if (g.glyph == kInvalidGlyph) continue;
            const GlyphIndex gi = face->glyphCache.glyphs[g.glyph].glyphIndex;
            out.push_back({face->slots[glyphSlotOf(gi)].file.path, glyphIdOf(gi), g.x, g.y});
        }
        return out;
    }
    std::vector<DrawnGlyph> reference(std::string_view text) {
        Reference ref([this](char32_t cp) { return fileOf(cp); });
        return ref.shape(text, 20.0f);
    }

    FontPtr uiFont;
    TextPaintConfig config;
};

// Sorted from left to right (then by file and id, for marks on one spot).
std::vector<DrawnGlyph> leftToRight(std::vector<DrawnGlyph> glyphs) {
    std::sort(glyphs.begin(), glyphs.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) {
        if (std::abs(a.x - b.x) > 1e-3f) return a.x < b.x;
        return std::tie(a.file, a.id, a.y) < std::tie(b.file, b.id, b.y);
    });
    return glyphs;
}

const struct Case {
    const char* name;
    std::string_view text;
    bool fallback; // a fallback face draws some of it
    bool rightToLeft;
    int glyphs; // -1: as many as HarfBuzz gives
} kCases[] = {
    {"hebrew", "\xD7\x91\xD7\xA1 \xD7\xA2\xD7\x9E\xD7\x95\xD7\xA7", true, true, -1},
    {"arabic with latin and digits",
     "\xD8\xA8\xD8\xA7\xD8\xB3 Lead 303 \xD9\x82\xD9\x88\xD9\x8A", true, true, -1},
    {"devanagari word", "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80",
     true, false, -1},
    {"devanagari ki", "\xE0\xA4\x95\xE0\xA4\xBF", true, false, -1},
    {"thai", "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3", true, false, -1},
    {"thumb with skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", true, false, 1},
    {"family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6",
     true, false, 1},
    {"decomposed cafe", "Cafe\xCC\x81", false, false, -1},
    {"decomposed hangul", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xAE\xE1\x86\xA8",
     true, false, 2},
};

TEST_F(ShapedLineTest, RowsAreHarfBuzzRunsInFriBidiOrderFromTheFallbackFaces) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<int> map(c.text.size() + 1, -1);
        GlyphRow row;
        FontStash::ByteIndexRange range;
        FontStash::makeGlyphRow(row, config, 0.0f, c.text, map, range);
        const std::vector<DrawnGlyph> ours = drawn(row);
        const std::vector<DrawnGlyph> want = reference(c.text);
        ASSERT_FALSE(want.empty());
        if (c.glyphs >= 0) {
            EXPECT_EQ(int(want.size()), c.glyphs);
        }
        const auto a = leftToRight(ours), b = leftToRight(want);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].file, b[i].file) << i;
            EXPECT_EQ(a[i].id, b[i].id) << i;
            EXPECT_NEAR(a[i].x, b[i].x, 1e-3) << i;
            EXPECT_EQ(a[i].y, b[i].y) << i;
        }
        bool fallback = false;
        for (const DrawnGlyph& g : ours)
            fallback = fallback || g.file != test::kNotoSans;
        EXPECT_EQ(fallback, c.fallback);
        // Glyphs stay in the text's order: every byte range is a glyph
        // range, and right-to-left text runs leftwards from its start.
        EXPECT_TRUE(std::is_sorted(map.begin(), map.end()));
        EXPECT_EQ(map.back(), int(row.glyphs.size()));
        EXPECT_EQ(range.first, 0);
        EXPECT_EQ(range.last, int(c.text.size()));
        const float width = FontStash::textWidth(config, c.text);
        EXPECT_NEAR(row.endX, width, 1e-3);
        if (c.rightToLeft) {
            EXPECT_GT(ours.front().x, ours.back().x);
        }
    }
}

TEST_F(ShapedLineTest, HebrewRunsRightToLeftWordByWord) {
    const std::string_view text = "\xD7\x91\xD7\xA1 \xD7\xA2\xD7\x9E\xD7\x95\xD7\xA7"; // two words
    GlyphRow row;
    FontStash::makeGlyphRow(row, config, 10.0f, text);
    ASSERT_EQ(row.glyphs.size(), 6u); // the space draws nothing
    for (size_t i = 1; i < row.glyphs.size(); ++i)
        EXPECT_LT(row.glyphs[i].x, row.glyphs[i - 1].x) << i;
    // The first word stands on the right, the second on the left.
    const float width = FontStash::textWidth(config, text);
    EXPECT_NEAR(FontStash::textCaretX(config, text, 0), width, 1e-3);
    EXPECT_NEAR(FontStash::textCaretX(config, text, int(text.size())), 0.0f, 1e-3);
    const float afterFirstWord = FontStash::textCaretX(config, text, 4);
    const float secondWord = FontStash::textCaretX(config, text, 5);
    EXPECT_LT(secondWord, afterFirstWord);
    std::vector<ShapedLine::Span> spans;
    FontStash::textSelectionSpans(config, text, 0, 4, spans);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].right, width, 1e-3);
    EXPECT_NEAR(spans[0].left, afterFirstWord, 1e-3);
    EXPECT_EQ(FontStash::textHitTest(config, text, width - 0.5f), 0);
    EXPECT_EQ(FontStash::textHitTest(config, text, width + 40.0f), 0);
    EXPECT_EQ(FontStash::textHitTest(config, text, -40.0f), int(text.size()));
    EXPECT_EQ(FontStash::textHitTest(config, text, afterFirstWord + 0.2f), 4);
}

TEST_F(ShapedLineTest, ASelectionAcrossDirectionsCoversItsCharactersWhereverTheyAreDrawn) {
    // Left to right: "ab " then a Hebrew word drawn reversed after it.
    const std::string_view text = "ab \xD7\x90\xD7\x91\xD7\x92";
    const float width = FontStash::textWidth(config, text);
    const float space = FontStash::textCaretX(config, text, 3);
    // Before the Hebrew word the caret stays after the space, where more
    // left-to-right text would go; between its letters it follows them.
    EXPECT_NEAR(space, FontStash::textWidth(config, "ab "), 1e-3);
    EXPECT_NEAR(FontStash::textCaretX(config, text, int(text.size())), width, 1e-3);
    std::vector<ShapedLine::Span> spans;
    // "b" and the first Hebrew letter: two spans, one at each end of the word.
    FontStash::textSelectionSpans(config, text, 1, 5, spans);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].left, FontStash::textCaretX(config, text, 1), 1e-3);
    EXPECT_NEAR(spans[0].right, space, 1e-3);
    EXPECT_NEAR(spans[1].right, width, 1e-3);
    EXPECT_GT(spans[1].left, space);
    EXPECT_NEAR(spans[1].left, FontStash::textCaretX(config, text, 5), 1e-3);
    // Clicks on either half of that letter give the boundaries on its two sides.
    const float mid = (spans[1].left + spans[1].right) / 2.0f;
    EXPECT_EQ(FontStash::textHitTest(config, text, mid + 0.5f), 3);
    EXPECT_EQ(FontStash::textHitTest(config, text, mid - 0.5f), 5);
}

TEST_F(ShapedLineTest, CaretsInsideAShapedClusterOfSeveralCharactersDivideItsWidth) {
    // क्ष is one conjunct glyph for two characters: क् and ष.
    const std::string_view text = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7";
    const ShapedLine& line = FontStash::shapedLine(config, text);
    ASSERT_EQ(line.clusters.size(), 1u);
    EXPECT_EQ(line.clusters[0].characters, 2);
    const float width = FontStash::textWidth(config, text);
    EXPECT_NEAR(FontStash::textCaretX(config, text, 6), width / 2.0f, 1e-3);
    EXPECT_NEAR(FontStash::textCaretX(config, text, 3), 0.0f, 1e-3); // inside क्: its start
    EXPECT_EQ(FontStash::textHitTest(config, text, width * 0.4f), 6);
    EXPECT_EQ(FontStash::textHitTest(config, text, width * 0.2f), 0);
    EXPECT_EQ(FontStash::textHitTest(config, text, width * 0.9f), int(text.size()));
    std::vector<ShapedLine::Span> spans;
    FontStash::textSelectionSpans(config, text, 6, 9, spans);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].left, width / 2.0f, 1e-3);
    EXPECT_NEAR(spans[0].right, width, 1e-3);
}

TEST_F(ShapedLineTest, PlainTextKeepsThePlainWalkAndShapedLinesAreCached) {
    EXPECT_FALSE(FontStash::needsShaping("Cutoff 440 Hz"));
    EXPECT_FALSE(FontStash::needsShaping("Caf\xC3\xA9 \xE9\x9F\xB3 \xED\x95\x9C")); // precomposed é, CJK, Hangul
    EXPECT_TRUE(FontStash::needsShaping("Cafe\xCC\x81"));
    EXPECT_TRUE(FontStash::needsShaping("\xD7\x90"));
    EXPECT_TRUE(FontStash::needsShaping("\xE2\x80\x8D"));
    const std::string_view text = "\xD7\x91\xD7\xA1";
    const ShapedLine* first = &FontStash::shapedLine(config, text);
    const size_t glyphs = first->glyphs.size();
    EXPECT_EQ(&FontStash::shapedLine(config, text), first);
    EXPECT_EQ(FontStash::shapedLine(config, text).glyphs.size(), glyphs);
    // Spacing is part of the key.
    TextPaintConfig spaced = config;
    spaced.letterSpacing = 3.0f;
    EXPECT_NEAR(FontStash::textWidth(spaced, text), FontStash::textWidth(config, text) + 3.0f, 1e-3);
}

} // namespace
} // namespace zr
