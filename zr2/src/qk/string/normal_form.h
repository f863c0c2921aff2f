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
// The same in place: ASCII text is folded without allocating.
void foldInPlace(std::string& text);
// Whether the two texts fold to the same key; without allocating when both
// are ASCII.
bool equalFolded(std::string_view a, std::string_view b);
// Whether the text is all ASCII (folding it is then only a byte map).
bool isAscii(std::string_view text);

// Folded order: -1, 0 or 1. Texts compare first by their folded letters
// with the accents of Latin and Greek letters set aside (so "Écho" stands
// among the e's and "İnce" beside "ince"), then by the folded texts, then by
// bytes, so that two different texts never compare equal.
int compareFolded(std::string_view a, std::string_view b);
// Of two digit runs of equal value, which goes first: "007", "07", "7"
// (longer first) or "7", "07", "007".
enum class ZeroPadding { LongerFirst, ShorterFirst };
// The same with runs of ASCII digits compared by their value ("Pad 2"
// before "Pad 10").
int compareFoldedNatural(std::string_view a, std::string_view b,
                         ZeroPadding padding = ZeroPadding::LongerFirst);
// A key whose byte order (unsigned, a prefix first) is compareFoldedNatural's
// order short of its last step: texts that fold alike get equal keys. Made
// once a name, it spares a sort the folding at every comparison.
std::string naturalFoldedKey(std::string_view text, ZeroPadding padding = ZeroPadding::LongerFirst);

} // namespace qk::unicode
