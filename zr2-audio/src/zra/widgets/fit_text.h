#pragma once

#include "qk/string/grapheme.h"
#include "qk/string/immutable_string.h"

#include <string>
#include <string_view>

namespace zr {
struct TextPaintConfig;
}

namespace zra {

// The text with a suffix that is always kept (" *" for an edited preset),
// shortened from its end with "..." until it fits the width. Characters as
// a reader sees them (an emoji sequence, a letter with its marks) are never
// cut apart; when nothing of the text fits, the result is "..." and the
// suffix even if that is too wide.
qk::ImmutableString fitText(const zr::TextPaintConfig& config, std::string_view text, std::string_view suffix,
                            float maxWidth);

// before + part + after, with `part` (a path, a file's name) shortened in
// its middle with "..." until the whole fits the width, so that what comes
// before and after it shows whole. When it does not fit even with nothing
// left of the part but "...", the whole is cut from its end as fitText does.
qk::ImmutableString fitMiddle(const zr::TextPaintConfig& config, std::string_view before, std::string_view part,
                              std::string_view after, float maxWidth);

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
        end = size_t(qk::grapheme::previous(text, int(end)));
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

namespace detail {
// The start of the character that holds byte `at`.
inline size_t characterStart(std::string_view text, size_t at) {
    if (at >= text.size()) return at;
    return size_t(qk::grapheme::floor(text, int(at)));
}
} // namespace detail

template <typename Measure>
qk::ImmutableString fitMiddleWith(const Measure& width, std::string_view before, std::string_view part,
                                  std::string_view after, float maxWidth) {
    std::string candidate;
    auto assemble = [&](std::string_view head, std::string_view tail, bool cut) {
        candidate.assign(before);
        candidate += head;
        if (cut) candidate += "...";
        candidate += tail;
        candidate += after;
        return width(std::string_view(candidate)) <= maxWidth;
    };
    if (assemble(part, {}, false)) return qk::ImmutableString(std::string_view(candidate));
    // Twice as much of the end as of the start: a path's file name and a
    // file name's extension are at the end.
    for (size_t kept = part.size(); kept-- > 0;) {
        const size_t headBytes = detail::characterStart(part, kept / 3);
        const size_t tailFrom = detail::characterStart(part, part.size() - (kept - kept / 3));
        if (assemble(part.substr(0, headBytes), part.substr(tailFrom), true))
            return qk::ImmutableString(std::string_view(candidate));
    }
    std::string whole(before);
    whole += part;
    whole += after;
    return fitTextWith(width, whole, "", maxWidth);
}

} // namespace zra
