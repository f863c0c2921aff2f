/*
 * Turns a byte range of the text into a list of style changes, each holding from its start offset
 * until the next entry. generateStyleChanges lays down a bottom list from format runs, syntax
 * ranges or the plain base style, then merges the highlighter layers over it one after another.
 * Bold and italic fonts for format runs are looked up on first use and kept in formatFonts. The
 * setters at the end change the highlighters' ranges or switch and ask for a redraw.
 */
#include "zr/graphics/font/font_manager.h"
#include "zr/text/zr_text_area.h"

#include <algorithm>

namespace zr {

namespace {

constexpr uint32_t kLineBits = 0xF;
// Bit 0 is in kLineBits but not here: a layer with just that bit still replaces the decoration
// below it, while makeFormattingStyle sees no line in it to keep.
constexpr uint32_t kDrawnLines = 0xE;

// A layer's style over the one below it: what the layer leaves unset shows
// through.
StyleChange combine(const SyntaxStyle& layer, Font* layerFont, const StyleChange& under) {
    StyleChange out = under;
    if (layerFont != nullptr) out.font = layerFont;
    if (layer.color.value != 0) out.color = layer.color;
    if ((layer.decoration.flags & kLineBits) != 0) out.decoration = layer.decoration;
    return out;
}

// Keeps one entry per offset, the latest one winning. Only the last entry is compared, so callers
// must add in ascending order of start.
void addChange(std::vector<StyleChange>& out, const StyleChange& change) {
    if (!out.empty() && out.back().start == change.start) out.back() = change;
    else out.push_back(change);
}

// A decoration alone does not count, so generateStyleChanges passes over a layer that has nothing
// else.
bool changesText(const Highlighter& h) {
    return h.font || h.alternateFont || h.style.color.value != 0 || h.alternateStyle.color.value != 0;
}

} // namespace

Font* ZRTextArea::getFormatFont(bool bold, bool italic) {
    if (!bold && !italic) return font.get();
    // Index 1 is bold, 2 italic, 3 both; slot 0 stays unused because the plain case has returned
    // above.
    FontPtr& slot = formatFonts[size_t(int(bold) + 2 * int(italic))];
    if (!slot) {
        // From the resolved font, so that a font handed in directly counts.
        FontSpec spec = font ? font->spec : getFontSpec();
        if (bold) spec.setWeight(FontWeight::Bold);
        if (italic) spec.setStyle(FontStyle::Italic);
        slot = FontManager::instance().getFont(spec, FontMissAll);
    }
    // A failed lookup leaves the slot empty, so the regular font stands in and the next call tries
    // again.
    return slot ? slot.get() : font.get();
}

// A filled slot is not checked against the current font, so it must be emptied when that changes,
// or bold and italic runs keep the old font.
void ZRTextArea::clearFormatFonts() {
    for (FontPtr& f : formatFonts)
        f = FontPtr();
}

StyleChange ZRTextArea::makeFormattingStyle(const TextFormatRun& run, const StyleChange& base) {
    StyleChange style = base;
    style.font = getFormatFont(run.bold, run.italic);
    if (run.hasColor) style.color = run.color;
    uint32_t lines = base.decoration.flags & kLineBits;
    if ((lines & kDrawnLines) == 0) lines = TextDecoration::None;
    if (run.underline) lines |= TextDecoration::Underline;
    if (run.strikethrough) lines |= TextDecoration::LineThrough;
    style.decoration.flags = (base.decoration.flags & ~kLineBits) | lines;
    return style;
}

void ZRTextArea::generateStyleChangesFormatting(int from, int to, std::vector<StyleChange>& out,
                                                const StyleChange& base) {
    out.clear();
    for (const TextFormatRun& run : formatRuns) {
        if (run.end <= from) continue;
        if (run.start >= to) break;
        StyleChange style = makeFormattingStyle(run, base);
        style.start = std::max(run.start, from);
        // Among runs that clamp to the same start the first one wins, unlike in addChange: with
        // from = 10, runs 0-12 and 5-20 both clamp to 10 and the second is dropped.
        if (out.empty() || style.start > out.back().start) out.push_back(style);
    }
    if (out.empty()) {
        out.push_back(base);
        out.back().start = from;
    }
}

void ZRTextArea::generateStyleChangesSyntax(int from, int to, std::vector<StyleChange>& out,
                                            const StyleChange& base) {
    out.clear();
    StyleChange current = base;
    current.start = from;
    out.push_back(current);
    const StylePalette* palette = syntaxHighlighter.palette;
    if (palette == nullptr) return;
    struct Open {
        StyleChange style;
        int end;
    };
    std::vector<Open> stack;
    stack.reserve(6);
    // Closes the ranges that end at or before offset, innermost first, and brings back the style
    // around each. With 0-10 around 4-10, the inner one restores the outer style at 10, then the
    // outer one overwrites that entry with base. Only the top is tested, so ranges have to nest.
    const auto popUntil = [&](int offset) {
        while (!stack.empty() && stack.back().end <= offset) {
            const int end = stack.back().end;
            stack.pop_back();
            StyleChange restored = stack.empty() ? base : stack.back().style;
            restored.start = end;
            addChange(out, restored);
        }
    };
    const FontSpec spec = getFontSpec();
    int previousStart = -1;
    const auto& ranges = syntaxHighlighter.ranges;
    for (size_t i = size_t(syntaxHighlighter.findStartIndex(from)); i < ranges.size(); ++i) {
        const StyledTextRange& r = ranges[i];
        if (r.start >= to) break;
        if (r.start < previousStart || r.end <= r.start || r.end <= from) continue;
        previousStart = r.start;
        const SyntaxStyle& s =
            r.style < palette->styles.size() ? palette->styles[r.style] : StylePalette::ms_emptyStyle;
        if (s.color.value == 0 && s.faceProperties == 0) continue;
        popUntil(r.start);
        StyleChange style = stack.empty() ? base : stack.back().style;
        if (s.color.value != 0) style.color = s.color;
        if ((s.decoration.flags & kLineBits) != 0) style.decoration = s.decoration;
        if (s.faceProperties != 0) {
            if (Font* f = syntaxHighlighter.getFont(int(r.style), spec)) style.font = f;
        }
        // Ranges that began before from share this clamped start, so the innermost, added last,
        // wins.
        style.start = std::max(r.start, from);
        addChange(out, style);
        stack.push_back({style, std::min(r.end, to)});
    }
    while (!stack.empty() && stack.back().end < to)
        popUntil(stack.back().end);
}

// The result is whichever of the two vectors was written last, so callers must use the returned
// reference, not out. Each layer's ranges must be sorted and free of overlap, since one cursor
// walks them forward.
std::vector<StyleChange>& ZRTextArea::generateStyleChanges(std::span<const HighlightAndStart> layers, int from,
                                                           int to, std::vector<StyleChange>& out,
                                                           std::vector<StyleChange>& scratch,
                                                           const StyleChange& base) {
    if (textFormatType != TextFormatType::None) generateStyleChangesFormatting(from, to, out, base);
    else if (!syntaxHighlighter.ranges.empty()) generateStyleChangesSyntax(from, to, out, base);
    else {
        out.clear();
        out.push_back(base);
        out.back().start = from;
    }
    std::vector<StyleChange>* current = &out;
    std::vector<StyleChange>* next = &scratch;
    std::vector<int> cuts;
    for (const HighlightAndStart& layer : layers) {
        const Highlighter& h = *layer.highlighter;
        if (!changesText(h)) continue;
        // Every offset where either the list below or the layer changes.
        cuts.clear();
        for (const StyleChange& c : *current)
            cuts.push_back(c.start);
        for (size_t i = size_t(std::max(layer.startIndex, 0)); i < h.ranges.size(); ++i) {
            const TextRange& r = h.ranges[i];
            if (r.start() >= to) break;
            if (r.start() >= from) cuts.push_back(r.start());
            if (r.end() >= from && r.end() < to) cuts.push_back(r.end());
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        next->clear();
        // Both cursors can only move forward because the cuts ascend. With entries at 0 and 10 and
        // a layer range 5-12, the cuts are 0, 5, 10 and 12: the layer is combined at 5 and 10, and
        // 12 falls back to the entry from 10.
        size_t below = 0, range = size_t(std::max(layer.startIndex, 0));
        for (const int cut : cuts) {
            while (below + 1 < current->size() && (*current)[below + 1].start <= cut)
                ++below;
            while (range < h.ranges.size() && h.ranges[range].end() <= cut)
                ++range;
            StyleChange style = (*current)[below];
            if (range < h.ranges.size() && h.ranges[range].start() <= cut) {
                const bool alt = h.ranges[range].alternate();
                style = combine(alt ? h.alternateStyle : h.style, alt ? h.alternateFont.get() : h.font.get(), style);
            }
            style.start = cut;
            addChange(*next, style);
        }
        std::swap(current, next);
    }
    return *current;
}

// ---- Search results and context highlighting -------------------------------

void ZRTextArea::setSearchResults(std::span<const TextRange> ranges) {
    // Clearing what is already empty costs no redraw; a non-empty set is applied without comparing
    // it to the old one.
    if (ranges.empty() && searchHighlighter.ranges.empty()) return;
    searchHighlighter.setRanges(ranges);
    if (!layoutText().empty()) invalidate();
}

void ZRTextArea::setSearchResults2(std::span<const TextRange> ranges) {
    if (ranges.empty() && searchHighlighter2.ranges.empty()) return;
    searchHighlighter2.setRanges(ranges);
    if (!layoutText().empty()) invalidate();
}

void ZRTextArea::appendSearchResults(std::span<const TextRange> ranges) {
    if (ranges.empty()) return;
    searchHighlighter.appendRanges(ranges);
    if (!layoutText().empty()) invalidate();
}

void ZRTextArea::prependSearchResults(std::span<const TextRange> ranges) {
    if (ranges.empty()) return;
    searchHighlighter.prependRanges(ranges);
    if (!layoutText().empty()) invalidate();
}

void ZRTextArea::setContextHighlighting(bool on) {
    // The flag is stored inverted. Switching off also drops the highlighter's ranges, and
    // switching on does not bring them back.
    if (on == !contextHighlightOff) return;
    contextHighlightOff = !on;
    if (!on) contextHighlighter.clear();
    invalidate();
}

} // namespace zr
