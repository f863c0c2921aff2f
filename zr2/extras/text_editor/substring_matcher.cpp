/*
 * The constructor folds the pattern and builds its fallback table once; find() then reads the text
 * forward only, folding byte by byte. On a mismatch it shortens the matched prefix through the
 * table instead of stepping back in the text. An empty pattern never matches.
 */
#include "text_editor/substring_matcher.h"

#include <cstring>

namespace zr {

SubstringMatcher::SubstringMatcher(std::string_view pattern, bool matchCase) {
    for (int c = 0; c < 256; ++c)
        folding[size_t(c)] = uint8_t(!matchCase && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    needle.resize(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i)
        needle[i] = fold(pattern[i]);
    firstHasCapital = !matchCase && !needle.empty() && needle[0] >= 'a' && needle[0] <= 'z';

    // For "abab" the table becomes 0, 0, 1, 2: after a mismatch behind "abab", the last "ab" still
    // counts as a matched prefix of length 2.
    fallback.assign(needle.size(), 0);
    uint32_t k = 0;
    for (size_t i = 1; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = fallback[k - 1];
        if (needle[i] == needle[k]) ++k;
        fallback[i] = k;
    }
}

// Where nothing of the pattern is matched yet, only its first byte can
// start a match: memchr finds that much faster than the byte loop.
size_t SubstringMatcher::skipToFirstByte(const char* text, size_t at, size_t end) const {
    const char first = needle[0];
    if (!firstHasCapital) {
        const void* hit = std::memchr(text + at, first, end - at);
        return hit != nullptr ? size_t(static_cast<const char*>(hit) - text) : end;
    }
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). As first is a letter here, no other kind
    // of byte can equal it.
    while (at < end && char(text[at] | 0x20) != first)
        ++at;
    return at;
}

size_t SubstringMatcher::find(std::string_view text, size_t from) const {
    const size_t m = needle.size();
    const size_t n = text.size();
    if (m == 0 || from > n || n - from < m) return npos;
    const char* s = text.data();
    size_t k = 0;
    for (size_t i = from; i < n; ++i) {
        if (k == 0) {
            i = skipToFirstByte(s, i, n);
            if (n - i < m) return npos;
        }
        const char c = fold(s[i]);
        while (k > 0 && c != needle[k])
            k = fallback[k - 1];
        if (c == needle[k]) ++k;
        if (k == m) return i + 1 - m;
    }
    return npos;
}

} // namespace zr
