/*
 * Splits a string into lines and paints them with the widget's font, alignment and padding.
 * wrapLines serves both the line count and the painting, so the two break lines alike; its result
 * is not cached, and each call measures again. The setters only store a value and invalidate. The
 * lines are views into the text, so they must be used up before it changes.
 */
#include "zr/text/zr_text_area.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr uint32_t kLeftTop = 17, kCentreTop = 18, kRightTop = 20;

} // namespace

void ZRTextArea::setText(const qk::ImmutableString& value) {
    text = value;
    invalidate();
}

void ZRTextArea::setMultiline(bool on) {
    multiline = on;
    invalidate();
}

void ZRTextArea::setWordWrap(bool on) {
    wordWrap = on;
    invalidate();
}

void ZRTextArea::setVerticalAlign(TextVAlign value) {
    verticalAlign = value;
    invalidate();
}

std::vector<std::string_view> ZRTextArea::wrapLines(const TextPaintConfig& config, std::string_view all, float width,
                                                    bool multi, bool wrap) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Start may equal the size, so an empty text gives one empty line and "a\n" gives "a" and an
    // empty line. After the last paragraph start is size + 1, which ends the loop.
    while (start <= all.size()) {
        size_t end = multi ? all.find('\n', start) : std::string_view::npos;
        if (end == std::string_view::npos) end = all.size();
        std::string_view paragraph = all.substr(start, end - start);
        while (wrap && !paragraph.empty() && FontStash::textWidth(config, paragraph) > width) {
            // The longest run of whole words that fits, at least one word.
            size_t cut = paragraph.rfind(' ');
            while (cut != std::string_view::npos && cut > 0 &&
                   FontStash::textWidth(config, paragraph.substr(0, cut)) > width)
                cut = paragraph.rfind(' ', cut - 1);
            // Not even the first word fits, so it gets a line to itself and may stick out. A
            // paragraph without a space stays whole.
            if (cut == std::string_view::npos || cut == 0) {
                cut = paragraph.find(' ');
                if (cut == std::string_view::npos) break;
            }
            lines.push_back(paragraph.substr(0, cut));
            // The space at the break is dropped and belongs to neither line.
            paragraph = paragraph.substr(cut + 1);
        }
        lines.push_back(paragraph);
        start = end + 1;
    }
    return lines;
}

float ZRTextArea::getLineHeightPixels() {
    FontPtr font = getFont();
    // 0 is returned only when there is no font.
    return font ? std::max(font->lineHeight, 1.0f) : 0.0f;
}

int ZRTextArea::getNumDisplayLines() {
    FontPtr font = getFont();
    if (!font) return 0;
    const TextPaintConfig config = FontStash::makeTextConfig(font, kLeftTop);
    return int(wrapLines(config, text.view(), float(getPaddingRect().w), multiline, wordWrap).size());
}

void ZRTextArea::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    FontPtr font = getFont();
    if (!font || text.empty()) return;
    const uint32_t flags = align == TextAlign::Center ? kCentreTop : align == TextAlign::Right ? kRightTop : kLeftTop;
    const TextPaintConfig config = FontStash::makeTextConfig(font, qk::Color(props.textColor), flags);
    const qk::RectT<int> p = getPaddingRect();
    const std::vector<std::string_view> lines = wrapLines(config, text.view(), float(p.w), multiline, wordWrap);
    const float lineHeight = getLineHeightPixels();
    const float total = lineHeight * float(lines.size());
    float y = float(p.y);
    // A block taller than the rect starts above it: three lines of 20 centred in 40 start 10
    // higher.
    if (verticalAlign == TextVAlign::Center) y += (float(p.h) - total) / 2;
    else if (verticalAlign == TextVAlign::Bottom) y += float(p.h) - total;
    // This is the middle, right or left edge that goes with the flags chosen above.
    const float x = align == TextAlign::Center ? float(p.x) + float(p.w) / 2
                    : align == TextAlign::Right ? float(p.x + p.w)
                                                : float(p.x);
    for (std::string_view line : lines) {
        FontStash::drawText(list, config, {x, y}, line);
        y += lineHeight;
    }
}

} // namespace zr
