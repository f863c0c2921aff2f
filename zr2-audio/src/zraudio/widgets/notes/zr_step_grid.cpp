/*
 * Converts between a StepEditModel's step and row numbers and pixels, and gives cells and rows
 * their shapes and colours. Vertical geometry starts at rowLayout, which decides whether the
 * visible-row mask applies; rowRank and rowOfRank then translate between model rows and shown
 * positions. The total width and height feed stepX and rowY, and the cell rectangles are built
 * from those edges. The model may be null, in which case the counts fall back to 1. Octave
 * settings live in the widget and are copied to the model whenever one is set.
 */
#include "zraudio/widgets/notes/zr_step_grid.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>

// The step grid's settings, properties and geometry.

namespace zr {

namespace {

// (a + b/2) / b, truncating.
int nearest(long long a, long long b) { return int((a + b / 2) / b); }

} // namespace

ZRStepGrid::ZRStepGrid() { setIsFocusable(true); }

ZRStepGrid::~ZRStepGrid() = default;

WidgetTypeProperties& ZRStepGrid::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRStepGrid";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto wrap = makeProperty("octave-wrap", &ZRStepGrid::setOctaveWrap, &ZRStepGrid::octaveWrap, kOwner);
        describeLayoutProperty(built, wrap, "Octave Wrap", "");
        static auto rows =
            makeProperty("rows-per-octave", &ZRStepGrid::setRowsPerOctave, &ZRStepGrid::rowsPerOctave, kOwner);
        describeLayoutProperty(built, rows, "Rows Per Octave", "");
        static auto ratchet =
            makeProperty("draw-ratchet", &ZRStepGrid::setDrawRatchet, &ZRStepGrid::drawRatchet, kOwner);
        describeLayoutProperty(built, ratchet, "Draw Ratchet", "");
        static auto spread = makeProperty("draw-spread", &ZRStepGrid::setDrawSpread, &ZRStepGrid::drawSpread, kOwner);
        describeLayoutProperty(built, spread, "Draw Spread", "");
        return built;
    }();
    return properties;
}

// Each attribute defaults to the current value, so an absent one leaves the widget as it was.
// Going through the setters also hands the octave settings to a model that is already attached.
void ZRStepGrid::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        setOctaveWrap(node->getValueBool("octave-wrap", wrapOctaves, logger));
        setRowsPerOctave(node->getValueInt("rows-per-octave", octaveRows, logger));
        setDrawRatchet(node->getValueBool("draw-ratchet", ratchetDrawing, logger));
        setDrawSpread(node->getValueBool("draw-spread", spreadDrawing, logger));
    }
    ZRWidget::onInflate(info);
}

void ZRStepGrid::pushOctaveSettings() {
    if (model == nullptr) return;
    model->octaveWrap = wrapOctaves;
    model->rowsPerOctave = octaveRows;
}

void ZRStepGrid::setOctaveWrap(bool on) {
    wrapOctaves = on;
    pushOctaveSettings();
}

void ZRStepGrid::setRowsPerOctave(int rows) {
    octaveRows = int16_t(rows);
    pushOctaveSettings();
}

void ZRStepGrid::paintCellDecoration(DrawList* list, const seq::EditStep& cell, const RectF& inner) const {
    if (onPaintDecoration) onPaintDecoration(list, cell, inner);
}

// ---- Rows ----

int ZRStepGrid::stepCount() const { return model != nullptr ? std::max(1, int(model->numSteps)) : 1; }

// At least 1 even for an empty model, because rowLayout passes this count on to be used as a
// divisor.
int ZRStepGrid::rowCount() const { return model != nullptr ? std::max(1, int(model->numRows)) : 1; }

// The mask has bits for rows 0 to 63 only. Rows from 64 up count as shown, and testing that first
// keeps the shift within the mask's width.
bool ZRStepGrid::maskHasRow(int r) const {
    if (r < 0) return false;
    return r >= 64 || ((visibleRows >> r) & 1) != 0;
}

