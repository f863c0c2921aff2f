/*
 * Paints the ruler's ticks and labels for the current value range. onPaint clips to the padding
 * rectangle and, when the range is not empty, draws the ticks and then the labels, each chosen by
 * the ruler type. The pixel and time painters share one scheme: take a power of ten that is wide
 * enough on screen, perhaps split it, start at or before the near edge and step to the far one.
 * That early start relies on the clipping set up in onPaint.
 */
#include "qk/string/format.h"
#include "ruler/zr_ruler.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/widget/paint_props.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zr {

namespace {

constexpr uint32_t kLabelFlags = 0x11; // left and top aligned

// The smallest power of ten above x.
double powerOfTenAbove(double x) {
    // Strictly above: 8 gives 10, and 10 itself gives 100. x must be positive for the logarithm,
    // which the callers get from a non-empty range.
    return std::pow(10.0, std::floor(std::log10(x)) + 1.0);
}

int64_t nonNegativeMod10(int64_t i) {
    // C++ remainders take the sign of the dividend, so -15 gives -5 and is lifted to 5; ticks left
    // of zero then keep the same large and medium pattern.
    const int64_t r = i % 10;
    return r < 0 ? r + 10 : r;
}

void paintTickByIndex(ZRRuler::TickPainter& painter, int64_t i, double p) {
    const int pos = int(std::round(p));
    switch (nonNegativeMod10(i)) {
    case 0: painter.paintLarge(pos); break;
    case 5: painter.paintMed(pos); break;
    default: painter.paintSmall(pos); break;
    }
}

// Checked before the painting loops, where a zero step or an infinite position could keep p from
// ever reaching the far edge.
bool usable(double pixelStep, double p) {
    return pixelStep > 0.0 && std::isfinite(pixelStep) && std::isfinite(p);
}

} // namespace

ZRRuler::TickPainter::TickPainter(ZRWidget* widget, DrawList* drawList, const PaintProps& props, bool atFarEdge,
                                  const qk::RectT<int>& rect, LayoutAxis tickAxis)
    : list(drawList), axis(tickAxis) {
    const qk::Color icon(props.colorA);
    const float alphas[3] = {0.5f, 0.5f, 0.7f};
    const int lengths[3] = {2, 3, 5};
    const qk::DimensionConverter conv = widget->dimConv();
    auto px = [&](int units) {
        if (conv.srcDpi == conv.dstDpi || conv.srcDpi == 0) return units;
        return (units * conv.dstDpi + conv.srcDpi / 2) / conv.srcDpi;
    };
    const int thickness = px(1);
    for (int i = 0; i < 3; ++i) {
        colors[i] = icon.transparent(alphas[i]);
        const int length = px(lengths[i]);
        // Only the position across the axis is final here; paint overwrites the one along it. At
        // the far edge one pixel stays free: height 30 and length 5 at y 0 give 24, so rows 24 to
        // 28 are filled.
        if (axis == LayoutAxis::X)
            rects[i] = {rect.x, atFarEdge ? rect.y + rect.h - length - 1 : rect.y, thickness, length};
        else
            rects[i] = {atFarEdge ? rect.x + rect.w - length - 1 : rect.x, rect.y, length, thickness};
    }
}

void ZRRuler::TickPainter::paint(int size, int pos) {
    qk::RectT<int>& r = rects[size];
    (axis == LayoutAxis::X ? r.x : r.y) = pos;
    list->fillQuad(r, colors[size]);
}

void ZRRuler::onPaint(DrawList* list, PaintProps& parentProps, const qk::RectT<int>&) {
    // A copy, so the ruler's own colours do not reach the caller's props. A colour with zero alpha
    // means keep the inherited one; both must be settled before TickPainter reads colorA.
    PaintProps props = parentProps;
    if (textColour.a() != 0) props.textColor = textColour.value;
    if (tickColour.a() != 0) props.colorA = tickColour.value;
    const qk::RectT<int> rect = getPaddingRect();
    list->pushState();
    list->intersectScissor(rect);
    TickPainter painter(this, list, props, ticksAtBottom, rect, axis);
    if (values.min < values.max) {
        paintTicks(painter, rect);
        paintText(list, rect, props);
    }
    list->popState();
}

