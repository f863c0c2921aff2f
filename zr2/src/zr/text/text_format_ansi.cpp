/*
 * Turns text with ANSI colour and style sequences into plain display text and styled runs. The
 * main loop copies ordinary bytes to the builder and hands each "ESC[" to readSequence. A complete
 * sequence first closes the run in the old style, then its parameters change the style in order;
 * an incomplete one is shown as text.
 */
#include "zr/text/text_format_builder.h"

namespace zr {
namespace {

// Entries 0 to 7 are the normal colours and 8 to 15 the bright ones, the order applyParam's index
// arithmetic relies on.
constexpr uint32_t kAnsiColors[16] = {
    0x000000, 0xaa0000, 0x00aa00, 0xaaaa00, 0x0000aa, 0xaa00aa, 0x00aaaa, 0xaaaaaa,
    0x555555, 0xff5555, 0x55ff55, 0xffff55, 0x5555ff, 0xff55ff, 0x55ffff, 0xffffff,
};
// Parameters past the eighth are read but dropped; the sequence still counts as complete.
constexpr int kMaxParams = 8;
constexpr char kEscape = '\x1B';

void setColor(TextFormatStyle& style, int index) {
    const uint32_t rgb = kAnsiColors[index];
    style.hasColor = true;
    style.color = qk::Color(uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

void applyParam(int param, TextFormatStyle& style) {
    switch (param) {
    case 0: style = TextFormatStyle{}; return;
    case 1: style.bold = true; return;
    case 3: style.italic = true; return;
    case 4: style.underline = true; return;
    case 9: style.strikethrough = true; return;
    case 22: style.bold = false; return;
    case 23: style.italic = false; return;
    case 24: style.underline = false; return;
    case 29: style.strikethrough = false; return;
    case 39: style.hasColor = false; return;
    default: break;
    }
    // 31 gives index 1, 0xaa0000; 91 gives 8 + 1 = 9, 0xff5555. Codes outside both ranges change
    // nothing.
    if (param >= 30 && param <= 37) setColor(style, param - 30);
    else if (param >= 90 && param <= 97) setColor(style, 8 + (param - 90));
}

struct Sequence {
    size_t end = 0;      // one past the last byte read
    bool complete = false; // ended at 'm'
    int params[kMaxParams] = {};
    int count = 0;
};

// Reads the parameters after "ESC[" at i; stops after 'm', after the first
// byte that does not belong, or at the end of the text.
Sequence readSequence(std::string_view in, size_t i) {
    Sequence seq;
    int value = 0;
    for (size_t k = i + 2; k < in.size(); ++k) {
        const char c = in[k];
        // The largest value reachable is 1000009, from 100000 followed by a 9, so the int cannot
        // overflow.
        if (c >= '0' && c <= '9') {
            // Saturates: a huge number is no code anyway.
            value = value > 100000 ? value : value * 10 + (c - '0');
            continue;
        }
        // An empty parameter is stored as 0, so "ESC[m" yields one parameter 0 and resets the
        // style. "ESC[1;31m" yields 1 and 31: bold, then red.
        if (c == ';' || c == 'm') {
            if (seq.count < kMaxParams) seq.params[seq.count++] = value;
            value = 0;
            if (c == ';') continue;
            seq.complete = true;
        }
        seq.end = k + 1;
        return seq;
    }
    seq.end = in.size();
    return seq;
}

} // namespace

void parseAnsiFormatting(std::string_view text, qk::ImmutableString& out, std::vector<TextFormatRun>& runs) {
    TextFormatBuilder builder(text, runs);
    const std::string_view in = builder.input;
    TextFormatStyle style;
    size_t i = 0;
    while (i < in.size()) {
        if (in[i] != kEscape || i + 1 >= in.size() || in[i + 1] != '[') {
            builder.text(in[i++]);
            continue;
        }
        const Sequence seq = readSequence(in, i);
        if (!seq.complete) {
            builder.text(in.substr(i, seq.end - i));
            i = seq.end;
            continue;
        }
        // Must come before applyParam: the text collected so far belongs to the style as it was.
        builder.markup(style);
        for (int k = 0; k < seq.count; ++k)
            applyParam(seq.params[k], style);
        i = seq.end;
    }
    builder.finish(style, out);
}

} // namespace zr