// A mask of 0, or one matching no existing row, counts as no mask, so count is at least 1. With 16
// rows, mask 0b1011 gives 3 and masked; a mask with only bit 20 set gives 16 and unmasked.
void ZRStepGrid::rowLayout(int& count, bool& masked) const {
    count = rowCount();
    masked = false;
    if (visibleRows == 0) return;
    int shown = 0;
    for (int r = 0; r < count; ++r)
        shown += maskHasRow(r);
    if (shown < 1) return;
    count = shown;
    masked = true;
}

bool ZRStepGrid::rowShown(int r) const {
    int count = 0;
    bool masked = false;
    rowLayout(count, masked);
    return !masked || maskHasRow(r);
}

// Counts the shown rows above r, so a hidden row gets the rank of the next shown one: under mask
// 0b1011 rows 0 to 4 rank 0, 1, 2, 2 and 3.
int ZRStepGrid::rowRank(int r) const {
    int rank = 0;
    for (int i = 0; i < r; ++i)
        rank += maskHasRow(i);
    return rank;
}

// Inverse of rowRank for shown rows. seen advances on shown rows only, since the mask test
// short-circuits, and a rank past the end yields the last row.
int ZRStepGrid::rowOfRank(int k) const {
    const int rows = rowCount();
    for (int r = 0, seen = 0; r < rows; ++r)
        if (maskHasRow(r) && seen++ == k) return r;
    return rows - 1;
}

void ZRStepGrid::setVisibleRows(uint64_t mask) {
    if (mask == visibleRows) return;
    visibleRows = mask;
    if (fitToSize && model != nullptr) refit();
    invalidate();
}

void ZRStepGrid::refit() {
    const qk::RectT<int> area = getPaddingRect();
    int rows = 0;
    bool masked = false;
    rowLayout(rows, masked);
    if (!fitToSize || model == nullptr || area.w < 1 || area.h < 1 || model->numSteps < 1 || model->numRows < 1)
        return;
    // Rounded down, so 100 pixels over 16 steps store 6. When fitted, the edges come from the
    // whole padding size instead, which spreads the remainder over the columns.
    cellWidth = std::max(1, area.w / int(model->numSteps));
    cellHeight = std::max(1, area.h / rows);
    invalidate();
}

void ZRStepGrid::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    refit();
}

// ---- Geometry ----

int ZRStepGrid::totalWidth() const { return fitToSize ? getPaddingRect().w : stepCount() * cellWidth; }

int ZRStepGrid::totalHeight() const {
    int rows = 0;
    bool masked = false;
    rowLayout(rows, masked);
    return fitToSize ? getPaddingRect().h : rows * cellHeight;
}

// Rounds to the nearest pixel: 100 pixels over 16 steps put edges 1, 2 and 3 at 6, 13 and 19, and
// edge 16 exactly at 100. The product is formed in 64 bits to keep it from overflowing int.
int ZRStepGrid::stepX(int s) const { return nearest(1LL * s * totalWidth(), stepCount()); }

int ZRStepGrid::stepAt(int x) const {
    const int w = totalWidth();
    if (w < 1) return 0;
    // Must come before the division, which truncates toward zero and would turn a small negative x
    // into step 0.
    if (x < 0) return -1;
    return std::min(stepCount() - 1, int(1LL * x * stepCount() / w));
}

// Under a mask, hidden rows take no height: their top is that of the next shown row, and
// rowY(rowCount()) is the bottom edge.
int ZRStepGrid::rowY(int r) const {
    int rows = 0;
    bool masked = false;
    rowLayout(rows, masked);
    return nearest(1LL * (masked ? rowRank(r) : r) * totalHeight(), rows);
}

int ZRStepGrid::rowAt(int y) const {
    const int h = totalHeight();
    if (h < 1) return 0;
    if (y < 0) return -1;
    int rows = 0;
    bool masked = false;
    rowLayout(rows, masked);
    // n is a position among the shown rows, held at the last one for a y below the grid; rowOfRank
    // then turns it into a model row.
    const int n = std::min(rows - 1, int(1LL * y * rows / h));
    return masked ? rowOfRank(n) : n;
}

float ZRStepGrid::dip(float v) const {
    if (v == 0 || v <= -5555) return v;
    return dimConv().scaleFloat(v);
}

