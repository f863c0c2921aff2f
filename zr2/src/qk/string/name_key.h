#pragma once

#include <string>
#include <string_view>

// Whether two names are one name, as a file system that ignores case
// compares them: canonical composition (NFC) and Unicode's simple case
// folding, one code point for one. "Café" in NFC and NFD, "BASS" and
// "bass", "ẞ" and "ß", "Σ" and "ς" are one name each; "Maße" and "Masse",
// "ﬁ" and "fi", "İ" and "i" are two. Searching, which may join more, folds
// fully (normal_form.h). Bytes that start no valid sequence stay as they are.

namespace qk::unicode {

// The code point's simple case folding (the code point itself where it has
// none).
unsigned int simpleFold(unsigned int codePoint);
// NFC, simply folded, composed again: the key two names are one name by.
std::string nameKey(std::string_view text);
// Whether the two names have one key; without allocating when both are ASCII.
bool sameName(std::string_view a, std::string_view b);

} // namespace qk::unicode
