/*
 * Feeds the header's fitting templates with a font measure. Each candidate is measured as one
 * joined string, dots and suffix included.
 */
#include "zra/widgets/fit_text.h"

#include "zr/graphics/font/font_stash.h"

namespace zra {

qk::ImmutableString fitText(const zr::TextPaintConfig& config, std::string_view text, std::string_view suffix,
                            float maxWidth) {
    // Holding config by reference is enough: the template measures only before it returns.
    return fitTextWith([&config](std::string_view s) { return zr::FontStash::textWidth(config, s); }, text, suffix,
                       maxWidth);
}

qk::ImmutableString fitMiddle(const zr::TextPaintConfig& config, std::string_view before, std::string_view part,
                              std::string_view after, float maxWidth) {
    return fitMiddleWith([&config](std::string_view s) { return zr::FontStash::textWidth(config, s); }, before,
                         part, after, maxWidth);
}

} // namespace zra
