/*
 * Lays out a row of UTF-8 text as positioned glyphs, and measures text by the same pen rules. Text
 * that needs shaping goes through a shaped line; other text is walked one codepoint at a time,
 * carrying the pen and the previous glyph along. WalkSetup holds the rules for spacing, kerning,
 * tabs and substitution that makeGlyphRow and textBounds share, while textWidthUnscaled has its
 * own loop in font units. The config's font must be set before non-empty text is walked or
 * measured.
 */
#include "zr/graphics/font/font_stash.h"

#include "qk/string/utf8.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/text_walk.h"

#include <algorithm>
#include <cmath>

namespace zr {

uint32_t text_walk::Utf8Cursor::next() {
    // Moves pos past the decoded character, so after the call pos is the byte offset where that
    // character ends. The row walk relies on this for its byte ranges.
    return qk::utf8::decodeNext(text.data(), &pos, int(text.size()));
}

using text_walk::kern;
using text_walk::lookup;
using text_walk::snapIf;

namespace {

// Everything the row walk derives from a config before it starts.
struct WalkSetup {
    // font, face and scale must stay declared in this order, because the constructor initialises
    // face and scale from the members before them.
    Font* font;
    Face* face;
    float scale;
    bool kerning;
    bool snapAdvances;
    bool snapGlyphs;
    float spaceWidth;
    float tabWidth;
    float tabBase;
    bool substitute;
    bool cull;
    float ascender;

    WalkSetup(const TextPaintConfig& c, float x) : font(c.font.get()), face(font->face), scale(font->scale) {
        kerning = (c.flags & NoKerning) == 0 && face->hasKerning;
        snapAdvances = c.pixelSnap == PixelSnapAdvances;
        snapGlyphs = c.pixelSnap == PixelSnapGlyphs;
        // Tab stops and substitution both need a space glyph; without one, tabWidth is 0 and
        // substitute is false.
        const bool space = face->resolveSpaceGlyph();
        spaceWidth = snapIf(snapAdvances, face->spaceAdvance * scale);
        // A tab column counts as a space plus its letter spacing: a 4 pixel space, spacing 1 and
        // tabSize 4 give stops 20 pixels apart. The width is not snapped.
        tabWidth =
            c.tabSize > 0 && space ? (face->spaceAdvance * scale + c.letterSpacing) * float(c.tabSize) : 0.0f;
        // Taking the smaller value keeps x - tabBase from starting negative, where trunc in
        // tabStop would round towards the wrong stop.
        tabBase = std::min(c.tabOrigin, x);
        substitute = (c.flags & MissingAsSpace) != 0 && space;
        // The walk applies no alignment shift, so centred and right-aligned positions cannot be
        // compared with the clip rectangle.
        cull = (c.flags & (AlignCenter | AlignRight | NoClip)) == 0;
        ascender = font->ascender;
    }

    float advance(GlyphHandle h) const { return float(face->glyphCache.glyphs[h].advance) * scale; }
    // Applies only under substitution: a glyph whose advance, after any snapping, is under half a
    // pixel is treated as missing.
    bool tooNarrow(GlyphHandle h) const { return substitute && snapIf(snapAdvances, advance(h)) < 0.5f; }
    float tabStop(float x) const {
        // Finds the next stop after x. The extra pixel keeps a tab from moving less than about one
        // pixel: with stops every 20 from 0, x = 18 goes to 20, but x = 19.5 goes to 40. Callers
        // must make sure tabWidth is above zero, as it is the divisor.
        return tabWidth + tabBase + tabWidth * std::trunc((x - tabBase + 1.0f) / tabWidth);
    }

    // A character without a glyph (or too narrow under substitution) only
    // moves the pen by a space, and breaks kerning.
    bool skipped(GlyphHandle h, float& pen, GlyphHandle& previous) const {
        if (h != kInvalidGlyph && !tooNarrow(h)) return false;
        // Without substitution the pen stays where it is and the character takes no room.
        if (substitute) pen += spaceWidth;
        previous = kInvalidGlyph;
        return true;
    }

    // Where a glyph goes after the pen: letter spacing and kerning after a previous glyph.
    float glyphX(float pen, GlyphHandle previous, GlyphHandle h, float letterSpacing) const {
        // Letter spacing goes in front of a glyph that has a predecessor, so a row has none at its
        // start or end, and none follows a tab stop or a skipped character.
        if (previous == kInvalidGlyph) return pen;
        const float k = kerning ? float(kern(face, previous, h)) * scale : 0.0f;
        // Spacing and kerning are rounded as one sum; rounding 0.4 and 0.3 separately would lose
        // both, while 0.7 becomes 1.
        return pen + snapIf(snapAdvances, letterSpacing + k);
    }

