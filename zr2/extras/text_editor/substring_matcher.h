#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// Finds a literal pattern in text in time linear in the two lengths, so no
// pattern and text make a search slow (Knuth-Morris-Pratt over bytes). With
// match case off, A-Z and a-z compare equal; every other byte, UTF-8 ones
// included, matches only itself.
class SubstringMatcher {
public:
    static constexpr size_t npos = std::string_view::npos;

    SubstringMatcher(std::string_view pattern, bool matchCase);

    size_t size() const { return needle.size(); }
    bool empty() const { return needle.empty(); }

    // The first match starting at or after `from`, or npos. Stepping with
    // from = the last match + size() gives the matches without overlaps.
    size_t find(std::string_view text, size_t from) const;

private:
    size_t skipToFirstByte(const char* text, size_t at, size_t end) const;
    char fold(char c) const { return char(folding[uint8_t(c)]); }

    std::string needle; // folded
    // fallback[k]: the length of the longest proper border of needle[0..k].
    std::vector<uint32_t> fallback;
    std::array<uint8_t, 256> folding{};
    // The first byte can also be met as its capital.
    bool firstHasCapital = false;
};

} // namespace zr
