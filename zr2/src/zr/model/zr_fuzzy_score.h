#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// Reusable work arrays of the fuzzy matcher.
struct FuzzyScratch {
    std::vector<int> scores;
    std::vector<int> runs;
};

// A copy of text with A-Z turned into a-z.
inline void foldAsciiLower(std::string_view text, qk::ImmutableString& out) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    out = qk::ImmutableString(folded);
}

// Score of the pattern's characters found in order in the text (0: no
// match, also for an empty pattern or text, or a text shorter than the
// pattern); consecutive and word-start matches score higher. positions, when
// given, receives the byte offsets of the matched pattern characters.
// This is the simple matcher the text highlighters need until the item
// model's own lands.
inline int fuzzyScoreUtf8(std::string_view pattern, std::string_view patternLower, std::string_view,
                          std::string_view textLower, FuzzyScratch&, std::vector<uint16_t>* positions) {
    if (pattern.empty() || textLower.empty() || textLower.size() < patternLower.size()) return 0;
    std::vector<uint16_t> found;
    int score = 0;
    size_t t = 0;
    bool previousMatched = false;
    for (char p : patternLower) {
        while (t < textLower.size() && textLower[t] != p) {
            ++t;
            previousMatched = false;
        }
        if (t == textLower.size()) return 0;
        const bool wordStart = t == 0 || textLower[t - 1] == ' ';
        score += 1 + (previousMatched ? 2 : 0) + (wordStart ? 1 : 0);
        found.push_back(uint16_t(t));
        previousMatched = true;
        ++t;
    }
    if (positions != nullptr) *positions = std::move(found);
    return score;
}

} // namespace zr
