#pragma once

#include <cstddef>

// Hiding SVG shapes and text runs by CSS class: a token list split at spaces
// (empty tokens and tokens over 63 bytes ignored) matches a class text when
// one token occurs there as a whole space-separated word.
namespace zr {

// classText is zero-terminated; an empty or missing one never matches.
bool svgShapeHasAnyClass(const char* classText, const char* tokens);
// The same over a counted range, whose end counts as a word boundary.
bool svgClassRangeHasAnyToken(const char* text, size_t length, const char* tokens);

} // namespace zr
