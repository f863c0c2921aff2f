/*
 * Draws the regions around the grid from the layout's rectangles, the model, the style and the
 * gesture state, without assigning to members. Within a region the order of drawing is the
 * stacking order, so a background comes first and overlays last. The keyboard, lane, ruler and
 * hint text are clipped between pushState and popState. paintLane works out the vertical scale and
 * hands it to paintLaneAutomation or paintLaneNotes; paintRuler likewise calls paintRulerBars and
 * paintMarkers inside its own clipping.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include "zr/graphics/render/draw_list.h"
#include "zraudio/seq/roll_scales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The piano roll around its grid: keyboard, event lane, ruler, scroll bars,
// colour tab, toolbar and ghost panel.

namespace zr {

namespace {

using Tick = seq::Tick;

constexpr FillFlags kFillConvex = 4;
constexpr StrokeFlags kStrokeRound = 21;
// Must match the icon numbers of the toolbar table: 16 is the button of command 176, 4 one with
// command 0.
constexpr int kIconPlay = 16, kIconPause = 17, kIconStamp = 4, kIconDropDown = 22;
constexpr ZRPianoRoll::Cmd kUndoCommand = 8;

// C++ remainders of negative numbers are negative or 0; the second step makes -1 come out as 11.
int pitchClass(int key) { return ((key % 12) + 12) % 12; }

bool hasArea(const qk::RectT<int>& r) { return r.w > 0 && r.h > 0; }

} // namespace

// ---- Keyboard ----

void ZRPianoRoll::paintKeys(DrawList* list) {
    if (!hasArea(keysRect)) return;
    qk::Color white = style.whiteKey, black = style.blackKey;
    if (keyboardStyle == 3) {
        white = mixColor(style.blackKey, style.whiteKey, 0.3);
        black = mixColor(style.blackKey, qk::Color(0, 0, 0), 0.4);
    }
    list->pushState();
    list->intersectScissor(keysRect);
    list->fillQuad(keysRect, white);
    const bool flat = keyboardStyle == 2 || keyboardStyle == 4, modern = keyboardStyle == 1;
    // How far black keys reach: in a keyboard 100 wide, 100 for styles 2 and 4, 50 for style 1 and
    // 62 for the others.
    const float d = flat ? float(keysRect.w) : keysRect.w * (modern ? 0.5f : 0.62f);
    int root = 0;
    // Asked for at the view's left edge, so labels go by the scale in force there.
    const uint16_t mask = scaleMaskAt(Tick(scrollTick), &root);
    const float left = float(keysRect.x), right = float(keysRect.x + keysRect.w);
    // Higher keys lie further up, so the loop counts down, and over visible rows only.
    const int top = keyAtY(gridRect.y), bottom = keyAtY(gridRect.y + gridRect.h - 1);
    for (int k = top; k >= bottom; --k) {
        const float y = float(rowTop(k)), h = float(rowHeight);
        const bool isBlack = isBlackKey(k);
        const int pc = pitchClass(k);
        if (isBlack) list->fillQuad(left, y, d, h, black);
        if (!modern) {
            // Styles 2 and 4 get a line under every row. Otherwise C and F do, where two white
            // keys meet with no black key between; the other white neighbours meet halfway behind
            // a black key, so the line runs from its end to the right edge.
            if (pc == 0 || pc == 5 || flat) list->fillQuad(left, y + h - 1, right - left, 1, style.keyLine);
            else if (isBlack) list->fillQuad(left + d, std::floor(y + h / 2), right - left - d, 1, style.keyLine);
        }
        if (k == gesture.previewKey) list->fillQuad(left, y, right - left, h, atAlpha(style.keyPressed, 0x90));
        if (rowHeight >= units(9)) paintKeyLabel(list, k, y + h / 2, mask, root);
    }
    list->fillQuad(right - 1, float(keysRect.y), 1, float(keysRect.h), style.keyLine);
    list->popState();
}

void ZRPianoRoll::paintKeyLabel(DrawList* list, int key, double y, uint16_t mask, int root) {
    // The result is read at once, so keyLabel must return an empty string, not null, for a key
    // without a label.
    const char* custom = keyLabel(key);
    const bool hasCustom = *custom != 0, listStyle = keyboardStyle == 4;
    const bool scaled = mask != seq::kAllPitchClasses;
    const int pc = pitchClass(key);
    bool show = hasCustom || listStyle;
    // Mode 1 names every key, 2 the root, or C without a scale, and 3 the keys in the scale; other
    // modes leave only custom labels and the list style.
    if (keyLabelMode == 1) show = true;
    else if (keyLabelMode == 2) show = show || pc == (scaled ? pitchClass(root) : 0);
    else if (keyLabelMode == 3) show = show || ((mask >> pc) & 1);
    const bool isBlack = isBlackKey(key);
    // Overrides the modes and the list style: black keys then keep only custom labels.
    if (whiteNotesOnly && isBlack) show = hasCustom;
    if (!show) return;
    char name[16] = {};
    if (!hasCustom) keyName(key, name, int(sizeof(name)));
    // Here the black key fills the row, so the text lies on it and needs a colour of its own.
    const bool flatBlack = isBlack && (keyboardStyle == 2 || listStyle);
    const qk::Color color = flatBlack ? mixColor(qk::Color(0, 0, 0), qk::Color(255, 255, 255), 0.75) : style.keyText;
    const char* text = hasCustom ? custom : name;
    if (listStyle) {
        drawText(list, float(keysRect.x + units(4)), float(y), text, color, false, true);
        return;
    }
    // Right-aligned: measured, then drawn from its left edge.
    const float x = float(keysRect.x + keysRect.w - units(4)) - textWidth(text);
    drawText(list, x, float(y), text, color, false, true);
}

// ---- Event lane ----

bool ZRPianoRoll::laneTargetCentred() const {
    // A target past the existing lanes counts as not centred.
    if (laneTarget >= kLaneTargetAutomation) {
        const size_t i = size_t(laneTarget - kLaneTargetAutomation);
        return i < model->lanes.size() && model->lanes[i].flag;
    }
    return seq::notePropInfo(seq::NoteProp(laneTarget)).centred;
}

void ZRPianoRoll::paintLaneHeader(DrawList* list) {
    const Rect& h = laneHeaderRect;
    list->fillQuad(h, style.toolbarBackground);
    drawText(list, float(h.x + units(5)), float(h.y + units(4)), "Control", style.iconColor, false, false);
    const qk::RectT<float> box(float(h.x + h.w - units(16)), float(h.y + units(3)), unitsF(12), unitsF(12));
    drawIcon(list, kIconDropDown, box, style.iconColor);
}

void ZRPianoRoll::paintLane(DrawList* list) {
    if (laneRect.h <= 0) return;
    // Stays null for note properties and for a lane index past the list; in the latter case only
    // background, lines and overlays are drawn.
    const seq::RollEventLane* lane = nullptr;
    const char* name = "";
    if (laneTarget >= kLaneTargetAutomation) {
        const size_t i = size_t(laneTarget - kLaneTargetAutomation);
        if (i < model->lanes.size()) lane = &model->lanes[i], name = lane->name;
    } else if (laneTarget >= 0) {
        name = seq::notePropInfo(seq::NoteProp(laneTarget)).name;
    }
    if (laneHeaderRect.w > 0) paintLaneHeader(list);
    list->pushState();
    list->intersectScissor(laneRect);
    list->fillQuad(laneRect, style.laneBackground);
    const double bottom = laneRect.y + laneRect.h - units(3);
    // Pixels for a value of 1. A lane 96 high with one pixel per unit gives 89 at zoom 1 and 178
    // at zoom 2, where 0.5 already reaches the top.
    const double range = gesture.laneZoom * (bottom - (laneRect.y + units(4)));
    const bool centred = laneTargetCentred();
    const float lx = float(laneRect.x), lw = float(laneRect.w);
    for (double f : {0.25, 0.5, 0.75})
        list->fillQuad(lx, float(bottom - f * range), lw, 1, f == 0.5 && centred ? style.majorLine : style.laneLine);
    // Bars grow from here: from the middle line for centred values, else from the bottom.
    const double base = centred ? bottom - 0.5 * range : bottom;
    if (model->hasTimeSelection()) {
        const double x0 = tickToX(double(model->timeSelStart)), x1 = tickToX(double(model->timeSelEnd));
        list->fillQuad(float(x0), float(laneRect.y), float(x1 - x0), float(laneRect.h), style.timeSelectionFill);
    }
    if (lane != nullptr) paintLaneAutomation(list, *lane, base, bottom, range);
    else if (laneTarget >= 0 && laneTarget < kLaneTargetAutomation) paintLaneNotes(list, base, bottom, range);
    drawText(list, float(laneRect.x + units(6)), float(laneRect.y + units(3)), name, atAlpha(style.rulerText, 0x70),
             false, false);
    const PianoRollGestureState& g = gesture;
    if (g.drag == PianoRollDrag::LaneTimeSelect || g.drag == PianoRollDrag::LaneRamp ||
        g.drag == PianoRollDrag::LaneErase) {
        const qk::Color c = g.drag == PianoRollDrag::LaneErase ? style.selectedNote : style.marqueeColor;
        const int x0 = std::min(g.downPos.x, g.dragPos.x), x1 = std::max(g.downPos.x, g.dragPos.x);
        list->fillQuad(float(x0), float(laneRect.y), float(x1 - x0), float(laneRect.h), atAlpha(c, 0x38));
    } else if (g.drag == PianoRollDrag::LaneLine) {
        list->beginPath();
        list->moveTo(g.downPos);
        list->lineTo(g.dragPos);
        list->strokePath(style.curveColor, 1.5f, kStrokeRound);
    }
    if (preciseTimeIndicator && playheadTick >= 0) {
        const double x = tickToX(double(playheadTick));
        list->fillQuad(float(x), float(laneRect.y), 1, float(laneRect.h), style.playheadColor);
    }
    list->popState();
}

void ZRPianoRoll::paintLaneAutomation(DrawList* list, const seq::RollEventLane& lane, double base, double bottom,
                                      double range) {
    const qk::Color c = noteColors[model->pen.color & 15];
    const double viewEnd = scrollTick + double(viewTicks()), right = laneRect.x + laneRect.w;
    // Draws one held value: a pale body between the value and the base line, and a firm line on
    // the value. The body is at least 1 high, so a value on the base line still shows.
    auto step = [&](double x0, double x1, float value) {
        const double y = bottom - value * range;
        const double top = std::min(y, base), height = std::max(1.0, std::fabs(base - y));
        list->fillQuad(float(x0), float(top), float(x1 - x0), float(height), atAlpha(c, 0x60));
        list->fillQuad(float(x0), float(y - 0.5), float(x1 - x0), 1.5f, c);
    };
    double x = laneRect.x;
    // The value already in force at the left edge; the loop skips events up to there because this
    // covers them.
    float value = lane.valueAt(Tick(scrollTick));
    for (const seq::RollEvent& e : lane.events) {
        if (double(e.pos) <= scrollTick) continue;
        // Relies on events being sorted by position.
        if (double(e.pos) > viewEnd) break;
        const double ex = tickToX(double(e.pos));
        // A value lasts until the next event, so the step is drawn on reaching that event, with
        // the value from before. With 0.2 at the edge and an event of 0.8 at tick 480, 0.2 runs up
        // to 480.
        step(x, ex, value);
        x = ex;
        value = e.value;
    }
    // The last value has no event to end it and runs to the right edge.
    step(x, right, value);
}

void ZRPianoRoll::paintLaneNotes(DrawList* list, double base, double bottom, double range) {
    const seq::NoteProp prop = seq::NoteProp(laneTarget);
    const seq::NotePropInfo& info = seq::notePropInfo(prop);
    int first = 0, last = 0;
    model->rangeFor(Tick(scrollTick), Tick(scrollTick) + viewTicks() + 1, first, last);
    // Begins 9 units early, since the usual tail of a note starting just left of the lane can
    // reach into it.
    const double minX = laneRect.x - units(9), maxX = laneRect.x + laneRect.w;
    const bool anySelected = model->selectedCount > 0;
    const float square = unitsF(5);
    // Selected notes come in the second pass and lie on top where handles overlap.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = first; i < last; ++i) {
            const seq::RollNote& n = model->notes[size_t(i)];
            if (n.isSelected() != (pass == 1)) continue;
            const double x = tickToX(double(n.pos));
            if (x < minX || x > maxX) continue;
            qk::Color c = noteColors[n.color & 15];
            if (n.isSelected()) c = style.selectedNote;
            else if (anySelected) c = mixColor(style.laneBackground, c, 0.45);
            // Brings the property to 0 to 1: 25 in a range of 0 to 100 gives 0.25. max must be
            // greater than min.
            const double v = double(seq::getNoteProp(n, prop) - info.min) / double(info.max - info.min);
            const double y = bottom - v * range;
            list->fillQuad(float(x), float(std::min(y, base)), 1, float(std::max(1.0, std::fabs(base - y))), c);
            // Tail width: the note's length when lengthInProperties is set, else 9 units, and at
            // least 5 so a short note can be seen.
            const double w = std::max(double(units(5)), lengthInProperties ? double(n.len) * pxPerTick : units(9));
            list->fillQuad(float(x), float(y - 0.5), float(w), 1, c);
            list->fillQuad(float(x) - square / 2, float(y) - square / 2, square, square, c);
        }
}

// ---- Ruler ----

void ZRPianoRoll::paintRuler(DrawList* list) {
    if (rulerRect.w <= 0) return;
    list->pushState();
    list->intersectScissor(rulerRect);
    list->fillQuad(rulerRect, style.rulerBackground);
    if (model->hasTimeSelection()) {
        const double x0 = tickToX(double(model->timeSelStart)), x1 = tickToX(double(model->timeSelEnd));
        list->fillQuad(float(x0), float(rulerRect.y), float(x1 - x0), float(rulerRect.h), style.timeSelectionFill);
    }
    paintRulerBars(list);
    // The base signature stands at tick 0 and is drawn only while part of the first bar is in
    // view.
    if (!model->sigSpans.empty() && scrollTick < double(model->sigSpans.front().barTicks)) {
        char sig[16];
        std::snprintf(sig, sizeof(sig), "%d/%d", model->baseNum, model->baseDen);
        drawText(list, float(tickToX(0) + units(3)), float(rulerRect.y + 1), sig, atAlpha(style.rulerText, 0xa0),
                 false, false);
    }
    paintMarkers(list);
    const float bottom = float(rulerRect.y + rulerRect.h);
    if (playheadTick >= 0) {
        const float x = float(tickToX(double(playheadTick))), e = unitsF(5);
        list->beginPath();
        // A triangle 10 units wide and 8 high whose tip marks the playhead on the bottom edge.
        list->moveTo(x - e, bottom - 1.6f * e);
        list->lineTo(x + e, bottom - 1.6f * e);
        list->lineTo(x, bottom);
        list->closePath();
        list->fillPath(style.playheadColor, kFillConvex);
    }
    list->fillQuad(float(rulerRect.x), bottom - 1, float(rulerRect.w), 1, style.rulerTick);
    list->popState();
}

void ZRPianoRoll::paintRulerBars(DrawList* list) {
    const Tick viewStart = Tick(scrollTick), viewEnd = viewStart + viewTicks();
    const float half = rulerRect.h / 2.0f, bottom = float(rulerRect.y + rulerRect.h);
    for (const seq::RollSigSpan& span : model->sigSpans) {
        // Drops spans out of view and those with a bar length of 0, by which the code below
        // divides.
        if (span.end <= viewStart || span.start > viewEnd || span.barTicks <= 0) continue;
        int every = 1;
        // Doubles until numbers stand 34 units apart: bars 10 units wide go 10, 20, 40, so every
        // fourth is numbered, as 1, 5, 9. The cap ends the loop at extreme zoom.
        while (every < 4096 && double(every) * double(span.barTicks) * pxPerTick < units(34))
            every *= 2;
        const Tick from = std::max(span.start, viewStart), to = std::min(span.end, viewEnd + 1);
        const bool beats = double(span.beatTicks) * pxPerTick >= units(12);
        // Rounds up to the first bar at or after from: with bars of 960 and from 1000 past the
        // start, b is 2, which is 1920.
        for (Tick b = (from - span.start + span.barTicks - 1) / span.barTicks; span.start + b * span.barTicks < to; ++b) {
            const Tick t = span.start + b * span.barTicks;
            const float x = std::floor(float(tickToX(double(t))));
            // Counted across spans, so the numbering runs on through a change of signature.
            const long long bar = span.firstBar + b;
            if (bar % every == 0) {
                list->fillQuad(x, bottom - half, 1, half, style.rulerTick);
                char label[24];
                std::snprintf(label, sizeof(label), "%lld", bar + 1);
                drawText(list, x + units(3), float(rulerRect.y) + half, label, style.rulerText, false, false);
            } else {
                list->fillQuad(x, bottom - units(4), 1, float(units(4)), style.rulerTick);
            }
        }
        if (!beats || span.beatTicks <= 0) continue;
        for (Tick t = span.start + (from - span.start + span.beatTicks - 1) / span.beatTicks * span.beatTicks; t < to;
             t += span.beatTicks)
            if ((t - span.start) % span.barTicks != 0)
                list->fillQuad(std::floor(float(tickToX(double(t)))), bottom - units(3), 1, float(units(3)),
                               style.rulerTick);
    }
}

void ZRPianoRoll::paintMarkers(DrawList* list) {
    const float half = rulerRect.h / 2.0f, right = float(rulerRect.x + rulerRect.w);
    for (size_t i = 0; i < model->markers.size(); ++i) {
        const seq::RollMarker& m = model->markers[i];
        char label[64];
        // For kinds 1, 3 and 4 without a name. Signature and key markers build their label from
        // their values instead and ignore the name.
        const char* fallback = m.kind == 1 ? "Pattern length" : m.kind == 3 ? "Start recording"
                               : m.kind == 4 ? "Stop recording" : "";
        if (m.kind == seq::RollMarker::TimeSignature) std::snprintf(label, sizeof(label), "%d/%d", m.num, m.den);
        else if (m.kind == seq::RollMarker::KeyScale)
            std::snprintf(label, sizeof(label), "%s %s", seq::pitchClassName(m.root % 12), seq::rollScale(m.scale).name);
        else std::snprintf(label, sizeof(label), "%s", m.name[0] != 0 ? m.name : fallback);
        const float x = float(tickToX(double(m.pos)));
        // Goes on rather than stopping, so markers need not be sorted by position.
        if (x > right) continue;
        const float width = textWidth(label) + unitsF(10);
        if (x + width <= rulerRect.x) continue;
        const bool dragged = gesture.dragMarker == int(i);
        list->fillQuad(x, float(rulerRect.y + 1), width, half - 1, dragged ? style.playheadColor : style.markerColor);
        list->fillQuad(x, float(rulerRect.y), 1, float(rulerRect.h), style.markerColor);
        drawText(list, x + unitsF(5), rulerRect.y + half / 2 + 0.5f, label, style.markerText, false, true);
    }
}

// ---- Scroll bars ----

void ZRPianoRoll::paintHScroll(DrawList* list) {
    const Rect& r = hScrollRect;
    if (r.w <= 0) return;
    list->fillQuad(r, style.scrollBackground);
    const Tick content = contentTicks();
    // Pixels per tick with the whole content fitted into the bar; 0 without content, which also
    // turns off the preview.
    const double s = content > 0 ? r.w / double(content) : 0;
    const std::vector<seq::RollNote>& notes = model->notes;
    if (miniPreview && !notes.empty() && s > 0) {
        // Two strides: with 10000 notes, every fifth is read for the key range and every second is
        // drawn.
        const size_t m = notes.size() > 2000 ? notes.size() / 2000 : 1, u = notes.size() > 4000 ? notes.size() / 4000 : 1;
        int low = kTopKey, high = 0;
        for (size_t i = 0; i < notes.size(); i += m) {
            low = std::min(low, int(notes[i].key));
            high = std::max(high, int(notes[i].key));
        }
        // Height of one key's row: 12 keys in a bar 26 high get 2 pixels each.
        const double q = (r.h - 2) / double(high - low + 1), barBottom = r.y + r.h;
        for (size_t i = 0; i < notes.size(); i += u) {
            const seq::RollNote& n = notes[i];
            list->fillQuad(float(r.x + s * double(n.pos)), float(barBottom - 1 - (n.key - low + 1) * q),
                           float(std::max(1.0, s * double(n.len))), float(std::max(1.0, q)),
                           atAlpha(noteColors[n.color & 15], 0xb0));
        }
    }
    // The minimum keeps the thumb visible on long content; it is drawn see-through over the note
    // preview.
    const float x = float(r.x + s * scrollTick), w = std::max(unitsF(16), float(s * double(viewTicks())));
    list->fillQuad(x, float(r.y + 1), w, float(r.h - 2), atAlpha(style.scrollThumb, 0x90));
    const float grip = unitsF(3);
    list->fillQuad(x, float(r.y + 1), grip, float(r.h - 2), style.iconColor);
    list->fillQuad(x + w - grip, float(r.y + 1), grip, float(r.h - 2), style.iconColor);
}

void ZRPianoRoll::paintVScroll(DrawList* list) {
    const Rect& v = vScrollRect;
    if (hasArea(v) && rowHeight > 0) {
        list->fillQuad(v, style.scrollBackground);
        const double total = double(rowHeight) * kKeyCount;
        // The thumb covers the same share of the bar as the view does of all rows: 400 of 1600
        // gives a thumb of 100, and a scroll of 800 puts it at 200.
        const double y = v.y + scrollY / total * v.h, h = std::max(double(units(16)), double(v.h) * v.h / total);
        list->fillQuad(float(v.x + 1), float(y), float(v.w - 2), float(h), style.scrollThumb);
    }
    const Rect& z = vZoomRect;
    if (z.w > 0) {
        list->fillQuad(z, style.scrollBackground);
        list->strokeQuad(float(z.x + 2), float(z.y + 2), float(z.w - 4), float(z.h - 4), style.scrollThumb, 1);
        const float cx = z.x + z.w / 2.0f - 0.5f, cy = std::floor(z.y + z.h / 2.0f);
        list->fillQuad(cx, float(z.y + 6), 1, float(z.h - 12), style.iconColor);
        list->fillQuad(float(z.x + 4), cy, float(z.w - 8), 1, style.iconColor);
    }
    const Rect& l = laneZoomRect;
    if (hasArea(l)) {
        list->fillQuad(l, style.scrollBackground);
        list->strokeQuad(float(l.x + 2), float(l.y + 2), float(l.w - 4), float(l.h - 4), style.scrollThumb, 1);
        // Zoom 1 puts the mark at the bottom and 4 at the top; 2.5 lies halfway.
        const float y = float(l.y + l.h - 4) - (gesture.laneZoom - 1) / 3 * float(l.h - 8);
        list->fillQuad(float(l.x + 4), y, float(l.w - 8), 2, style.iconColor);
    }
}

// ---- Colour tab, toolbar and ghost panel ----

void ZRPianoRoll::paintColorTab(DrawList* list) {
    if (colorTabRect.w <= 0) return;
    list->fillQuad(colorTabRect, style.toolbarBackground);
    const seq::RollNote& pen = model->pen;
    list->fillQuad(penColorRect, noteColors[pen.color & 15]);
    char number[8];
    std::snprintf(number, sizeof(number), "%d", pen.color + 1);
    drawText(list, penColorRect.x + penColorRect.w / 2.0f, penColorRect.y + penColorRect.h / 2.0f, number,
             style.noteText, true, true);
    const float m = unitsF(3);
    const Rect& p = portaButtonRect;
    const float pw = p.w - 2 * m, ph = p.h - 2 * m, px = p.x + m, py = p.y + m;
    list->beginPath();
    list->moveTo(px, py + 0.9f * ph);
    list->cubicTo(px + 0.6f * pw, py + 0.9f * ph, px + 0.4f * pw, py + 0.1f * ph, p.x + p.w - m, py + 0.1f * ph);
    const bool porta = (pen.flags & seq::RollNote::Portamento) != 0, slide = (pen.flags & seq::RollNote::Slide) != 0;
    list->strokePath(porta ? style.iconActive : style.iconColor, pw < 13 ? 1.3f : 1.6f, kStrokeRound);
    const Rect& s = slideButtonRect;
    list->beginPath();
    list->moveTo(s.x + m, s.y + s.h - m);
    list->lineTo(s.x + s.w - m, s.y + s.h - m);
    list->lineTo(s.x + s.w - m, s.y + m);
    list->closePath();
    list->fillPath(slide ? style.iconActive : style.iconColor, kFillConvex);
}

void ZRPianoRoll::paintToolbar(DrawList* list) {
    list->fillQuad(toolbarRect, style.toolbarBackground);
    for (size_t i = 0; i < toolbarItems.size(); ++i) {
        const ToolbarItem& item = toolbarItems[i];
        // The stamp button has command 0 and lights up while a stamp is chosen. Undo is left out,
        // so it is never lit, whatever commandChecked says.
        const bool on = item.icon == kIconStamp ? stamp != -1
                        : item.command != 0 && item.command != kUndoCommand && commandChecked(item.command);
        const Rect& r = item.rect;
        if (gesture.hoveredItem == int(i)) list->fillQuad(r, style.buttonHover);
        if (on) list->fillQuad(float(r.x + 2), float(r.y + r.h - 3), float(r.w - 4), 2, style.iconActive);
        const float inset = unitsF(6);
        const int icon = item.icon == kIconPlay && playing ? kIconPause : item.icon;
        drawIcon(list, icon, {r.x + inset, r.y + inset, r.w - 2 * inset, r.h - 2 * inset},
                 on ? style.iconActive : style.iconColor);
    }
    char title[64] = "Piano roll";
    if (currentChannel >= 0 && currentChannel < int(channels.size()) && channels[size_t(currentChannel)].name[0] != 0)
        std::snprintf(title, sizeof(title), "Piano roll - %s", channels[size_t(currentChannel)].name);
    const float mid = titleRect.y + titleRect.h / 2.0f;
    drawText(list, float(titleRect.x), mid, title, style.rulerText, false, true);
    // Follows the measured title, so the arrow moves with the length of the name.
    if (!channels.empty())
        drawIcon(list, kIconDropDown,
                 {float(titleRect.x + int(textWidth(title)) + units(5)), mid - units(5), unitsF(10), unitsF(10)},
                 style.iconColor);
    // Also keeps out the negative widths updateLayout gives in a narrow widget.
    if (hintText[0] != 0 && hintRect.w > units(60)) {
        list->pushState();
        list->intersectScissor(hintRect);
        drawText(list, float(hintRect.x), hintRect.y + hintRect.h / 2.0f, hintText, atAlpha(style.rulerText, 0x90),
                 false, true);
        list->popState();
    }
}

void ZRPianoRoll::paintGhostPanel(DrawList* list) {
    const Rect& p = ghostPanelRect;
    if (p.w <= 0) return;
    list->fillQuad(p, style.panelBackground);
    list->strokeQuad(p, style.scrollThumb, 1);
    // Must match the 18 units per row in updateLayout's panel height.
    const float row = unitsF(18), left = float(p.x);
    drawText(list, left + units(6), p.y + row / 2, "Ghost channels", atAlpha(style.panelText, 0xa0), false, true);
    for (size_t i = 0; i < model->ghosts.size(); ++i) {
        // Row 0 is the title, so ghost 0 is centred 27 units down.
        const float mid = p.y + row * float(i + 1) + row / 2;
        // Ghosts past the first 64 have no bit in hiddenGhosts and are drawn as shown; the test
        // also keeps the shift within the type.
        const bool hidden = i < 64 && ((hiddenGhosts >> i) & 1);
        list->fillQuad(left + units(6), mid - units(3), unitsF(6), unitsF(6), hidden ? style.scrollThumb : style.panelAccent);
        drawText(list, left + units(18), mid, model->ghosts[i].name, style.panelText, false, true);
    }
}

} // namespace zr
