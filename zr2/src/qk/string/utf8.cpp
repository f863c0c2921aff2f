/*
 * Decodes, encodes and steps through UTF-8, cuts text at character boundaries and maps the case of
 * a small set of letters. decode holds the validity rules, and decodeNext and countCharacters add
 * the forward step it withholds on failure. moveInc, moveDec and wholeLength look only at lead and
 * continuation bits, so on malformed text they can disagree with decode about where a character
 * ends.
 */
#include "qk/string/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qk::utf8 {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// An unmoved p is how callers tell a failure from a decoded character, and each chooses how far to
// skip.
unsigned int fail(char const*& p, char const* lead) {
    p = lead;
    return kInvalid;
}

struct CasePair {
    uint16_t upper;
    uint16_t lower;
};

// Only pairs whose two forms both encode in two bytes, so that a mapping can
// always replace the bytes in place.
constexpr CasePair kCasePairs[] = {
    {0x00C0, 0x00E0}, {0x00C1, 0x00E1}, {0x00C2, 0x00E2}, {0x00C4, 0x00E4}, {0x00C5, 0x00E5},
    {0x00C6, 0x00E6}, {0x00C7, 0x00E7}, {0x00C8, 0x00E8}, {0x00C9, 0x00E9}, {0x00CA, 0x00EA},
    {0x00CB, 0x00EB}, {0x00CD, 0x00ED}, {0x00CE, 0x00EE}, {0x00CF, 0x00EF}, {0x00D1, 0x00F1},
    {0x00D3, 0x00F3}, {0x00D4, 0x00F4}, {0x00D6, 0x00F6}, {0x00D8, 0x00F8}, {0x00D9, 0x00F9},
    {0x00DA, 0x00FA}, {0x00DB, 0x00FB}, {0x00DC, 0x00FC}, {0x0152, 0x0153}, {0x0178, 0x00FF},
};

} // namespace

unsigned int decode(char const*& p, char const* end) {
    if (p == end) return 0;
    char const* lead = p;
    auto const* bytes = reinterpret_cast<unsigned char const*>(p);
    size_t const remaining = static_cast<size_t>(end - p);
    unsigned int const first = bytes[0];
    if (first < 0x80) {
        ++p;
        return first;
    }
    // The remaining count is tested before bytes[1] is read, and the longer forms below repeat
    // that order, so nothing at or past end is touched.
    if (isContinuation(first) || remaining < 2 || !isContinuation(bytes[1])) return fail(p, lead);
    if (first < 0xE0) {
        unsigned int const value = (first & 0x1F) << 6 | (bytes[1] & 0x3F);
        // Two bytes must carry at least 0x80; C1 BF would give 0x7F, which has a one-byte form.
        if (value < 0x80) return fail(p, lead);
        p += 2;
        return value;
    }
    if (remaining < 3 || !isContinuation(bytes[2])) return fail(p, lead);
    if (first < 0xF0) {
        unsigned int const value = (first & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F);
        // Rejects overlong forms such as E0 80 80 and surrogates such as ED A0 80, which is
        // 0xD800.
        if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)) return fail(p, lead);
        p += 3;
        return value;
    }
    if (remaining < 4 || first > 0xF7 || !isContinuation(bytes[3])) return fail(p, lead);
    unsigned int const value =
        (first & 0x07) << 18 | (bytes[1] & 0x3F) << 12 | (bytes[2] & 0x3F) << 6 | (bytes[3] & 0x3F);
    // F4 90 80 80 gives 0x110000, one past the last code point, and fails here although its bytes
    // are well shaped.
    if (value < 0x10000 || value > 0x10FFFF) return fail(p, lead);
    p += 4;
    return value;
}

// out needs room for four bytes whatever the code point. U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80
// | 0x29. Surrogates are not filtered and take the three-byte form.
int encode(unsigned int codePoint, char* out) {
    if (codePoint > 0x10FFFF) codePoint = kInvalid;
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | codePoint >> 6);
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint <= 0xFFFF) {
        out[0] = static_cast<char>(0xE0 | codePoint >> 12);
        out[1] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | codePoint >> 18);
    out[1] = static_cast<char>(0x80 | (codePoint >> 12 & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint >> 6 & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

unsigned int decodeNext(char const* text, int* pos, int length) {
    char const* p = text + *pos;
    unsigned int const codePoint = decode(p, text + length);
    int const consumed = static_cast<int>(p - (text + *pos));
    *pos += consumed > 1 ? consumed : 1;
    return codePoint;
}

void moveInc(char const* text, int* pos, int length) {
    if (*pos >= length) return;
    ++*pos;
    // Three continuation bytes at most, so a long stray run is crossed in several moves instead of
    // one.
    for (int i = 0; i < 3 && *pos < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[*pos]))) break;
        ++*pos;
    }
}

void moveDec(char const* text, int* pos) {
    if (*pos <= 0) return;
    --*pos;
    for (int i = 0; i < 3 && *pos > 0; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[*pos]))) break;
        --*pos;
    }
}

int countCharacters(char const* text, int length) {
    int count = 0;
    char const* p = text;
    char const* const end = text + (length > 0 ? length : 0);
    while (p < end && *p != '\0') {
        char const* before = p;
        decode(p, end);
        // decode stays put on an invalid byte, so the loop has to step over it itself.
        if (p == before) ++p;
        ++count;
    }
    return count;
}

int wholeLength(char const* text, int length) {
    auto const* bytes = reinterpret_cast<unsigned char const*>(text);
    int lead = length;
    // Backs over the trailing continuation bytes to find the lead they belong to. For E2 82 with
    // length 2, lead ends at 0, need is 3 and only 2 bytes are there, so the result is 0; for C3
    // A9 need is 2 and the length stays 2.
    while (lead > 0 && length - lead < 4 && isContinuation(bytes[lead - 1]))
        --lead;
    if (lead == 0) return length;
    --lead;
    unsigned int const first = bytes[lead];
    // A stray continuation byte or one above 0xF7 needs 0 bytes, so malformed endings are kept and
    // just a cut sequence is removed.
    int const need = first < 0x80 ? 1 : first < 0xC0 ? 0 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : first < 0xF8 ? 4 : 0;
    return need > length - lead ? lead : length;
}

void trimCut(char* text) {
    if (text) text[wholeLength(text, static_cast<int>(std::strlen(text)))] = 0;
}

void copyWhole(char const* text, char* out, int size) {
    if (size <= 0) return;
    int n = 0;
    if (text)
        while (n < size - 1 && text[n])
            ++n;
    // With size 3, the bytes 61 C3 A9 stop at n = 2, and this drops the lone C3 to leave 61.
    n = wholeLength(text ? text : "", n);
    for (int i = 0; i < n; ++i)
        out[i] = text[i];
    out[n] = 0;
}

unsigned int mapLowerCase(unsigned int codePoint) {
    // 0xC0 is the smallest upper form in the table, so ASCII skips the scan; mapUpperCase does the
    // same below 0xE0, the smallest lower form.
    if (codePoint < 0xC0) return codePoint;
    for (CasePair const& pair : kCasePairs)
        if (pair.upper == codePoint) return pair.lower;
    return codePoint;
}

unsigned int mapUpperCase(unsigned int codePoint) {
    if (codePoint < 0xE0) return codePoint;
    for (CasePair const& pair : kCasePairs)
        if (pair.lower == codePoint) return pair.upper;
    return codePoint;
}

} // namespace qk::utf8
