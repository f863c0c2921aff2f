/*
 * Draws a button's symbol from paths in a unit box, scaled to the padding rectangle. onPaint()
 * lets the base button paint, builds a Box with position, size, colour and line width, and
 * drawIcon() picks the shapes for the current icon. Box converts unit coordinates to pixels, so
 * the shapes scale with the button. strokeUnitPath() and fillBox() do the path work and can also
 * be called from outside.
 */
#include "zraudio/widgets/zr_icon_button.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {

constexpr StrokeFlags kStroke = 25;
constexpr FillFlags kFill = 4;

// These tables hold x, y pairs in the unit box, with y growing downwards; the 16 numbers here are
// 8 points.
constexpr float kPts[] = {0, 0.9f, 0.14f, 0.5f, 0.28f, 0.62f, 0.42f, 0.14f, 0.58f, 0.52f, 0.74f, 0.44f, 0.88f, 0.76f, 1.0f, 0.9f};
constexpr float kUnderscore[] = {0.2f, 0.78f, 0.8f, 0.78f};
constexpr float kA[] = {0.24f, 0.24f, 0.76f, 0.76f};
constexpr float kB[] = {0.76f, 0.24f, 0.24f, 0.76f};
constexpr float kLid[] = {0.14f, 0.24f, 0.86f, 0.24f};
constexpr float kHandle[] = {0.38f, 0.24f, 0.4f, 0.12f, 0.6f, 0.12f, 0.62f, 0.24f};
constexpr float kCan[] = {0.24f, 0.34f, 0.3f, 0.9f, 0.7f, 0.9f, 0.76f, 0.34f};
constexpr float kRibA[] = {0.42f, 0.44f, 0.43f, 0.78f};
constexpr float kRibB[] = {0.58f, 0.44f, 0.57f, 0.78f};
constexpr float kHead[] = {0.5f, 0.1f, 0.9f, 0.5f};
constexpr float kCollar[] = {0.36f, 0.34f, 0.66f, 0.64f};
constexpr float kBody[] = {0.62f, 0.22f, 0.45f, 0.45f, 0.55f, 0.55f, 0.78f, 0.38f};
constexpr float kNeedle[] = {0.5f, 0.5f, 0.14f, 0.86f};
// The first point is repeated at the end because strokeUnitPath() does not close its path.
constexpr float kFront[] = {0.38f, 0.34f, 0.86f, 0.34f, 0.86f, 0.9f, 0.38f, 0.9f, 0.38f, 0.34f};
// Left open, so that the rear sheet's outline stops where the front sheet covers it.
constexpr float kBack[] = {0.26f, 0.72f, 0.14f, 0.72f, 0.14f, 0.1f, 0.62f, 0.1f, 0.62f, 0.22f};
// Opacity factors by row and column, multiplied into the alpha of the icon colour.
constexpr float kLevel[3][4] = {{0.3f, 0.65f, 1.0f, 0.45f}, {0.85f, 0.35f, 0.6f, 1.0f}, {0.5f, 1.0f, 0.3f, 0.75f}};

// The icon box: unit coordinates to pixels, and the drawing colour.
struct Box {
    DrawList* list;
    // The top left corner, the side length and the stroke width, all in pixels.
    float x, y, b, t;
    qk::Color c;

    float px(float u) const { return x + u * b; }
    float py(float v) const { return y + v * b; }
    void stroke(const float* points, int count) const { strokeUnitPath(list, x, y, b, points, count, c, t); }
    void fillUnit(float u, float v, float w, float h) const { fillBox(list, px(u), py(v), w * b, h * b, c); }
    void triangle(float u0, float v0, float u1, float v1, float u2, float v2) const {
        list->beginPath();
        list->moveTo(px(u0), py(v0));
        list->lineTo(px(u1), py(v1));
        list->lineTo(px(u2), py(v2));
        list->closePath();
        list->fillPath(c, kFill);
    }
    // The centre is in unit coordinates but the radius is in pixels, so callers multiply it by the
    // box size themselves.
    void disc(float u, float v, float r) const {
        list->beginPath();
        list->roundedRect(px(u) - r, py(v) - r, 2 * r, 2 * r, r);
        list->fillPath(c, kFill);
    }
};

