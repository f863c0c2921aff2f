/*
 * Breaks text into rows around a width limit and measures caret places along a line. Row breaking
 * goes through the code points once, keeping in OpenRow the row being filled and its last break
 * opportunity, and writes a row when a line break or an overflowing character turns up. Caret
 * measuring uses the shaped line when the text needs shaping and otherwise walks the code points
 * itself. Only that second walk applies pixel snapping, so its sums can differ from row widths.
 */
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/text_walk.h"

#include "qk/string/grapheme.h"
#include "qk/string/utf8.h"

#include <cmath>

namespace zr {

using text_walk::kern;
using text_walk::lookup;
using text_walk::snapIf;

namespace {

// Wide characters allow a break before themselves without a space; Char ones form words that break
// at spaces or, when too long for a row, inside.
enum class CharType { Space, LineBreak, Wide, Char };

CharType classify(uint32_t cp, const char* after, const char* end) {
    switch (cp) {
    case 0x09:
    case 0x0B:
    case 0x0C:
    case 0x20:
    case 0xA0:
        return CharType::Space;
    case 0x0A:
    case 0x85:
        return CharType::LineBreak;
    case 0x0D:
        // A CR right before an LF counts as a space, so the pair ends one row and not two. The
        // bound test comes first because the text may end with the CR.
        return after < end && *after == '\n' ? CharType::Space : CharType::LineBreak;
    default:
        break;
    }
    const bool wide = (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x3000 && cp <= 0x30FF) ||
                      (cp >= 0x3130 && cp <= 0x318F) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
                      (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xFF00 && cp <= 0xFFEF);
    return wide ? CharType::Wide : CharType::Char;
}

// The row being filled and its last break opportunity.
struct OpenRow {
    bool open = false;
    const char* start = nullptr;
    // Once the row is open, spaces leave this alone while they still add to width, so trailing
    // spaces fall outside start..end.
    const char* end = nullptr;
    float startPen = 0, width = 0, minX = 0, maxX = 0;
    const char* wordStart = nullptr;
    float wordPen = 0, wordMinX = 0;
    // Equal to start while the row has no break opportunity, which is what the overflow step
    // tests.
    const char* breakPoint = nullptr;
    float breakWidth = 0, breakMaxX = 0;

