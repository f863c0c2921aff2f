#pragma once

// Stepping through UTF-8 text without allocating. Byte positions and lengths
// are signed 32-bit, counted from the start of the text. Every decoding result
// uses 0xFFFF (not U+FFFD) for an invalid or missing character, so callers can
// test for one value whatever went wrong.

namespace qk::utf8 {

inline constexpr unsigned int kInvalid = 0xFFFF;

// Decodes one code point at p and advances p past it. At the end (p == end)
// returns 0 and leaves p. Invalid, truncated, overlong, surrogate and
// out-of-range sequences return kInvalid and leave p on the lead byte.
unsigned int decode(char const*& p, char const* end);

// Writes 1 to 4 bytes (no terminator) and returns their number. Code points
// above 0x10FFFF are written as the encoding of kInvalid.
int encode(unsigned int codePoint, char* out);

// Decodes the code point at byte *pos of a text of length bytes and advances
// *pos by the bytes consumed, at least 1, so a loop `while (pos < length)`
// skips invalid bytes one at a time. Returns 0 when *pos == length.
unsigned int decodeNext(char const* text, int* pos, int length);

// Caret movement: one code point forwards or backwards by the shape of the
// bytes alone (a lead byte and up to three continuation bytes).
void moveInc(char const* text, int* pos, int length);
void moveDec(char const* text, int* pos);

// Number of code points in the first length bytes; stops at a NUL byte; each
// invalid byte counts as one.
int countCharacters(char const* text, int length);

// Case tables for letters beyond ASCII (Latin-1 accented letters and the
// ligature/diaeresis letters of Latin Extended-A). Every code point outside
// the tables maps to itself; ASCII is never in them.
unsigned int mapLowerCase(unsigned int codePoint);
unsigned int mapUpperCase(unsigned int codePoint);

} // namespace qk::utf8
