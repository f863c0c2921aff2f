/*
 * Draws one bar per grid column for the cells of a single row, and turns a left-button drag into
 * new values for them. Columns and the model come from the attached grid, while the channel reads,
 * writes, filters and formats the value. Mouse down opens a model gesture, each move goes through
 * paintStroke to paintAt, and endStroke closes the gesture on release, on lost capture or when a
 * move finds the button up. valueAt and paintBars use the same top and bottom, so a bar ends where
 * the pointer set it.
 */
#include "zraudio/widgets/notes/zr_step_value_lane.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"
#include "zraudio/widgets/notes/zr_step_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zr {

namespace {

constexpr uint32_t kCentreTop = 18;

} // namespace

ZRStepValueLane::ZRStepValueLane() { setIsFocusable(false); }

ZRStepValueLane::~ZRStepValueLane() = default;

// Looked up through the grid on each call. A non-null result also proves that grid is set, which
// the callers rely on when they use grid directly.
seq::StepEditModel* ZRStepValueLane::model() const { return grid != nullptr ? grid->model : nullptr; }

float ZRStepValueLane::lineWidth() const { return dimConv().scaleFloat(1); }

int ZRStepValueLane::shownRow() const {
    if (rowOverride >= 0) return rowOverride;
    return grid != nullptr ? grid->highlightRow : -1;
}

// When the grid and the lane share a parent, the column is shifted from grid to lane coordinates:
// grid at 100, lane at 80 and column 48 give 68. Otherwise the grid's x is used unchanged. grid
// must not be null.
int ZRStepValueLane::colX(int step) const {
    const int x = grid->stepX(step);
    return grid->getParent() == getParent() ? x + grid->getRect().x - getRect().x : x;
}

int ZRStepValueLane::stepAtX(int x) const {
    if (model() == nullptr) return -1;
    const int steps = grid->stepCount();
    // Searches the same edges that are painted, each column owning its left edge but not its
    // right, so columns of uneven width are hit exactly.
    for (int i = 0; i < steps; ++i)
        if (colX(i) <= x && x < colX(i + 1)) return i;
    return -1;
}

int ZRStepValueLane::barTop() const { return dimConv().scaleInt(2); }

int ZRStepValueLane::barBottom() const {
    const int h = getRect().h;
    return channel.hasOff ? h - int(std::lround(h * offZoneFraction)) : h;
}

// Returns -1 for off, otherwise a value clamped to the channel's range. For a range of 0 to 127, a
// top of 2 and a bottom of 82, y = 42 is halfway and gives 64. A lane too low to have a span
// yields the maximum.
int ZRStepValueLane::valueAt(int y, bool alt) const {
    if (channel.hasOff && (alt || y >= barBottom())) return -1;
    const int top = barTop(), span = barBottom() - top;
    const double r = span > 0 ? std::clamp(1 - double(y - top) / span, 0.0, 1.0) : 1.0;
    return channel.minValue + int(std::lround((channel.maxValue - channel.minValue) * r));
}

bool ZRStepValueLane::rowAccepted(int row) const { return !channel.rowFilter || channel.rowFilter(row); }

void ZRStepValueLane::paintAt(int x, int y, bool alt) {
    seq::StepEditModel* m = model();
    const int row = shownRow();
    if (m == nullptr || row < 0 || !channel.set || !rowAccepted(row)) return;
    const int i = stepAtX(x);
    // A column without a cell in this row is ignored and leaves lastStep alone, so the next column
    // with a cell fills on from the older one.
    if (i < 0 || m->indexAt(i, row) < 0) return;
    const int v = channel.hasOff && (alt || y >= barBottom()) ? -1 : valueAt(y, false);
    // A fast drag can skip columns, so the cells from the last column to this one all get the new
    // value. Going from step 3 to 6 writes those of 3, 4, 5 and 6; the first point of a stroke
    // writes just its own.
    const int last = lastStep >= 0 ? lastStep : i;
    for (int s = std::min(last, i); s <= std::max(last, i); ++s)
        if (m->indexAt(s, row) >= 0) channel.set(*m, s, row, v);
    lastStep = currentStep = i;
    currentValue = v;
}

// stroking is cleared first, so a capture change arriving later does not end the stroke twice. The
// gesture is closed only if the model still has one open.
void ZRStepValueLane::endStroke() {
    stroking = false;
    currentStep = -1;
    if (seq::StepEditModel* m = model(); m != nullptr && m->inGesture) m->endGesture();
    invalidate();
}

