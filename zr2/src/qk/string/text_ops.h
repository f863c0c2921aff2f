#pragma once

#include <cstddef>
#include <string_view>

// Text rules shared by ImmutableString and MutableString, so that both
// string types trim, map case and count code points identically.

namespace qk::textops {

inline constexpr size_t npos = static_cast<size_t>(-1);

// ASCII whitespace: ' ' and the control bytes 9..13.
inline bool isTrimSpace(unsigned char byte) {
    return byte == ' ' || (byte >= 9 && byte <= 13);
}

struct Bounds {
    size_t start;
    size_t end;
};

// The part of the text left after removing whitespace at the requested ends;
// start == end when nothing is left.
Bounds trimBounds(std::string_view text, bool atStart, bool atEnd);

enum class CaseMode { Lower, Upper, Title };

// Maps case in place without changing the length. The ASCII form touches only
// bytes below 0x80; the UTF-8 form also maps code points through the case
// tables, replacing a code point only when its mapping encodes in as many
// bytes. Title case upper-cases the first character of each word (after
// whitespace or at the start) and lower-cases the rest.
void transformCase(char* text, size_t length, bool utf8, CaseMode mode);

// Unsigned byte order over the common prefix, then the shorter first:
// -1, 0 or 1.
int compareBytes(std::string_view a, std::string_view b);

// Code-point queries. Positions are byte offsets widened to size_t; an
// invalid byte is one code point decoding as 0xFFFF.
size_t lengthUtf8(std::string_view text); // stops at the first NUL
unsigned int atUtf8(std::string_view text, size_t index);
size_t findUtf8(std::string_view text, unsigned int codePoint, size_t from);
size_t utf8ToByteIndex(std::string_view text, size_t index);
size_t byteToUtf8Index(std::string_view text, size_t offset);
// Byte slice covering `count` code points from code point `start`; empty if
// count is 0 or the text has no code point at `start`.
std::string_view substrUtf8(std::string_view text, size_t start, size_t count);

} // namespace qk::textops
