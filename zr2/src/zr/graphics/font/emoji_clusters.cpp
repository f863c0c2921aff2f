/*
 * Walks UTF-8 text once and groups code points that belong together into clusters. Each cluster
 * grows from its first code point for as long as the next one joins, which depends on the code
 * point before it and on whether a flag is half complete. The ranges come out in text order and do
 * not overlap.
 */
#include "zr/graphics/font/emoji_clusters.h"

#include "qk/string/utf8.h"

namespace zr::font {

namespace {

bool between(char32_t cp, char32_t first, char32_t last) {
    return cp >= first && cp <= last;
}
bool isRegionalIndicator(char32_t cp) {
    return between(cp, 0x1F1E6, 0x1F1FF);
}

// Pictographs that may follow a zero width joiner.
bool joinsAfterZwj(char32_t cp) {
    return between(cp, 0x2300, 0x23FF) || between(cp, 0x2B00, 0x2BFF) || between(cp, 0x1F000, 0x1FAFF) ||
           between(cp, 0x2600, 0x27BF) || between(cp, 0x2194, 0x21AA) || cp == 0x2139 || cp == 0x24C2 ||
           isClusterExtender(cp);
}

} // namespace

bool isClusterExtender(char32_t cp) {
    struct Range {
        char32_t first, last;
    };
    // The table is not in ascending order, so the search cannot stop early at a larger range.
    static constexpr Range kExtenders[] = {
        {0xFE0E, 0xFE0F}, {0x200D, 0x200D}, {0x20E3, 0x20E3}, {0x1F3FB, 0x1F3FF},
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
        {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x0E31, 0x0E3A},
        {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
    };
    for (const Range& r : kExtenders)
        if (between(cp, r.first, r.last)) return true;
    return false;
}

void appendEmojiClusterRanges(std::string_view text, std::vector<LigatureRange>& ranges) {
    const int length = int(text.size());
    int pos = 0;
    while (pos < length) {
        const int start = pos;
        char32_t previous = qk::utf8::decodeNext(text.data(), &pos, length);
        // Set while a regional indicator waits for its partner. Four in a row make two flags: the
        // second closes the pair, so the third does not join and starts a new cluster.
        bool pairOpen = isRegionalIndicator(previous);
        int count = 1;
        while (pos < length) {
            // Decodes through a copy of the position, so a code point that does not join is left
            // to start the next cluster.
            int next = pos;
            const char32_t cp = qk::utf8::decodeNext(text.data(), &next, length);
            const bool joins = previous == 0x200D
                                   ? joinsAfterZwj(cp)
                                   : isClusterExtender(cp) || (isRegionalIndicator(cp) && pairOpen);
            if (!joins) break;
            pairOpen = isRegionalIndicator(cp) && !pairOpen;
            previous = cp;
            pos = next;
            ++count;
        }
        // A digit, U+FE0F and U+20E3 take 1 + 3 + 3 bytes and give [0, 7); a single code point
        // gives no range.
        if (count >= 2) ranges.push_back({start, pos});
    }
}

} // namespace zr::font
