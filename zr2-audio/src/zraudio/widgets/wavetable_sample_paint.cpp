/*
 * Paints the sample as a band between the lowest and highest value of each column, lays the
 * markers over it, and draws the map of key zones. updateOverview fills overviewMin and
 * overviewMax, and drawSampleOverview turns them into an outline before calling drawSampleMarkers.
 * Markers are placed with sampleXFor, the mapping the pointer input also uses for the window
 * markers, so what is drawn is where it can be grabbed.
 */
#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zraudio/widgets/zr_wavetable_view.h"

#include <algorithm>
#include <cmath>

// The wavetable view's sample overview with its markers, and the key-zone map.

namespace zr {

namespace {

constexpr uint32_t kStroke = 25;

void verticalLine(DrawList* list, float x, const qk::RectT<float>& r, qk::Color c, float width) {
    list->beginPath();
    list->moveTo(x, r.y);
    list->lineTo(x, r.y + r.h);
    list->strokePath(c, width, kStroke);
}

void fillBox(DrawList* list, float x0, float y0, float x1, float y1, qk::Color c, uint32_t flags) {
    list->beginPath();
    list->rect(x0, y0, x1 - x0, y1 - y0);
    list->fillPath(c, flags);
}

} // namespace

int ZRWavetableView::updateOverview(int contentWidth) {
    const int columns = std::clamp(contentWidth, 0, kOverviewColumns);
    const OverviewKey key{sampleData, sampleFrames, columns, viewStart, viewEnd};
    // Scanning the samples is the costly part, so it is repeated only when the sample's address,
    // its length, the column count or the view differs from last time.
    if (key == overviewKey) return columns;
    overviewKey = key;
    if (sampleData == nullptr || sampleFrames < 1 || columns < 1) return columns;
    const int64_t visible = int64_t((viewEnd - viewStart) * float(sampleFrames));
    // At least one frame per column, so that no column's range is empty.
    const int64_t span = std::max<int64_t>(columns, visible);
    const int64_t first = int64_t(viewStart * float(sampleFrames));
    for (int i = 0; i < columns; ++i) {
        // Neighbouring columns share a boundary, so no frame between them is missed. For 1000
        // frames in 300 columns, the first three cover 0..3, 3..6 and 6..10, each without its
        // upper end.
        const int64_t g = span * i / columns, h = span * (i + 1) / columns;
        // Columns reaching past the end of the sample repeat its last frame instead of reading
        // beyond it.
        const int64_t from = std::min<int64_t>(first + g, sampleFrames - 1);
        const int64_t to = std::min<int64_t>(g < h ? first + h : first + g + 1, sampleFrames);
        float lo = sampleData[from], hi = lo;
        for (int64_t j = from + 1; j < to; ++j) {
            lo = std::min(lo, sampleData[j]);
            hi = std::max(hi, sampleData[j]);
        }
        overviewMin[i] = lo;
        overviewMax[i] = hi;
    }
    return columns;
}

void ZRWavetableView::drawSampleOverview(DrawList* list, const qk::RectT<float>& r, float width) {
    const int columns = updateOverview(int(r.w));
    // One column cannot form a line, and x divides by columns - 1.
    if (columns >= 2) {
        const auto x = [&](int i) { return r.x + float(i) / float(columns - 1) * r.w; };
        // A value of 1 or -1 lands 0.46 of the height from the middle, leaving a margin of 4% at
        // the top and bottom.
        const auto y = [&](float v) { return r.y + r.h / 2 - v * 0.46f * r.h; };
        list->beginPath();
        for (int i = 0; i < columns; ++i) {
            if (i == 0) list->moveTo(x(i), y(overviewMax[i]));
            else list->lineTo(x(i), y(overviewMax[i]));
        }
        // Going back along the minima closes the band, so the fill covers just the area between
        // the two curves.
        for (int i = columns - 1; i >= 0; --i) list->lineTo(x(i), y(overviewMin[i]));
        list->closePath();
        list->fillPath(withAlpha(fillColor, 45), 5);
        for (const float* values : {overviewMax, overviewMin}) {
            list->beginPath();
            for (int i = 0; i < columns; ++i) {
                if (i == 0) list->moveTo(x(i), y(values[i]));
                else list->lineTo(x(i), y(values[i]));
            }
            list->strokePath(lineColor, width, kStroke);
        }
    }
    drawSampleMarkers(list, r, width);
}

// Later items cover earlier ones: the shading outside the window comes first, then the loop,
// window markers, slices and threshold, with the play position on top.
void ZRWavetableView::drawSampleMarkers(DrawList* list, const qk::RectT<float>& r, float width) const {
    const float right = r.x + r.w, bottom = r.y + r.h;
    const float s = sampleXFor(windowStart, r), e = sampleXFor(windowEnd, r);
    const qk::Color shade = withAlpha(qk::Color(0, 0, 0), 128);
    // The min and max keep the shading inside the picture when a window edge is scrolled out of
    // view; a start beyond the right side shades everything.
    if (s > r.x + 0.5f) fillBox(list, r.x, r.y, std::min(s, right), bottom, shade, 4);
    if (e < right - 0.5f) fillBox(list, std::max(e, r.x), r.y, right, bottom, shade, 4);
    // The small tolerance keeps a marker lying exactly on the view's edge from vanishing through
    // rounding.
    const auto inView = [&](float p) { return p >= viewStart - 0.000001f && p <= viewEnd + 0.000001f; };

    if (loopEnd > loopStart && loopEnd > viewStart && loopStart < viewEnd) {
        // A loop reaching outside the view is cut at the picture's sides, and its edge lines are
        // drawn there.
        const float a = std::clamp(sampleXFor(loopStart, r), r.x, right);
        const float b = std::clamp(sampleXFor(loopEnd, r), r.x, right);
        fillBox(list, a, r.y, b, bottom, withAlpha(loopColor, 34), 4);
        verticalLine(list, a, r, loopColor, 0.8f * width);
        verticalLine(list, b, r, loopColor, 0.8f * width);
        // For a loop drawn 200 pixels wide, a loopFade of 0.5 gives a rising line over the last 50
        // pixels. Ramps of half a pixel or less are left out.
        const float fade = (b - a) * loopFade * 0.5f;
        if (loopFade > 0 && fade > 0.5f) {
            list->beginPath();
            list->moveTo(b - fade, bottom);
            list->lineTo(b, r.y);
            list->strokePath(loopColor, width, kStroke);
        }
    }

    const float unit = dimConv().scaleFloat(1.0f);
    for (const float marker : {windowStart, windowEnd}) {
        if (!inView(marker)) continue;
        const float x = sampleXFor(marker, r);
        verticalLine(list, x, r, lineColor, 1.2f * width);
        fillBox(list, x - 3 * unit, r.y, x + 3 * unit, r.y + 7.5f * unit, lineColor, 4);
    }

    if (slices != nullptr && sliceLength > 0)
        for (int i = 1; i < sliceCount; ++i) {
            const float p = float(slices[i]) / float(sliceLength);
            // Slices at the very start or end of the sample get no line.
            if (p > 0 && p < 1 && inView(p)) verticalLine(list, sampleXFor(p, r), r, sliceColor, 0.9f * width);
        }
    if (threshold >= 0) {
        const float y = bottom - threshold * r.h;
        list->beginPath();
        list->moveTo(r.x, y);
        list->lineTo(right, y);
        list->strokePath(sliceColor, 1.2f * width, kStroke);
    }
    if (playPosition >= 0 && playPosition <= 1 && inView(playPosition))
        verticalLine(list, sampleXFor(playPosition, r), r, playColor, width);
}

// Spreads 128 keys over the width. zoneHigh is inclusive, hence the + 1, and the 1.5 pixel insets
// leave a gap between adjoining zones. In a picture 256 wide starting at 0, zone 60..71 runs from
// 121.5 to 142.5.
void ZRWavetableView::drawZoneMap(DrawList* list, const qk::RectT<float>& r, float width) const {
    const float top = r.y + 0.2f * r.h, bottom = r.y + 0.8f * r.h;
    for (int i = 0; i < zoneCount; ++i) {
        const float x0 = r.x + float(zoneLow[i]) / 128 * r.w + 1.5f;
        const float x1 = r.x + float(zoneHigh[i] + 1) / 128 * r.w - 1.5f;
        const bool holdsKey = currentKey >= zoneLow[i] && currentKey <= zoneHigh[i];
        fillBox(list, x0, top, x1, bottom, holdsKey ? withAlpha(frameColor, 140) : withAlpha(backColor, 36), 4);
        list->beginPath();
        list->rect(x0, top, x1 - x0, bottom - top);
        list->strokePath(holdsKey ? lineColor : withAlpha(backColor, 140), width, kStroke);
    }
    // The half centres the line on its key; a negative currentKey draws none.
    if (currentKey >= 0) verticalLine(list, r.x + (float(currentKey) + 0.5f) / 128 * r.w, r, lineColor, 1.3f * width);
}

} // namespace zr