// Takes the point count from the array's size, two floats to a point, so a table can be changed
// without adjusting a number.
template <size_t N> void stroke(const Box& box, const float (&points)[N]) { box.stroke(points, int(N / 2)); }

void drawSpectrogram(const Box& box) {
    // The gap is taken from the right and bottom of each cell. With a box of 40 the column pitch
    // is 10, the gap 1.8 and the cell 8.2 wide.
    const float q = box.b / 4, rowPitch = box.b / 3, gap = std::max(1.0f, 0.18f * q);
    const float cw = q - gap, ch = rowPitch - gap, r = 0.15f * std::min(cw, ch);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            qk::Color cell = box.c;
            // A level of 0.45 on an alpha of 128 gives 57.6, rounded to 58.
            cell.setA(uint8_t(std::lround(kLevel[row][col] * float(box.c.a()))));
            box.list->beginPath();
            box.list->roundedRect(box.x + float(col) * q, box.y + float(row) * rowPitch, cw, ch, r);
            box.list->fillPath(cell, kFill);
        }
}

void drawOscilloscope(const Box& box) {
    box.list->beginPath();
    box.list->moveTo(box.px(0), box.py(0.5f));
    // One sine period in 20 straight pieces. The minus sign puts the first half wave on top: at i
    // = 5 the height is 0.5 - 0.36 = 0.14.
    for (int i = 1; i <= 20; ++i) {
        const float u = float(i) / 20.0f;
        box.list->lineTo(box.px(u), box.py(0.5f - 0.36f * std::sin(2.0f * std::numbers::pi_v<float> * u)));
    }
    box.list->strokePath(box.c, box.t, kStroke);
}

void drawDisplaySettings(const Box& box) {
    // The slider lines are thinner than other strokes, but never under one pixel.
    const float k = 0.12f * box.b, width = std::max(1.0f, 0.75f * box.t);
    const float rows[3] = {0.2f, 0.5f, 0.8f}, knobs[3] = {0.68f, 0.3f, 0.55f};
    for (int i = 0; i < 3; ++i) {
        box.list->beginPath();
        box.list->moveTo(box.px(0), box.py(rows[i]));
        box.list->lineTo(box.px(1), box.py(rows[i]));
        box.list->strokePath(box.c, width, kStroke);
        box.disc(knobs[i], rows[i], k);
    }
}

// The triangle points towards tipU from its base at u0. Previous goes from 0.82 to 0.38 and so
// points left at its bar, Next from 0.18 to 0.62 and points right.
void drawBarAndTriangle(const Box& box, float barU, float u0, float tipU) {
    const float w = 0.14f * box.b, h = 0.6f * box.b;
    box.list->beginPath();
    box.list->roundedRect(box.px(barU), box.py(0.2f), w, h, 0.15f * w);
    box.list->fillPath(box.c, kFill);
    box.triangle(u0, 0.2f, tipU, 0.5f, u0, 0.8f);
}

void drawIcon(const Box& box, ZRIconButton::Icon icon) {
    using Icon = ZRIconButton::Icon;
    switch (icon) {
    case Icon::Spectrum: stroke(box, kPts); break;
    case Icon::Spectrogram: drawSpectrogram(box); break;
    case Icon::Oscilloscope: drawOscilloscope(box); break;
    case Icon::Pause:
        // The bars span 0.2 to 0.4 and 0.6 to 0.8, which is symmetric about the middle.
        box.fillUnit(0.2f, 0.1f, 0.2f, 0.8f);
        box.fillUnit(0.6f, 0.1f, 0.2f, 0.8f);
        break;
    case Icon::DisplaySettings: drawDisplaySettings(box); break;
    case Icon::Record: box.disc(0.5f, 0.5f, 0.3f * box.b); break;
    case Icon::Stop: box.fillUnit(0.22f, 0.22f, 0.56f, 0.56f); break;
    case Icon::Play: box.triangle(0.26f, 0.16f, 0.84f, 0.5f, 0.26f, 0.84f); break;
    case Icon::ChevronLeft: {
        const float pts[] = {0.62f, 0.18f, 0.32f, 0.5f, 0.62f, 0.82f};
        stroke(box, pts);
        break;
    }
    case Icon::ChevronRight: {
        const float pts[] = {0.38f, 0.18f, 0.68f, 0.5f, 0.38f, 0.82f};
        stroke(box, pts);
        break;
    }
    case Icon::Previous: drawBarAndTriangle(box, 0.2f, 0.82f, 0.38f); break;
    case Icon::Next: drawBarAndTriangle(box, 0.66f, 0.18f, 0.62f); break;
    case Icon::Underscore: stroke(box, kUnderscore); break;
    case Icon::Close:
        stroke(box, kA);
        stroke(box, kB);
        break;
    case Icon::Trash:
        stroke(box, kLid);
        stroke(box, kHandle);
        stroke(box, kCan);
        stroke(box, kRibA);
        stroke(box, kRibB);
        break;
    case Icon::Pipette:
        stroke(box, kHead);
        stroke(box, kCollar);
        stroke(box, kBody);
        stroke(box, kNeedle);
        break;
    case Icon::Copy:
        stroke(box, kFront);
        stroke(box, kBack);
        break;
    // Icon::None ends up here and leaves only the plain button.
    default: break;
    }
}

} // namespace