float ZRStepGrid::lineWidth() const { return dimConv().scaleFloat(1); }

float ZRStepGrid::selEdgeWidth() const { return std::max(1.0f, dip(selectionEdgeWidth)); }

float ZRStepGrid::cellCornerRadius() const { return dip(cornerRadius); }

float ZRStepGrid::cellRadius(const RectF& rect) const {
    return cellShape == 1 ? std::min(rect.w, rect.h) / 2 : cellCornerRadius();
}

// The body is one line width taller than the row, unless a cap above 1 pixel is smaller; then it
// is centred. Row height 16 with line width 1 gives 17, and a cap of 10 starts 3.5 below top.
void ZRStepGrid::cellBodyY(float top, float height, float& y, float& h) const {
    const float full = height + lineWidth(), cap = dip(maxCellHeight);
    h = cap > 1 && cap < full ? cap : full;
    y = top + (full - h) / 2;
}

// The left side clears the grid line and the gap, the right side the gap alone: with 24-pixel
// columns and line width 1, step 2 with span 1 runs from 50 to 71.
ZRStepGrid::RectF ZRStepGrid::cellBodyRect(int step, int row, int span) const {
    const float lw = lineWidth(), gap = cellGap();
    const float left = float(stepX(step)) + lw + gap, right = float(stepX(step + span)) - gap;
    const float top = float(rowY(row));
    float y = 0, h = 0;
    cellBodyY(top, float(rowY(row + 1)) - top, y, h);
    return {left, y, std::max(0.0f, right - left), h};
}

ZRStepGrid::RectF ZRStepGrid::cellShapeRect(const RectF& rect) const {
    if (cellShape != 1) return rect;
    float side = std::min(rect.w, rect.h - 2 * lineWidth());
    if (side <= 1) side = std::min(rect.w, rect.h);
    return {rect.x + (rect.w - side) / 2, rect.y + (rect.h - side) / 2, side, side};
}

// A fully transparent border takes no room. The radius shrinks by the border width, so the inner
// corners follow the outer ones.
ZRStepGrid::RectF ZRStepGrid::cellInnerRect(const RectF& rect, float& radius) const {
    const float b = cellBorderColor.a() != 0 ? dip(cellBorderWidth) : 0;
    radius = std::max(0.0f, cellRadius(rect) - b);
    return {rect.x + b, rect.y + b, rect.w - 2 * b, rect.h - 2 * b};
}

// Velocity 0 still gets 30 % of the way from the low to the full colour, and 127 gets all of it.
qk::Color ZRStepGrid::cellColor(int velocity) const {
    const float f = 0.3f + 0.7f * float(velocity) / 127;
    auto ch = [f](uint8_t low, uint8_t full) { return uint8_t(float(low) + float(full - low) * f); };
    return {ch(cellLowColor.r(), cellFullColor.r()), ch(cellLowColor.g(), cellFullColor.g()),
            ch(cellLowColor.b(), cellFullColor.b()), 0xFF};
}

qk::Color ZRStepGrid::rowColor(int row) const {
    if (highlightPressedRow && row == highlightRow) return highlightRowColor;
    if (!pianoRowColoring) return row % 2 == 0 ? rowColorA : rowColorB;
    // Pitch rises from the bottom row, whose pitch class is keyOffset. The second modulo handles a
    // negative sum: an offset of -1 gives the bottom row 11, not -1.
    const int pc = (((rowCount() - 1 - row + keyOffset) % 12) + 12) % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10 ? rowColorB : rowColorA;
}

// Minimum, preferred and maximum are equal, so the grid asks for exactly its content size; when
// fitted, that is the padding size it already has.
PreferredSize ZRStepGrid::onCalculatePreferredContentSize(SizeConstraints) {
    PreferredSize size;
    const int w = model != nullptr ? std::max(1, stepX(stepCount())) : 1;
    const int h = model != nullptr ? std::max(1, rowY(rowCount())) : 1;
    size.minWidth = size.prefWidth = size.maxWidth = w;
    size.minHeight = size.prefHeight = size.maxHeight = h;
    return size;
}

} // namespace zr
