/*
 * Turns one line of text into clusters and glyphs with positions. The text is decoded to code
 * points, given bidirectional levels and cut into runs that one face slot can draw; each run then
 * becomes pieces, either through HarfBuzz or character by character. Placement walks the runs in
 * display order to find the edges of each piece, then writes the clusters out in text order. The
 * stages hand their data on through static scratch vectors, so they depend on the order in which
 * run() calls them, and one line must be finished before the next begins.
 */
#include "zr/graphics/font/line_shaper.h"

#include "qk/string/grapheme.h"
#include "qk/string/utf8.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/graphics/font/hex_box.h"
#include "zr/graphics/font/text_bidi.h"
#include "zr/graphics/font/text_paint_config.h"
#include "zr/graphics/font/text_walk.h"
#include "zr/styling/css/style_sheet.h"

#include <algorithm>
#include <cmath>
#include <hb.h>

namespace zr::font {

// Asks the font first, then adds the glyph to the face's cache. A new glyph needs its metrics
// filled in before syncGlyphs() brings the font up to date with the face. Gives kInvalidGlyph when
// the face cannot add it.
GlyphHandle shapedGlyphHandle(Font* font, GlyphIndex gi) {
    GlyphHandle h = font->getGlyphFromGlyphIndex(gi);
    if (h != kInvalidGlyph) return h;
    Face* face = font->face;
    h = face->glyphCache.addGlyphFromGlyphIndex(gi);
    if (h == kInvalidGlyph) return h;
    face->renderer->getGlyphMetrics(face, &face->glyphCache.glyphs[h]);
    font->syncGlyphs();
    return h;
}

namespace {

constexpr hb_tag_t tag(const char (&s)[5]) {
    return HB_TAG(s[0], s[1], s[2], s[3]);
}

// The text as code points, with the byte each starts at (and the length after the last).
struct Decoded {
    std::vector<char32_t> chars;
    std::vector<int32_t> bytes;

    void read(std::string_view text) {
        chars.clear();
        bytes.clear();
        text_walk::Utf8Cursor cursor{text};
        while (!cursor.done()) {
            bytes.push_back(cursor.pos);
            chars.push_back(char32_t(cursor.next()));
        }
        // The extra entry keeps bytes[end] valid for a cluster that ends the text: a two-byte
        // character followed by a one-byte one gives 0, 2, 3.
        bytes.push_back(cursor.pos);
    }
    int size() const { return int(chars.size()); }
};

// Neighbouring clusters that are shaped in one call. They share level, slot and the boxes flag,
// and hold at most one real script. With tab stops on, a tab is a run of its own.
struct Run {
    int first = 0, end = 0; // code points
    uint8_t level = 0;
    uint32_t slot = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    bool tab = false;
    bool boxes = false; // clusters with a character no font has
};

// A cluster of a shaped run, in display order within the run; its glyphs
// are x from the cluster's left edge.
struct Piece {
    int first = 0, end = 0; // code points
    float advance = 0.0f;
    int glyph = 0, glyphCount = 0; // in the scratch glyph list
    uint8_t level = 0;
    bool tab = false;
};

bool realScript(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN;
}

// Scripts whose ligatures are a typographic choice rather than the
// script's own forms; emoji sequences (common script) need theirs.
bool ligaturesOptional(hb_script_t s) {
    return s == HB_SCRIPT_LATIN || s == HB_SCRIPT_GREEK || s == HB_SCRIPT_CYRILLIC;
}

class Shaper {
public:
    // The config must have a font with a face, since both are dereferenced here.
    Shaper(const TextPaintConfig& c, ShapedLine& l) : config(c), line(l), font(c.font.get()) {
        face = dynamic_cast<FaceFreeType*>(font->face);
        const bool space = font->face->resolveSpaceGlyph();
        spaceWidth = font->face->spaceAdvance * font->scale;
        // Zero turns tab stops off, as happens when the face has no space glyph. A space 5 wide,
        // letter spacing 1 and tab size 4 put a stop every 24 units.
        tabWidth = c.tabSize > 0 && space ? (spaceWidth + c.letterSpacing) * float(c.tabSize) : 0.0f;
        substitute = (c.flags & MissingAsSpace) != 0 && space;
    }

