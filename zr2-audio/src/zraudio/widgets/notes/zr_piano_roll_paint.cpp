/*
 * Paints the roll back to front. onPaint first brings layout, style and the detected scale up to
 * date, then draws the grid, waveform, ghost notes, notes and gesture overlays inside a scissor,
 * and the surrounding panels after it is lifted. Everything in the grid shares one mapping:
 * tickToX with pxPerTick and scrollTick across, rowTop with rowHeight and scrollY down. Detail
 * falls away as rows get lower or grid steps narrower, so a zoomed-out view draws fewer shapes.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zraudio/seq/roll_scales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The piano roll's frame and its note grid: rows, lines, waveform, ghost
// notes, notes and the overlays of the gesture in progress.

namespace zr {

namespace {

using Tick = seq::Tick;

constexpr FillFlags kFillConvex = 4;
constexpr StrokeFlags kStrokeThin = 16, kStrokeRound = 21;
constexpr uint32_t kLeft = 1, kCentre = 2, kLineCentre = 0x10, kMiddle = 0x40;


// The second step folds negative keys into 0 to 11: -1 % 12 is -1 in C++, which becomes 11.
int pitchClass(int key) { return ((key % 12) + 12) % 12; }

} // namespace

// The octave is the key divided by 12, so key 60 is numbered 5. The result is snprintf's: the full
// length the name needs, even if size cut it short.
int ZRPianoRoll::keyName(int key, char* buffer, int size) {
    return std::snprintf(buffer, size_t(size), "%s%d", seq::pitchClassName(pitchClass(key)), key / 12);
}

bool ZRPianoRoll::isBlackKey(int key) {
    const int pc = pitchClass(key);
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// Draws nothing when there is no font or the text is null or empty, so callers need not check.
// With centred set, x is the middle of the text, otherwise its left edge.
void ZRPianoRoll::drawText(DrawList* list, float x, float y, const char* text, qk::Color color, bool centred,
                           bool middle) {
    FontPtr font = getFont();
    if (!font || text == nullptr || *text == 0) return;
    const uint32_t flags = (centred ? kCentre : kLeft) | (middle ? kMiddle : kLineCentre);
    FontStash::drawText(list, FontStash::makeTextConfig(font, color, flags), {x, y}, text);
}

float ZRPianoRoll::textWidth(const char* text) {
    FontPtr font = getFont();
    if (!font || text == nullptr) return 0;
    return FontStash::textWidth(FontStash::makeTextConfig(font, kLeft | kLineCentre), text);
}

void ZRPianoRoll::onPaint(DrawList* list, PaintProps& props, const Rect&) {
    const Rect pad = getPaddingRect();
    if (pad.w <= 0 || pad.h <= 0) return;
    // Layout is redone lazily here, when the padded width no longer matches the toolbar's or the
    // view is not yet set up. It must come before any painting, since the painters read the rects
    // and scroll position it settles.
    if (pad.w != toolbarRect.w || !viewReady) {
        updateLayout();
        clampView();
    }
    if (styleKey.refresh(*this, props)) resolveStyle(props);
    // Detection reruns when the model's change count has moved on. A failed attempt stores -1 for
    // both results and still records the count, so it is not repeated each frame on unchanged
    // notes.
    if (scaleHighlight == 2 && model->changeCount != detectedAtCount) {
        if (!seq::detectScale(*model, detectedRoot, detectedScale)) detectedRoot = detectedScale = -1;
        detectedAtCount = model->changeCount;
    }
    if (gridRect.w > 0 && gridRect.h > 0) {
        list->pushState();
        // Rows and notes may start above or left of the grid and are drawn at full size; the
        // scissor trims them. popState must come before the keys, lane and ruler, which lie
        // outside it.
        list->intersectScissor(gridRect);
        paintGrid(list);
        if (showWaveform && !waveform.empty()) paintWaveform(list);
        if (showGhosts) paintGhosts(list);
        paintNotes(list);
        paintGridOverlays(list);
        list->popState();
    }
    paintKeys(list);
    paintLane(list);
    paintRuler(list);
    paintHScroll(list);
    paintVScroll(list);
    paintColorTab(list);
    paintToolbar(list);
    if (ghostPanelVisible) paintGhostPanel(list);
    paintSeparator(list);
}

void ZRPianoRoll::paintSeparator(DrawList* list) {
    if (separatorRect.w <= 0) return;
    list->fillQuad(separatorRect, style.toolbarBackground);
    const float cx = separatorRect.x + separatorRect.w / 2.0f, cy = separatorRect.y + separatorRect.h / 2.0f - 1;
    // Seven grip dots, five units apart, spread evenly around the centre.
    for (int i = -3; i <= 3; ++i)
        list->fillQuad(cx + i * unitsF(5), cy, 2, 2, style.iconColor);
}

// ---- Grid ----

void ZRPianoRoll::paintRowShading(DrawList* list, double x0, double x1, Tick at) {
    int root = 0;
    // The scale is looked up at one tick for the whole piece, so the caller must pass pieces that
    // no key/scale marker divides.
    const uint16_t mask = scaleMaskAt(at, &root);
    const bool noScale = mask == seq::kAllPitchClasses;
    if (noScale && !noteGridHighlights && scaleHighlight != 1) return;
    // Keys fall as y grows, so the loop runs downwards. The -1 asks for the last pixel row inside
    // the grid, not the first below it.
    const int top = keyAtY(gridRect.y), bottom = keyAtY(gridRect.y + gridRect.h - 1);
    for (int k = top; k >= bottom; --k) {
        const int pc = pitchClass(k);
        // Without a scale this colour marks the black keys; with one it marks the rows outside the
        // scale.
        qk::Color c = style.blackRow;
        if (noScale) {
            if (!isBlackKey(k)) continue;
        } else if (pc == pitchClass(root)) {
            c = style.rootRow;
        } else if ((mask >> pc) & 1) {
            // Mask bits are absolute pitch classes, not steps from the root: 0x91 has bits 0, 4
            // and 7 set, so keys 60, 64 and 67 count as in the scale.
            c = style.scaleRow;
        }
        list->fillQuad(float(x0), float(rowTop(k)), float(x1 - x0), float(rowHeight), c);
    }
}

void ZRPianoRoll::paintGrid(DrawList* list) {
    list->fillQuad(gridRect, style.gridBackground);
    const Tick viewStart = Tick(scrollTick), viewEnd = viewStart + viewTicks();
    const double left = gridRect.x, right = gridRect.x + gridRect.w;
    // Shading runs in pieces that end where a key/scale marker starts.
    Tick a = viewStart;
    while (a <= viewEnd) {
        // Finds the nearest marker after a, so markers need no order here. With a view of 0 to
        // 1000 and markers at 400 and 700, the pieces are 0-400, 400-700 and 700-1001. Since b is
        // always greater than a, the loop ends.
        Tick b = viewEnd + 1;
        for (const seq::RollMarker& m : model->markers)
            if (m.kind == seq::RollMarker::KeyScale && m.pos > a && m.pos < b) b = m.pos;
        const double x0 = std::clamp(tickToX(double(a)), left, right), x1 = std::clamp(tickToX(double(b)), left, right);
        if (x1 > x0) paintRowShading(list, x0, x1, a);
        a = b;
    }
    if (rowHeight >= units(7)) {
        const int top = keyAtY(gridRect.y), bottom = keyAtY(gridRect.y + gridRect.h - 1);
        for (int k = top; k >= bottom; --k)
            list->fillQuad(float(left), float(rowTop(k) + rowHeight - 1), float(gridRect.w), 1,
                           pitchClass(k) == 0 ? style.majorLine : style.minorLine);
    }
    paintGridLines(list);
    // The max keeps the shade inside the grid when the end of the content is scrolled off to the
    // left; the whole grid is then shaded.
    const double end = std::max(left, tickToX(double(model->lengthTicks())));
    if (end < right) list->fillQuad(float(end), float(gridRect.y), float(right - end), float(gridRect.h), style.segmentShade);
}

void ZRPianoRoll::paintGridLines(DrawList* list) {
    const Tick viewStart = Tick(scrollTick), viewEnd = viewStart + viewTicks();
    const float top = float(gridRect.y), height = float(gridRect.h);
    for (const seq::RollSigSpan& span : model->sigSpans) {
        // Spans are half-open, so one ending exactly at the view start is skipped. The barTicks
        // test also protects the divisions below.
        if (span.end <= viewStart || span.start > viewEnd || span.barTicks <= 0) continue;
        const Tick from = std::max(span.start, viewStart), to = std::min(span.end, viewEnd + 1);
        const int n = timeSegments;
        if (n > 0) {
            const Tick length = Tick(n) * span.barTicks;
            for (Tick j = (from - span.start) / length; span.start + j * length < to; ++j) {
                // Shades every second group of n bars. Adding firstBar / n carries the alternation
                // on from the bar count before this span: with n 4 and firstBar 8, j 0 gives 2 and
                // stays plain, j 1 gives 3 and is shaded.
                if (((span.firstBar / n + j) & 1) == 0) continue;
                const double x0 = tickToX(double(std::max(from, span.start + j * length)));
                const double x1 = tickToX(double(std::min(to, span.start + (j + 1) * length)));
                list->fillQuad(float(x0), top, float(x1 - x0), height, style.segmentShade);
            }
        }
        const Tick g = gridTicksAt(from);
        // Lines closer than 4.5 units are dropped for this span alone; its segment shading is
        // already drawn and stays.
        if (g < 1 || double(g) * pxPerTick < unitsF(4.5f)) continue;
        // Rounds up to the first grid step at or after from, counted from the span's start. With
        // start 1000, from 1250 and g 96, (250 + 95) / 96 is 3, so the first line is at 1288.
        for (Tick t = span.start + (from - span.start + g - 1) / g * g; t < to; t += g) {
            // Measured from the span's start, so bars and beats begin afresh at each signature
            // change.
            const Tick rel = t - span.start;
            const qk::Color c = rel % span.barTicks == 0   ? style.barLine
                                : rel % span.beatTicks == 0 ? style.majorLine
                                                            : style.minorLine;
            list->fillQuad(std::floor(float(tickToX(double(t)))), top, 1, height, c);
        }
    }
}

void ZRPianoRoll::paintWaveform(DrawList* list) {
    if (waveformTicks <= 0 || pxPerTick <= 0) return;
    // The waveform holds low/high pairs, the low value at 2i and the high one at 2i + 1.
    const int count = int(waveform.size() / 2);
    // Values of -1 to 1 fill 90 percent of the grid's height, 45 on each side of the centre.
    const double centre = gridRect.y + gridRect.h / 2.0, scale = 0.45 * gridRect.h;
    for (int x = gridRect.x; x < gridRect.x + gridRect.w; ++x) {
        const double t = scrollTick + (x - gridRect.x) / pxPerTick;
        if (t >= double(waveformTicks)) break;
        // Each pixel column merges the pairs it covers. With 1000 pairs over 4000 ticks and 0.1
        // pixels per tick, the column at tick 400 spans 10 ticks and reads pairs 100 to 102.
        // Zoomed in, neighbouring columns read the same pair.
        const int i0 = std::max(0, int(std::floor(t / double(waveformTicks) * count)));
        const int i1 = std::min(count - 1, int(std::floor((t + 1 / pxPerTick) / double(waveformTicks) * count)));
        // Starts inverted, so a column that reads no pair still has hi below lo and is skipped.
        float lo = 1, hi = -1;
        for (int i = i0; i <= i1; ++i) {
            lo = std::min(lo, waveform[size_t(2 * i)]);
            hi = std::max(hi, waveform[size_t(2 * i + 1)]);
        }
        if (hi < lo) continue;
        // At least one pixel, so silence shows as a line.
        const double h = std::max(1.0, scale * (hi - lo));
        list->fillQuad(float(x), float(centre - hi * scale), 1, float(h), style.waveformColor);
    }
}

void ZRPianoRoll::paintGhosts(DrawList* list) {
    const double viewEnd = scrollTick + double(viewTicks());
    for (size_t i = 0; i < model->ghosts.size(); ++i) {
        // One bit per channel. The test on 64 keeps the shift within range, so channels from 64 on
        // are always shown.
        if (i < 64 && ((hiddenGhosts >> i) & 1)) continue;
        const seq::RollGhostChannel& ghost = model->ghosts[i];
        // A note that starts before the view can still reach into it, so the search steps back by
        // the longest length: scrolled to 1000 with a longest note of 300, it starts at 700. The
        // binary search and the early stop need the notes sorted by pos.
        const Tick from = Tick(scrollTick) - ghost.longestLen;
        auto it = std::lower_bound(ghost.notes.begin(), ghost.notes.end(), from,
                                   [](const seq::RollNote& n, Tick t) { return n.pos < t; });
        for (; it != ghost.notes.end() && double(it->pos) <= viewEnd; ++it) {
            const double y = rowTop(it->key);
            if (y + rowHeight < gridRect.y || y > gridRect.y + gridRect.h) continue;
            const float w = std::max(float(units(2)), float(double(it->len) * pxPerTick));
            const qk::RectT<float> r(float(tickToX(double(it->pos))), float(y + 1), w, float(rowHeight - 2));
            if (ghost.flag) list->strokeQuad(r, style.ghostNote, 1);
            else list->fillQuad(r, style.ghostNote);
        }
    }
}

// ---- Notes ----

void ZRPianoRoll::paintNotes(DrawList* list) {
    int first = 0, last = 0;
    model->rangeFor(Tick(scrollTick), Tick(scrollTick) + viewTicks() + 1, first, last);
    const bool detail = rowHeight >= units(9), labels = rowHeight >= units(11);
    // The second test matters because paintNote casts laneTarget to a NoteProp, which holds for
    // values below kLaneTargetAutomation.
    const bool bars = rowHeight >= units(22) && laneTarget < kLaneTargetAutomation;
    // Rounded paths give way to plain quads once 3000 or more notes are in range.
    const bool rounded = roundedNotes && detail && last - first < 3000;
    for (int i = first; i < last; ++i)
        paintNote(list, model->notes[size_t(i)], rounded, detail, labels, bars);
    // Drawn after the notes so that it lies on top of them.
    Rect s;
    if (stretchHandleRect(s)) {
        list->fillQuad(s, style.selectedNote);
        list->fillQuad(float(s.x + 2), s.y + s.h / 2.0f - 1, float(s.w - 4), 2, style.noteText);
    }
}

void ZRPianoRoll::paintNote(DrawList* list, const seq::RollNote& n, bool rounded, bool detail, bool labels, bool bars) {
    const float y = float(rowTop(n.key)), h = float(rowHeight - 1), x = float(tickToX(double(n.pos)));
    // Very short notes keep a width of three units so they remain visible; the drawn width can
    // then exceed the real length.
    const float w = std::max(float(units(3)), float(double(n.len) * pxPerTick));
    if (y + h < gridRect.y || y > gridRect.y + gridRect.h || x + w < gridRect.x || x > gridRect.x + gridRect.w) return;
    const bool muted = (n.flags & seq::RollNote::Muted) != 0;
    // Muted and selected blend half and half so both states show. Otherwise velocity sets the
    // strength of the note's colour over the background: 0 gives 0.45, 64 gives 0.725 and 128
    // gives the full colour. The & 15 keeps the colour index within 0 to 15.
    qk::Color fill = muted && n.isSelected() ? mixColor(style.mutedNote, style.selectedNote, 0.5)
                     : muted                 ? style.mutedNote
                     : n.isSelected()        ? style.selectedNote
                                             : mixColor(style.gridBackground, noteColors[n.color & 15],
                                                        0.45 + n.vel * 0.55 / 128);
    if (noteShadow && detail) list->fillQuad(x + 1, y + 2, w, h, qk::Color(0, 0, 0, 0x50));
    if (rounded && w > unitsF(6)) {
        list->beginPath();
        list->roundedRect(x, y, w, h, unitsF(2));
        list->fillPath(fill, kFillConvex);
        list->strokePath(style.noteOutline, 1, kStrokeThin);
    } else if (w > 4 && detail) {
        // The outline is a full quad with the fill laid one pixel inside it, which avoids a path;
        // w above 4 leaves some fill to see.
        list->fillQuad(x, y, w, h, style.noteOutline);
        list->fillQuad(x + 1, y + 1, w - 2, h - 2, fill);
    } else {
        list->fillQuad(x, y, w, h, fill);
    }
    if (!detail) return;
    // Slides get a filled triangle in the lower right corner. The mark's width comes from the row
    // height, so the note must be wider than it is high.
    if ((n.flags & seq::RollNote::Slide) && w > h) {
        list->beginPath();
        list->moveTo(x + w - 0.8f * h, y + h - 2);
        list->lineTo(x + w - 2, y + h - 2);
        list->lineTo(x + w - 2, y + 2);
        list->closePath();
        list->fillPath(style.noteText, kFillConvex);
    }
    if ((n.flags & seq::RollNote::Portamento) && w > h) {
        list->beginPath();
        list->moveTo(x + w - 0.9f * h, y + h - 3);
        list->cubicTo(x + w - 0.4f * h, y + h - 3, x + w - 0.5f * h, y + 3, x + w - 2, y + 3);
        list->strokePath(style.noteText, 1.5f, kStrokeRound);
    }
    if (bars) {
        const seq::NotePropInfo& info = seq::notePropInfo(seq::NoteProp(laneTarget));
        // The value's place in its range, from 0 to 1: 32 in a range of 0 to 128 fills a quarter
        // of the bar.
        const float f = float(seq::getNoteProp(n, seq::NoteProp(laneTarget)) - info.min) / float(info.max - info.min);
        list->fillQuad(x + 2, y + h - 4, (w - 4) * f, 2, atAlpha(style.noteText, 0x90));
    }
    if (!labels) return;
    float lx = x + units(3);
    // Holds the label at the grid's left edge when the note begins off screen. The room left
    // shrinks to match, so the name becomes two dots and then vanishes as the note scrolls out.
    if (keepLabelsOnScreen) lx = std::max(lx, float(gridRect.x + units(3)));
    const float room = x + w - lx;
    char name[16];
    if (room >= units(22)) keyName(n.key, name, int(sizeof(name)));
    else if (room >= units(11)) std::snprintf(name, sizeof(name), "..");
    else return;
    drawText(list, lx, y + h / 2, name, style.noteText, false, true);
}

// ---- Overlays ----

void ZRPianoRoll::paintGridOverlays(DrawList* list) {
    const float top = float(gridRect.y), height = float(gridRect.h);
    if (model->hasTimeSelection()) {
        const double x0 = tickToX(double(model->timeSelStart)), x1 = tickToX(double(model->timeSelEnd));
        list->fillQuad(float(x0), top, float(x1 - x0), height, style.timeSelectionFill);
    }
    const PianoRollGestureState& g = gesture;
    // The press point is kept as a tick and a row, so it stays on the same content if the view
    // scrolls during the drag. With the grid at 100, row 4, height 16 and scrollY 30, it lands at
    // 134. dragPos is already in pixels.
    const float pressY = float(std::lround(gridRect.y + g.downRow * rowHeight - scrollY));
    const float pressX = float(std::lround(tickToX(g.downTick)));
    if (g.drag == PianoRollDrag::Marquee || g.drag == PianoRollDrag::ZoomRect || g.drag == PianoRollDrag::KeySelect) {
        // Key selection ignores the horizontal drag and spans the grid's full width.
        const bool rows = g.drag == PianoRollDrag::KeySelect;
        const float x0 = rows ? float(gridRect.x) : std::min(pressX, float(g.dragPos.x));
        const float x1 = rows ? float(gridRect.x + gridRect.w) : std::max(pressX, float(g.dragPos.x));
        const float y0 = std::min(pressY, float(g.dragPos.y)), y1 = std::max(pressY, float(g.dragPos.y));
        list->fillQuad(x0, y0, x1 - x0, y1 - y0, atAlpha(style.marqueeColor, 0x28));
        list->strokeQuad(x0, y0, x1 - x0, y1 - y0, style.marqueeColor, 1);
    } else if (g.drag == PianoRollDrag::Lasso && g.lassoPoints.size() >= 2) {
        list->beginPath();
        list->moveTo(g.lassoPoints[0]);
        for (size_t i = 1; i < g.lassoPoints.size(); ++i)
            list->lineTo(g.lassoPoints[i]);
        // The path is left open, so no line joins the last point to the first while the lasso is
        // being drawn.
        list->strokePath(style.marqueeColor, 1.5f, kStrokeRound);
    } else if (g.drag == PianoRollDrag::Slice) {
        list->beginPath();
        list->moveTo(float(tickToX(g.downTick)), float(gridRect.y + g.downRow * rowHeight - scrollY));
        list->lineTo(g.dragPos);
        list->strokePath(style.curveColor, 1.5f, kStrokeRound);
    }
    // A negative playheadTick draws no line.
    if (preciseTimeIndicator && playheadTick >= 0) {
        const double x = tickToX(double(playheadTick));
        if (x >= gridRect.x && x < gridRect.x + gridRect.w) list->fillQuad(float(x), top, 1, height, style.playheadColor);
    }
}

} // namespace zr