    void begin(const char* at, const char* after, float pen, float minXValue, float nextX) {
        open = true;
        start = wordStart = breakPoint = at;
        end = after;
        startPen = wordPen = pen;
        minX = wordMinX = minXValue;
        width = maxX = nextX - pen;
        breakWidth = breakMaxX = 0;
    }
};

} // namespace

int FontStash::textBreakLines(const TextPaintConfig& config, std::string_view text, float breakRowWidth,
                              TextBreakRow* rows, int maxRows) {
    if (maxRows <= 0 || text.empty()) return 0;
    Font* font = config.font.get();
    Face* face = font->face;
    const float scale = font->scale;
    const bool kerning = (config.flags & (NoKerning | NoBreakKerning)) == 0 && face->hasKerning;
    const bool space = face->resolveSpaceGlyph();
    // One tab stop is tabSize spaces with their letter spacing: a space of 5, spacing 1 and
    // tabSize 4 give 24. At 0 a tab advances by its own glyph.
    const float tab = config.tabSize > 0 && space
                          ? (face->spaceAdvance * scale + config.letterSpacing) * config.tabSize
                          : 0.0f;
    const char* const end = text.data() + text.size();
    int count = 0;
    OpenRow row;
    // Runs on over the whole text and is not reset per row; row widths are differences from
    // startPen.
    float pen = 0.0f;
    CharType previousType = CharType::Space;
    GlyphHandle previousGlyph = kInvalidGlyph;
    text_walk::Utf8Cursor cursor{text};
    // Rows break only where a character starts, never inside one.
    qk::grapheme::BoundaryScanner clusters;
    const char* clusterStart = text.data();
    float clusterPen = 0.0f, clusterX0 = 0.0f;
    while (!cursor.done()) {
        const char* here = text.data() + cursor.pos;
        const uint32_t cp = cursor.next();
        const char* after = text.data() + cursor.pos;
        // The scanner sees every code point read, even those skipped below, since a cluster border
        // depends on what came before it.
        const bool breakable = clusters.startsCluster(cp == qk::utf8::kInvalid ? -1 : int32_t(cp));
        const CharType type = classify(cp, after, end);
        if (cp == '\r' && type == CharType::Space) { // the CR of a CRLF pair
            previousType = CharType::Space;
            continue;
        }
        const GlyphHandle h = lookup(font, cp);
        if (h == kInvalidGlyph) continue;
        float x0 = pen;
        if (previousGlyph != kInvalidGlyph)
            x0 += config.letterSpacing + (kerning ? float(kern(face, previousGlyph, h)) * scale : 0.0f);
        // A tab goes to the next stop counted from the text's start: with stops of 40, x0 at 50
        // gives trunc(51 / 40) * 40 + 40 = 80. The added 1 sends a pen just short of a stop, such
        // as 39.5, on to 80 as well.
        const float nextX = cp == '\t' && tab > 0.0f ? tab * std::trunc((x0 + 1.0f) / tab) + tab
                                                     : x0 + float(face->glyphCache.glyphs[h].advance) * scale;
        const bool isChar = type == CharType::Char || type == CharType::Wide;
        // Kept from the cluster's first code point, so that an overflow in the middle of a cluster
        // cuts before the whole of it.
        if (breakable) {
            clusterStart = here;
            clusterPen = pen;
            clusterX0 = x0;
        }
        if (type == CharType::LineBreak) {
            // With no row open this is an empty line: start and end coincide and the width is 0.
            // The third value is where the following row's text starts.
            rows[count++] = {
                row.open ? row.start : here, row.open ? row.end : here,  after,
                row.open ? row.width : 0.0f, row.open ? row.minX : 0.0f, row.open ? row.maxX : 0.0f};
            if (count == maxRows) return count;
            row = OpenRow();
        } else if (!row.open) {
            // With trimming on, leading spaces move the pen but open no row, so startPen lies
            // after them.
            if (isChar || (config.flags & TrimLeadingSpace) == 0)
                row.begin(here, after, pen, x0 - pen, nextX);
        } else {
            const float nextWidth = nextX - row.startPen;
            if (breakable && ((type == CharType::Space && previousType != CharType::Space &&
                               previousType != CharType::LineBreak) ||
                              type == CharType::Wide)) {
                // A break here ends the row before this character, so the row
                // keeps the width it has so far (wide characters included).
                row.breakPoint = here;
                row.breakWidth = row.width;
                row.breakMaxX = row.maxX;
            }
            row.width = nextWidth;
            // At spaces the break point and the word start differ: the row ends before the spaces
            // and the next one starts after them. For a wide character both are here.
            if (breakable && ((isChar && previousType == CharType::Space) || type == CharType::Wide)) {
                row.wordStart = here;
                row.wordPen = pen;
                row.wordMinX = x0 - row.startPen;
            }
            if (isChar) {
                row.end = after;
                row.maxX = nextWidth;
            }
            // A word longer than the row is cut where the character that
            // overflows starts; one character wider than the row stays whole.
            if (isChar && nextWidth > breakRowWidth && (clusterStart > row.start || row.breakPoint != row.start)) {
                if (row.breakPoint == row.start) {
                    rows[count++] = {row.start, clusterStart, clusterStart, clusterPen - row.startPen, row.minX, nextWidth};
                    row.start = clusterStart;
                    row.startPen = clusterPen;
                    row.minX = clusterX0 - clusterPen;
                } else {
                    // Take "ab cd" with advances of 10 and a limit of 45: at d the width would be
                    // 50, so the row "ab" is written with breakWidth 20, and the next one starts
                    // at c with startPen 30 and width 50 - 30 = 20.
                    rows[count++] = {row.start,      row.breakPoint, row.wordStart,
                                     row.breakWidth, row.minX,       row.breakMaxX};
                    row.start = row.wordStart;
                    row.startPen = row.wordPen;
                    row.minX = row.wordMinX;
                }
                if (count == maxRows) return count;
                row.end = after;
                row.width = row.maxX = nextX - row.startPen;
                row.breakPoint = row.wordStart = row.start;
                row.breakWidth = row.breakMaxX = 0.0f;
                row.wordPen = row.startPen;
                row.wordMinX = row.minX;
            }
        }
        pen = nextX;
        previousType = type;
        previousGlyph = h;
    }
    if (row.open && count > 0) return count;
    rows[count++] = {
        row.open ? row.start : nullptr, row.open ? row.end : nullptr, end, row.width, row.minX, row.maxX};
    return count;
}

// Fills one place per byte and one for the end, so a full answer needs text.size() + 1 entries;
// with fewer, the surplus writes land in the last entry.
float FontStash::textCharPositions(const TextPaintConfig& config, std::string_view text,
                                   std::span<float> positions) {
    if (positions.empty()) return 0.0f;
    if (text.empty()) {
        positions[0] = 0.0f;
        return 0.0f;
    }
    if (needsShaping(text)) {
        // Each character's bytes take the caret place before it, which for
        // right-to-left text is its right edge.
        const ShapedLine& line = shapedLine(config, text);
        const size_t last = positions.size() - 1;
        int start = 0;
        for (int b = 0; b <= line.length; ++b) {
            // Continuation bytes start with the bits 10 and keep start at their character: for C3
            // A9 at the front of the text both bytes get caretX(0). The length test comes first so
            // that the end is not read as a byte.
            if (b == line.length || (uint8_t(text[size_t(b)]) & 0xC0) != 0x80) start = b;
            positions[std::min(size_t(b), last)] = line.caretX(start);
        }
        return line.width;
    }
    Font* font = config.font.get();
    Face* face = font->face;
    const float scale = font->scale;
    const bool kerning = (config.flags & NoKerning) == 0 && face->hasKerning;
    const bool snapAdvances = config.pixelSnap == PixelSnapAdvances;
    const bool snapGlyphs = config.pixelSnap == PixelSnapGlyphs;
    const bool space = face->resolveSpaceGlyph();
    const bool substitute = (config.flags & MissingAsSpace) != 0 && space;
    const float spaceWidth = snapIf(snapAdvances, face->spaceAdvance * scale);
    const float tab = config.tabSize > 0 && space
                          ? (face->spaceAdvance * scale + config.letterSpacing) * config.tabSize
                          : 0.0f;
    const size_t last = positions.size() - 1;
    float pen = 0.0f;
    GlyphHandle previous = kInvalidGlyph;
    text_walk::Utf8Cursor cursor{text};
    int charEnd = 0;
    while (!cursor.done()) {
        const int start = cursor.pos;
        const uint32_t cp = cursor.next();
        charEnd = cursor.pos;
        // Glyph snapping rounds only the stored mark; the pen keeps its fraction, so rounding
        // errors do not add up.
        const float mark = snapIf(snapGlyphs, pen);
        for (int b = start; b < charEnd; ++b)
            positions[std::min(size_t(b), last)] = mark;
        const GlyphHandle h = lookup(font, cp);
        const float advance = h == kInvalidGlyph ? 0.0f : float(face->glyphCache.glyphs[h].advance) * scale;
        // Under MissingAsSpace a glyph narrower than half a pixel counts as missing too and takes
        // the width of a space.
        if (h == kInvalidGlyph || (substitute && snapIf(snapAdvances, advance) < 0.5f)) {
            if (substitute) pen += spaceWidth;
            // Cleared so that neither kerning nor letter spacing is added across the gap.
            previous = kInvalidGlyph;
            continue;
        }
        float x = pen;
        // Spacing and kerning are rounded as one sum: 0.3 and 0.3 give 1, where rounding them
        // apart would give 0.
        if (previous != kInvalidGlyph)
            x += snapIf(snapAdvances,
                        config.letterSpacing + (kerning ? float(kern(face, previous, h)) * scale : 0.0f));
        if (cp == '\t' && tab > 0.0f) {
            pen = tab + tab * std::trunc((x + 1.0f) / tab);
            previous = kInvalidGlyph;
        } else {
            pen = x + snapIf(snapAdvances, advance);
            previous = h;
        }
    }
    positions[std::min(size_t(charEnd), last)] = snapIf(snapGlyphs, pen);
    return pen;
}

} // namespace zr
