#pragma once

#include <cstdint>
#include <string_view>

namespace zr::font {

// Whether a character takes part in shaping or reordering that one glyph
// per code point in logical order cannot give: right-to-left letters and
// direction controls, combining marks, scripts whose letters join, reorder
// or stack, conjoining jamo, joiners, variation selectors, emoji modifiers
// and flags. Latin, Greek, Cyrillic, digits, symbols, kana, ideographs and
// precomposed Hangul do not.
bool needsShaping(char32_t cp);

// Whether any character of the UTF-8 text does; ASCII text is answered
// from its bytes alone.
bool needsShaping(std::string_view text);

} // namespace zr::font