void ZRRuler::paintTicks(TickPainter& painter, const qk::RectT<int>& rect) {
    switch (type) {
    case RulerType::Pixels: paintTicksPixels(painter, rect); break;
    case RulerType::Time: paintTicksTime(painter, rect); break;
    case RulerType::Frequency:
        if (logScale) paintTicksFreqLog(painter, rect);
        else paintTicksFreqLin(painter, rect);
        break;
    case RulerType::MidiNote: paintTicksMidi(painter, rect); break;
    case RulerType::Custom: paintTicksCustom(painter, rect); break;
    }
}

void ZRRuler::paintText(DrawList* list, const qk::RectT<int>& rect, const PaintProps& props) {
    switch (type) {
    case RulerType::Custom: paintTextCustom(list, rect, props); break;
    case RulerType::Time: paintTextTime(list, rect, props); break;
    case RulerType::Pixels: paintTextPixels(list, rect, props); break;
    case RulerType::Frequency:
        if (logScale) paintTextFreqLog(list, rect, props);
        else paintTextFreqLin(list, rect, props);
        break;
    case RulerType::MidiNote: paintTextMidi(list, rect, props); break;
    }
}

void ZRRuler::paintTicksPixels(TickPainter& painter, const qk::RectT<int>& rect) {
    const bool horizontal = axis == LayoutAxis::X;
    const double start = horizontal ? rect.x : rect.y;
    const double n = std::max(horizontal ? rect.w : rect.h, 1);
    const double span = values.max - values.min;
    // Ticks end up more than 10 and at most 100 layout units apart: 400 values over 500 unscaled
    // pixels give 8, so step is 10 and d is 12.5 pixels.
    const double step = powerOfTenAbove(scaled(10.0) * span / n);
    const double i0 = std::floor(values.min / step);
    double p = start + (i0 * step - values.min) * n / span;
    const double d = step * n / span;
    if (!usable(d, p) || step == 0.0) return;
    for (int64_t i = int64_t(i0); p < start + n; ++i, p += d) paintTickByIndex(painter, i, p);
}

void ZRRuler::paintTicksTime(TickPainter& painter, const qk::RectT<int>& rect) {
    const double span = values.max - values.min;
    if (!(span > 0.0)) return;
    const double n = std::max(rect.w, 1);
    const double g = powerOfTenAbove(scaled(10.0) * span / n);
    const double b = std::floor(values.min / g) * g;
    double p = rect.x + (b - values.min) * n / span;
    const double width = g * n / span;
    if (!usable(width, p) || g == 0.0 || p >= rect.x + n) return;
    const double unit = scaled(10.0);
    // Splits a wide step as long as ticks stay at least 10 units apart. For 0..10 s over 800
    // unscaled pixels, g is 1 s and width 80, so f is 5 and ticks fall every 0.2 s or 16 pixels.
    const double f = 5.0 * unit <= width ? 5.0 : 4.0 * unit <= width ? 4.0 : 2.0 * unit <= width ? 2.0 : 1.0;
    const double sign = b > 0.0 ? 1.0 : b < 0.0 ? -1.0 : 0.0;
    // The index counts ticks from time zero, not from the visible edge, so a tick keeps its size
    // while the range is panned. With b at -3 and ticks of 0.2 s it starts at -15, a medium tick.
    int64_t i = int64_t(sign * std::round(std::fabs(b) / (g / f)));
    for (; p < rect.x + n; ++i, p += width / f) paintTickByIndex(painter, i, p);
}

void ZRRuler::paintTicksFreqLog(TickPainter& painter, const qk::RectT<int>& rect) {
    const double span = values.max - values.min;
    const double n = std::max(rect.w, 1);
    const double top = toHz(values.max);
    for (double q = 10.0; q <= top; q *= q < 100.0 ? 10.0 : 2.0) {
        const double value = fromHz(q);
        const int pos = int(std::round(span > 0.0 ? rect.x + (value - values.min) * n / span : rect.x));
        switch (int(std::trunc(std::log10(q))) % 3) {
        case 0: painter.paintLarge(pos); break;
        case 1: painter.paintSmall(pos); break;
        default: painter.paintMed(pos); break;
        }
    }
}

