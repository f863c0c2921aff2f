/*
 * Maps ticks and keys to pixels and back, and paints the note grid with that mapping. Across,
 * positions depend on scrollX and pixelsPerTick; down, on scrollY, rowHeight and the two tables
 * between rows and keys. A resize refits scale and scroll from the fit settings. Painting goes
 * back to front, from rows and grid lines through clip shade, ghost notes and notes to the
 * overlays.
 */
#include "zraudio/widgets/notes/zr_note_grid.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zraudio/seq/roll_scales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The note grid's settings, geometry and painting.

namespace zr {

namespace {

constexpr uint32_t kLeftCentre = 17;
constexpr qk::Color kGroupBar(0x57, 0xC7, 0xDA), kCursorLine(0xF0, 0xF0, 0xF0, 0xB0), kBandFill(0xFF, 0xFF, 0xFF, 0x30),
    kClipShade(0x90, 0x90, 0x90, 0x60);

// The second remainder keeps negative keys in range: -1 gives 11.
int pitchClass(int key) { return ((key % 12) + 12) % 12; }

bool isBlackPitch(int pc) { return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10; }

} // namespace

ZRNoteGrid::ZRNoteGrid() {
    setIsFocusable(true);
    // Row 0 shows key 127, so higher keys lie nearer the top. The two tables must stay inverses of
    // each other; a negative entry in keyRows marks a key without a row.
    for (int i = 0; i < 128; ++i) {
        rowKeys[i] = int16_t(127 - i);
        keyRows[i] = int16_t(127 - i);
    }
}

ZRNoteGrid::~ZRNoteGrid() = default;

// Scales fitTicks to the width and fitRows to the height, then centres on key 60. With the default
// rows, a rowHeight of 10 and a height of 400, key 60 starts at 670 and scrollY becomes 470. If
// key 60 has no row, the view starts at the top. Any earlier scroll position is lost.
void ZRNoteGrid::refit() {
    const qk::RectT<int> area = getPaddingRect();
    if (fitTicks <= 0 || area.w < 1 || area.h < 1) return;
    pixelsPerTick = double(area.w) / double(fitTicks);
    rowHeight = fitRows == 0 ? 1 : std::max(1, int(area.h / fitRows));
    scrollX = 0;
    const double y = keyRows[60] >= 0 ? double(keyRows[60]) * rowHeight : -double(rowHeight);
    scrollY = std::max(0.0, y - area.h / 2);
    invalidate();
}

void ZRNoteGrid::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    refit();
}

int ZRNoteGrid::stretchStripPx() const { return dimConv().scaleInt(7); }

double ZRNoteGrid::keyY(int key) const {
    // A key without a row is placed a full row above the content's top, out of sight.
    if (key < 0 || key >= 128 || keyRows[key] < 0) return -double(rowHeight) - scrollY;
    return double(keyRows[key]) * rowHeight - scrollY;
}

ZRNoteGrid::Tick ZRNoteGrid::pointerTick(int x) const {
    if (pixelsPerTick <= 0) return 0;
    // Positions left of the start count as tick 0.
    return std::max<Tick>(0, Tick((x + scrollX) / pixelsPerTick));
}

ZRNoteGrid::Tick ZRNoteGrid::snapFloor(Tick tick, bool superHeld) const {
    // Super inverts the snap setting: it turns snapping off when on and on when off.
    return snap != superHeld && grid >= 1 ? tick / grid * grid : tick;
}

// Here Super can only turn snapping off. Halfway goes up: with a grid of 24, tick 36 becomes 48
// and tick 35 becomes 24.
ZRNoteGrid::Tick ZRNoteGrid::snapNearest(Tick tick, bool superHeld) const {
    if (!snap || superHeld || grid < 1) return tick;
    const Tick below = tick / grid * grid;
    return tick - below >= grid - (tick - below) ? below + grid : below;
}

ZRNoteGrid::Tick ZRNoteGrid::xToTickSnapped(int x, bool superHeld, bool nearest) const {
    const Tick tick = pointerTick(x);
    // Equal flags mean no snapping, as in snapFloor. With snap off and Super held, only rounding
    // down snaps; a nearest request returns the raw tick.
    if (snap == superHeld || grid <= 0) return tick;
    if (!nearest) return tick / grid * grid;
    return snap ? snapNearest(tick, false) : tick;
}

