/*
 * Draws one toolbar glyph, chosen by number, into a given rectangle. drawIcon wraps the draw list,
 * box, colour and line width in a Glyph, whose helpers convert fractions of the box to pixels and
 * issue the path calls. Shapes therefore scale with the box, while line widths take one of two
 * fixed base values. The draw list holds a single current path, so each shape must be filled or
 * stroked before the next one begins.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include "zr/graphics/render/draw_list.h"

#include <initializer_list>
#include <utility>

// The toolbar glyphs, drawn from paths in fractions of their box.

namespace zr {

namespace {

constexpr FillFlags kFillConvex = 4, kFillConcave = 5;
constexpr StrokeFlags kStrokeRound = 21, kStrokeButt = 17;

using Point = std::pair<float, float>;

// A glyph box: points are fractions of its width and height.
struct Glyph {
    // Borrowed from the caller of drawIcon; the Glyph lives only for that call.
    DrawList* list;
    qk::RectT<float> r;
    qk::Color color;
    // Base line width in pixels, not a fraction of the box; single glyphs multiply it for heavier
    // lines.
    float s;

    // A fraction becomes a pixel position: with r.x 100 and r.w 16, x(0.25) is 104.
    float x(float a) const { return r.x + a * r.w; }
    float y(float b) const { return r.y + b * r.h; }
    // Only builds the path; nothing appears until the caller fills or strokes it.
    void path(std::initializer_list<Point> points, bool close) const {
        list->beginPath();
        bool first = true;
        for (const auto& [a, b] : points) {
            if (first) list->moveTo(x(a), y(b));
            else list->lineTo(x(a), y(b));
            first = false;
        }
        if (close) list->closePath();
    }
    // The default flag suits convex outlines only. An outline with an inward corner has to pass
    // kFillConcave, as speaker() does.
    void fill(std::initializer_list<Point> points, FillFlags flags = kFillConvex) const {
        path(points, true);
        list->fillPath(color, flags);
    }
    void stroke(std::initializer_list<Point> points, float width, bool close = false) const {
        path(points, close);
        list->strokePath(color, width, kStrokeRound);
    }
    void curve(Point from, Point c1, Point c2, Point to, float width, StrokeFlags flags = kStrokeRound) const {
        list->beginPath();
        list->moveTo(x(from.first), y(from.second));
        list->cubicTo(x(c1.first), y(c1.second), x(c2.first), y(c2.second), x(to.first), y(to.second));
        list->strokePath(color, width, flags);
    }
    void ring(float a, float b, float radius) const {
        list->beginPath();
        // The radius scales with the width alone, so the ring stays round in a box that is not
        // square.
        list->circle(x(a), y(b), radius * r.w);
        list->strokePath(color, s, kStrokeRound);
    }
    // The position is in fractions but the size is in pixels, so callers multiply by w or h
    // themselves, or pass s for a thin line.
    void bar(float a, float b, float w, float h, qk::Color c) const { list->fillQuad(x(a), y(b), w, h, c); }
    void bar(float a, float b, float w, float h) const { bar(a, b, w, h, color); }
    void speaker() const {
        // The outline turns inward at x 0.3, where the narrow back meets the cone, hence the
        // concave fill.
        fill({{0.08f, 0.35f}, {0.3f, 0.35f}, {0.55f, 0.1f}, {0.55f, 0.9f}, {0.3f, 0.65f}, {0.08f, 0.65f}},
             kFillConcave);
    }
    void paintbrush() const {
        stroke({{0.9f, 0.08f}, {0.42f, 0.56f}}, 1.5f * s);
        list->beginPath();
        list->ellipse(x(0.27f), y(0.74f), 0.2f * r.w, 0.18f * r.h);
        list->fillPath(color, kFillConvex);
    }
};

} // namespace

void ZRPianoRoll::drawIcon(DrawList* list, int icon, const qk::RectT<float>& rect, qk::Color color) const {
    // Boxes narrower than 13 pixels get thinner lines, which keeps small glyphs from clogging.
    const Glyph g{list, rect, color, rect.w < 13 ? 1.3f : 1.6f};
    const float w = rect.w, h = rect.h, s = g.s;
    switch (icon) {
    case 0: g.fill({{0.25f, 0.15f}, {0.85f, 0.5f}, {0.25f, 0.85f}}); break;
    case 1:
        g.ring(0.68f, 0.32f, 0.24f);
        g.stroke({{0.5f, 0.5f}, {0.12f, 0.88f}}, 1.6f * s);
        break;
    case 2:
        list->beginPath();
        list->moveTo(g.x(0.2f), g.y(0.1f));
        list->lineTo(g.x(0.2f), g.y(0.55f));
        // Both control points sit at the bottom of the box, but the curve itself reaches only
        // (0.55 + 3 + 3 + 0.55) / 8, about 0.89 of the height.
        list->cubicTo(g.x(0.2f), g.y(1), g.x(0.8f), g.y(1), g.x(0.8f), g.y(0.55f));
        list->lineTo(g.x(0.8f), g.y(0.1f));
        list->strokePath(color, 1.7f * s, kStrokeButt);
        break;
    case 3:
        list->beginPath();
        list->ellipse(g.x(0.36f), g.y(0.78f), 0.24f * w, 0.17f * h);
        list->fillPath(color, kFillConvex);
        g.stroke({{0.58f, 0.78f}, {0.58f, 0.08f}, {0.9f, 0.3f}}, s);
        break;
    case 4:
        // Each bar is 0.17 high and they start 0.3 apart, which leaves gaps of 0.13 of the height.
        for (float b : {0.12f, 0.42f, 0.72f})
            g.bar(0.1f, b, 0.8f * w, 0.17f * h);
        break;
    case 5:
        g.curve({0.85f, 0.85f}, {0.9f, 0.25f}, {0.45f, 0.25f}, {0.2f, 0.45f}, s);
        g.stroke({{0.1f, 0.2f}, {0.16f, 0.52f}, {0.48f, 0.5f}}, s);
        break;
    case 6: g.stroke({{0.1f, 0.9f}, {0.2f, 0.6f}, {0.72f, 0.08f}, {0.92f, 0.28f}, {0.4f, 0.8f}}, s, true); break;
    case 7: g.paintbrush(); break;
    case 8:
        g.paintbrush();
        // The two thin bars span 0.62 to 0.96 and cross near 0.78, forming a plus beside the
        // brush.
        g.bar(0.62f, 0.78f, 0.34f * w, s);
        g.bar(0.78f, 0.62f, s, 0.34f * h);
        break;
    case 9:
        g.ring(0.5f, 0.5f, 0.4f);
        g.stroke({{0.22f, 0.78f}, {0.78f, 0.22f}}, s);
        break;
    case 10:
        g.speaker();
        g.stroke({{0.68f, 0.32f}, {0.96f, 0.68f}}, s);
        g.stroke({{0.96f, 0.32f}, {0.68f, 0.68f}}, s);
        break;
    case 11:
        g.stroke({{0.05f, 0.9f}, {0.95f, 0.1f}}, s);
        // Both sides use w, so the end handles stay square whatever the box's height.
        g.bar(0.05f, 0.82f, 0.14f * w, 0.14f * w);
        g.bar(0.82f, 0.04f, 0.14f * w, 0.14f * w);
        break;
    case 12: g.fill({{0.15f, 0.9f}, {0.9f, 0.05f}, {0.62f, 0.62f}}); break;
    case 13:
        // Three dashes along the top and three along the bottom; the loop after it does the same
        // for the left and right sides.
        for (float a : {0.08f, 0.4f, 0.72f}) {
            g.bar(a, 0.12f, 0.2f * w, s);
            // Subtracting s puts the dash's lower edge at 0.88, mirroring the top dash, whose
            // upper edge is at 0.12.
            list->fillQuad(g.x(a), g.y(0.88f) - s, 0.2f * w, s, color);
        }
        for (float b : {0.12f, 0.44f, 0.76f}) {
            g.bar(0.08f, b, s, 0.2f * h);
            list->fillQuad(g.x(0.92f) - s, g.y(b), s, 0.2f * h, color);
        }
        break;
    case 14:
        g.ring(0.42f, 0.42f, 0.32f);
        g.stroke({{0.66f, 0.66f}, {0.94f, 0.94f}}, 1.5f * s);
        break;
    case 15:
        g.speaker();
        g.curve({0.7f, 0.25f}, {0.95f, 0.4f}, {0.95f, 0.6f}, {0.7f, 0.75f}, s);
        break;
    case 16: g.fill({{0.2f, 0.08f}, {0.9f, 0.5f}, {0.2f, 0.92f}}); break;
    case 17:
        g.bar(0.18f, 0.1f, 0.24f * w, 0.8f * h);
        g.bar(0.58f, 0.1f, 0.24f * w, 0.8f * h);
        break;
    case 18:
        list->strokeQuad(g.x(0.05f), g.y(0.1f), 0.5f * w, 0.5f * h, color, s);
        list->strokeQuad(g.x(0.45f), g.y(0.4f), 0.5f * w, 0.5f * h, color, s);
        break;
    case 19:
        // The bars overlap sideways from 0.3 to 0.75 but not in height, as the first ends at 0.45
        // and the second starts at 0.58.
        g.bar(0.05f, 0.2f, 0.7f * w, 0.25f * h, atAlpha(color, 0x70));
        g.bar(0.3f, 0.58f, 0.65f * w, 0.25f * h);
        break;
    case 20: g.fill({{0, 1}, {1, 1}, {1, 0}}); break;
    // The control points lie level with their end points, so the S curve leaves and arrives
    // horizontally.
    case 21: g.curve({0, 0.9f}, {0.6f, 0.9f}, {0.4f, 0.1f}, {1, 0.1f}, s); break;
    case 22: g.fill({{0.1f, 0.3f}, {0.9f, 0.3f}, {0.5f, 0.8f}}); break;
    // An unknown number draws nothing.
    default: break;
    }
}

} // namespace zr