    void run(std::string_view text) {
        decoded.read(text);
        line = ShapedLine();
        // read() stores the end offset even for an empty text, so back() is valid. The return
        // below matters because splitRuns() reads the first character unasked.
        line.length = decoded.bytes.back();
        if (decoded.size() == 0) return;
        line.baseLevel = resolveLevels(decoded.chars, levels);
        splitRuns();
        pieces.clear();
        glyphs.clear();
        runPieces.clear();
        for (const Run& r : runs)
            shapeRun(r);
        place();
    }

private:
    GlyphIndex glyphIndexOf(char32_t cp) const {
        const GlyphHandle h = text_walk::lookup(font, cp);
        if (h == kInvalidGlyph || h >= font->face->glyphCache.glyphs.size()) return 0;
        return font->face->glyphCache.glyphs[h].glyphIndex;
    }
    // The face slot that draws a whole cluster: the one an emoji in it asks
    // for, or the one of its first character. A cluster with a character
    // no font has is drawn character by character, that one as a box.
    struct ClusterFace {
        uint32_t slot = 0;
        bool boxes = false;
    };
    ClusterFace clusterFace(int first, int end) const {
        ClusterFace f;
        bool emoji = false;
        for (int i = first; i < end; ++i) {
            const char32_t cp = decoded.chars[size_t(i)];
            const GlyphIndex gi = glyphIndexOf(cp);
            const bool box = hex_box::isBox(gi);
            f.boxes = f.boxes || box;
            const uint32_t slot = box ? 0 : glyphSlotOf(gi);
            if (i == first) f.slot = slot;
            // Only the first emoji overrides the slot, but the loop goes on, since a later
            // character may still need a box.
            if (!emoji && hasEmojiPresentation(cp)) {
                f.slot = slot;
                emoji = true;
            }
        }
        return f;
    }

    // Walks the text cluster by cluster and extends the last run as long as the new cluster fits
    // it. On the way it fills graphemeEnds with the byte where each cluster ends, in rising order,
    // which lookUpEachCharacter() and emit() search later.
    void splitRuns() {
        runs.clear();
        graphemeEnds.clear();
        hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
        // Clusters found in one pass over the decoded text, each code point
        // fed once: the scanner has taken a cluster's first when its turn comes.
        qk::grapheme::BoundaryScanner clusters;
        const auto startsCluster = [&](int i) {
            const char32_t c = decoded.chars[size_t(i)];
            return clusters.startsCluster(c == qk::utf8::kInvalid ? -1 : int32_t(c));
        };
        startsCluster(0);
        int cp = 0;
        while (cp < decoded.size()) {
            int end = cp + 1;
            while (end < decoded.size() && !startsCluster(end))
                ++end;
            graphemeEnds.push_back(decoded.bytes[size_t(end)]);
            hb_script_t script = HB_SCRIPT_COMMON;
            // The first real script among the characters decides for the whole cluster. Without
            // one, the cluster counts as common and can join a run of another script.
            for (int i = cp; i < end && !realScript(script); ++i)
                script = hb_unicode_script(unicode, decoded.chars[size_t(i)]);
            if (!realScript(script)) script = HB_SCRIPT_COMMON;
            const ClusterFace drawnBy = clusterFace(cp, end);
            Run next{cp, end, levels[size_t(cp)], drawnBy.slot, script,
                     tabWidth > 0.0f && decoded.chars[size_t(cp)] == '\t', drawnBy.boxes};
            Run* last = runs.empty() ? nullptr : &runs.back();
            // A common cluster fits a run of any script, so the comma and space in "a, b" stay in
            // the Latin run instead of cutting it in three.
            if (last != nullptr && !next.tab && !last->tab && next.boxes == last->boxes && last->level == next.level &&
                last->slot == next.slot &&
                (script == HB_SCRIPT_COMMON || last->script == HB_SCRIPT_COMMON || last->script == script)) {
                last->end = end;
                // A run that opened with common characters takes the first real script that joins
                // it: "(a" starts as common and becomes Latin, after which a Greek letter starts a
                // new run.
                if (last->script == HB_SCRIPT_COMMON) last->script = script;
            } else {
                runs.push_back(next);
            }
            cp = end;
        }
    }

