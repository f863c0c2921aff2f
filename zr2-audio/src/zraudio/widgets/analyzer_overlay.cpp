/*
 * Lays out and paints a settings panel as a grid filled column by column, with an optional content
 * widget below it. Measuring picks the row count from the available height, and both the preferred
 * size and the final placement run that same measurement, so they agree when given the same
 * height. The column walk is shared too: measuring adds up the widths it reports, and resizing
 * places the cells it hands out.
 */
#include "zraudio/widgets/analyzer_overlay.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr {

namespace {

constexpr FillFlags kConvexAA = 4;
const SizeConstraints kUnconstrained{};

PreferredSize unconstrained(ZRWidget* w) {
    return w->getPreferredSize(kUnconstrained);
}

} // namespace

// Children that are Gone take no cell, so hiding a setting closes the gap and can change the
// number of columns.
bool ZRAnalyzerOverlay::isGridChild(const ZRWidget* child) const {
    return child != content && child->getVisibility() != Visibility::Gone;
}

// Calls column(children, width) for each column of up to rows grid children.
template <class F> void ZRAnalyzerOverlay::forEachColumn(int rows, F&& column) {
    // Each column is as wide as its own widest cell. rows must be at least 1: with 0 the size test
    // would never match and all cells would land in one column.
    std::vector<ZRWidget*> cells;
    int width = 0;
    for (ZRWidget* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (!isGridChild(child)) continue;
        cells.push_back(child);
        width = std::max(width, unconstrained(child).prefWidth);
        if (int(cells.size()) == rows) {
            column(cells, width);
            cells.clear();
            width = 0;
        }
    }
    if (!cells.empty()) column(cells, width);
}

ZRAnalyzerOverlay::Layout ZRAnalyzerOverlay::measure(int availableHeight) {
    Layout l;
    // The gap between columns is the width of two spaces in the panel's font, or 0 without a font.
    if (FontPtr font = getFont())
        l.gap = int(std::ceil(FontStash::textWidth(FontStash::makeTextConfig(font, qk::Color(), 0), "  ")));
    if (content != nullptr && content->getChildCount() > 0) {
        const PreferredSize p = unconstrained(content);
        l.contentHeight = p.prefHeight;
        l.width = p.prefWidth;
    }
    int cells = 0;
    for (ZRWidget* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (!isGridChild(child)) continue;
        ++cells;
        l.rowHeight = std::max(l.rowHeight, unconstrained(child).prefHeight);
    }
    // With no cells, or cells without height, the panel is just its content; returning here also
    // avoids dividing by a zero row height.
    if (cells == 0 || l.rowHeight <= 0) {
        l.rowHeight = std::max(l.rowHeight, 0);
        l.height = l.contentHeight;
        return l;
    }
    // With 100 available, 20 of content and rows of 18, four rows fit, so ten cells make three
    // columns. At least one row is kept even when nothing fits, so the result can be taller than
    // the space offered.
    const int fit = (availableHeight - l.contentHeight) / l.rowHeight;
    l.rows = cells < fit ? cells : std::max(fit, 1);
    int sum = 0, columns = 0;
    forEachColumn(l.rows, [&](const std::vector<ZRWidget*>&, int width) {
        sum += width;
        ++columns;
    });
    l.gridHeight = l.rows * l.rowHeight;
    l.width = std::max(sum + (columns - 1) * l.gap, l.width);
    l.height = l.contentHeight + l.gridHeight;
    return l;
}

PreferredSize ZRAnalyzerOverlay::onCalculatePreferredContentSize(SizeConstraints constraints) {
    const Layout l = measure(constraints.height);
    PreferredSize p;
    p.minWidth = p.prefWidth = l.width;
    p.minHeight = p.prefHeight = l.height;
    p.maxWidth = p.maxHeight = 10000;
    return p;
}

void ZRAnalyzerOverlay::onResized(qk::Vec2T<int> oldSize) {
    ZRAnalyzerLayer::onResized(oldSize);
    const qk::RectT<int> pad = getPaddingRect();
    // Measured again with the real padding height, which may allow a different row count than the
    // constraint did.
    const Layout l = measure(pad.h);
    if (content != nullptr && l.contentHeight >= 1)
        content->setRect(pad.x, pad.y + l.gridHeight, pad.w, l.contentHeight);
    int x = pad.x;
    forEachColumn(l.rows, [&](const std::vector<ZRWidget*>& cells, int width) {
        for (size_t row = 0; row < cells.size(); ++row)
            cells[row]->setRect(x, pad.y + int(row) * l.rowHeight, width, l.rowHeight);
        x += width + l.gap;
    });
}

void ZRAnalyzerOverlay::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    // The colour is looked up again only when the cache key reports a change; translucent black is
    // the fallback.
    if (colorKey.refresh(*this, props)) fill = cssVarColor(*this, "--zr-analyzer-overlay", qk::Color(0xD8000000u));
    list->beginPath();
    list->roundedRect(0.0f, 0.0f, float(getRect().w), float(getRect().h), 0.0f);
    list->fillPath(fill, kConvexAA);
}

} // namespace zr
