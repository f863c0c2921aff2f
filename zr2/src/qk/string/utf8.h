#pragma once

// Stepping through UTF-8 text without allocating. Byte positions and lengths
// are signed 32-bit, counted from the start of the text. Every decoding result
// uses 0xFFFF (not U+FFFD) for an invalid or missing character, so callers can
// test for one value whatever went wrong.

namespace qk::utf8 {

inline constexpr unsigned int kInvalid = 0xFFFF;

// Reads the sequence at p; on success p moves past it. At p == end: 0, p
// unchanged. Invalid, truncated, overlong, surrogate and
// out-of-range sequences return kInvalid and leave p on the lead byte.
unsigned int decode(char const*& p, char const* end);

// UTF-8 bytes of codePoint into out (1..4, not NUL-terminated); returns the
// count. Anything past 0x10FFFF is encoded as kInvalid instead.
int encode(unsigned int codePoint, char* out);

// Index-based decode: returns the character at text[*pos] and always moves
// *pos forward (by one byte for an invalid sequence), so a
// `while (pos < length)` loop terminates. Returns 0 when *pos == length.
unsigned int decodeNext(char const* text, int* pos, int length);

// Caret movement: one code point forwards or backwards by the shape of the
// bytes alone (a lead byte and up to three continuation bytes).
void moveInc(char const* text, int* pos, int length);
void moveDec(char const* text, int* pos);

// Character count of text[0, length), ending early at a NUL; a byte that
// starts no valid sequence is counted as one character.
int countCharacters(char const* text, int length);

// The length of text[0, length) without a last character whose sequence was
// cut short (as a copy into a small buffer leaves it).
int wholeLength(char const* text, int length);

// Ends text (NUL-terminated) before a last character cut short.
void trimCut(char* text);

// Copies text into out (at most size - 1 bytes and a NUL) without ending
// inside a character.
void copyWhole(char const* text, char* out, int size);

// Case tables for letters beyond ASCII (Latin-1 accented letters and the
// ligature/diaeresis letters of Latin Extended-A). Every code point outside
// the tables maps to itself; ASCII is never in them.
unsigned int mapLowerCase(unsigned int codePoint);
unsigned int mapUpperCase(unsigned int codePoint);

} // namespace qk::utf8
