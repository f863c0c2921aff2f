#pragma once

#include "zr/graphics/font/highlighter.h"

#include <string_view>
#include <vector>

namespace zr {

// Adds the occurrences of term in text, compared without case, to a sorted
// range list; false when none was found (or the term is empty or longer
// than the text).
bool highlightAppendTerm(std::vector<TextRange>& ranges, std::string_view text, std::string_view term);

// Highlights the term of the surrounding search in a text: the whole term,
// else each of its words, fuzzily when asked to. UI thread only.
class ContextHighlighter {
public:
    ContextHighlighter();

    // Recomputes the ranges when the current search context changed.
    void process(std::string_view text);
    void highlight(std::string_view text, std::string_view query);
    void clear();

    int contextId = -1;
    Highlighter highlighter;
    uint8_t fuzzy = 0;
};

} // namespace zr
