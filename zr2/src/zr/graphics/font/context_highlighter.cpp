/*
 * Finds where a search term occurs in a text and keeps the byte ranges in a Highlighter. The
 * current context is the top of a shared stack; its id decides whether the ranges are computed
 * again. The search goes from strict to loose: the whole query, then each word, then a fuzzy match
 * for words not found literally. Words can hit in any order, so the ranges are sorted and merged
 * at the end.
 */
#include "zr/graphics/font/context_highlighter.h"

#include "zr/model/zr_fuzzy_score.h"
#include "zr/runtime/context_highlight_source.h"

#include <algorithm>
#include <cctype>

namespace zr {

namespace {

// Folds one byte, so lengths and offsets stay those of the text. Bytes from 0x80 up depend on the
// C locale.
unsigned char foldByte(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    if (c >= 0x80) return static_cast<unsigned char>(std::tolower(c));
    return c;
}

// Adds [start, end) to a list sorted by start: joined with the last range when it reaches it.
void addRange(std::vector<TextRange>& ranges, int start, int end) {
    // Touching ranges join: [0, 2) and [2, 4) give [0, 4). A range that starts before the last one
    // is pushed as it is, which leaves the list unsorted until highlight sorts it.
    if (ranges.empty() || start < ranges.back().start() || start > ranges.back().end())
        ranges.push_back(TextRange(start, end));
    else
        ranges.back().setEnd(std::max(ranges.back().end(), end));
}

// Continuation and other bytes count as 1, so a range is not empty even when it starts inside a
// character.
int utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    return 1;
}

} // namespace

bool highlightAppendTerm(std::vector<TextRange>& ranges, std::string_view text, std::string_view term) {
    if (term.empty() || term.size() > text.size()) return false;
    bool found = false;
    for (size_t i = 0; i + term.size() <= text.size();) {
        size_t k = 0;
        while (k < term.size() && foldByte(uint8_t(text[i + k])) == foldByte(uint8_t(term[k])))
            ++k;
        if (k < term.size()) {
            ++i;
            continue;
        }
        addRange(ranges, int(i), int(i + term.size()));
        found = true;
        // Matches do not overlap: "aa" is found once in "aaa".
        i += term.size();
    }
    return found;
}

ContextHighlighter::ContextHighlighter() {
    SyntaxStyle& s = highlighter.style;
    s.color = qk::Color(0xFF000000u);
    s.background = qk::Color(0xC800FFFFu);
    s.decoration.flags = TextDecoration::None;
    FaceProperties boldOblique;
    boldOblique.setWeight(FontWeight::Bold);
    boldOblique.setStyle(FontStyle::Oblique);
    s.faceProperties = boldOblique.bits;
    SyntaxStyle& a = highlighter.alternateStyle;
    a.color = qk::Color(0xFF000000u);
    a.background = qk::Color(0x640000FFu);
    a.decoration.flags = TextDecoration::Underline;
    a.faceProperties = boldOblique.bits;
}

void ContextHighlighter::highlight(std::string_view text, std::string_view query) {
    std::vector<TextRange>& ranges = highlighter.ranges;
    ranges.clear();
    if (query.empty()) return;
    // One left-to-right pass leaves the ranges in order, so no sort is needed here.
    if (highlightAppendTerm(ranges, text, query)) return;
    // Kept between calls to reuse their memory, which ties this method to one thread.
    static FuzzyScratch scratch;
    static qk::ImmutableString wordLower, textLower;
    static std::vector<uint16_t> positions;
    size_t pos = 0;
    while (pos < query.size()) {
        while (pos < query.size() && (query[pos] == ' ' || query[pos] == '\t'))
            ++pos;
        size_t end = pos;
        while (end < query.size() && query[end] != ' ' && query[end] != '\t')
            ++end;
        const std::string_view word = query.substr(pos, end - pos);
        pos = end;
        if (word.empty() || highlightAppendTerm(ranges, text, word) || fuzzy != 1) continue;
        foldAsciiLower(word, wordLower);
        foldAsciiLower(text, textLower);
        positions.clear();
        if (fuzzyScoreUtf8(word, wordLower.view(), text, textLower.view(), scratch, &positions) == 0)
            continue;
        // The positions are byte offsets into text; each is widened to its whole character, and
        // one that touches the last range extends it.
        for (uint16_t d : positions) {
            if (d >= text.size()) continue;
            const int length = utf8Length(uint8_t(text[d]));
            if (!ranges.empty() && d >= ranges.back().start() && d <= ranges.back().end())
                ranges.back().setEnd(std::max(ranges.back().end(), int(d) + length));
            else
                ranges.push_back(TextRange(d, int(d) + length));
        }
    }
    // mergeOverlaps follows the sort because a later word may have matched earlier in the text.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TextRange& a, const TextRange& b) { return a.start() < b.start(); });
    Highlighter::mergeOverlaps(ranges, 0);
}

void ContextHighlighter::process(std::string_view text) {
    const auto& stack = ContextHighlightSource::contextState();
    if (stack.empty() || stack.back().term.empty()) {
        // Forgetting the id makes the same context count as new when it comes back.
        contextId = -1;
        highlighter.clear();
        return;
    }
    // The id alone is compared, so for a different text under the same context the caller has to
    // call clear() first.
    if (stack.back().id == contextId) return;
    contextId = stack.back().id;
    const qk::ImmutableString term = stack.back().term; // kept while in use
    highlight(text, term.view());
}

void ContextHighlighter::clear() {
    contextId = -1;
    highlighter.clear();
}

} // namespace zr
