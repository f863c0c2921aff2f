/*
 * Parses asterisk, underscore and tilde markers into display text and runs. Markers look the same
 * at both ends, so the loop closes the current run and then asks the stack to close the marker's
 * kind; if none is open, the marker opens one instead. A backslash before an escapable character
 * shows that character and keeps it from acting as a marker.
 */
#include "zr/text/text_format_stack.h"

namespace zr {
namespace {

struct Marker {
    int32_t kind = 0; // 0: no marker here
    size_t length = 0;
};

bool isEscapable(char c) { return c == '\\' || c == '_' || c == '~' || c == '*'; }

// The marker at i, longest first; at the last byte only the single ones.
Marker markerAt(std::string_view in, size_t i) {
    // substr shortens at the end of the input, so a marker cut off there compares unequal.
    const auto has = [&](std::string_view m) { return in.substr(i, m.size()) == m; };
    // Order matters: testing "*" first would read "***" as three italic markers. "*" and "_" share
    // kind 2, so either one closes the other.
    if (has("***")) return {5, 3};
    if (has("**")) return {1, 2};
    if (has("*")) return {2, 1};
    if (has("__")) return {3, 2};
    if (has("_")) return {2, 1};
    if (has("~~")) return {4, 2};
    return {};
}

void switchOn(TextFormatStyle& style, int32_t kind) {
    switch (kind) {
    case 1: style.bold = true; break;
    case 2: style.italic = true; break;
    case 3: style.underline = true; break;
    case 4: style.strikethrough = true; break;
    default: style.bold = style.italic = true; break;
    }
}

} // namespace

void parseDiscordFormatting(std::string_view text, qk::ImmutableString& out, std::vector<TextFormatRun>& runs) {
    TextFormatBuilder builder(text, runs);
    const std::string_view in = builder.input;
    TextFormatStack stack;
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] == '\\' && i + 1 < in.size() && isEscapable(in[i + 1])) {
            builder.text(in[i + 1]);
            i += 2;
            continue;
        }
        const Marker marker = markerAt(in, i);
        if (marker.kind == 0) {
            builder.text(in[i++]);
            continue;
        }
        builder.markup(stack.top());
        // Closing is tried first, so no kind is open twice. In "**a *b** c" the second "**" also
        // drops the italic opened inside, and " c" is plain.
        if (!stack.close(marker.kind)) {
            TextFormatStyle style = stack.top();
            switchOn(style, marker.kind);
            stack.push(style, marker.kind);
        }
        i += marker.length;
    }
    // Runs of this dialect never carry a colour; the stack holds none.
    builder.finish(stack.top(), out);
}

} // namespace zr