void ZRRuler::paintTextPixels(DrawList* list, const qk::RectT<int>& rect, const PaintProps& props) {
    const bool horizontal = axis == LayoutAxis::X;
    const double start = horizontal ? rect.x : rect.y;
    const double n = std::max(horizontal ? rect.w : rect.h, 1);
    const double span = values.max - values.min;
    const double labelSpace = scaled(horizontal ? 64.0 : 44.0);
    if (!(span > 0.0)) return;
    double step = powerOfTenAbove(span * labelSpace / n);
    double v = std::floor(values.min / step) * step;
    double p = (v - values.min) * n / span;
    double d = step * n / span;
    if (!usable(d, p) || step == 0.0) return;
    // 400 values over 2000 unscaled pixels give step 100 and d 500, more than five 64 pixel slots,
    // so labels go every 20 values and 100 pixels.
    const double factor = d > 5.0 * labelSpace ? 0.2 : d > 2.0 * labelSpace ? 0.5 : 1.0;
    step *= factor;
    d *= factor;
    const TextPaintConfig config = FontStash::makeTextConfig(getFont(), qk::Color(props.textColor), kLabelFlags);
    for (; start + p < start + n; v += step, p += d) {
        const qk::ImmutableString text = qk::sPrintf("%lld", (long long)std::round(std::round(v / step) * step));
        const float at = float(std::round(start + p) + scaledInt(3));
        const qk::Vec2T<float> pos = horizontal ? qk::Vec2T<float>(at, float(rect.y + scaledInt(2)))
                                                : qk::Vec2T<float>(float(rect.x + scaledInt(2)), at);
        FontStash::drawText(list, config, pos, text.view());
    }
}

qk::ImmutableString ZRRuler::timeLabel(double m, double step) {
    // Snaps to a multiple of step before splitting, so drift from repeated addition does not build
    // up in the labels; a tiny negative m becomes zero and loses its minus sign. For 65.25 and
    // step 0.25, t is 65.25, giving 1 minute, 5 seconds and 250 milliseconds.
    const double t = std::round(std::fabs(m) / step) * step;
    const int64_t minutes = int64_t(std::trunc(t / 60.0));
    const int64_t seconds = int64_t(std::trunc(t)) - 60 * minutes;
    const int64_t millis = int64_t(std::trunc(t * 1000.0)) - 1000 * int64_t(std::trunc(t));
    return qk::sPrintf("%s%lld:%02lld.%03lld", m < 0.0 && t != 0.0 ? "-" : "", (long long)minutes,
                       (long long)seconds, (long long)millis);
}

void ZRRuler::paintTextTime(DrawList* list, const qk::RectT<int>& rect, const PaintProps& props) {
    const double span = values.max - values.min;
    if (!(span > 0.0)) return;
    const double n = std::max(rect.w, 1);
    const double labelSpace = scaled(100.0);
    double h = powerOfTenAbove(span * labelSpace / n);
    const double l = std::floor(std::fabs(values.min) / h) * h;
    // Below zero the start goes a full step further out, so that it does not fall right of the
    // edge: for -25 and h 10, l is 20 and m is -30.
    double m = values.min >= 0.0 ? l : -(l + h);
    double p = rect.x + (m - values.min) * n / span;
    double d = h * n / span;
    if (!usable(d, p) || h == 0.0) return;
    const double factor = d > 5.0 * labelSpace   ? 0.2
                          : d > 4.0 * labelSpace ? 0.25
                          : d > 2.0 * labelSpace ? 0.5
                                                 : 1.0;
    h *= factor;
    d *= factor;
    const TextPaintConfig config = FontStash::makeTextConfig(getFont(), qk::Color(props.textColor), kLabelFlags);
    for (; p < rect.x + n; m += h, p += d) {
        const qk::Vec2T<float> pos(float(std::round(p) + scaledInt(8)), float(rect.y + scaledInt(3)));
        FontStash::drawText(list, config, pos, timeLabel(m, h).view());
    }
}

} // namespace zr
