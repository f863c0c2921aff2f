#pragma once

#include "qk/string/mutable_string.h"
#include "zr/text/text_format.h"

#include <climits>
#include <cstddef>

namespace zr {

// The look a parser has in force while it walks the input.
struct TextFormatStyle {
    bool hasColor = false;
    qk::Color color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

// Collects display text and closes runs at markup, so that runs stay
// gap-free and non-empty whatever the input holds.
class TextFormatBuilder {
public:
    TextFormatBuilder(std::string_view text, std::vector<TextFormatRun>& runs) : runs(runs) {
        runs.clear();
        // Offsets are 32-bit; a longer input is parsed up to that size.
        input = text.substr(0, std::min<size_t>(text.size(), size_t(INT32_MAX)));
        out.reserve(input.size());
    }
    std::string_view input;

    void text(char c) { out.push_back(c); }
    void text(std::string_view s) { out.append(s); }
    // Markup was consumed: the text since the last break keeps `style`.
    void markup(const TextFormatStyle& style) {
        const int32_t length = int32_t(out.size());
        if (length == runStart) return;
        TextFormatRun run;
        run.start = runStart;
        run.end = length;
        run.hasColor = style.hasColor;
        run.color = style.color;
        run.bold = style.bold;
        run.italic = style.italic;
        run.underline = style.underline;
        run.strikethrough = style.strikethrough;
        runs.push_back(run);
        runStart = length;
    }
    void finish(const TextFormatStyle& style, qk::ImmutableString& result) {
        markup(style);
        result = out.freeze();
    }

private:
    qk::MutableString out;
    std::vector<TextFormatRun>& runs;
    int32_t runStart = 0;
};

} // namespace zr
