/*
 * Paints the graph from back to front: ruler, ghost envelopes, filled shape, outline, nodes,
 * playheads and finally the icons. One time window in milliseconds sets the ruler's scale, while a
 * single computed layout supplies the points that outline, nodes and playheads share, which keeps
 * them aligned. The clip is pushed after the ruler and popped before the icons, so only the
 * envelope drawing is cut at the plot's sides.
 */
#include "zraudio/widgets/zr_env_graph.h"
#include "qk/string/format.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/env_curve.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

// The envelope graph's ruler, outline, nodes, playheads and icons.

namespace zr {

namespace {

constexpr StrokeFlags kStroke = 25;
constexpr FillFlags kConvexAA = 4, kConcaveAA = 5;
constexpr uint32_t kCentreTop = 18, kLeftTop = 17;

} // namespace

// Picks the spacing of the ruler lines in milliseconds, aiming at about five steps per window. On
// the tempo grid it takes the smallest listed beat count that is at least a fifth of the window,
// or else 32 beats: at 120 bpm a beat is 500 ms, so a 4000 ms window asks for 1.6 beats and gets
// 2, a step of 1000 ms.
float ZREnvGraph::rulerStep(float window) const {
    const float beat = 60000.0f / std::max(bpm, 1.0f);
    float step = 0;
    if (tempoGrid) {
        const float w = window / beat / 5;
        float beats = 32;
        for (float candidate : {1 / 16.0f, 1 / 8.0f, 1 / 4.0f, 1 / 2.0f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f})
            if (candidate >= w) {
                beats = candidate;
                break;
            }
        step = beat * beats;
    } else {
        // b is the power of ten at or below a fifth of the window and r the remaining factor,
        // rounded to 1, 2, 5 or 10: a 2000 ms window gives 400, so b is 100, r is 4 and the step
        // 500 ms.
        const float b = std::pow(10.0f, std::floor(std::log10(std::max(window / 5, 0.001f))));
        const float r = window / 5 / b;
        step = b * (r < 1.5f ? 1 : r < 3.5f ? 2 : r < 7.5f ? 5 : 10);
    }
    // A step above zero is what lets the loop in paintRuler reach its end.
    return std::max(step, 0.001f);
}

void ZREnvGraph::paintRuler(DrawList* list, const qk::RectT<float>& plot, float window) {
    const float step = rulerStep(window), s = plot.w / window;
    const float beat = 60000.0f / std::max(bpm, 1.0f);
    FontPtr font = getFont();
    const TextPaintConfig config = font ? FontStash::makeTextConfig(font, textColor, kCentreTop) : TextPaintConfig();
    const float labelY = plot.y + plot.h + unit(1);
    float lastRight = 0;
    bool first = true;
    for (float t = step; t < window; t += step) {
        const float x = plot.x + t * s;
        list->fillQuad(x, plot.y, 1, plot.h, gridColor);
        // The line is already drawn, so a missing font costs only the labels.
        if (!font) continue;
        char label[24];
        if (tempoGrid) qk::snPrintf(label, sizeof(label), "%g", double(t / beat));
        else if (t < 1000) qk::snPrintf(label, sizeof(label), "%g ms", double(t));
        else qk::snPrintf(label, sizeof(label), "%g s", double(t / 1000));
        const float w = FontStash::textWidth(config, label);
        // A label that would crowd its left neighbour is left out.
        if (!first && x - w / 2 < lastRight + unit(4)) continue;
        FontStash::drawText(list, config, {x, labelY}, label);
        lastRight = x + w / 2;
        first = false;
    }
    if (tempoGrid && font)
        FontStash::drawText(list, FontStash::makeTextConfig(font, textColor, kLeftTop), {plot.x + 1, labelY}, "beats");
}

void ZREnvGraph::paintNodes(DrawList* list, const Layout& l) const {
    for (const Point& p : {l.p1, l.p3, l.p5}) {
        list->beginPath();
        list->circle(p.x, p.y, unit(3.4f));
        list->fillPath(nodeColor, kConvexAA);
    }
    for (int c = 0; c < 3; ++c) {
        float x = 0, y = 0;
        curveHandlePos(l, c, x, y);
        list->beginPath();
        list->circle(x, y, unit(2.9f));
        list->strokePath(nodeColor, unit(1.3f), kStroke);
    }
}

void ZREnvGraph::paintPlayheads(DrawList* list, const Layout& l, const qk::RectT<float>& plot) const {
    // Same colour at a quarter of the alpha, which sits in the top byte.
    const qk::Color halo((playheadColor.value & 0x00FFFFFFu) | uint32_t(playheadColor.a() / 4) << 24);
    for (int i = 0; i < playheadCount; ++i) {
        const Playhead& ph = playheads[i];
        const float t = std::clamp(ph.position, 0.0f, 1.0f);
        // These defaults fit segments above 2, from p3 to p5; segment 2 collapses the range, so
        // the dot stays at p3 whatever its position.
        float x0 = l.p3.x, x1 = l.p5.x;
        if (ph.segment <= 0) x0 = l.p0.x, x1 = l.p1.x;
        else if (ph.segment == 1) x0 = l.p2.x, x1 = l.p3.x;
        else if (ph.segment == 2) x1 = x0;
        const float x = x0 + (x1 - x0) * t;
        // The height comes from the reported level, not from the drawn curve.
        const float y = plot.y + plot.h * (1 - std::clamp(ph.level, 0.0f, 1.0f));
        list->beginPath();
        list->circle(x, y, unit(5.2f));
        list->fillPath(halo, kConvexAA);
        list->beginPath();
        list->circle(x, y, unit(2.6f));
        list->fillPath(playheadColor, kConvexAA);
    }
}

void ZREnvGraph::paintLock(DrawList* list) const {
    const qk::RectT<float> r = lockRect();
    const float e = r.w, cx = r.x + e / 2, top = r.y + 0.48f * e, radius = 0.78f * e * 0.34f;
    list->beginPath();
    for (int i = 0; i <= 8; ++i) {
        // Angles run from pi to 2 pi, where the sine is not positive; y grows downward, so the
        // shackle arches above the body's top edge.
        const float a = std::numbers::pi_v<float> * (1 + float(i) / 8);
        if (i == 0) list->moveTo(cx + radius * std::cos(a), top + radius * std::sin(a));
        else list->lineTo(cx + radius * std::cos(a), top + radius * std::sin(a));
    }
    list->strokePath(textColor, unit(1.1f), kStroke);
    list->beginPath();
    list->roundedRect(cx - 0.39f * e, top, 0.78f * e, 0.52f * e, unit(1.3f));
    if (timeLocked) list->fillPath(textColor, kConvexAA);
    else list->strokePath(textColor, unit(1.1f), kStroke);
}

void ZREnvGraph::paintZoom(DrawList* list) const {
    const qk::RectT<float> r = zoomRect();
    const float cx = r.x + r.w / 2, half = 0.28f * r.w;
    const float up = r.y + 0.16f * r.h, down = r.y + 0.84f * r.h;
    list->beginPath();
    list->moveTo(cx - half, up + half);
    list->lineTo(cx, up);
    list->lineTo(cx + half, up + half);
    list->moveTo(cx - half, down - half);
    list->lineTo(cx, down);
    list->lineTo(cx + half, down - half);
    list->strokePath(textColor, unit(1.1f), kStroke);
}

void ZREnvGraph::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> pad = getPaddingRect();
    if (pad.w < 17 || pad.h - rulerH() < 17) return;
    const qk::RectT<float> plot = area();
    const float window = timeWindow(attack, hold, decay, release);
    paintRuler(list, plot, window);
    list->pushClipRoundedRect(plot.x, float(pad.y), plot.w, float(pad.h), 0, 0, 0, 0);
    const Layout l = layout(plot);
    const float width = dimConv().scaleFloat(lineWidth);
    for (int i = 0; i < ghostCount; ++i) {
        const EnvShape& g = ghosts[i];
        // Ghosts use the main envelope's pixels per millisecond, so equal times line up; a longer
        // ghost runs into the clip.
        const Layout gl = layoutAtScale(plot, g.attack, g.hold, g.decay, g.sustain, g.release, l.pixelsPerMs);
        list->beginPath();
        appendOutline(list, gl, curveToBias(g.attackCurve), curveToBias(g.decayCurve), curveToBias(g.releaseCurve));
        list->strokePath(ghostColor, 0.7f * width, kStroke);
    }
    const float ab = curveToBias(attackCurve), db = curveToBias(decayCurve), rb = curveToBias(releaseCurve);
    list->beginPath();
    appendOutline(list, l, ab, db, rb);
    list->closePath();
    list->fillPath(fillColor, kConcaveAA);
    // Built again without closePath, since the stroke would otherwise also trace the closing edge.
    list->beginPath();
    appendOutline(list, l, ab, db, rb);
    list->strokePath(lineColor, width, kStroke);
    paintNodes(list, l);
    paintPlayheads(list, l, plot);
    list->popClipRoundedRect();
    paintLock(list);
    if (!timeLocked) paintZoom(list);
}

} // namespace zr
