/*
 * Fills glyph rows with HarfBuzz shaping. makeGlyphRowShaped shapes a whole run, taking it from
 * ShapedGlyphCache when it can; makeGlyphRowLigated uses it for the font's ligatures and fills the
 * stretches between them through makeGlyphRow; drawTextShaped sends a shaped run to a draw list. A
 * caller who wants to know which glyph each byte belongs to passes a map one element longer than
 * the text, whose last element receives the glyph count. Static scratch vectors and shared caches
 * tie this code to one thread.
 */
#include "qk/string/utf8.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/hex_box.h"
#include "zr/graphics/font/line_shaper.h"
#include "zr/graphics/font/shaped_line_cache.h"
#include "zr/graphics/font/shaped_glyph_cache.h"
#include "zr/graphics/font/text_walk.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/style_sheet.h"

#include <algorithm>
#include <cstring>
#include <hb.h>

namespace zr {

using text_walk::snapIf;

namespace {

// The face slot whose font covers the run's first character.
uint32_t runSlot(FaceFreeType* face, std::string_view text) {
    int pos = 0;
    const uint32_t cp = qk::utf8::decodeNext(text.data(), &pos, int(text.size()));
    const GlyphIndex gi = face->renderer->getGlyphIndex(face, cp);
    // A missing glyph or a box falls back to slot 0. The run is shaped with this one slot, so
    // later characters do not influence the choice.
    return glyphIdOf(gi) != 0 && !font::hex_box::isBox(gi) ? glyphSlotOf(gi) : 0;
}

// Bytes [from, to) of the run map to one glyph.
void mapBytes(std::span<int> map, int from, int to, int glyph) {
    for (int b = std::max(from, 0); b < to && size_t(b) < map.size(); ++b)
        map[size_t(b)] = glyph;
}

} // namespace

void FontStash::makeGlyphRowShaped(GlyphRow& row, const TextPaintConfig& config, float x,
                                   std::string_view text, std::span<int> byteToGlyph) {
    row.glyphs.clear();
    row.endX = x;
    const int length = int(text.size());
    const bool mapping = byteToGlyph.size() == text.size() + 1;
    // Zeroed first so that the early returns below leave a defined map.
    if (mapping) std::fill(byteToGlyph.begin(), byteToGlyph.end(), 0);
    if (text.empty()) return;
    Font* font = config.font.get();
    auto* face = dynamic_cast<FaceFreeType*>(font->face);
    if (face == nullptr) return;
    const bool snap = config.pixelSnap != PixelSnapOff;
    const bool snapEnd = config.pixelSnap == PixelSnapAdvances;
    // Rounds the position on the line, not the one within the run: x 10.25 and runX 5.5 give 16 -
    // 10.25 = 5.75.
    auto place = [&](float runX) { return snap ? roundHalfAway(x + runX) - x : runX; };
    const bool features = config.fontFeatures != nullptr && config.fontFeatureCount > 0;
    ShapedGlyphCache& cache = ShapedGlyphCache::instance();
    // The cache key holds no features, so runs with features neither read nor fill it.
    if (!features) {
        const ShapedGlyphCache::Entry* hit = cache.find(font, text);
        // An entry stored without a map is passed over when one is wanted; the run is shaped again
        // and insert claims the same slot.
        if (hit != nullptr && (hit->byteMapValid || !mapping)) {
            for (size_t i = 0; i < hit->glyphCount; ++i)
                row.glyphs.push_back({place(hit->glyphs[i].x), hit->glyphs[i].glyph});
            row.endX = snapIf(snapEnd, x + hit->width);
            if (mapping) {
                for (size_t i = 0; i < hit->glyphCount; ++i) {
                    const int next = i + 1 < hit->glyphCount ? hit->glyphs[i + 1].byteOffset : length;
                    mapBytes(byteToGlyph, hit->glyphs[i].byteOffset, next, int(i));
                }
                if (hit->glyphCount > 0)
                    mapBytes(byteToGlyph, hit->glyphs[hit->glyphCount - 1].byteOffset, length,
                             hit->glyphCount - 1);
                byteToGlyph[text.size()] = hit->glyphCount;
            }
            return;
        }
    }
    const uint32_t slot = runSlot(face, text);
    hb_font_t* shaper = face->shaperFont(slot);
    if (shaper == nullptr) return;
    std::vector<hb_feature_t> hbFeatures;
    for (uint8_t i = 0; features && i < config.fontFeatureCount; ++i)
        hbFeatures.push_back({config.fontFeatures[i].tag, config.fontFeatures[i].value, 0, unsigned(-1)});
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), length, 0, length);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(shaper, buffer, hbFeatures.data(), unsigned(hbFeatures.size()));
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    // pen adds up in the shaper's whole units and is scaled only when read, so rounding does not
    // build up along the run.
    const double unit = face->slots[slot].shaperScale * double(font->scale);
    ShapedGlyphCache::Record records[ShapedGlyphCache::kMaxGlyphs];
    size_t recorded = 0;
    int64_t pen = 0;
    int previousOffset = 0;
    for (unsigned i = 0; i < count; ++i) {
        const hb_glyph_info_t& info = infos[i];
        const hb_glyph_position_t& p = positions[i];
        const float runX = float(double(pen + p.x_offset) * unit);
        // Moved before the checks below, so a skipped glyph still takes up its advance.
        pen += p.x_advance;
        // After shaping, codepoint holds a glyph id. It shares a GlyphIndex with the slot, so it
        // has to fit the low 16 bits.
        if (info.codepoint >= 0xFFFF) continue;
        const GlyphHandle h = font::shapedGlyphHandle(font, (GlyphIndex(slot) << 16) | info.codepoint);
        if (h == kInvalidGlyph) continue;
        const int d = std::clamp(int(info.cluster), 0, length);
        // Where a glyph's bytes end is known only from the next one's cluster, so mapping runs one
        // glyph behind. With clusters 0 and 3 in four bytes, bytes 0 to 2 map to glyph 0 here, and
        // byte 3 to glyph 1 after the loop.
        if (mapping && !row.glyphs.empty())
            mapBytes(byteToGlyph, previousOffset, std::min(d, length), int(row.glyphs.size() - 1));
        previousOffset = d;
        if (recorded < ShapedGlyphCache::kMaxGlyphs)
            records[recorded++] = {runX, h, uint8_t(std::min(d, 255))};
        row.glyphs.push_back({place(runX), h});
    }
    hb_buffer_destroy(buffer);
    if (mapping) {
        if (!row.glyphs.empty()) mapBytes(byteToGlyph, previousOffset, length, int(row.glyphs.size() - 1));
        byteToGlyph[text.size()] = int(row.glyphs.size());
    }
    const auto width = float(double(pen) * unit);
    row.endX = snapIf(snapEnd, x + width);
    // A longer row has had its records cut off at kMaxGlyphs and must not be stored.
    if (features || row.glyphs.size() > ShapedGlyphCache::kMaxGlyphs) return;
    if (ShapedGlyphCache::Entry* entry = cache.insert(font, text)) {
        entry->width = width;
        entry->glyphCount = uint8_t(recorded);
        entry->byteMapValid = mapping ? 1 : 0;
        std::copy(records, records + recorded, entry->glyphs);
    }
}

