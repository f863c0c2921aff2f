#pragma once

#include <string>
#include <string_view>

// Unicode normal forms and case folding of UTF-8 text, for comparing names
// however they were typed or stored: "Café" with a precomposed é and with
// e + U+0301 are one name, and so are "Bass", "BASS" and "baß"'s folded
// forms. Bytes that start no valid sequence are kept as they are, so a
// broken name still compares equal to itself and to nothing else.

namespace qk::unicode {

// Canonical composition (NFC).
std::string toNFC(std::string_view text);
// Canonical decomposition (NFD).
std::string toNFD(std::string_view text);
// NFC with full Unicode case folding: the key two names are compared by.
std::string foldForCompare(std::string_view text);
// Whether the text is all ASCII (folding it is then only a byte map).
bool isAscii(std::string_view text);

// The folded text without its marks: the first key a list of names is
// sorted by, so that "Écho" sorts among the E's and "İnce" beside "ince".
std::string foldForSort(std::string_view text);

// Order for names as a person reads a list: -1, 0 or 1 by the texts
// without marks and case, then by their folded forms, then by bytes, so that
// two different texts never compare equal.
int compareFolded(std::string_view a, std::string_view b);

} // namespace qk::unicode
