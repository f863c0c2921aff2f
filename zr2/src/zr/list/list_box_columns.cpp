/*
 * Keeps a list's column records and turns them into positions and widths. Cells report their sizes
 * through setRowColPreferredSize, settings arrive through the setters, and real changes pass
 * through setColumnsDirty. validateColumnLayout later runs the layout processor over the records
 * and notes which columns were laid out. Reported sizes are merged by maximum, so a column can
 * only get narrower after its measured values are cleared and the rows measure again.
 */
#include "zr/layout/column_layout_helper.h"
#include "zr/list/zr_list_box_base.h"
#include "zr/list/zr_list_box_layout.h"
#include "zr/list/zr_list_row.h"

#include <algorithm>

namespace zr {

namespace {

int clampSize(int v) {
    // The upper bound keeps the value inside the 16-bit fields of SizeConstraints that
    // columnParams fills. A negative padded size, as when the padding exceeds the widget, becomes
    // 0.
    return std::clamp(v, 0, 30000);
}

// New columns start with the gap scale the sizing mode expects; values
// beyond the known modes count as adaptive.
double initialGapScale(ColumnSizing sizing) {
    const int s = int(sizing);
    // Modes 1 and 3 are adaptive, where gapScale is a relative share and 1.0 means an equal one.
    // In the fixed modes the same field holds a dragged width, which is at least 1, so 0.0 means
    // that none was dragged.
    return s == 1 || s == 3 || s > 4 ? 1.0 : 0.0;
}

} // namespace

// Drops the difference between header and full modes, which matters for hit testing but not for
// the layout. Unknown values fall to adaptive, in step with initialGapScale.
LayoutGapDrag ZRListBoxBase::toGapDrag(ColumnSizing sizing) {
    switch (sizing) {
    case ColumnSizing::Off: return LayoutGapDrag::Off;
    case ColumnSizing::HeaderFixed:
    case ColumnSizing::FullFixed: return LayoutGapDrag::Fixed;
    default: return LayoutGapDrag::Adaptive;
    }
}

void ZRListBoxBase::setColumnsDirty() {
    // Both marks must be set to skip the work: validateColumnSumPrefSize clears just the sum mark,
    // so a later change still has to set it again.
    if (columns.columnsDirty && columns.sumPrefSizeDirty) return;
    columns.columnsDirty = true;
    columns.sumPrefSizeDirty = true;
    if (ZRWidget* rows = internalGetRowLayout()) rows->invalidateLayout(3);
    header.invalidateLayout(3);
}

void ZRListBoxBase::setColumnParams(std::span<const ListColumn::Parameters> params) {
    // The list grows here but never shrinks: passing two entries for three columns leaves the
    // third with its old parameters. Only new columns get a starting gap scale, so dragged widths
    // survive.
    if (params.size() > columns.columns.size()) {
        const size_t old = columns.columns.size();
        columns.columns.resize(params.size());
        for (size_t i = old; i < params.size(); ++i) columns.columns[i].gapScale = initialGapScale(columnSizing);
    }
    for (size_t i = 0; i < params.size(); ++i) columns.columns[i].params = params[i];
    setColumnsDirty();
}

void ZRListBoxBase::setColumnParams(int index, const ListColumn::Parameters& params) {
    if (!columns.valid(index)) return;
    columns.columns[size_t(index)].params = params;
    setColumnsDirty();
}

void ZRListBoxBase::setColumnVisible(int index, bool visible) {
    if (!columns.valid(index)) return;
    ListColumn& c = columns.columns[size_t(index)];
    if (c.getHidden() == !visible) return;
    c.setHidden(!visible);
    setColumnsDirty();
}

// Cells report their sizes only while measured, so after a reset the rows
// must measure again or the columns would stay empty.
void ZRListBoxBase::remeasureRows() {
    const auto invalidateRows = [](ZRWidget* layout) {
        for (ZRWidget* c = layout->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (typedCast<ZRListRow>(c) != nullptr) c->invalidateLayout(3);
    };
    if (ZRWidget* rows = internalGetRowLayout()) invalidateRows(rows);
    for (ZRListBoxLayout* l = listLayouts; l != nullptr; l = l->nextLayout) invalidateRows(l);
    header.invalidateLayout(3);
}

void ZRListBoxBase::resetColumns() {
    // Drops names, flags and dragged widths along with the measured sizes. Columns come back when
    // cells report again or setColumnParams is called.
    columns.columns.clear();
    header.resetHeader();
    columns.columnsDirty = true;
    columns.sumPrefSizeDirty = true;
    remeasureRows();
}

namespace {
// Name and flags live in params and stay. The gap scale is cleared too, so a caller that wants to
// keep a dragged width must save it first, as onUIScaleChanged does.
void clearMeasured(ListColumn& c) {
    c.minWidth = 0;
    c.prefWidth = 0;
    c.maxWidth = 10000;
    c.gravity = 0;
    c.gapScale = 0.0;
}
} // namespace

void ZRListBoxBase::resetColumnPrefSize(int index) {
    if (!columns.valid(index)) return;
    clearMeasured(columns.columns[size_t(index)]);
    setColumnsDirty();
    remeasureRows();
}

void ZRListBoxBase::resetAllColumnsPrefSize() {
    for (ListColumn& c : columns.columns) clearMeasured(c);
    setColumnsDirty();
    remeasureRows();
}

// What the cells reported was measured at the old scale: the columns are
// measured again, and widths the user fixed keep their size in points.
void ZRListBoxBase::onUIScaleChanged(float scale) {
    ZRScrollContainer::onUIScaleChanged(scale);
    // Going from scale 1.0 to 1.5 gives a ratio of 1.5, so a fixed width of 200 becomes 300.
    // Adaptive shares are relative and are kept unscaled. Without a positive earlier scale the
    // ratio is 1.
    const double ratio = columns.measuredScale > 0 ? double(scale) / double(columns.measuredScale) : 1.0;
    columns.measuredScale = scale;
    const bool fixed = toGapDrag(columnSizing) == LayoutGapDrag::Fixed;
    for (ListColumn& c : columns.columns) {
        const double kept = fixed ? c.gapScale * ratio : c.gapScale;
        clearMeasured(c);
        c.gapScale = kept;
    }
    setColumnsDirty();
    remeasureRows();
}

// Merges one cell's report into its column. Preferred widths of 80, 120 and 60 from three rows
// give 120, and gravity bits add up. A negative column is ignored; reporting column 4 while two
// exist creates columns 2, 3 and 4.
void ZRListBoxBase::setRowColPreferredSize(int column, int min, int pref, int max, Gravity gravity) {
    if (column < 0) return;
    bool grew = false;
    if (column >= columns.count()) {
        const size_t old = columns.columns.size();
        columns.columns.resize(size_t(column) + 1);
        for (size_t i = old; i < columns.columns.size(); ++i) columns.columns[i].gapScale = initialGapScale(columnSizing);
        grew = true;
    }
    ListColumn& c = columns.columns[size_t(column)];
    const ListColumn before = c;
    c.minWidth = std::max(c.minWidth, min);
    c.prefWidth = std::max(c.prefWidth, pref);
    c.maxWidth = std::max(c.maxWidth, max);
    c.gravity |= int(gravity);
    // Cells may report on every measure, and setColumnsDirty invalidates the row layout. Marking
    // only on a real change lets repeated measuring settle.
    const bool changed = c.minWidth != before.minWidth || c.prefWidth != before.prefWidth ||
                         c.maxWidth != before.maxWidth || c.gravity != before.gravity;
    if (changed || grew) setColumnsDirty();
}

void ZRListBoxBase::setColumnSizing(ColumnSizing sizing) {
    if (sizing == columnSizing) return;
    const ColumnSizing old = columnSizing;
    columnSizing = sizing;
    // Switching between header and full mode of the same kind keeps the user's sizes. Between
    // kinds gapScale changes its unit, share against width, so the old values can't be carried
    // over.
    if (toGapDrag(old) == toGapDrag(sizing)) return;
    const double scale = toGapDrag(sizing) == LayoutGapDrag::Adaptive ? 1.0 : 0.0;
    for (ListColumn& c : columns.columns) c.gapScale = scale;
    setColumnsDirty();
}

void ZRListBoxBase::setColumnDistribution(LayoutDistribution distribution) {
    if (distribution == columnDistribution) return;
    columnDistribution = distribution;
    setColumnsDirty();
}

void ZRListBoxBase::setUseCellGravity(bool on) {
    if (on == useCellGravity) return;
    useCellGravity = on;
    setColumnsDirty();
}

LayoutProcessor::Params ZRListBoxBase::columnParams(int width, int height) {
    LayoutProcessor::Params p;
    p.axis = LayoutAxis::X;
    p.distribution = columnDistribution;
    p.mainAxisAlign = MainAxisAlign::Start;
    p.gapDrag = toGapDrag(columnSizing);
    p.spacing = getCalculatedColumnSpacing();
    p.availMain = width;
    // The casts to 16 bits rely on callers passing sizes through clampSize.
    p.sizeConstraints = SizeConstraints{uint16_t(width), uint16_t(height)};
    return p;
}

void ZRListBoxBase::validateColumnLayout() {
    ZRWidget* rows = internalGetRowLayout();
    if (rows == nullptr) return;
    const qk::RectT<int> pad = rows->getPaddingRect();
    const int w = clampSize(pad.w);
    // A change of height alone does not start a new pass; only a dirty mark or a different content
    // width does.
    if (!columns.columnsDirty && w == columns.layoutWidth) return;
    columns.columnsDirty = false;
    columns.sumPrefSizeDirty = false;
    columns.layoutWidth = w;
    // Rises once per real pass, so a stored older value shows that the positions have been
    // computed anew since.
    ++columns.layoutVersion;

    const LayoutProcessor::Params params = columnParams(w, clampSize(pad.h));
    ColumnLayoutHelper helper{useCellGravity};
    ListColumn* begin = columns.columns.data();
    ListColumn* end = begin + columns.columns.size();
    LayoutProcessor::SizeInfo info;
    LayoutProcessor::calcPrefSize(helper, begin, end, params, info);
    columns.sumPrefSize = {info.sumMin, info.sumPref, info.sumMax};
    LayoutProcessor::SizeInfo pools = info;
    // Columns are placed from 0, so their x excludes the padding of the row layout; hitTestGap
    // subtracts the left padding to match.
    LayoutProcessor::performLayout(helper, begin, end, nullptr, {0, 0, pad.w, pad.h}, params, pools);

    // With columns at x 0 (width 100), hidden, and x 104 (width 50), the first is 0, the last is 2
    // and the laid out width is 104 + 50 - 0 = 154. When no column is visible the indexes stay -1
    // and the width 0.
    columns.firstLaidOutColumn = -1;
    columns.lastLaidOutColumn = -1;
    columns.laidOutWidth = 0;
    for (int i = 0; i < columns.count(); ++i) {
        ListColumn& c = columns.columns[size_t(i)];
        c.laidOut = !c.getHidden();
        if (!c.laidOut) continue;
        if (columns.firstLaidOutColumn < 0) columns.firstLaidOutColumn = i;
        columns.lastLaidOutColumn = i;
    }
    if (columns.firstLaidOutColumn >= 0) {
        const ListColumn& first = columns.columns[size_t(columns.firstLaidOutColumn)];
        const ListColumn& last = columns.columns[size_t(columns.lastLaidOutColumn)];
        columns.laidOutWidth = last.x + last.width - first.x;
    }
}

// Computes the sums without placing anything. columnsDirty stays as it was, so a pending layout
// still runs later. Unlike validateColumnLayout it also works without a row layout, using an empty
// content size.
void ZRListBoxBase::validateColumnSumPrefSize() {
    if (!columns.sumPrefSizeDirty) return;
    columns.sumPrefSizeDirty = false;
    ZRWidget* rows = internalGetRowLayout();
    const qk::RectT<int> pad = rows != nullptr ? rows->getPaddingRect() : qk::RectT<int>{};
    const LayoutProcessor::Params params = columnParams(clampSize(pad.w), clampSize(pad.h));
    ColumnLayoutHelper helper{useCellGravity};
    LayoutProcessor::SizeInfo info;
    LayoutProcessor::calcPrefSize(helper, columns.columns.data(), columns.columns.data() + columns.columns.size(),
                                  params, info);
    columns.sumPrefSize = {info.sumMin, info.sumPref, info.sumMax};
}

ListColumns::SumPrefSize ZRListBoxBase::getSumColumnsPrefSize() {
    validateColumnSumPrefSize();
    return columns.sumPrefSize;
}

} // namespace zr