bool ZRStepValueLane::paintStroke(const WidgetEvent& e) {
    paintAt(e.targetX, e.targetY, (e.modifierKeys & modifier::kAlt) != 0);
    invalidate();
    seq::StepEditModel* m = model();
    if (m->changed) {
        // Cleared before the callback runs, so a change made by onEdited itself stays flagged.
        m->changed = false;
        grid->invalidate();
        if (onEdited) onEdited();
    }
    return true;
}

bool ZRStepValueLane::onEvent(const WidgetEvent& e) {
    seq::StepEditModel* m = model();
    if (m == nullptr) return false;
    switch (e.type) {
    case EventType::MouseDown:
        if (e.target != this || e.button != MouseButton::Left) return false;
        m->beginGesture();
        stroking = true;
        // Forgets the previous stroke, whose last column would otherwise be joined to this one.
        lastStep = -1;
        return paintStroke(e);
    case EventType::MouseMove:
        if (!stroking) return false;
        // The button went up without a MouseUp reaching the lane; the stroke ends here so that the
        // model's gesture does not stay open.
        if (!isPointerHeld(e)) {
            endStroke();
            return false;
        }
        return paintStroke(e);
    case EventType::MouseUp:
        if (!stroking) return false;
        endStroke();
        return true;
    default: return false;
    }
}

void ZRStepValueLane::onCaptureChanged(bool captured) {
    if (!captured && stroking) endStroke();
}

// Later layers cover earlier ones: play column, column lines, off zone, bars, and last the value
// text during a stroke.
void ZRStepValueLane::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const float w = float(getRect().w), h = float(getRect().h), f = lineWidth();
    list->fillQuad(0, 0, w, h, backgroundColor);
    seq::StepEditModel* m = model();
    if (m == nullptr) return;
    const int steps = grid->stepCount(), p = grid->playStep;
    if (p >= 0 && p < steps) list->fillQuad(float(colX(p)), 0, float(colX(p + 1) - colX(p)), h, playColumnColor);
    for (int i = 1; i < steps; ++i)
        list->fillQuad(float(colX(i)) - f / 2, 0, f, h, lineColor);
    if (channel.hasOff) {
        const float bottom = float(barBottom());
        list->fillQuad(0, bottom, w, h - bottom, offZoneColor);
        list->fillQuad(0, bottom, w, f, lineColor);
    }
    const int row = shownRow();
    if (row >= 0 && channel.get && rowAccepted(row)) paintBars(list, row);
    if (stroking && currentStep >= 0) paintCurrentValue(list);
}

void ZRStepValueLane::paintBars(DrawList* list, int row) {
    const seq::StepEditModel& m = *model();
    const float f = lineWidth(), h = float(getRect().h), bottom = float(barBottom()), top = float(barTop());
    const float inset = barInset == 0 || barInset <= -5555 ? barInset : dimConv().scaleFloat(barInset);
    const int range = channel.maxValue - channel.minValue;
    for (const seq::EditStep& cell : m.cells) {
        if (cell.row != row || cell.step < 0 || cell.step >= m.numSteps) continue;
        const float left = float(colX(cell.step)) + inset, right = float(colX(cell.step + 1)) - inset;
        if (right <= left) continue;
        const int v = channel.get(cell);
        if (v < 0) {
            // Centres the two-line-wide marker in the off zone, or puts it just above the bottom
            // when the channel has none.
            const float y = channel.hasOff ? (h + bottom) / 2 - f : bottom - 3 * f;
            list->fillQuad(left, y, right - left, 2 * f, offMarkerColor);
            continue;
        }
        const float r = range < 1 ? 1.0f : float(v - channel.minValue) / float(range);
        const float y = bottom - r * (bottom - top);
        // At least one line width high, so a cell at the minimum value remains visible.
        list->fillQuad(left, y, right - left, std::max(f, bottom - y), cell.selected ? selectedBarColor : barColor);
    }
}

void ZRStepValueLane::paintCurrentValue(DrawList* list) {
    FontPtr font = getFont();
    if (!font) return;
    char text[48];
    if (currentValue == -1) std::snprintf(text, sizeof(text), "none");
    else if (channel.format) channel.format(currentValue, text, int(sizeof(text)));
    else std::snprintf(text, sizeof(text), "%d", currentValue);
    const float x = (float(colX(currentStep)) + float(colX(currentStep + 1))) / 2;
    FontStash::drawText(list, FontStash::makeTextConfig(font, textColor, kCentreTop), {x, float(barTop())}, text);
}

} // namespace zr