    void shapeRun(const Run& r) {
        // Null sends the run to the character path: tabs, boxes, a face that is not FreeType, or a
        // slot that yields no HarfBuzz font.
        hb_font_t* shaper = face != nullptr && !r.tab && !r.boxes ? face->shaperFont(r.slot) : nullptr;
        const size_t before = pieces.size();
        if (shaper != nullptr)
            shapeWithHarfBuzz(r, shaper);
        else
            lookUpEachCharacter(r);
        for (size_t i = before; i < pieces.size(); ++i)
            pieces[i].level = r.level;
        // One entry per run, in the order of runs; place() uses the same index for both.
        runPieces.push_back({int(before), int(pieces.size())});
    }

    void shapeWithHarfBuzz(const Run& r, hb_font_t* shaper) {
        static hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_clear_contents(buffer);
        static_assert(sizeof(hb_codepoint_t) == sizeof(char32_t));
        // HarfBuzz gets the whole line plus the run's offset and length. That lets it see the
        // characters on either side of the run, which matters for joining scripts, and makes the
        // cluster values indexes into decoded.chars rather than into the run.
        hb_buffer_add_codepoints(buffer, reinterpret_cast<const hb_codepoint_t*>(decoded.chars.data()), decoded.size(),
                                 unsigned(r.first), r.end - r.first);
        const bool rtl = (r.level & 1) != 0;
        hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, r.script);
        features.clear();
        if ((config.flags & NoKerning) != 0) features.push_back({tag("kern"), 0, 0, unsigned(-1)});
        if (config.ligatures < 2 && ligaturesOptional(r.script))
            for (hb_tag_t t : {tag("liga"), tag("clig"), tag("calt")})
                features.push_back({t, 0, 0, unsigned(-1)});
        // Added last because HarfBuzz lets the later of two features with the same tag win: a
        // config that sets liga to 1 overrides the switch-off above.
        for (uint8_t i = 0; config.fontFeatures != nullptr && i < config.fontFeatureCount; ++i)
            features.push_back({config.fontFeatures[i].tag, config.fontFeatures[i].value, 0, unsigned(-1)});
        hb_shape(shaper, buffer, features.data(), unsigned(features.size()));
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        const double unit = face->slots[r.slot].shaperScale * double(font->scale);
        // Where each cluster ends in the text: at the next larger cluster value.
        starts.clear();
        for (unsigned i = 0; i < count; ++i)
            starts.push_back(int(infos[i].cluster));
        // A right-to-left run lists its clusters in falling order, so the next glyph cannot tell
        // where a cluster ends. With starts 0, 2, 3 in a run ending at 5, cluster 2 ends at 3 and
        // cluster 3 at 5.
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        unsigned i = 0;
        while (i < count) {
            Piece piece;
            piece.first = int(infos[i].cluster);
            const auto after = std::upper_bound(starts.begin(), starts.end(), piece.first);
            piece.end = after == starts.end() ? r.end : *after;
            piece.glyph = int(glyphs.size());
            // Restarts at zero for each cluster, which makes glyph positions relative to the
            // cluster's left edge. It counts in HarfBuzz units and is scaled only when a position
            // is stored.
            int64_t pen = 0;
            // A lone whitespace character keeps its advance but gets no glyph.
            const bool blank = piece.end - piece.first == 1 && isWhitespaceCodepoint(decoded.chars[size_t(piece.first)]);
            for (; i < count && int(infos[i].cluster) == piece.first; ++i) {
                const hb_glyph_position_t& p = positions[i];
                PositionedGlyph g;
                g.x = float(double(pen + p.x_offset) * unit);
                // HarfBuzz offsets grow upward, so the sign is turned for a y that grows downward.
                g.y = int16_t(std::lround(-double(p.y_offset) * unit));
                pen += p.x_advance;
                if (infos[i].codepoint == 0 && substitute) {
                    // Glyph 0 means the font lacks the character. Its own advance, just added, is
                    // taken back and a space's width put in its place, converted to shaper units:
                    // with unit 0.5 and a space 5 wide, the pen moves 10 in total.
                    pen += int64_t(std::lround(double(spaceWidth) / unit)) - p.x_advance;
                    continue;
                }
                // The combined index below has 16 bits for the glyph under the slot number, so ids
                // from 0xFFFF up are left out. Their advance has already been counted.
                if (blank || infos[i].codepoint >= 0xFFFF) continue;
                g.glyph = shapedGlyphHandle(font, (GlyphIndex(r.slot) << 16) | infos[i].codepoint);
                if (g.glyph != kInvalidGlyph) glyphs.push_back(g);
            }
            piece.advance = float(double(pen) * unit);
            piece.glyphCount = int(glyphs.size()) - piece.glyph;
            pieces.push_back(piece);
        }
    }

