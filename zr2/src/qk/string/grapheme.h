#pragma once

#include <cstdint>
#include <string_view>

// Boundaries of user-perceived characters (extended grapheme clusters) in
// UTF-8 text: the unit a caret steps over and Backspace or Delete removes,
// so that an emoji sequence, a flag, a letter with combining marks or a
// Hangul syllable made of jamo is never split. Offsets are bytes from the
// start of the text. A byte that starts no valid sequence is a cluster of
// its own.

namespace qk::grapheme {

// The first boundary after pos, or text.size() when there is none. pos may
// lie inside a cluster.
int next(std::string_view text, int pos);

// The last boundary before pos, or 0.
int previous(std::string_view text, int pos);

// Whether a cluster starts (or the text ends) at pos.
bool isBoundary(std::string_view text, int pos);

// pos moved back to the start of the cluster holding it (pos itself when it
// already stands on a boundary).
int floor(std::string_view text, int pos);

// pos moved on to the next boundary when it stands inside a cluster.
int ceil(std::string_view text, int pos);

// Number of clusters in the text.
int count(std::string_view text);

// The longest prefix of at most maxBytes bytes that ends on a boundary.
int fitBytes(std::string_view text, int maxBytes);

// Cluster starts told one code point at a time, for walks over a text that
// decode it themselves. Fed every code point from a boundary on (-1 for a
// byte that starts no valid sequence), it finds the boundaries next() does.
class BoundaryScanner {
public:
    // Whether a cluster starts at this code point.
    bool startsCluster(int32_t codePoint);

private:
    int32_t previous_ = -1;
    int32_t state_ = 0;
};

// Whether a code point is drawn as nothing where no font has a glyph for it
// (Unicode's default ignorables: joiners, variation selectors, direction
// marks and isolates, tags).
bool isDefaultIgnorable(int32_t codePoint);

// The Unicode version the segmentation rules come from ("15.0.0").
const char* unicodeVersion();

} // namespace qk::grapheme