void strokeUnitPath(DrawList* list, float x, float y, float size, const float* points, int count, qk::Color colour,
                    float width) {
    // count is in points, not floats; a single point makes no line.
    if (count < 2) return;
    list->beginPath();
    list->moveTo(x + points[0] * size, y + points[1] * size);
    for (int i = 1; i < count; ++i)
        list->lineTo(x + points[2 * i] * size, y + points[2 * i + 1] * size);
    list->strokePath(colour, width, kStroke);
}

void fillBox(DrawList* list, float x, float y, float w, float h, qk::Color colour) {
    list->beginPath();
    list->roundedRect(x, y, w, h, 0.15f * std::min(w, h));
    list->fillPath(colour, kFill);
}

ZRIconButton::ZRIconButton() {
    setIsFocusable(false);
    getLabel().setSqueezable(true);
}

ZRIconButton::~ZRIconButton() = default;

void ZRIconButton::setIcon(Icon value) {
    if (value == icon) return;
    icon = value;
    invalidate();
}

qk::Color ZRIconButton::iconColor(const PaintProps& props) const {
    qk::Color c(props.textColor);
    const bool hovered = (uint32_t(getAutoState()) & uint32_t(WidgetState::Hovered)) != 0;
    // Alpha is set to 128 outright rather than scaled. Ordinary buttons and toggles that are on
    // keep the text colour's alpha.
    if (getToggleMode() && getValue() == 0 && !hovered) c.setA(128);
    return c;
}

PreferredSize ZRIconButton::onCalculatePreferredContentSize(SizeConstraints constraints) {
    const FontPtr font = getFont();
    if (!font) return ZRButton::onCalculatePreferredContentSize(constraints);
    // The size follows the font: a line height of 17.2 gives a height and minimum width of 18 and
    // a preferred width of 26, from 25.2 rounded up. The large maxima let a layout stretch the
    // button.
    const int h = int(std::ceil(font->lineHeight));
    PreferredSize size;
    size.minWidth = h;
    size.prefWidth = int(std::ceil(1.4f * float(h)));
    size.maxWidth = 10000;
    size.minHeight = size.prefHeight = h;
    size.maxHeight = 10000;
    return size;
}

void ZRIconButton::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) {
    // The base class paints first so that the symbol lies on top.
    ZRButton::onPaint(list, props, clip);
    const qk::RectT<int> pad = getPaddingRect();
    // The symbol takes 0.8 of the shorter side: padding of 30 by 20 gives a box of 16, offset by 7
    // and 2, with strokes 1.44 wide.
    const float b = 0.8f * float(std::min(pad.w, pad.h));
    // A box this small, or a negative one, has no room for a shape.
    if (b <= 1.0f) return;
    const Box box{list, float(pad.x) + (float(pad.w) - b) / 2, float(pad.y) + (float(pad.h) - b) / 2, b,
                  std::max(1.0f, 0.09f * b), iconColor(props)};
    drawIcon(box, icon);
}

} // namespace zr
