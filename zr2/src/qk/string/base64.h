#pragma once

#include "qk/string/mutable_string.h"

#include <string_view>
#include <vector>

// Base64 with the standard alphabet and "=" padding (RFC 4648, section 4),
// without line breaks. Keeps no state; any thread may call these.

namespace qk {

// Appends the encoding to out, after reserving room for the current length
// plus 4 * ceil(length / 3) characters.
void base64Encode(const unsigned char* data, unsigned long length, MutableString& out);

// Appends the encoding to a character vector (no terminator); a short
// capacity is raised to exactly what the encoding needs first.
void base64EncodeTo(std::vector<char>& out, const unsigned char* data, unsigned long length);

// The number of bytes base64Decode would produce; 0 for text it would reject
// and for text without Base64 characters.
unsigned long base64DecodedSize(std::string_view text);

// Replaces out with the decoded bytes and returns true; on rejection empties
// out and returns false. Whitespace (bytes 9-13 and space) is skipped
// anywhere; rejected are other characters outside the alphabet, alphabet
// characters after a pad, more than two pads, and a character count that is
// not a multiple of 4 (unpadded text).
bool base64Decode(std::string_view text, std::vector<unsigned char>& out);

} // namespace qk