    // Without a shaper (or for a tab stop, or boxes): each character cluster
    // in turn, its characters' own glyphs side by side. Among boxes, the
    // characters a shaper would hide take no room.
    void lookUpEachCharacter(const Run& r) {
        const size_t before = pieces.size();
        int cp = r.first;
        while (cp < r.end) {
            Piece piece;
            piece.first = cp;
            piece.tab = r.tab;
            piece.glyph = int(glyphs.size());
            // The first grapheme end beyond this character's byte closes its cluster: with ends 1,
            // 4, 5, a character at byte 1 belongs to the cluster ending at 4.
            const auto endByte = std::upper_bound(graphemeEnds.begin(), graphemeEnds.end(), decoded.bytes[size_t(cp)]);
            int end = cp + 1;
            while (end < r.end && endByte != graphemeEnds.end() && decoded.bytes[size_t(end)] < *endByte)
                ++end;
            piece.end = end;
            // A tab leaves an empty piece without advance; place() works out its width, since that
            // depends on where the pen stands.
            for (int i = cp; i < end && !r.tab; ++i) {
                if (r.boxes && qk::grapheme::isDefaultIgnorable(int32_t(decoded.chars[size_t(i)]))) continue;
                const GlyphHandle h = text_walk::lookup(font, decoded.chars[size_t(i)]);
                const bool missing =
                    h == 0 || (h != kInvalidGlyph && hex_box::isBox(font->face->glyphCache.glyphs[h].glyphIndex));
                // With substitution on, a missing character takes a space's width. With it off,
                // only an invalid handle is skipped, at no width, and a box is drawn like another
                // glyph.
                if (h == kInvalidGlyph || (substitute && missing)) {
                    piece.advance += substitute ? spaceWidth : 0.0f;
                    continue;
                }
                const FaceGlyph& fg = font->face->glyphCache.glyphs[h];
                if (!fg.isWhitespace) glyphs.push_back({piece.advance, h, 0});
                piece.advance += float(fg.advance) * font->scale;
            }
            piece.glyphCount = int(glyphs.size()) - piece.glyph;
            pieces.push_back(piece);
            cp = end;
        }
        // place() expects pieces from left to right, the order HarfBuzz gives, while this loop
        // made them in text order. Only pieces move; their indexes into the glyph list stay valid.
        if ((r.level & 1) != 0) std::reverse(pieces.begin() + long(before), pieces.end());
    }