void FontStash::makeGlyphRowLigated(GlyphRow& row, const TextPaintConfig& config, float x,
                                    std::string_view text, std::span<int> byteToGlyph,
                                    std::span<const int> keepApart) {
    row.glyphs.clear();
    row.endX = x;
    ByteIndexRange unused;
    if (config.ligatures == 0 || text.empty() || needsShaping(text)) {
        makeGlyphRow(row, config, x, text, byteToGlyph, unused);
        return;
    }
    static std::vector<LigatureRange> ranges;
    ranges.clear();
    Face* face = config.font->face;
    // Text with emoji sequences or marks took the shaped line above: only
    // the font's own ligatures are left to splice in.
    if (config.ligatures == 2 && face->ligatureState == 2) face->findLigatureRanges(text, ranges);
    if (ranges.empty()) {
        makeGlyphRow(row, config, x, text, byteToGlyph, unused);
        return;
    }
    // Overlaps go to the range starting first, and on equal starts to the one found first, unless
    // keepApart rules it out.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });
    TextPaintConfig plain = config;
    plain.flags |= NoClip;
    const int length = int(text.size());
    const bool mapping = byteToGlyph.size() == text.size() + 1;
    GlyphRow scratch;
    static std::vector<int> scratchMap;
    float pen = x;
    int done = 0;
    auto appendPlain = [&](int from, int to) {
        std::span<int> map =
            mapping ? byteToGlyph.subspan(size_t(from), size_t(to - from) + 1) : std::span<int>();
        makeGlyphRow(row, plain, pen, text.substr(size_t(from), size_t(to - from)), map, unused);
        pen = row.endX;
    };
    for (const LigatureRange& range : ranges) {
        const int start = std::max(range.start, 0), end = std::min(range.end, length);
        // done is the end of the text already in the row; with done at 4, a range [2, 6) would
        // repeat bytes and is left out.
        if (end - start < 2 || start < done) continue;
        // Offsets at the range's edges do not split it: for [3, 6), 4 and 5 do, 3 and 6 do not.
        if (std::any_of(keepApart.begin(), keepApart.end(), [&](int k) { return k > start && k < end; }))
            continue;
        if (done < start) appendPlain(done, start);
        scratchMap.assign(mapping ? size_t(end - start) + 1 : 0, 0);
        makeGlyphRowShaped(scratch, config, pen, text.substr(size_t(start), size_t(end - start)), scratchMap);
        // Shaping can give nothing, for instance without a shaper font; the text then goes in
        // unligated.
        if (scratch.glyphs.empty()) {
            appendPlain(start, end);
        } else {
            const int before = int(row.glyphs.size());
            for (const PositionedGlyph& g : scratch.glyphs)
                row.glyphs.push_back({g.x + pen, g.glyph});
            // Shaped indexes count from 0 within the range: after 5 glyphs, index 0 becomes 5.
            if (mapping)
                for (int b = start; b < end; ++b)
                    byteToGlyph[size_t(b)] = scratchMap[size_t(b - start)] + before;
            pen = scratch.endX;
        }
        done = end;
    }
    if (done < length)
        appendPlain(done, length);
    else if (mapping)
        byteToGlyph[text.size()] = int(row.glyphs.size());
    row.endX = pen;
}

void FontStash::drawTextShaped(DrawList* drawList, const TextPaintConfig& config, qk::Vec2T<float> pos,
                               std::string_view text) {
    Font* font = config.font.get();
    const float baseline = pos.y + getVertAlign(config);
    const qk::RectT<float>& clip = config.clipRect;
    // Tests height only, leaving one line height of room on either side of the baseline.
    if (clip.y > baseline + font->lineHeight || baseline - font->lineHeight > clip.y + clip.h) return;
    GlyphRow row;
    row.glyphs.reserve(text.size());
    // Positions come back relative to pos.x, snapped for that origin, so the draw call has to be
    // given the same x.
    makeGlyphRowShaped(row, config, pos.x, text, {});
    if (!row.glyphs.empty())
        drawList->text(pos.x, baseline, font, row.glyphs.data(), unsigned(row.glyphs.size()), config.color);
}

void FontStash::clearShapedGlyphCache() {
    // Both caches store glyph handles, so they are emptied together.
    ShapedGlyphCache::instance().clear();
    ShapedLineCache::instance().clear();
}

} // namespace zr
