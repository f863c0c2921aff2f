/*
 * Parses section-sign formatting codes into display text and runs. The loop looks for the sign's
 * two UTF-8 bytes and tries the byte after them as a code on a copy of the style. A known code
 * closes the run in the old style before the copy takes over; otherwise the sign stays in the
 * text.
 */
#include "zr/text/text_format_builder.h"

namespace zr {
namespace {

constexpr uint32_t kMinecraftColors[16] = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xffaa00, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
};

qk::Color opaqueRgb(uint32_t rgb) { return qk::Color(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)); }

int colorIndex(char code) {
    if (code >= '0' && code <= '9') return code - '0';
    if (code >= 'a' && code <= 'f') return 10 + (code - 'a');
    return -1;
}

// Applies one code; false when the character is no code at all.
bool applyCode(char code, TextFormatStyle& style) {
    // Upper-case codes count as their lower-case forms, so colorIndex need not handle them.
    if (code >= 'A' && code <= 'Z') code = char(code - 'A' + 'a');
    if (const int index = colorIndex(code); index >= 0) {
        // A colour clears bold and the other styles. With the sign before each code, "l", "A",
        // "c", "B" gives a bold A, then B in entry 10 + 2 = 12, 0xff5555, no longer bold.
        style = TextFormatStyle{};
        style.hasColor = true;
        style.color = opaqueRgb(kMinecraftColors[index]);
        return true;
    }
    switch (code) {
    case 'l': style.bold = true; return true;
    case 'o': style.italic = true; return true;
    case 'n': style.underline = true; return true;
    case 'm': style.strikethrough = true; return true;
    case 'r': style = TextFormatStyle{}; return true;
    // Accepted and removed from the text without changing the style.
    case 'k': return true;
    default: return false;
    }
}

} // namespace

void parseMinecraftFormatting(std::string_view text, qk::ImmutableString& out, std::vector<TextFormatRun>& runs) {
    TextFormatBuilder builder(text, runs);
    const std::string_view in = builder.input;
    TextFormatStyle style;
    size_t i = 0;
    while (i < in.size()) {
        const bool marker = in[i] == '\xC2' && i + 1 < in.size() && in[i + 1] == '\xA7';
        if (!marker) {
            builder.text(in[i++]);
            continue;
        }
        if (i + 2 < in.size()) {
            // applyCode works on a copy because markup still needs the old style for the text
            // before the code.
            TextFormatStyle next = style;
            if (applyCode(in[i + 2], next)) {
                builder.markup(style);
                style = next;
                i += 3;
                continue;
            }
        }
        // Keeps just the sign; the byte after it is read afresh, so it may begin another sign.
        builder.text(in.substr(i, 2));
        i += 2;
    }
    builder.finish(style, out);
}

} // namespace zr
