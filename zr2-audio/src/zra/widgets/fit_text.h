#pragma once

#include "qk/string/immutable_string.h"

#include <string>
#include <string_view>

namespace zr {
struct TextPaintConfig;
}

namespace zra {

// The text with a suffix that is always kept (" *" for an edited preset),
// shortened from its end with "..." until it fits the width. UTF-8
// characters are never cut apart; when nothing of the text fits, the result
// is "..." and the suffix even if that is too wide.
qk::ImmutableString fitText(const zr::TextPaintConfig& config, std::string_view text, std::string_view suffix,
                            float maxWidth);

// The same rule over any width measure (a callable of std::string_view ->
// float); the font form above measures with the text configuration.
template <typename Measure>
qk::ImmutableString fitTextWith(const Measure& width, std::string_view text, std::string_view suffix,
                                float maxWidth) {
    std::string candidate(text);
    candidate += suffix;
    if (width(std::string_view(candidate)) <= maxWidth) return qk::ImmutableString(std::string_view(candidate));
    size_t end = text.size();
    while (end > 0) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        size_t kept = end;
        while (kept > 0 && text[kept - 1] == ' ') --kept;
        if (kept == 0) break;
        candidate.assign(text.substr(0, kept));
        candidate += "...";
        candidate += suffix;
        if (width(std::string_view(candidate)) <= maxWidth) return qk::ImmutableString(std::string_view(candidate));
    }
    candidate.assign("...");
    candidate += suffix;
    return qk::ImmutableString(std::string_view(candidate));
}

} // namespace zra
