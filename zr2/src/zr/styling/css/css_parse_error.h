#pragma once

#include <cstdint>

#include "qk/string/immutable_string.h"

namespace zr::css {

// One problem found while parsing. Parsing never stops for it: the sheet
// collects these in the order found and the parser goes on from the next
// safe point.
struct CSSParseError {
    // Bytes from the start of the source text (a byte-order mark included)
    // to where the parser stood.
    uint64_t offset = 0;
    qk::ImmutableString message;
};

} // namespace zr::css
