/*
 * Builds the glyphs a line should have straight from FriBidi and HarfBuzz, and compares them with
 * those the font code placed. shape() decodes the text, asks FriBidi for levels and display order,
 * gives each cluster one font file, cuts the line into runs and shapes them with one pen that
 * moves on from run to run. referenceGlyphs ties this to a font by way of fileServing, drawnGlyphs
 * brings the font's own output into the same form, and sameGlyphs sorts both lists before it
 * compares them.
 */
#include "harfbuzz_reference.h"

#include "qk/memory/temp_buffer.h"
#include "qk/string/grapheme.h"
#include "qk/string/utf8.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_renderer_freetype.h"

#include <algorithm>
#include <cmath>
#include <fribidi.h>
#include <hb.h>
#include <sstream>
#include <tuple>

namespace zr::test {

namespace {

// decodeNext moves pos on, which is what ends the loop. Positions in the result, not bytes, are
// the unit shape() uses for levels, files, runs and HarfBuzz clusters.
std::vector<char32_t> codePoints(std::string_view text) {
    std::vector<char32_t> out;
    int pos = 0;
    while (pos < int(text.size()))
        out.push_back(char32_t(qk::utf8::decodeNext(text.data(), &pos, int(text.size()))));
    return out;
}

// A file on disk, else one of the virtual file system (a font built into
// the program).
hb_blob_t* fileBlob(const std::string& file) {
    if (hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str())) return blob;
    // This buffer is gone when the function returns, so the blob below has to take a copy of the
    // bytes (HB_MEMORY_MODE_DUPLICATE).
    qk::TempBuffer bytes;
    // The empty blob is a shared object that ignores hb_blob_destroy, so fontFor can release
    // whichever blob it gets.
    if (!bytes.appendFile(file)) return hb_blob_get_empty();
    // appendFile ends the bytes with a NUL it does not count.
    return hb_blob_create(bytes.getData(), unsigned(bytes.getAppendPos()), HB_MEMORY_MODE_DUPLICATE, nullptr,
                          nullptr);
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
std::string describe(const std::vector<DrawnGlyph>& glyphs) {
    std::ostringstream out;
    for (const DrawnGlyph& g : glyphs)
        out << " " << g.file.substr(g.file.rfind('/') + 1) << "#" << g.id << "@" << g.x << "," << g.y;
    return out.str();
}

} // namespace

ReferenceShaper::~ReferenceShaper() {
    for (auto& [file, font] : fonts) {
        hb_font_destroy(font);
    }
}

std::vector<DrawnGlyph> ReferenceShaper::shape(std::string_view text, float size) {
    const std::vector<char32_t> cps = codePoints(text);
    const auto n = FriBidiStrIndex(cps.size());
    std::vector<FriBidiCharType> types(cps.size());
    std::vector<FriBidiBracketType> brackets(cps.size());
    std::vector<FriBidiLevel> levels(cps.size());
    std::vector<FriBidiStrIndex> map(cps.size());
    const auto* chars = reinterpret_cast<const FriBidiChar*>(cps.data());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    // ON lets the first strong character decide the paragraph's direction; the call below writes
    // the decision back, and the reordering needs it.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // Returns the highest level plus one, so 0 can only mean failure.
    EXPECT_GT(fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()), 0);
    // The reordering permutes whatever the map holds, so it has to start as the identity to end up
    // with the text index for each place on screen.
    for (int i = 0; i < n; ++i)
        map[size_t(i)] = i;
    // This also resets the levels of white space at the line's end to the paragraph's, so runs may
    // be cut only after it.
    EXPECT_GT(fribidi_reorder_line(0, types.data(), n, 0, direction, levels.data(), nullptr, map.data()), 0);
    // Each code point's file is its cluster's.
    std::vector<std::string> files(cps.size());
    // Encoding each code point again keeps byte in step with the text, which holds for valid
    // UTF-8. In "Cafe" with a combining accent the cluster from byte 3 ends at 6, so e and accent
    // both take the file that serves the e.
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
    // Runs are half-open and in text order at first. Levels 0 0 0 1 1 in one file give {0,3} and
    // {3,5}.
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
    // Neighbours of one level stay together on screen, so a run's first character can stand for
    // all of it. With four characters of level 1, two from file A and then two from B, the map is
    // 3 2 1 0: A's first stands at 3, B's at 1, and B is drawn first.
    std::sort(runs.begin(), runs.end(), [&](const Run& a, const Run& b) {
        return visualIndex[size_t(a.first)] < visualIndex[size_t(b.first)];
    });
    std::vector<DrawnGlyph> out;
    double pen = 0.0;
    for (const Run& r : runs) {
        hb_font_t* font = fontFor(files[size_t(r.first)]);
        // fontFor sets the scale to the units per em, so HarfBuzz answers in font units. At size
        // 20 with 2048 units, an advance of 1024 is 10 pixels.
        const double unit = size / double(hb_face_get_upem(hb_font_get_face(font)));
        hb_buffer_t* buffer = hb_buffer_create();
        // HarfBuzz gets the whole line with the run marked in it, so letters at a run's edge are
        // shaped knowing their neighbours, and cluster values index cps rather than the run.
        hb_buffer_add_codepoints(buffer, reinterpret_cast<const hb_codepoint_t*>(cps.data()), n,
                                 unsigned(r.first), r.end - r.first);
        // Odd levels run right to left. HarfBuzz returns such glyphs in display order already, so
        // the pen moves right in both cases.
        hb_buffer_set_direction(buffer, (levels[size_t(r.first)] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_script_t script = HB_SCRIPT_COMMON;
        // The first character with a script of its own decides for the run; one of only digits or
        // punctuation stays COMMON.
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
            // A glyph is lone when neither neighbour shares its cluster. A space that carries a
            // mark has more than one glyph and is kept.
            const bool lone = (i == 0 || info[i - 1].cluster != info[i].cluster) &&
                              (i + 1 == count || info[i + 1].cluster != info[i].cluster);
            // A skipped space still moves the pen below. HarfBuzz's y goes up and DrawnGlyph's
            // down, hence the minus; y is rounded to whole pixels while x keeps its fraction.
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

hb_font_t* ReferenceShaper::fontFor(const std::string& file) {
    // A new name puts a null entry in the map, and the reference lets the code below fill it in
    // place.
    hb_font_t*& font = fonts[file];
    if (font == nullptr) {
        hb_blob_t* blob = fileBlob(file);
        hb_face_t* face = hb_face_create(blob, 0);
        font = hb_font_create(face);
        hb_font_set_scale(font, int(hb_face_get_upem(face)), int(hb_face_get_upem(face)));
        // The font keeps its own reference to the face, and the face to the blob, so destroying
        // the font later frees all three.
        hb_face_destroy(face);
        hb_blob_destroy(blob);
    }
    return font;
}

// The cast is unchecked: the font's face has to be a FaceFreeType. When the glyph id is 0, the
// slot of index 0 is used, whatever slot the lookup named.
std::string fileServing(Font& font, char32_t cp) {
    auto* face = static_cast<FaceFreeType*>(font.face);
    const GlyphIndex gi = face->renderer->getGlyphIndex(face, cp);
    return face->slots[glyphSlotOf(glyphIdOf(gi) != 0 ? gi : 0)].file.path;
}

std::vector<DrawnGlyph> drawnGlyphs(const Font& font, std::span<const PositionedGlyph> glyphs) {
    const auto* face = static_cast<const FaceFreeType*>(font.face);
    std::vector<DrawnGlyph> out;
    for (const PositionedGlyph& g : glyphs) {
        // g.glyph is a place in the face's glyph cache, not a glyph id of the font file, and
        // kInvalidGlyph must not be used to index it.
        if (g.glyph == kInvalidGlyph) continue;
        const GlyphIndex gi = face->glyphCache.glyphs[g.glyph].glyphIndex;
        out.push_back({face->slots[glyphSlotOf(gi)].file.path, glyphIdOf(gi), g.x, g.y});
    }
    return out;
}

std::vector<DrawnGlyph> referenceGlyphs(Font& font, std::string_view text) {
    ReferenceShaper shaper([&font](char32_t cp) { return fileServing(font, cp); });
    return shaper.shape(text, font.spec.getSize());
}

std::vector<DrawnGlyph> leftToRight(std::vector<DrawnGlyph> glyphs) {
    std::sort(glyphs.begin(), glyphs.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) {
        // Places less than a thousandth of a pixel apart count as one, so rounding noise does not
        // order stacked marks differently in the two lists.
        if (std::abs(a.x - b.x) > 1e-3f) return a.x < b.x;
        return std::tie(a.file, a.id, a.y) < std::tie(b.file, b.id, b.y);
    });
    return glyphs;
}

::testing::AssertionResult sameGlyphs(const std::vector<DrawnGlyph>& ours, const std::vector<DrawnGlyph>& want,
                                      float tolerance, bool fromLeftmost) {
    const std::vector<DrawnGlyph> a = leftToRight(ours), b = leftToRight(want);
    const auto failure = [&]() {
        return ::testing::AssertionFailure() << "\n  drawn:   " << describe(a) << "\n  HarfBuzz:" << describe(b);
    };
    if (a.size() != b.size()) return failure() << "\n  " << a.size() << " glyphs, not " << b.size();
    // Equal sizes were checked above, so b has a front whenever a has. Leftmost glyphs at 112 and
    // 0.5 give a shift of 111.5, taken off each x of a.
    const float shift = fromLeftmost && !a.empty() ? a.front().x - b.front().x : 0.0f;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].file != b[i].file || a[i].id != b[i].id) return failure() << "\n  glyph " << i << " differs";
        if (a[i].y != b[i].y || std::abs(a[i].x - shift - b[i].x) > tolerance)
            return failure() << "\n  glyph " << i << " stands elsewhere";
    }
    return ::testing::AssertionSuccess();
}

} // namespace zr::test
