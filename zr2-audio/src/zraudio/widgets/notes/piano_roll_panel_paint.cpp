/*
 * Draws the panel as flat quads and text in its own local coordinates, back to front, so later
 * calls cover earlier ones. The frame, title and close mark come first, then the fields one by
 * one, then the buttons. Colours, text drawing and unit scaling are borrowed from the roll, which
 * is dereferenced unchecked and so must be set before a paint.
 */
#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"
#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <algorithm>

// The tool panel drawn in its roll's colours.

namespace zr {

void ZRPianoRollPanel::drawRightAligned(DrawList* list, float right, float y, const char* text,
                                        qk::Color color) {
    // Turns a right edge into the left start that drawText takes here, so a longer text grows
    // leftwards.
    roll->drawText(list, right - roll->textWidth(text), y, text, color, false, true);
}

void ZRPianoRollPanel::onPaint(DrawList* list, PaintProps&, const Rect&) {
    const PianoRollStyle& s = roll->style;
    const Rect r{0, 0, getRect().w, getRect().h};
    const int bar = roll->units(22);
    list->fillQuad(r, s.panelBackground);
    list->fillQuad(Rect{0, 0, r.w, bar}, s.toolbarBackground);
    list->strokeQuad(r, s.scrollThumb, 1);
    roll->drawText(list, float(roll->units(8)), bar / 2.0f, title, s.panelText, false, true);
    const Rect close = buttonRect(2);
    roll->drawText(list, close.x + close.w / 2.0f, close.y + close.h / 2.0f, "x", s.panelText, true, true);
    // Kind 14 shows at most nine fields unless singleNote is set: with 12 fields, indices 9 to 11
    // are not painted.
    const int shown = kind == 14 && !singleNote ? std::min(fieldCount, 9) : fieldCount;
    for (int i = 0; i < shown; ++i)
        paintField(list, i);
    struct ButtonLook {
        int index;
        const char* label;
        qk::Color fill, text;
    };
    // Index 2 is absent because the close mark above already uses that rectangle.
    const ButtonLook buttons[] = {{0, "Reset", s.scrollBackground, s.panelText},
                                  {1, "Accept", s.panelAccent, s.panelBackground},
                                  {3, extraLabel(), s.scrollBackground, s.panelText}};
    for (const ButtonLook& b : buttons) {
        // A null from extraLabel() means the panel has no extra button, so neither its quad nor
        // its text is drawn.
        if (b.label == nullptr) continue;
        const Rect br = buttonRect(b.index);
        list->fillQuad(br, b.fill);
        roll->drawText(list, br.x + br.w / 2.0f, br.y + br.h / 2.0f, b.label, b.text, true, true);
    }
}

void ZRPianoRollPanel::paintField(DrawList* list, int index) {
    const PianoRollStyle& s = roll->style;
    const Field& f = fields[index];
    const Rect r = fieldRect(index);
    const float mid = r.y + r.h / 2.0f, right = float(r.x + r.w);
    char text[64];
    // Formatted before the type is known; the slider and the default case below both print it.
    formatValue(index, text, int(sizeof text));
    // A section is a dimmed heading with a thin rule beneath. It returns before the full-strength
    // name and any value are drawn.
    if (f.type == Section) {
        roll->drawText(list, float(r.x), mid, f.name, atAlpha(s.panelText, 0xA0), false, true);
        list->fillQuad(float(r.x), float(r.y + r.h - roll->units(2) - 1), float(r.w), 1.0f, s.scrollThumb);
        return;
    }
    roll->drawText(list, float(r.x), mid, f.name, s.panelText, false, true);
    switch (f.type) {
    case Slider: {
        // The track starts at 46% of the row and stops 52 units short of its right edge, leaving
        // that space for the value text.
        const float x0 = float(r.x + r.w * 46 / 100), x1 = float(r.x + r.w - roll->units(52));
        // Keeps the division in xOf finite when min equals max.
        const float span = std::max(f.max - f.min, 1e-6f);
        auto xOf = [&](float v) { return x0 + (x1 - x0) * std::clamp((v - f.min) / span, 0.0f, 1.0f); };
        const float bar = roll->unitsF(6);
        list->fillQuad(x0, mid - bar / 2, x1 - x0, bar, s.scrollBackground);
        // The fill starts at value 0 when the range goes below zero, else at min. For -1 to 1 and
        // a value of 0.5 it runs from the middle of the track to three quarters.
        const float zero = xOf(f.min >= 0 ? f.min : 0), at = xOf(values[index]);
        // The fill may lie on either side of its start, hence the min and abs; one pixel of width
        // keeps it visible when both ends meet.
        list->fillQuad(std::min(zero, at), mid - bar / 2, std::max(std::abs(at - zero), 1.0f), bar,
                       s.panelAccent);
        const float marker = roll->unitsF(12);
        list->fillQuad(at - 1, mid - marker / 2, 2, marker, s.panelText);
        drawRightAligned(list, right, mid, text, s.panelText);
        break;
    }
    case Toggle: {
        const float size = roll->unitsF(12), x = right - roll->unitsF(2) - size;
        list->strokeQuad(qk::RectT<float>{x, mid - size / 2, size, size}, s.panelText, 1);
        if (toggled(index)) {
            const float in = roll->unitsF(3);
            list->fillQuad(x + in, mid - size / 2 + in, size - 2 * in, size - 2 * in, s.panelAccent);
        }
        break;
    }
    // Other types get a box with the value centred between dimmed arrows, starting at the same 46%
    // as the slider track.
    default: {
        const float x0 = float(r.x) + float(r.w) * 0.46f, inset = roll->unitsF(3);
        const float h = float(r.h - roll->units(4));
        list->fillQuad(x0, mid - h / 2, right - x0, h, s.scrollBackground);
        roll->drawText(list, (x0 + right) / 2, mid, text, s.panelText, true, true);
        const qk::Color dim = atAlpha(s.panelText, 0xA0);
        roll->drawText(list, x0 + inset, mid, "<", dim, false, true);
        drawRightAligned(list, right - inset, mid, ">", dim);
        break;
    }
    }
}

} // namespace zr
