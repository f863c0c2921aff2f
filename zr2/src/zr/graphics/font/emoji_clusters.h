#pragma once

#include "zr/graphics/font/face.h"

#include <string_view>
#include <vector>

namespace zr::font {

// Appends the byte ranges of multi-codepoint clusters (emoji sequences
// joined by U+200D, flags, keycaps, skin tones, variation selectors,
// combining marks) that need the shaper to be drawn as one.
void appendEmojiClusterRanges(std::string_view text, std::vector<LigatureRange>& ranges);
bool isClusterExtender(char32_t cp);

} // namespace zr::font