// Returns a key, not a row. Positions above or below the rows give the first or last row's key.
int ZRNoteGrid::yToCell(int y) const {
    if (rowHeight < 1) return rowKeys[0];
    const int row = std::clamp(int((y + scrollY) / rowHeight), 0, rowCount - 1);
    return rowKeys[row];
}

int ZRNoteGrid::stretchHandleHit(int x, int y) const {
    Tick s = 0, e = 0;
    if (model == nullptr || model->numSelected() == 0 || y < 0 || y > stretchStripPx() || !model->selectionSpan(s, e) ||
        s >= e)
        return -1;
    const int m = dimConv().scaleInt(5);
    // The end handle, 1, is tested before the start handle, 0, so it wins when a short selection
    // puts both within reach.
    if (std::abs(x - int(tickX(e))) <= m) return 1;
    if (std::abs(x - int(tickX(s))) <= m) return 0;
    return -1;
}

void ZRNoteGrid::previewCell(int key, int velocity) {
    if (previewOnPress && onPreview) onPreview(key, velocity);
}

void ZRNoteGrid::edited() {
    invalidate();
    if (onEdited) onEdited();
}

// Opens the model's gesture on the first call while one is pending; later calls do nothing. Call
// it before changing notes in a drag, so that a press without a change opens no gesture.
void ZRNoteGrid::ensureGesture() {
    if (!gesturePending) return;
    model->beginGesture();
    gesturePending = false;
}

// ---- Painting ----

void ZRNoteGrid::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> area = getPaddingRect();
    if (model == nullptr || area.w < 1 || area.h < 1) return;
    const float width = float(area.w), height = float(area.h);
    list->pushState();
    list->intersectScissor(0, 0, width, height);
    paintRows(list, width, height);
    paintGridLines(list, width, height);
    const double x0 = tickX(clipStart), x1 = tickX(clipStart + clipLength);
    // Shades what lies outside the clip, before its start and after its end, with both edges
    // clamped to the view. Drawn before the notes, it leaves them unshaded.
    if (x0 > 0) list->fillQuad(0, 0, float(std::min(x0, double(width))), height, kClipShade);
    if (x1 < width) list->fillQuad(float(std::max(x1, 0.0)), 0, float(width - std::max(x1, 0.0)), height, kClipShade);
    for (const GhostLayer& layer : ghostLayers) {
        qk::Color c = layer.color;
        c.setA(0x55);
        for (const GhostNote& g : layer.notes) {
            // Very short notes stay at least 2 pixels wide.
            const double x = tickX(g.start), w = std::max(2.0, double(g.length) * pixelsPerTick);
            if (x + w >= 0 && x <= width) list->fillQuad(float(x), float(keyY(g.key)), float(w), float(rowHeight - 1), c);
        }
    }
    paintNotes(list, width);
    paintOverlays(list, width, height);
    list->popState();
}

void ZRNoteGrid::paintRows(DrawList* list, float width, float) {
    if (rowHeight < 1) return;
    // Only the rows in view are drawn.
    const int first = std::clamp(int(scrollY / rowHeight), 0, rowCount - 1);
    const int last = std::min(int((scrollY + getPaddingRect().h) / rowHeight), rowCount - 1);
    qk::Color scale = scaleHighlightColor;
    scale.setA(0x24);
    for (int row = first; row <= last; ++row) {
        const int k = rowKeys[row], pc = pitchClass(k);
        const float y = float(keyY(k));
        list->fillQuad(0, y, width, float(rowHeight), isBlackPitch(pc) ? blackRowColor : whiteRowColor);
        // Bit n of scaleMask stands for pitch class n, so bit 0 covers the keys divisible by 12.
        if ((scaleMask >> pc) & 1) list->fillQuad(0, y, width, float(rowHeight - 1), scale);
        if (k % 12 == 0) list->fillQuad(0, y, width, 1, barLineColor);
    }
}

void ZRNoteGrid::paintGridLines(DrawList* list, float width, float height) {
    // Lines less than a pixel apart are left out altogether. The test also ensures that each step
    // of the loop below moves right, so it ends, and that no remainder is taken by zero.
    if (grid <= 0 || beatLength <= 0 || barLength <= 0 || double(grid) * pixelsPerTick < 1) return;
    // Rounding down starts at or before the left edge, so the first line may fall outside and be
    // skipped.
    for (Tick u = pointerTick(0) / grid * grid; tickX(u) <= width; u += grid) {
        const double x = tickX(u);
        if (x < 0) continue;
        const qk::Color c = u % barLength == 0 ? barLineColor : u % beatLength == 0 ? beatLineColor : gridLineColor;
        list->fillQuad(float(x), 0, 1, height, c);
    }
}

