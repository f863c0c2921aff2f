#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>

namespace zr::css {

// One problem found while parsing. Parsing never stops for it: the sheet
// collects these in the order found and the parser goes on from the next
// safe point.
struct CSSParseError {
    // Where the parser stood, counted in bytes from the first byte of the
    // text it was given (so a leading byte-order mark counts).
    uint64_t offset = 0;
    qk::ImmutableString message;
};

} // namespace zr::css
