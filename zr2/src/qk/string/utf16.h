#pragma once

// UTF-16 text to and from UTF-8, into caller-sized buffers, without
// allocating. Both directions keep whole characters only: a character whose
// units or bytes do not fit ends the text, so a cut never splits a surrogate
// pair or a UTF-8 sequence. Bytes or units that encode no character become
// U+FFFD. Outputs are always terminated when their capacity is above 0.

namespace qk::utf16 {

inline constexpr char16_t kReplacement = 0xFFFD;

// text[0, length) (or up to a NUL, for a negative length) into at most
// capacity - 1 units and a 0; returns the units written.
int fromUtf8(char const* text, int length, char16_t* out, int capacity);

// At most maxUnits units of text (fewer at a 0) into at most size - 1 bytes
// and a NUL; returns the bytes written.
int toUtf8(char16_t const* text, int maxUnits, char* out, int size);

} // namespace qk::utf16
