#pragma once

// Fuzzy subsequence scoring for completion lists and text highlighting, and
// a table of recently used items. Header-only: the text highlighter of the
// font layer uses it too, and that layer sits below the item model.
//
// Everything works on bytes: A-Z fold to a-z, every other byte (UTF-8 lead
// and continuation bytes included) compares as it is.

#include "qk/string/immutable_string.h"
#include "zr/file/zr_id.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr {

// Work matrices of fuzzyScoreUtf8, pattern bytes by text bytes, row-major.
// They only grow, so a caller that sizes them once for its longest text
// scores a whole list without allocating.
struct FuzzyScratch {
    std::vector<int32_t> score;
    std::vector<int32_t> run;

    void ensureCapacity(unsigned rows, unsigned cols) {
        const size_t cells = size_t(rows) * cols;
        if (score.size() < cells) score.resize(cells);
        if (run.size() < cells) run.resize(cells);
    }
};

// A copy of text with A-Z turned into a-z.
inline void foldAsciiLower(std::string_view text, qk::ImmutableString& out) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    out = qk::ImmutableString(folded);
}

// True when the pattern's bytes occur in the text in order.
inline bool fuzzySubsequenceMatch(std::string_view pattern, std::string_view text) {
    if (pattern.size() > text.size()) return false;
    size_t t = 0;
    for (char p : pattern) {
        while (t < text.size() && text[t] != p) ++t;
        if (t == text.size()) return false;
        ++t;
    }
    return true;
}

namespace fuzzy_detail {

// Bonus for a match right after a word boundary.
inline int separatorBonus(char preceding) {
    switch (preceding) {
    case ' ': case '"': case '\'': case '-': case '.': case ':': case '_': return 4;
    case '/': case '\\': return 5;
    default: return 0;
    }
}

inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Value of extending a run of r matched bytes by one more: long runs are
// worth much more than scattered hits.
inline int runValue(int r) {
    if (r == 0) return 1;
    return 1 + 6 * std::min(r, 3) + (r > 3 ? 3 * r - 9 : 0);
}

} // namespace fuzzy_detail

// Score of the pattern as an ordered, possibly gapped subsequence of the
// text; 0 for no match. Matching uses the folded copies (see
// foldAsciiLower); the originals decide the bonuses for exact case, capitals
// and word starts. When positions is given and the score is positive, it
// receives the matched byte offsets, ascending; offsets that do not fit in
// 16 bits are left out. Ties go to the later match.
inline int fuzzyScoreUtf8(std::string_view pattern, std::string_view patternFolded, std::string_view text,
                          std::string_view textFolded, FuzzyScratch& scratch, std::vector<uint16_t>* positions) {
    using namespace fuzzy_detail;
    const uint32_t m = uint32_t(pattern.size());
    const uint32_t n = uint32_t(text.size());
    if (m == 0 || n == 0 || m > n || patternFolded.size() != m || textFolded.size() != n) return 0;
    scratch.ensureCapacity(m, n);
    int32_t* S = scratch.score.data();
    int32_t* R = scratch.run.data();
    auto at = [n](uint32_t i, uint32_t j) { return size_t(i) * n + j; };

    const bool firstMatch = patternFolded[0] == textFolded[0];
    S[0] = firstMatch ? 9 + (pattern[0] == text[0] ? 1 : 0) : 0;
    R[0] = firstMatch ? 1 : 0;
    for (uint32_t j = 1; j < n; ++j) {
        const int32_t prev = S[j - 1];
        if (patternFolded[0] != textFolded[j]) {
            S[j] = prev;
            R[j] = 0;
            continue;
        }
        int v = 1 + (pattern[0] == text[j] ? 1 : 0);
        const int bonus = separatorBonus(text[j - 1]);
        v += bonus > 0 ? bonus : (isUpper(text[j]) ? 2 : 0);
        S[j] = std::max(prev, v);
        R[j] = v >= prev ? 1 : 0;
    }
    for (uint32_t i = 1; i < m; ++i) {
        S[at(i, 0)] = R[at(i, 0)] = 0;
        for (uint32_t j = 1; j < n; ++j) {
            const int32_t left = S[at(i, j - 1)];
            const int32_t diag = S[at(i - 1, j - 1)];
            S[at(i, j)] = left;
            R[at(i, j)] = 0;
            if (diag == 0 || patternFolded[i] != textFolded[j]) continue;
            const int r = R[at(i - 1, j - 1)];
            int v = runValue(r) + (pattern[i] == text[j] ? 1 : 0);
            const int bonus = separatorBonus(text[j - 1]);
            v += bonus > 0 ? bonus : (r == 0 && isUpper(text[j]) ? 2 : 0);
            if (diag + v >= left) {
                S[at(i, j)] = diag + v;
                R[at(i, j)] = r + 1;
            }
        }
    }
    const int32_t result = S[at(m - 1, n - 1)];
    if (result <= 0) return 0;
    if (positions == nullptr) return result;
    positions->clear();
    positions->reserve(m);
    int64_t i = m - 1;
    for (int64_t j = int64_t(n) - 1; j >= 0 && i >= 0; --j) {
        if (R[at(uint32_t(i), uint32_t(j))] == 0) continue;
        if (j <= 0xffff) positions->push_back(uint16_t(j));
        --i;
    }
    std::reverse(positions->begin(), positions->end());
    return result;
}

// Which items were used last: each use stamps the item with the next tick of
// a clock, so a higher score means a more recent use.
class FuzzyMruTable {
public:
    void noteUse(ZRID id) {
        stamps[id] = ++clock;
        ++changes;
    }
    // 0 for an item never used.
    uint64_t score(ZRID id) const {
        const auto found = stamps.find(id);
        return found != stamps.end() ? found->second : 0;
    }
    void clear() {
        stamps.clear();
        clock = 0;
        ++changes;
    }
    size_t size() const { return stamps.size(); }
    // Grows with every change, so rankings built on the table can tell
    // they are stale.
    uint64_t getChangeCount() const { return changes; }

private:
    std::unordered_map<ZRID, uint64_t> stamps;
    uint64_t clock = 0;
    uint64_t changes = 0;
};

} // namespace zr
