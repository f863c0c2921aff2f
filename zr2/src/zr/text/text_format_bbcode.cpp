/*
 * Parses square-bracket tags for bold, italic, underline, strikethrough and colour into display
 * text and runs. The loop finds a '[' and its ']' and passes what lies between to applyTag, which
 * closes the current run in the stack's top style before it pushes or closes an entry. When
 * applyTag answers false it has touched neither stack nor builder, so the '[' is shown as text and
 * reading goes on one byte later.
 */
#include "zr/text/text_format_stack.h"

#include <array>

namespace zr {
namespace {

struct NamedColor {
    std::string_view name;
    uint32_t rgb;
};

constexpr std::array<NamedColor, 17> kNamedColors = {{
    {"black", 0x000000},     {"white", 0xffffff},      {"red", 0xff0000},       {"green", 0x00ff00},
    {"blue", 0x0000ff},      {"yellow", 0xffff00},     {"orange", 0xffa500},    {"purple", 0x800080},
    {"magenta", 0xff00ff},   {"cyan", 0x00ffff},       {"aqua", 0x00ffff},      {"gray", 0x808080},
    {"grey", 0x808080},      {"darkgray", 0x404040},   {"dark_gray", 0x404040}, {"lightgray", 0xc0c0c0},
    {"light_gray", 0xc0c0c0},
}};

// Follows the kinds 1 to 4 of styleKind and must differ from them. It is also below the stack's
// limit of 8 counted kinds, so a stray "[/color]" is answered without a search.
constexpr int32_t kColorKind = 5;

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lower(c);
    if (c >= 'a' && c <= 'f') return 10 + (c - 'a');
    return -1;
}

// Takes "#rrggbb" or a listed name in any letter case. "#ffa500" gives 15 * 16 + 15 = 255, 10 * 16
// + 5 = 165 and 0. On false, color is left as it was.
bool parseColorValue(std::string_view value, qk::Color& color) {
    if (value.size() == 7 && value[0] == '#') {
        uint8_t channel[3];
        for (int k = 0; k < 3; ++k) {
            const int hi = hexDigit(value[1 + 2 * k]), lo = hexDigit(value[2 + 2 * k]);
            if (hi < 0 || lo < 0) return false;
            channel[k] = uint8_t(hi * 16 + lo);
        }
        color = qk::Color(channel[0], channel[1], channel[2]);
        return true;
    }
    for (const NamedColor& named : kNamedColors) {
        if (equalsNoCase(value, named.name)) {
            color = qk::Color(uint8_t(named.rgb >> 16), uint8_t(named.rgb >> 8), uint8_t(named.rgb));
            return true;
        }
    }
    return false;
}

// 0 means no style tag, which is free for that use because the stack's base entry alone has kind
// 0.
int32_t styleKind(std::string_view name) {
    if (name.size() != 1) return 0;
    switch (lower(name[0])) {
    case 'b': return 1;
    case 'i': return 2;
    case 'u': return 3;
    case 's': return 4;
    default: return 0;
    }
}

void switchOn(TextFormatStyle& style, int32_t kind) {
    switch (kind) {
    case 1: style.bold = true; break;
    case 2: style.italic = true; break;
    case 3: style.underline = true; break;
    default: style.strikethrough = true; break;
    }
}

// Applies the tag whose text lies between the brackets; false when it is
// no tag this dialect knows.
bool applyTag(std::string_view content, TextFormatStack& stack, TextFormatBuilder& builder) {
    if (content.empty()) return false;
    if (content[0] == '/') {
        const std::string_view name = content.substr(1);
        const int32_t kind = equalsNoCase(name, "color") ? kColorKind : styleKind(name);
        if (kind == 0) return false;
        builder.markup(stack.top());
        // The result is ignored on purpose of the return value below: a known closing tag is
        // swallowed even when nothing of its kind is open. Closing also drops the tags opened
        // inside, so in "[b][i]x[/b]y" the y is plain.
        stack.close(kind);
        return true;
    }
    if (const int32_t kind = styleKind(content); kind != 0) {
        builder.markup(stack.top());
        // Starts from a copy of the style in force, so nested tags add up and closing one brings
        // back the look beneath it.
        TextFormatStyle style = stack.top();
        switchOn(style, kind);
        stack.push(style, kind);
        return true;
    }
    constexpr std::string_view kColorTag = "color=";
    // The size test also turns away "color=" with no value after it.
    if (content.size() <= kColorTag.size() || !equalsNoCase(content.substr(0, kColorTag.size()), kColorTag))
        return false;
    qk::Color color;
    // Tested before the builder is touched, so a bad colour leaves the tag in the text without
    // splitting a run.
    if (!parseColorValue(content.substr(kColorTag.size()), color)) return false;
    builder.markup(stack.top());
    TextFormatStyle style = stack.top();
    style.hasColor = true;
    style.color = color;
    stack.push(style, kColorKind);
    return true;
}

} // namespace

void parseBBCodeFormatting(std::string_view text, qk::ImmutableString& out, std::vector<TextFormatRun>& runs) {
    TextFormatBuilder builder(text, runs);
    const std::string_view in = builder.input;
    TextFormatStack stack;
    // The first ']' at or after the last search point. Bracket text that is
    // no tag is re-read byte by byte, so reusing this keeps long runs of '['
    // linear instead of searching the rest of the text at each of them.
    size_t close = 0;
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != '[' || i + 1 == in.size()) {
            builder.text(in[i++]);
            continue;
        }
        // Searches again only once the remembered ']' is at or behind i; after npos no later
        // search could succeed. In "[[[b]" the first '[' finds 4, the next two reuse it, and the
        // third yields "b" and turns bold on.
        if (close != std::string_view::npos && close <= i) close = in.find(']', i + 1);
        if (close != std::string_view::npos && applyTag(in.substr(i + 1, close - i - 1), stack, builder)) {
            i = close + 1;
            continue;
        }
        builder.text(in[i++]);
    }
    builder.finish(stack.top(), out);
}

} // namespace zr
