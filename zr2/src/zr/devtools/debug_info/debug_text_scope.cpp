/*
 * Gathers formatted lines while a scope is alive and draws them together when it ends. printf
 * stores a copy of each line plus, unless the background is fully transparent, a padded box, both
 * relative to the rectangle's corner and stacked through lineAdvance. paint then adds the corner
 * and the alignment shift, draws the boxes first and the text over them, and empties both lists.
 */
#include "zr/devtools/debug_info/debug_text_scope.h"

#include "qk/string/format.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace zr {

DebugTextScope::DebugTextScope(DrawList* list, const ZRWidget* widget)
    : rect(widget->getPaddingRect()), drawList(list), conv(widget->dimConv()) {
    lines.reserve(kReserved);
    backgrounds.reserve(kReserved);
    loadFont();
}

DebugTextScope::DebugTextScope(DrawList* list, const qk::RectT<int>& r) : rect(r), drawList(list) {
    lines.reserve(kReserved);
    backgrounds.reserve(kReserved);
}

// After an explicit paint() the lists are empty, so this second call draws nothing twice.
DebugTextScope::~DebugTextScope() {
    paint();
}

// Fields the caller left undefined come from the default monospace spec at this scope's DPI;
// fontSpec itself stays as it was set.
FontSpec DebugTextScope::getEffectiveFontSpec() const {
    FontSpec spec = fontSpec;
    spec.replaceUndefined(FontManager::instance().getDefaultMonospaceFontSpecPx(conv));
    return spec;
}

void DebugTextScope::loadFont() {
    font = FontManager::instance().getFont(getEffectiveFontSpec(), 7);
}

void DebugTextScope::setFontSpec(FontSpec spec) {
    if (spec == fontSpec) return;
    fontSpec = spec;
    loadFont();
}

void DebugTextScope::printf(const char* format, ...) {
    if (!font) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = qk::vsnPrintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    // A failed format gives an empty line, and a long one is cut to what the buffer holds: a
    // result of 1500 becomes 1023.
    const size_t length = n < 0 ? 0 : std::min(size_t(n), sizeof(buffer) - 1);
    const qk::Vec2T<int> pos{offset.x, offset.y + lineAdvance};
    const int lineHeight = int(std::lround(font->lineHeight));
    if (backgroundColor.a() != 0) {
        const int padX = conv.scaleInt(kPadX), padY = conv.scaleInt(kPadY);
        const TextPaintConfig config = FontStash::makeTextConfig(font, textColor, 0x11);
        const int width = int(std::lround(FontStash::textWidth(config, std::string_view(buffer, length))));
        // At 96 DPI a 100 x 16 line at (0, 0) gets the box (-5, -2, 110, 20). The next line starts
        // at y 16 and its box at 14, so neighbouring boxes overlap by 4 pixels.
        backgrounds.push_back({pos.x - padX, pos.y - padY, width + 2 * padX, lineHeight + 2 * padY});
    }
    StringAndPos line;
    line.text.assign(buffer, length);
    line.pos = pos;
    lines.push_back(std::move(line));
    lineAdvance += lineHeight;
}

void DebugTextScope::paint() {
    if (lines.empty()) {
        backgrounds.clear();
        return;
    }
    qk::Vec2T<int> shift{0, 0};
    if (align != Align::TopLeft && !backgrounds.empty()) {
        int right = INT32_MIN, bottom = INT32_MIN;
        for (const qk::RectT<int>& b : backgrounds) {
            right = std::max(right, b.x + b.w);
            bottom = std::max(bottom, b.y + b.h);
        }
        // right and bottom include the padding, so the margin is kept to the box and not to the
        // text. With a width of 800, a margin of 10 and right at 105 the shift is 685, which ends
        // the box at 790.
        if (align == Align::TopRight || align == Align::BottomRight) shift.x = rect.w - alignMargin.x - right;
        if (align == Align::BottomLeft || align == Align::BottomRight) shift.y = rect.h - alignMargin.y - bottom;
    }
    const qk::Vec2T<int> origin{rect.x + shift.x, rect.y + shift.y};
    // This condition must match the one before popState at the end, or the draw list's state stack
    // goes out of balance.
    if (drawList != nullptr && clip) {
        drawList->pushState();
        drawList->intersectScissor(rect);
    }
    if (!backgrounds.empty() && drawList != nullptr) {
        // One fill of the union: overlapping translucent boxes would darken
        // where they meet.
        TempVector<int> xs, ys;
        // The sorted distinct edges form a grid whose cells no box edge cuts through, so a cell is
        // filled once or not at all. Boxes spanning y -2 to 18 and 14 to 34 give the edges -2, 14,
        // 18, 34, and the shared strip from 14 to 18 is one row.
        for (const qk::RectT<int>& b : backgrounds) {
            xs.push_back(b.x);
            xs.push_back(b.x + b.w);
            ys.push_back(b.y);
            ys.push_back(b.y + b.h);
        }
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                const int cx = xs[i] + (xs[i + 1] - xs[i]) / 2, cy = ys[j] + (ys[j + 1] - ys[j]) / 2;
                const bool covered = std::any_of(backgrounds.begin(), backgrounds.end(), [&](const qk::RectT<int>& b) {
                    return cx >= b.x && cx <= b.x + b.w && cy >= b.y && cy <= b.y + b.h;
                });
                if (covered)
                    drawList->fillQuad(float(origin.x + xs[i]), float(origin.y + ys[j]), float(xs[i + 1] - xs[i]),
                                       float(ys[j + 1] - ys[j]), backgroundColor);
            }
        }
    }
    backgrounds.clear();
    if (drawList != nullptr && font) {
        const TextPaintConfig config = FontStash::makeTextConfig(font, textColor, 0x11);
        for (const StringAndPos& line : lines)
            FontStash::drawText(drawList, config, {float(origin.x + line.pos.x), float(origin.y + line.pos.y)},
                                std::string_view(line.text.data(), line.text.size()));
    }
    lines.clear();
    if (drawList != nullptr && clip) drawList->popState();
}

} // namespace zr
