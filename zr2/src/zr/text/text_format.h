#pragma once

#include "qk/math/color.h"
#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

// One styled stretch [start, end) of the display text a markup parser made.
struct TextFormatRun {
    int32_t start = 0;
    int32_t end = 0;
    bool hasColor = false;
    qk::Color color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool operator==(const TextFormatRun&) const = default;
};

// Each parser rewrites outside text into display text plus runs that cover
// it in order, without gaps and never empty; markup it does not know stays
// in the text. None of them fails. Offsets are bytes of `out`.
void parseMinecraftFormatting(std::string_view text, qk::ImmutableString& out, std::vector<TextFormatRun>& runs);
void parseBBCodeFormatting(std::string_view text, qk::ImmutableString& out, std::vector<TextFormatRun>& runs);
void parseDiscordFormatting(std::string_view text, qk::ImmutableString& out, std::vector<TextFormatRun>& runs);
void parseAnsiFormatting(std::string_view text, qk::ImmutableString& out, std::vector<TextFormatRun>& runs);

} // namespace zr
