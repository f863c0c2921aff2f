#include "text_editor/gutter_columns.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/text_paint_config.h"
#include "zr/text/style_edit.h"
#include "zr/text/text_props.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zr::decorators {

namespace {

// Text paint flags of the numbers: left and top alignment.
constexpr uint32_t kNumberPaintFlags = 17;

} // namespace

int LineNumberDecorator::digitsFor(int lines) {
    const int n = std::max(lines, 1000);
    return std::min(int(std::floor(std::log10(double(n)))) + 1, 10);
}

int LineNumberDecorator::getColumnWidth(StyleEdit* edit) {
    const int digits = digitsFor(edit->blockCount());
    if (Font* font = edit->font.get()) {
        char zeros[16];
        std::snprintf(zeros, sizeof zeros, "%0*d", digits, 0);
        return int(std::lround(FontStash::textWidth(TextPaintConfig(font), zeros)));
    }
    const int perDigit = edit->dpi == 96 ? 5 : (int(edit->dpi) * 5 + 48) / 96;
    return digits * perDigit;
}

void LineNumberDecorator::onBeginPaint(DrawList* list, StyleEdit* edit, TextBlock* first, int firstLine,
                                       const qk::RectT<int>& column, qk::Vec2T<int> translate, TextProps* props) {
    if (edit->listener == nullptr || props == nullptr) return;
    FontPtr font = props->getFont();
    if (!font) return;
    const int drawY = first != nullptr ? edit->textBlockCalculateDrawYOffset(*first, font.get()) : 0;
    TextPaintConfig config(font, color, kNumberPaintFlags);
    int number = firstLine + 1;
    for (TextBlock* block = first; block != nullptr && translate.y + block->ypos <= column.y + column.h;
         block = block->nextBlock(), ++number) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", number);
        const int width = int(std::lround(FontStash::textWidth(config, text)));
        const qk::Color c = block == edit->caret.pos.block ? activeColor : color;
        edit->listener->drawString(list, {float(column.x + column.w - width), float(block->ypos + translate.y + drawY)},
                                   font.get(), c, text);
    }
}

void GutterPadding::onBeginPaint(DrawList* list, StyleEdit* edit, TextBlock*, int, const qk::RectT<int>& column,
                                 qk::Vec2T<int>, TextProps*) {
    if (color.a() == 0 || edit->listener == nullptr) return;
    edit->listener->drawRectFill(list, column, color);
}

} // namespace zr::decorators