    // The pen after a glyph at gx; a tab stop forgets the previous glyph.
    float nextPen(uint32_t cp, float gx, GlyphHandle h, float wordSpacing, bool roundAdvance,
                  GlyphHandle& previous) const {
        // With no tab width, a tab falls through and advances like an ordinary glyph.
        if (cp == '\t' && tabWidth > 0.0f) {
            previous = kInvalidGlyph;
            return tabStop(gx);
        }
        // previous is overwritten here, so glyphX has to be called first for the same character.
        previous = h;
        return gx + snapIf(roundAdvance, advance(h)) + (cp == ' ' ? wordSpacing : 0.0f);
    }
};

} // namespace

// ---- Configs and vertical metrics ------------------------------------------------

TextPaintConfig FontStash::makeTextConfig(const FaceSpec& spec, float size, qk::Color color, uint32_t flags) {
    return TextPaintConfig(FontManager::instance().getFont(spec, size, FontMissAll), color, flags);
}
TextPaintConfig FontStash::makeTextConfig(const FacePtr& face, float size, qk::Color color, uint32_t flags) {
    return TextPaintConfig(FontManager::instance().getFont(face, size, FontMissAll), color, flags);
}
TextPaintConfig FontStash::makeTextConfig(FontPtr font, qk::Color color, uint32_t flags) {
    return TextPaintConfig(std::move(font), color, flags);
}
TextPaintConfig FontStash::makeTextConfig(const FaceSpec& spec, float size, uint32_t flags) {
    return makeTextConfig(spec, size, qk::Color(0xFF000000u), flags);
}
TextPaintConfig FontStash::makeTextConfig(const FacePtr& face, float size, uint32_t flags) {
    return makeTextConfig(face, size, qk::Color(0xFF000000u), flags);
}
TextPaintConfig FontStash::makeTextConfig(FontPtr font, uint32_t flags) {
    return makeTextConfig(std::move(font), qk::Color(0xFF000000u), flags);
}

float FontStash::effectiveLineHeight(const Font* font, float lineHeight) {
    if (font == nullptr) return 0.0f;
    // Two floors apply: the multiplier is at least 0.1 and the result at least one pixel. A font
    // line height of 20 with multiplier 0 gives 2.
    return std::max(font->lineHeight * std::max(lineHeight, 0.1f), 1.0f);
}

float FontStash::effectiveLineHeight(const TextPaintConfig& c) {
    return effectiveLineHeight(c.font.get(), c.lineHeight);
}

float FontStash::getVertAlign(uint32_t flags, const Font* font, float lineHeight) {
    // The result is what to add to y to reach the baseline. AlignBaseline wins over the other
    // flags, which are then tested in the order below.
    if (font == nullptr || (flags & AlignBaseline) != 0) return 0.0f;
    const float a = font->ascender, d = font->descender, l = effectiveLineHeight(font, lineHeight);
    // Half the extra line space goes above the ascender. With ascender 12, descender -4 and line
    // height 20, the baseline is 14 below y; for AlignBottom the same numbers give -6.
    if (flags & AlignTop) return (d - a + l) * 0.5f + a;
    if (flags & AlignAscender) return a;
    if (flags & AlignMiddle) return (a + d) * 0.5f;
    if (flags & AlignDescender) return d;
    if (flags & AlignBottom) return (a - d - l) * 0.5f + d;
    return 0.0f;
}

float FontStash::getVertAlign(const TextPaintConfig& c) {
    return getVertAlign(c.flags, c.font.get(), c.lineHeight);
}

void FontStash::vertLineBounds(const TextPaintConfig& c, float y, float& top, float& bottom) {
    top = y + getVertAlign(c) - c.font->ascender;
    // The height is the font's own line height; the config's multiplier affects only top, through
    // the alignment.
    bottom = top + c.font->lineHeight;
}

// ---- Row walk ----------------------------------------------------------------------------

void FontStash::makeGlyphRow(GlyphRow& row, const TextPaintConfig& config, float x, std::string_view text) {
    ByteIndexRange range;
    makeGlyphRow(row, config, x, text, {}, range);
}

void FontStash::makeGlyphRow(GlyphRow& row, const TextPaintConfig& config, float x, std::string_view text,
                             std::span<int> byteToGlyph, ByteIndexRange& range) {
    range = {};
    // Set before the early return, so empty text ends where it starts. Glyphs already in the row
    // are kept and new ones are appended.
    row.endX = x;
    if (text.empty()) return;
    if (needsShaping(text)) {
        const ShapedLine& line = shapedLine(config, text);
        // The byte map needs one entry per byte plus one for the end. A smaller span is passed on
        // as empty, which turns mapping off.
        appendShapedRow(row, config, x, line,
                        byteToGlyph.size() > text.size() ? byteToGlyph.first(text.size() + 1) : std::span<int>());
        if (!line.clusters.empty()) range = {0, line.length};
        return;
    }
    const WalkSetup w(config, x);
    const bool mapping = byteToGlyph.size() > text.size();
    const qk::RectT<float>& clip = config.clipRect;
    float pen = x;
    GlyphHandle previous = kInvalidGlyph;
    int mappedTo = 0; // bytes before this offset are mapped
    text_walk::Utf8Cursor cursor{text};
    while (!cursor.done()) {
        const uint32_t cp = cursor.next();
        const GlyphHandle h = lookup(w.font, cp);
        if (w.skipped(h, pen, previous)) {
            // Skipped characters extend the range only once some glyph has been added.
            if (range.last >= 0) range.last = cursor.pos;
            continue;
        }
        const float gx = w.glyphX(pen, previous, h, config.letterSpacing);
        // The ascender serves as a margin for glyphs that reach outside their advance. Stopping
        // here leaves endX at the pen reached so far, not at the end of the whole text.
        if (w.cull && gx > clip.x + clip.w + w.ascender) break;
        // The advance is left unrounded because the whole pen is snapped at the end of the loop
        // body; rounding both would change the positions.
        const float next = w.nextPen(cp, gx, h, config.wordSpacing, false, previous);
        if (!w.cull || next >= clip.x - w.ascender) {
            // Whitespace still takes an entry, with an invalid handle, so indices and positions
            // cover it although it has nothing to draw.
            const bool blank = w.face->glyphCache.glyphs[h].isWhitespace;
            row.glyphs.push_back({snapIf(w.snapGlyphs, gx), blank ? kInvalidGlyph : h});
            range.last = cursor.pos;
            if (range.first < 0) range.first = 0;
            if (mapping) {
                const int index = int(row.glyphs.size() - 1);
                // Starts at the first unmapped byte, so bytes of characters skipped or culled
                // before this glyph map to it as well. If a 3-byte character is skipped and a
                // one-byte letter follows, all four bytes get the letter's index.
                for (; mappedTo < cursor.pos; ++mappedTo)
                    byteToGlyph[size_t(mappedTo)] = index;
            }
        }
        pen = snapIf(w.snapAdvances, next);
    }
    row.endX = pen;
    if (mapping) {
        // Indices count from the start of the row, also when this call appended to it.
        const int count = int(row.glyphs.size());
        // Bytes after the last added glyph map to that glyph, or to 0 when the row is empty. The
        // final entry is the glyph count, one past the last index.
        for (; mappedTo < int(text.size()); ++mappedTo)
            byteToGlyph[size_t(mappedTo)] = std::max(count - 1, 0);
        byteToGlyph[text.size()] = count;
    }
    w.font->syncGlyphs();
}

// ---- Measurement -----------------------------------------------------------------------

float FontStash::textWidth(const TextPaintConfig& config, std::string_view text) {
    // Only the advance is used, and alignment does not change it.
    qk::RectT<float> unused;
    return textBounds(config, {0.0f, 0.0f}, text, unused);
}

float FontStash::textBounds(const TextPaintConfig& config, qk::Vec2T<float> pos, std::string_view text,
                            qk::RectT<float>& out) {
    // Returns without writing out, so the caller's rectangle keeps its old contents.
    if (text.empty()) return 0.0f;
    const Font* font = config.font.get();
    const float top = pos.y + getVertAlign(config) - font->ascender;
    if (needsShaping(text)) {
        const float advance = shapedLine(config, text).width;
        // AlignRight takes precedence if AlignCenter is set too.
        const float shift = (config.flags & AlignRight)    ? advance
                            : (config.flags & AlignCenter) ? advance * 0.5f
                                                           : 0.0f;
        out = {pos.x - shift, top, advance, font->lineHeight};
        return advance;
    }
    if (config.ligatures != 0) {
        GlyphRow row;
        makeGlyphRowLigated(row, config, pos.x, text, {}, {});
        const float advance = row.endX - pos.x;
        out = {pos.x, top, advance, font->lineHeight};
        return advance;
    }
    const WalkSetup w(config, pos.x);
    // Both edges start at the origin, so the box always includes it, and text of only whitespace
    // gives zero width.
    float pen = pos.x, least = pos.x, greatest = pos.x;
    GlyphHandle previous = kInvalidGlyph;
    text_walk::Utf8Cursor cursor{text};
    while (!cursor.done()) {
        const uint32_t cp = cursor.next();
        const GlyphHandle h = lookup(w.font, cp);
        if (w.skipped(h, pen, previous)) continue;
        const float gx = w.glyphX(pen, previous, h, config.letterSpacing);
        // Each advance is rounded on its own here; the pen is not rounded again.
        const float next = w.nextPen(cp, gx, h, config.wordSpacing, w.snapAdvances, previous);
        // Whitespace moves the pen but does not widen the box: trailing spaces count in the
        // returned advance and not in out.
        if (!w.face->glyphCache.glyphs[h].isWhitespace) {
            least = std::min(least, gx);
            greatest = std::max(greatest, next);
        }
        pen = next;
    }
    const float advance = pen - pos.x;
    // The shift uses the full advance, so trailing spaces also move centred and right-aligned
    // text.
    const float shift = (config.flags & AlignRight)    ? advance
                        : (config.flags & AlignCenter) ? advance * 0.5f
                                                       : 0.0f;
    out = {least - shift, top, greatest - least, font->lineHeight};
    return advance;
}

int FontStash::textBounds(const TextPaintConfig& config, qk::Vec2T<float> pos, std::string_view text,
                          qk::RectT<int>& out) {
    qk::RectT<float> r;
    const float advance = textBounds(config, pos, text, r);
    if (!text.empty()) {
        // Rounds the edges and subtracts, rather than rounding the size. With x 0.4 and width 1.2
        // the edges become 0 and 2, so the width is 2, where rounding it alone would give 1.
        const int x = int(roundHalfAway(r.x)), y = int(roundHalfAway(r.y));
        out = {x, y, int(roundHalfAway(r.x + r.w)) - x, int(roundHalfAway(r.y + r.h)) - y};
    }
    return int(roundHalfAway(advance));
}

int FontStash::textBounds(const TextPaintConfig& config, std::string_view text, qk::RectT<int>& out) {
    return textBounds(config, {0.0f, 0.0f}, text, out);
}

float FontStash::textBounds(const TextPaintConfig& config, std::string_view text, qk::RectT<float>& out) {
    return textBounds(config, {0.0f, 0.0f}, text, out);
}

float FontStash::textWidthUnscaled(const TextPaintConfig& config, std::string_view text, int* glyphCount) {
    int count = 0;
    float pen = 0.0f;
    if (needsShaping(text)) {
        const ShapedLine& line = shapedLine(config, text);
        count = int(line.glyphs.size());
        // Shaped widths are in pixels, so dividing by the scale brings them back to font units.
        pen = line.width / config.font->scale;
    } else if (!text.empty()) {
        Font* font = config.font.get();
        Face* face = font->face;
        const float scale = font->scale;
        const bool kerning = (config.flags & NoKerning) == 0 && face->hasKerning;
        const bool space = face->resolveSpaceGlyph();
        // Letter spacing is given in pixels and must be divided by the scale before it joins
        // advances in font units. At scale 0.5, a spacing of 1 pixel is 2 units.
        const float tab = config.tabSize > 0 && space
                              ? (face->spaceAdvance + config.letterSpacing / scale) * float(config.tabSize)
                              : 0.0f;
        GlyphHandle previous = kInvalidGlyph;
        text_walk::Utf8Cursor cursor{text};
        while (!cursor.done()) {
            const uint32_t cp = cursor.next();
            // Line breaks have no width here, are not counted, and stop kerning across them.
            const GlyphHandle h = cp == '\n' || cp == '\r' ? kInvalidGlyph : lookup(font, cp);
            if (h == kInvalidGlyph) {
                previous = kInvalidGlyph;
                continue;
            }
            ++count;
            if (previous != kInvalidGlyph) {
                pen += config.letterSpacing / scale;
                if (kerning) pen += float(kern(face, previous, h));
            }
            if (cp == '\t' && tab > 0.0f) {
                // The same stop rule as tabStop, measured from 0, with the one-pixel allowance
                // written as 1 / scale units.
                pen = tab * std::trunc((pen + 1.0f / scale) / tab) + tab;
            } else {
                pen += float(face->glyphCache.glyphs[h].advance);
            }
            previous = h;
        }
    }
    // Written for empty text too, as 0. Whitespace glyphs are included in the count.
    if (glyphCount != nullptr) *glyphCount = count;
    return pen;
}

} // namespace zr