    // Runs in display order, pieces left to right, then the text's order
    // for the line.
    void place() {
        runLevels.clear();
        for (const Run& r : runs)
            runLevels.push_back(r.level);
        // Whole runs are reordered by level; the pieces inside each run already stand left to
        // right.
        visualOrder(runLevels, order);
        placed.assign(pieces.size(), {});
        float pen = 0.0f;
        bool first = true;
        for (int runIndex : order) {
            const auto [from, to] = runPieces[size_t(runIndex)];
            for (int p = from; p < to; ++p) {
                const Piece& piece = pieces[size_t(p)];
                if (!first) pen += config.letterSpacing;
                first = false;
                LineCluster& c = placed[size_t(p)];
                c.left = pen;
                if (piece.tab) {
                    // Moves to the next multiple of tabWidth. With stops every 40, a pen at 25
                    // goes to 40. A pen at 39.5 counts as having reached that stop, because of the
                    // added 1, and goes to 80.
                    pen = tabWidth + tabWidth * std::trunc((pen + 1.0f) / tabWidth);
                } else {
                    pen += piece.advance;
                    // A space that is part of a larger cluster gets no word spacing.
                    if (piece.end - piece.first == 1 && decoded.chars[size_t(piece.first)] == ' ')
                        pen += config.wordSpacing;
                }
                c.right = pen;
            }
        }
        line.width = pen;
        byLogical.resize(pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i)
            byLogical[i] = int(i);
        // Positions were found in display order, but clusters are written by their first
        // character. In a right-to-left run the first cluster written is therefore the rightmost
        // one.
        std::sort(byLogical.begin(), byLogical.end(),
                  [&](int a, int b) { return pieces[size_t(a)].first < pieces[size_t(b)].first; });
        for (int p : byLogical)
            emit(pieces[size_t(p)], placed[size_t(p)]);
    }

    void emit(const Piece& piece, LineCluster c) {
        c.start = decoded.bytes[size_t(piece.first)];
        c.end = decoded.bytes[size_t(piece.end)];
        c.level = piece.level;
        c.firstGlyph = int(line.glyphs.size());
        c.glyphCount = piece.glyphCount;
        for (int g = piece.glyph; g < piece.glyph + piece.glyphCount; ++g) {
            PositionedGlyph glyph = glyphs[size_t(g)];
            glyph.x += c.left;
            line.glyphs.push_back(glyph);
        }
        // Characters inside the cluster, for carets between them.
        const auto from = std::upper_bound(graphemeEnds.begin(), graphemeEnds.end(), c.start);
        // The grapheme ends strictly inside the cluster lie between from and to. A ligature over
        // bytes 0 to 3 with ends 1, 2, 3 has the inner boundaries 1 and 2, so it counts 3
        // characters.
        const auto to = std::lower_bound(graphemeEnds.begin(), graphemeEnds.end(), c.end);
        c.characters = uint8_t(std::clamp<long>(to - from + 1, 1, 255));
        // The limit of 254 matches the cap of 255 above: each cluster adds exactly characters - 1
        // boundaries, so its share of the list can be found by summing over the clusters before
        // it.
        for (auto it = from; it != to && it - from < 254; ++it)
            line.innerBoundaries.push_back(*it);
        line.clusters.push_back(c);
    }

    // Both are held by reference and must outlive the shaper.
    const TextPaintConfig& config;
    ShapedLine& line;
    Font* font;
    FaceFreeType* face = nullptr;
    float spaceWidth = 0.0f;
    float tabWidth = 0.0f;
    bool substitute = false;

    // Scratch kept between lines (UI thread only).
    static inline Decoded decoded;
    static inline std::vector<uint8_t> levels;
    static inline std::vector<int32_t> graphemeEnds;
    static inline std::vector<Run> runs;
    static inline std::vector<Piece> pieces;
    static inline std::vector<std::pair<int, int>> runPieces;
    static inline std::vector<PositionedGlyph> glyphs;
    static inline std::vector<hb_feature_t> features;
    static inline std::vector<int> starts;
    static inline std::vector<uint8_t> runLevels;
    static inline std::vector<int> order;
    static inline std::vector<LineCluster> placed;
    static inline std::vector<int> byLogical;
};

} // namespace

void shapeLine(const TextPaintConfig& config, std::string_view text, ShapedLine& line) {
    Shaper shaper(config, line);
    shaper.run(text);
}

} // namespace zr::font
