#include "zr/text/style_edit.h"

#include "qk/string/grapheme.h"
#include "qk/string/utf8.h"
#include "zr/graphics/font/text_bidi.h"

#include <algorithm>

namespace zr {

// The arrows move the caret on the screen: from each place in a display
// line to the place drawn next to it on the left or right, whatever the
// direction of the text between. A place between characters of two
// directions is drawn where text of the paragraph's direction would go on
// (the "strong" caret): after the character before it when that one runs
// the paragraph's way, else before the character after it.

namespace {

// One character (grapheme cluster, tab or embedded content) of a display line.
struct Piece {
    int32_t start = 0, end = 0;
    uint8_t level = 0;
    bool rightToLeft() const { return (level & 1) != 0; }
};

// A place of the caret: its offset and where it is drawn, as a slot between
// the line's pieces in display order (0 the left end).
struct Stop {
    int32_t ofs = 0;
    int32_t slot = 0;
};

struct LineStops {
    size_t first = 0, end = 0; // the line's fragments
    int32_t start = 0, stop = 0;
    uint8_t baseLevel = 0;
    std::vector<Piece> pieces; // in the text's order
    std::vector<int> order;    // pieces from left to right
    std::vector<Stop> stops;   // from left to right, one a place

    int find(int ofs) const {
        for (size_t s = 0; s < stops.size(); ++s)
            if (stops[s].ofs == ofs) return int(s);
        return -1;
    }
    // The next stop drawn elsewhere than stop s (places drawn at one spot
    // are passed together).
    int stepFrom(int s, int direction) const {
        const int slot = stops[size_t(s)].slot;
        do
            s += direction;
        while (s >= 0 && s < int(stops.size()) && stops[size_t(s)].slot == slot);
        return s;
    }
    // The stop a step in `direction` reaches from `ofs`; from inside a
    // character (a caret placed by offset), the nearest stop at or beyond
    // that character's side.
    int step(int ofs, int direction) const {
        if (const int s = find(ofs); s >= 0) return stepFrom(s, direction);
        for (size_t v = 0; v < order.size(); ++v) {
            const Piece& p = pieces[size_t(order[v])];
            if (p.start >= ofs || ofs >= p.end) continue;
            const int side = int(v) + (direction > 0 ? 1 : 0);
            int s = direction > 0 ? 0 : int(stops.size()) - 1;
            while (s >= 0 && s < int(stops.size()) &&
                   (direction > 0 ? stops[size_t(s)].slot < side : stops[size_t(s)].slot > side))
                s += direction;
            return s;
        }
        return direction;
    }
};

std::vector<uint8_t> scratchLevels;
std::vector<uint8_t> pieceLevels;

bool isBreak(const TextFragment& f) {
    return f.kind == FragmentKind::Break;
}

// The fragments drawn on the display line of fragment `index`.
void lineRange(const TextBlock& block, size_t index, size_t& first, size_t& end) {
    const std::vector<TextFragment>& frags = block.fragments;
    const uint16_t y = frags[index].lineY;
    first = index;
    while (first > 0 && frags[first - 1].lineY == y)
        --first;
    end = index + 1;
    while (end < frags.size() && frags[end].lineY == y)
        ++end;
}

// Characters of the line in the text's order, each with its level: white
// space at the line's end and the line break take the paragraph's, as the
// layout orders them.
void collectPieces(const TextBlock& block, LineStops& line, const std::vector<uint8_t>& levels) {
    const std::vector<TextFragment>& frags = block.fragments;
    size_t trailing = line.end;
    while (trailing > line.first && frags[trailing - 1].kind != FragmentKind::Text)
        --trailing;
    const std::string_view text = block.str.view();
    const auto levelAt = [&](size_t fragment, int32_t ofs) {
        if (fragment >= trailing || size_t(ofs) >= levels.size()) return line.baseLevel;
        return levels[size_t(ofs)];
    };
    line.pieces.clear();
    qk::grapheme::BoundaryScanner scanner;
    for (size_t i = line.first; i < line.end; ++i) {
        const TextFragment& f = frags[i];
        if (isBreak(f) || f.len == 0) continue;
        const int32_t end = int32_t(f.ofs + f.len);
        if (f.content != nullptr || f.kind == FragmentKind::Tab) {
            line.pieces.push_back({int32_t(f.ofs), end, levelAt(i, int32_t(f.ofs))});
            scanner = {};
            continue;
        }
        int pos = int(f.ofs);
        while (pos < end) {
            const int at = pos;
            const unsigned cp = qk::utf8::decodeNext(text.data(), &pos, end);
            const bool starts = scanner.startsCluster(cp == qk::utf8::kInvalid ? -1 : int32_t(cp));
            // A mark after punctuation begins a fragment of its own but
            // belongs to the character before it.
            if (starts || line.pieces.empty())
                line.pieces.push_back({at, pos, levelAt(i, at)});
            else
                line.pieces.back().end = pos;
        }
    }
}

// Each place's slot, then the places in the order they are drawn. The
// character before a place draws it when it runs the paragraph's way and
// stands no deeper in embedding than the one after (a number inside a
// right-to-left run inside a left-to-right line gives way at the run's
// end); the line's ends count as characters of the paragraph's level.
void placeStops(LineStops& line) {
    pieceLevels.clear();
    for (const Piece& p : line.pieces)
        pieceLevels.push_back(p.level);
    font::visualOrder(pieceLevels, line.order);
    const int n = int(line.pieces.size());
    static std::vector<int> slotOf;
    slotOf.assign(size_t(n), 0);
    for (int v = 0; v < n; ++v)
        slotOf[size_t(line.order[size_t(v)])] = v;
    const uint8_t base = line.baseLevel & 1;
    const bool paragraphRtl = base != 0;
    line.stops.clear();
    for (int k = 0; k <= n; ++k) {
        const Piece* before = k > 0 ? &line.pieces[size_t(k - 1)] : nullptr;
        const Piece* after = k < n ? &line.pieces[size_t(k)] : nullptr;
        const uint8_t levelBefore = before != nullptr ? before->level : base;
        const uint8_t levelAfter = after != nullptr ? after->level : base;
        const bool rtlBefore = (levelBefore & 1) != 0, rtlAfter = (levelAfter & 1) != 0;
        int slot = 0;
        if (rtlBefore == paragraphRtl && (rtlAfter != rtlBefore || levelBefore <= levelAfter)) {
            // The trailing side of the character before.
            if (before == nullptr) slot = paragraphRtl ? n : 0;
            else slot = slotOf[size_t(k - 1)] + (rtlBefore ? 0 : 1);
        } else {
            // The leading side of the character after.
            if (after == nullptr) slot = paragraphRtl ? 0 : n;
            else slot = slotOf[size_t(k)] + (rtlAfter ? 1 : 0);
        }
        line.stops.push_back({k < n ? line.pieces[size_t(k)].start : line.stop, slot});
    }
    std::stable_sort(line.stops.begin(), line.stops.end(),
                     [](const Stop& a, const Stop& b) { return a.slot < b.slot; });
}

int32_t lineStop(const TextBlock& block, size_t end) {
    const TextFragment& last = block.fragments[end - 1];
    return isBreak(last) ? int32_t(last.ofs) : int32_t(last.ofs + last.len);
}

// The stops of the display line of fragment `index`; false, with none
// made, for a block that runs wholly left to right.
bool buildLine(const TextBlock& block, size_t index, LineStops& line) {
    if (!font::resolveByteLevels(block.str.view(), scratchLevels, line.baseLevel)) return false;
    lineRange(block, index, line.first, line.end);
    line.start = int32_t(block.fragments[line.first].ofs);
    line.stop = std::max(line.start, lineStop(block, line.end));
    collectPieces(block, line, scratchLevels);
    placeStops(line);
    return true;
}

LineStops caretLine;

} // namespace

bool StyleEdit::textBlockRunsRightToLeft(const TextBlock& block) {
    uint8_t baseLevel = 0;
    font::resolveByteLevels(block.str.view(), scratchLevels, baseLevel);
    return baseLevel != 0;
}

bool StyleEdit::caretLineStops(const TextBlock& block, int fragment) {
    if (password || fragment < 0 || size_t(fragment) >= block.fragments.size()) return false;
    return buildLine(block, size_t(fragment), caretLine);
}

bool StyleEdit::caretPlaceOnLine(TextBlock* block, int ofs, bool lineEnd) {
    // A wrapped line's end is the next one's start: the caret stays on the
    // line it reached.
    caret.preferFirst = lineEnd;
    return caretPlace(block, ofs, false, false);
}

bool StyleEdit::caretMoveVisually(int direction) {
    TextBlock* block = caret.pos.block;
    TextFragment* f = caretGetFragment();
    if (block == nullptr || f == nullptr) return false;
    // Wholly left to right, the screen's order is the text's.
    if (!caretLineStops(*block, int(f - block->fragments.data()))) return caretMove(direction > 0, false);
    int s = caretLine.step(caret.pos.ofs, direction);
    if (s >= 0 && s < int(caretLine.stops.size())) {
        const int ofs = caretLine.stops[size_t(s)].ofs;
        return caretPlaceOnLine(block, ofs, ofs == caretLine.stop && ofs != caretLine.start);
    }
    // Off the line's end: within the paragraph on to its next or previous
    // display line, in at the far side; out of it to the next paragraph's
    // start or the previous one's end, as each paragraph is a layout of
    // its own.
    const bool forward = (direction > 0) == (caretLine.baseLevel == 0);
    const size_t index = forward ? caretLine.end : caretLine.first;
    if (forward ? index >= block->fragments.size() : index == 0) return caretMove(forward, false);
    if (!caretLineStops(*block, forward ? int(index) : int(index) - 1)) return false;
    // The two lines' ends are one offset: the first step goes past it.
    const int stops = int(caretLine.stops.size());
    s = std::clamp(caretLine.stepFrom(direction < 0 ? stops - 1 : 0, direction), 0, stops - 1);
    const int ofs = caretLine.stops[size_t(s)].ofs;
    return caretPlaceOnLine(block, ofs, ofs == caretLine.stop && ofs != caretLine.start);
}

bool StyleEdit::caretPlaceLineEnd(bool end) {
    TextBlock* block = caret.pos.block;
    TextFragment* f = caretGetFragment();
    if (block == nullptr || f == nullptr) return false;
    size_t first = 0, last = 0;
    lineRange(*block, size_t(f - block->fragments.data()), first, last);
    const int start = int(block->fragments[first].ofs);
    if (!end) return caretPlaceOnLine(block, start, false);
    return caretPlaceOnLine(block, std::max(start, int(lineStop(*block, last))), true);
}

bool StyleEdit::lineEndBeside(TextBlock& block, int index, int x, int& ofs) {
    size_t first = 0, end = 0;
    lineRange(block, size_t(index), first, end);
    float lineLeft = 1e30f, lineRight = -1e30f;
    for (size_t i = first; i < end; ++i) {
        TextFragment& f = block.fragments[i];
        lineLeft = std::min(lineLeft, f.x);
        lineRight = std::max(lineRight, f.x + textFragmentGetWidth(f, &block, font.get()));
    }
    const bool left = float(x) < lineLeft, right = float(x) >= lineRight;
    if ((!left && !right) || !caretLineStops(block, index) || caretLine.stops.empty()) return false;
    ofs = (left ? caretLine.stops.front() : caretLine.stops.back()).ofs;
    return true;
}

void StyleEdit::extentOf(TextBlock& block, int from, int to, float& left, float& right) {
    static std::vector<ShapedLine::Span> spans;
    left = 1e30f;
    right = -1e30f;
    for (int i = std::max(textBlockFindFragmentIndex(block, from, false), 0); i < int(block.fragments.size()); ++i) {
        TextFragment& f = block.fragments[size_t(i)];
        if (int(f.ofs) >= to) break;
        const float width = textFragmentGetWidth(f, &block, font.get());
        if (f.content != nullptr || f.kind != FragmentKind::Text) {
            spans.assign(1, {0.0f, width});
        } else {
            textFragmentSpans(f, &block, font.get(), std::max(from, int(f.ofs)), std::min(to, int(f.ofs + f.len)), spans);
        }
        for (const ShapedLine::Span& span : spans) {
            left = std::min(left, f.x + span.left);
            right = std::max(right, f.x + span.right);
        }
    }
    if (left > right) left = right = 0.0f;
}

bool StyleEdit::caretStrongX(TextBlock& block, TextFragment& f, float& x) {
    if (!caretLineStops(block, int(&f - block.fragments.data()))) return false;
    const int s = caretLine.find(caret.pos.ofs);
    if (s < 0) return false;
    const Stop& stop = caretLine.stops[size_t(s)];
    if (caretLine.order.empty()) {
        x = block.fragments[caretLine.first].x;
        return true;
    }
    // The slot's side as drawn: a fragment shaped on its own may run the
    // other way inside, where its own caret places would mislead.
    const bool rightEnd = stop.slot >= int(caretLine.order.size());
    const Piece& p = caretLine.pieces[size_t(caretLine.order[size_t(rightEnd ? stop.slot - 1 : stop.slot)])];
    float left = 0.0f, right = 0.0f;
    extentOf(block, p.start, p.end, left, right);
    x = rightEnd ? right : left;
    return true;
}

} // namespace zr
