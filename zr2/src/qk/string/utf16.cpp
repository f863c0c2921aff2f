/*
 * Converts between UTF-8 and UTF-16 one character at a time, leaving the UTF-8 side to
 * utf8::decodeNext and utf8::encode. Each loop checks that the whole character fits beside the
 * terminator before writing any of it.
 */
#include "qk/string/utf16.h"

#include "qk/string/utf8.h"

#include <cstring>

namespace qk::utf16 {

namespace {

bool isHigh(unsigned int u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(unsigned int u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

int fromUtf8(char const* text, int length, char16_t* out, int capacity) {
    if (capacity <= 0) return 0;
    int n = 0;
    if (text) {
        const int end = length < 0 ? static_cast<int>(std::strlen(text)) : length;
        int pos = 0;
        while (pos < end && text[pos]) {
            unsigned int c = utf8::decodeNext(text, &pos, end);
            // decodeNext moves one byte past an invalid sequence, so each bad byte yields its own
            // replacement.
            if (c == utf8::kInvalid) c = kReplacement;
            const int units = c > 0xFFFF ? 2 : 1;
            if (n + units > capacity - 1) break;
            if (units == 2) {
                c -= 0x10000;
                // U+1F600 less 0x10000 is 0xF600: the top ten bits give 0xD83D, the low ten
                // 0xDE00.
                out[n++] = static_cast<char16_t>(0xD800 + (c >> 10));
                out[n++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
            } else {
                out[n++] = static_cast<char16_t>(c);
            }
        }
    }
    out[n] = 0;
    return n;
}

int toUtf8(char16_t const* text, int maxUnits, char* out, int size) {
    if (size <= 0) return 0;
    int n = 0;
    for (int i = 0; text && i < maxUnits && text[i]; ++i) {
        unsigned int c = text[i];
        // The bound is tested before the next unit is read; a high surrogate in the last allowed
        // unit is therefore unpaired and gets replaced.
        if (isHigh(c) && i + 1 < maxUnits && isLow(text[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (isHigh(c) || isLow(c)) {
            c = kReplacement;
        }
        char bytes[4];
        const int count = utf8::encode(c, bytes);
        if (n + count > size - 1) break;
        std::memcpy(out + n, bytes, static_cast<size_t>(count));
        n += count;
    }
    out[n] = 0;
    return n;
}

} // namespace qk::utf16
