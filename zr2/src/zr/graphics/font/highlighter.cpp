/*
 * Keeps a list of text ranges and fills rectangles behind the parts that fall in the row being
 * painted. Nothing here sorts, so callers must supply ranges in ascending order: findStartIndex
 * searches by halving, and painting stops at the first range beyond the row. The caller's
 * rangeIndex carries progress from row to row. The overload taking a GlyphRow only maps byte
 * offsets to x positions and leaves the drawing to the other.
 */
#include "zr/graphics/font/highlighter.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>

namespace zr {

void Highlighter::setRanges(std::span<const TextRange> list) {
    ranges.assign(list.begin(), list.end());
}

void Highlighter::appendRanges(std::span<const TextRange> list) {
    if (list.empty()) return;
    size_t from = 0;
    // Only ranges that touch exactly are joined: 0-5 followed by 5-9 becomes 0-9.
    if (!ranges.empty() && ranges.back().end() == list.front().start()) {
        ranges.back().setEnd(list.front().end());
        from = 1;
    }
    ranges.insert(ranges.end(), list.begin() + long(from), list.end());
}

void Highlighter::prependRanges(std::span<const TextRange> list) {
    if (list.empty()) return;
    size_t count = list.size();
    if (!ranges.empty() && list.back().end() == ranges.front().start()) {
        ranges.front().setStart(list.back().start());
        --count;
    }
    ranges.insert(ranges.begin(), list.begin(), list.begin() + long(count));
}

// Compacts in place, needing starts in ascending order from index from on; earlier entries are
// neither changed nor merged with. 0-4, 3-6, 6-8, 10-12 becomes 0-8, 10-12.
void Highlighter::mergeOverlaps(std::vector<TextRange>& list, size_t from) {
    if (list.size() < 2 || from >= list.size()) return;
    size_t write = from;
    for (size_t i = from + 1; i < list.size(); ++i) {
        TextRange& current = list[write];
        if (list[i].start() > current.end()) {
            list[++write] = list[i];
        } else if (list[i].end() > current.end()) {
            current.setEnd(list[i].end());
        }
    }
    list.resize(write + 1);
}

// A range ending exactly at offset still counts. With 0-3 and 5-8, offset 3 gives 0, 4 gives 1 and
// 9 gives 2, the list size.
int Highlighter::findStartIndex(int offset) const {
    const auto it = std::partition_point(ranges.begin(), ranges.end(),
                                         [offset](const TextRange& r) { return r.end() < offset; });
    return int(it - ranges.begin());
}

void Highlighter::paintBackground(int& rangeIndex, FontStash::ByteIndexRange mapBase,
                                  FontStash::ByteIndexRange visible, const GlyphRow& row,
                                  std::span<const int> byteToGlyph, qk::Vec2T<int> pos, int height,
                                  DrawList* drawList) const {
    if (byteToGlyph.empty()) return;
    auto xAt = [&](int offset) {
        const int index = std::clamp(offset - mapBase.first, 0, int(byteToGlyph.size()) - 1);
        const int glyph = byteToGlyph[size_t(index)];
        return glyph >= 0 && size_t(glyph) < row.glyphs.size() ? row.glyphs[size_t(glyph)].x : row.endX;
    };
    paintBackground(
        rangeIndex, visible,
        [&](int from, int to, std::vector<ShapedLine::Span>& out) {
            out.clear();
            out.push_back({xAt(from), xAt(to)});
        },
        pos, height, drawList);
}

void Highlighter::paintBackground(int& rangeIndex, FontStash::ByteIndexRange visible, const SpansOf& spansOf,
                                  qk::Vec2T<int> pos, int height, DrawList* drawList) const {
    if (style.background.value == 0 && underlineImage.empty()) return;
    const bool patterned = !underlineImage.empty();
    ImagePatternHandle pattern{};
    if (patterned) {
        const qk::Vec2T<int> size = underlineImage.size();
        pattern = drawList->createImagePattern(float(size.x) * 0.5f, float(size.y) * 0.5f, float(size.x),
                                               float(size.y), 0.0f, underlineImage.getImageRep()->texture);
    }
    // One buffer shared by all highlighters to reuse its capacity, so painting must stay on one
    // thread and spansOf must clear old spans itself.
    static std::vector<ShapedLine::Span> spans;
    for (; rangeIndex < int(ranges.size()); ++rangeIndex) {
        const TextRange& r = ranges[size_t(rangeIndex)];
        if (r.start() >= visible.last) return;
        if (r.end() > visible.first) {
            const int from = std::max(r.start(), visible.first), to = std::min(r.end(), visible.last);
            if (from >= to) return;
            spansOf(from, to, spans);
            const qk::Color color = r.alternate() ? alternateStyle.background : style.background;
            for (const ShapedLine::Span& span : spans) {
                // Rounds both edges instead of the width, so neighbours meet without a gap:
                // 10.4-20.6 and 20.6-30.2 become 10-21 and 21-30.
                const int x0 = int(roundHalfAway(span.left)), x1 = int(roundHalfAway(span.right));
                const qk::RectT<int> rect{pos.x + x0, pos.y, std::max(x1 - x0, 0), height};
                if ((color.value >> 24) != 0) {
                    drawList->beginPath();
                    drawList->rect(rect);
                    drawList->fillPath(color, 0);
                }
                if (patterned) {
                    drawList->beginPath();
                    drawList->rect({rect.x, pos.y + height, rect.w, height / 5});
                    drawList->fillPath(pattern, qk::Color(0xFF0000FFu), 0);
                }
            }
        }
        // Returns without advancing the index. Range 5-30 paints 5-20 in row 0-20, then 20-30 in
        // row 20-40.
        if (r.end() > visible.last) return; // continues on the next row
    }
}

void Highlighter::resetFonts() {
    font.reset();
    alternateFont.reset();
}

} // namespace zr
