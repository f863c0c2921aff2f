#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zr::font {

// The Unicode bidirectional algorithm (through FriBidi) over one paragraph
// that is also one line, as every drawn line of the framework is: its
// direction comes from its first strong character (left to right without
// one), trailing white space takes the paragraph's level.

// Resolved embedding levels, one per code point; returns the paragraph's
// level (0 left to right, 1 right to left).
uint8_t resolveLevels(std::span<const char32_t> text, std::vector<uint8_t>& levels);

// Levels per byte of UTF-8 text (every byte of a character has its level).
// False, with `levels` left empty, for text that is wholly left to right.
bool resolveByteLevels(std::string_view text, std::vector<uint8_t>& levels, uint8_t& baseLevel);

// Display order of items with these levels (rule L2): `order[i]` is the
// index of the item drawn i-th from the left.
void visualOrder(std::span<const uint8_t> levels, std::vector<int>& order);

} // namespace zr::font
