/*
 * Paints the grid back to front inside a scissor of the padding area, each layer covering the one
 * before: background, rows, lines, play column, cells and rubber band. Lines, rows and the play
 * column take their places from stepX and rowY, the same functions that bound the rubber band's
 * drag. The selection, play step and band are only read here.
 */
#include "zraudio/widgets/notes/zr_step_grid.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cstdlib>

// The step grid's rows, lines, play column, cells and rubber band.

namespace zr {

namespace {

constexpr FillFlags kFillConvex = 4;
constexpr StrokeFlags kStrokeRound = 21;

} // namespace

void ZRStepGrid::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> area = getPaddingRect();
    if (area.w < 1 || area.h < 1 || model == nullptr) return;
    const int steps = stepCount(), rows = rowCount();
    const float lw = lineWidth(), width = float(area.w);
    list->pushState();
    list->intersectScissor(0, 0, width, float(area.h));
    list->fillQuad(0, 0, width, float(area.h), backgroundColor);
    // The height is the distance to the next row's top, so neighbouring rows meet without gaps.
    for (int r = 0; r < rows; ++r)
        list->fillQuad(0, float(rowY(r)), width, float(rowY(r + 1) - rowY(r)), rowColor(r));
    const float bottom = float(rowY(rows));
    if (outerLines) list->fillQuad(0, 0, lw, bottom, barLineColor);
    for (int i = 1; i <= steps; ++i) {
        if (i == steps && !outerLines) break;
        const qk::Color c = i % 16 == 0 ? barLineColor : i % 4 == 0 ? beatLineColor : stepLineColor;
        list->fillQuad(float(stepX(i)), 0, lw, bottom, c);
    }
    for (int i = 0; i <= rows; ++i)
        list->fillQuad(0, float(rowY(i)), float(stepX(steps)), lw, stepLineColor);
    if (playStep >= 0 && playStep < steps)
        list->fillQuad(float(stepX(playStep)), 0, float(stepX(playStep + 1) - stepX(playStep)), bottom, playColumnColor);
    // The model may hold cells past the shown steps or rows; those are skipped.
    if (showCells)
        for (const seq::EditStep& cell : model->cells)
            if (cell.row >= 0 && cell.row < rows && cell.step >= 0 && cell.step < steps) paintCell(list, cell);
    if (showRubberBand && gestureMode == 3) {
        // The drag may run in any direction, so the corners are put in order first.
        const float x0 = float(std::min(bandStart.x, bandEnd.x)), y0 = float(std::min(bandStart.y, bandEnd.y));
        const float w = float(std::abs(bandEnd.x - bandStart.x)), h = float(std::abs(bandEnd.y - bandStart.y));
        list->fillQuad(x0, y0, w, h, rubberBandColor);
        qk::Color edge = rubberBandColor;
        edge.setA(0xFF);
        // Inset by half a line, so that the outline stays within the filled band.
        list->strokeQuad(x0 + lw / 2, y0 + lw / 2, w - lw, h - lw, edge, lw);
    }
    list->popState();
}

void ZRStepGrid::paintCell(DrawList* list, const seq::EditStep& cell) const {
    const RectF rect = cellShapeRect(cellBodyRect(cell.step, cell.row, (cell.flags & seq::EditStep::Tie) ? 2 : 1));
    float radius = 0;
    const RectF inner = cellInnerRect(rect, radius);
    list->beginPath();
    list->roundedRect(inner, radius);
    list->fillPath(cellColor(cell.velocity), kFillConvex);
    // A ratchet of 0 counts as 1 and draws no divider; a ratchet of 4 draws three, at a quarter,
    // half and three quarters of the width.
    const int n = std::max(1, int(cell.ratchet));
    for (int i = 1; i < n; ++i)
        list->fillQuad(inner.x + float(i) * inner.w / float(n), inner.y, lineWidth(), inner.h, ratchetDividerColor);
    paintCellDecoration(list, cell, inner);
    if (cellBorderColor.a() != 0) {
        // The border's centre line lies half its width inside the shape, and its radius shrinks to
        // match.
        const float b = dimConv().scaleFloat(cellBorderWidth);
        list->beginPath();
        list->roundedRect(rect.x + b / 2, rect.y + b / 2, rect.w - b, rect.h - b, std::max(0.0f, cellRadius(rect) - b / 2));
        list->strokePath(cellBorderColor, b, kStrokeRound);
    }
    if (cell.selected) {
        // The sign of m moves the edge out or in: a width of 4 grows the rectangle by 2 on each
        // side when outside and shrinks it by 2 when inside.
        const float w = selEdgeWidth(), m = selectionEdgeOutside ? w / 2 : -w / 2;
        list->beginPath();
        list->roundedRect(rect.x - m, rect.y - m, rect.w + 2 * m, rect.h + 2 * m, std::max(0.0f, m + cellRadius(rect)));
        list->strokePath(selectionEdgeColor, w, kStrokeRound);
    }
}

} // namespace zr