void ZRNoteGrid::paintNotes(DrawList* list, float width) {
    FontPtr font = getFont();
    const bool labels = rowHeight >= dimConv().scaleInt(11);
    const float labelWidth = float(dimConv().scaleInt(22));
    const float h = float(rowHeight - 1);
    for (const seq::EditNote& n : model->notes) {
        const float x = float(tickX(n.pos)), rawW = float(double(n.len) * pixelsPerTick), w = std::max(2.0f, rawW);
        if (x + w < 0 || x > width) continue;
        const float y = float(keyY(n.key));
        // Velocity 127 gives the full colour, 64 a blend of about 0.68 and 0 still 0.35, so that
        // quiet notes remain visible.
        const float f = 0.35f + 0.65f * float(n.vel) / 127;
        auto ch = [f](uint8_t low, uint8_t full) { return uint8_t(float(low) + float(full - low) * f); };
        const qk::Color fill = n.muted & 1 ? mutedNoteColor
                                           : qk::Color(ch(noteLowColor.r(), noteFullColor.r()),
                                                       ch(noteLowColor.g(), noteFullColor.g()),
                                                       ch(noteLowColor.b(), noteFullColor.b()), 0xFF);
        list->fillQuad(x, y, w, h, fill);
        if (n.selected) list->strokeQuad(x, y, w, h, highlightColor, 2);
        else list->strokeQuad(x, y, w, h, noteLowColor, 1);
        if (n.releaseVel < 100 && rowHeight > 7) list->fillQuad(x + 1, y + 1, 4, 4, labelColor);
        if (n.group != 0) list->fillQuad(x, y, 2, h, kGroupBar);
        // The label test uses the unwidened width, so the 2 pixel minimum plays no part in it.
        if (!font || !labels || rawW < labelWidth) continue;
        char text[8];
        // Key 60 gets the number 60 / 12 + 1 = 6 after its pitch class name.
        std::snprintf(text, sizeof(text), "%s%d", seq::pitchClassName(pitchClass(n.key)), n.key / 12 + 1);
        list->pushState();
        // Keeps a long label inside its own note.
        list->intersectScissor(x, y, w, h);
        FontStash::drawText(list, FontStash::makeTextConfig(font, labelColor, kLeftCentre), {x + 3, y + 1}, text);
        list->popState();
    }
}

void ZRNoteGrid::paintOverlays(DrawList* list, float width, float height) {
    Tick s = 0, e = 0;
    if (model->numSelected() > 0 && model->selectionSpan(s, e) && s < e && tickX(e) >= 0 && tickX(s) <= width) {
        qk::Color band = highlightColor;
        band.setA(0x70);
        // The handles are as tall as the strip in which stretchHandleHit answers.
        const float xs = float(tickX(s)), xe = float(tickX(e)), handle = float(stretchStripPx());
        list->fillQuad(xs, 0, xe - xs, 2, band);
        list->fillQuad(xs, 0, 3, handle, highlightColor);
        list->fillQuad(xe - 3, 0, 3, handle, highlightColor);
    }
    const double cursor = tickX(cursorTick);
    if (cursor >= 0 && cursor <= width) list->fillQuad(float(cursor), 0, 1, height, kCursorLine);
    // A negative playTick shows no playhead, and the length test keeps zero out of the remainder.
    if (playTick >= 0 && clipLength > 0) {
        const double x = tickX(playTick % clipLength);
        if (x >= 0 && x <= width) list->fillQuad(float(x), 0, 1.5f, height, playheadColor);
    }
    if (mode == RubberBand) {
        const float x0 = float(tickX(std::min(startTick, endTick))), x1 = float(tickX(std::max(startTick, endTick)));
        // The higher key gives the top edge; adding rowHeight takes in the whole row of the lower
        // key.
        const float top = float(keyY(std::max(startKey, endKey))), bottom = float(keyY(std::min(startKey, endKey)) + rowHeight);
        list->fillQuad(x0, top, x1 - x0, bottom - top, kBandFill);
        list->strokeQuad(x0, top, x1 - x0, bottom - top, highlightColor, 1);
    }
}

} // namespace zr
