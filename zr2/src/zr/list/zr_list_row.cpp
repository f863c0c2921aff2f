/*
 * Places and measures a row's children over the columns of a list box. Each child carries a packed
 * 64-bit cell value in its layout data; the setters change parts of it and ask for layout.
 * validateLayout does the placing, and only when the dirty bit is set or the columns' version
 * differs from the row's copy. Processing and resizing both lead there. Without a list box,
 * measuring and resizing fall back to the plain widget.
 */
#include "zr/list/zr_list_row.h"

#include "zr/layout/zr_box_layout.h"
#include "zr/list/list_cell_value.h"
#include "zr/list/list_hit_area.h"
#include "zr/list/zr_list_box_base.h"

#include <algorithm>

namespace zr {

namespace {
constexpr Gravity kLeftRightTop = Gravity(1 | 2 | 4);
}

ZRListRow::ZRListRow() {
    setGravity(kLeftRightTop);
}

ZRListRow::~ZRListRow() = default;

void ZRListRow::setListBox(ZRListBoxBase* box) {
    if (box == listBox) return;
    listBox = box;
    // The version copy came from the former box's columns and could equal the new box's by chance,
    // so it is dropped with the dirty bit set.
    resetLayoutVersion();
    invalidateLayout(3);
}

void ZRListRow::resetLayoutVersion() {
    storeVersion(0);
    rowFlags |= kDirty;
}

void ZRListRow::setCrossAxisSize(CrossAxisSize size) {
    if (size == getCrossAxisSize()) return;
    rowFlags = (rowFlags & ~(3u << 1)) | (uint32_t(size) & 3u) << 1;
    invalidateLayout(2);
}

void ZRListRow::setCrossAxisAlign(CrossAxisAlign align) {
    if (align == getCrossAxisAlign()) return;
    rowFlags = (rowFlags & ~(7u << 3)) | (uint32_t(align) & 7u) << 3;
    invalidateLayout(2);
}

void ZRListRow::setIndent(uint16_t px) {
    if (px == indent) return;
    indent = px;
    invalidateLayout(3);
}

// ---- Cell values ------------------------------------------------------------------

void ZRListRow::initCellValue(ZRWidget* child) {
    ListCellValue{}.writeTo(child->getLayoutData());
}

void ZRListRow::clearCellValue(ZRWidget* child) {
    child->getLayoutData().setNull();
}

int ZRListRow::getChildColumnIdx(const ZRWidget* child) const {
    if (listBox == nullptr || child == nullptr) return -1;
    const ZRValue& v = const_cast<ZRWidget*>(child)->getLayoutData();
    // A cleared value is not of type Uint64, so a child without a cell value answers -1.
    if (v.getType() != ZRValue::Uint64) return -1;
    const int c = ListCellValue::read(v).column();
    // The stored column is checked against the present count, as the box may have fewer columns
    // than when the value was written.
    return c >= 0 && c < listBox->getNumColumns() ? c : -1;
}

// Replaces just the bits under mask, so that changing the span keeps the column and the exclusion.
void ZRListRow::updateCellValue(ZRWidget* child, uint64_t mask, uint64_t bits) {
    ListCellValue v = ListCellValue::read(child->getLayoutData());
    const uint64_t next = (v.bits & ~mask) | (bits & mask);
    // Equal bits are not enough to leave: layout data of another type must still be written. No
    // layout is asked for then, since nothing moves.
    if (next == v.bits && child->getLayoutData().getType() == ZRValue::Uint64) return;
    const bool changed = next != v.bits;
    v.bits = next;
    v.writeTo(child->getLayoutData());
    if (changed && (rowFlags & kDirty) == 0) invalidateLayout(3);
}

void ZRListRow::setExcludeFromColumnLayout(ZRWidget* child, bool exclude) {
    if (child == nullptr) return;
    updateCellValue(child, ListCellValue::kExcluded, exclude ? ListCellValue::kExcluded : 0);
}

bool ZRListRow::getExcludeFromColumnLayout(const ZRWidget* child) const {
    return child != nullptr && ListCellValue::read(const_cast<ZRWidget*>(child)->getLayoutData()).excluded();
}

void ZRListRow::setChildColumnSpan(ZRWidget* child, int span) {
    if (child == nullptr) return;
    // The span fills the upper 32 bits: a span of 2 becomes 0x0000000200000000.
    updateCellValue(child, 0xFFFFFFFF00000000ull, uint64_t(uint32_t(span)) << 32);
}

int ZRListRow::getChildColumnSpan(const ZRWidget* child) const {
    return child != nullptr ? ListCellValue::read(const_cast<ZRWidget*>(child)->getLayoutData()).span() : 1;
}

void ZRListRow::addCell(ZRWidget* widget, int column, bool spansRest) {
    // The child goes in first because onChildAdded writes a fresh cell value, which would wipe a
    // span set earlier.
    addChildRelative(widget, WidgetZRel::Before, nullptr);
    setChildColumnSpan(widget, spansRest ? 0 : 1);
    cells.push_back({widget, column, spansRest});
}

// ---- Layout -------------------------------------------------------------------------

qk::EdgeInset ZRListRow::cellInsets() const {
    qk::EdgeInset insets = getPadding();
    insets.left = int16_t(insets.left + indent);
    return insets;
}

// Adds up the x positions from this row to just below the row layout, then takes off the layout's
// left padding. A row at x 10 inside a parent at x 14, with padding 4, gets 20.
void ZRListRow::validateOffsetX(ZRListBoxBase* box) {
    ZRWidget* rows = box->internalGetRowLayout();
    int sum = 0;
    for (const ZRWidget* w = this; w != nullptr && w != rows; w = w->getParent()) sum += w->getRect().x;
    offsetX = sum - (rows != nullptr ? rows->getPadding().left : 0);
}

void ZRListRow::validateLayout(ZRListBoxBase* box) {
    if (box == nullptr) return;
    const uint16_t version = box->getColumns().layoutVersion;
    if (storedVersion() == version && (rowFlags & kDirty) == 0) return;
    // Version and dirty bit are settled before the cells are placed, so an invalidation raised
    // during placing sets the bit again and is not lost.
    storeVersion(version);
    rowFlags &= ~kDirty;
    if (offsetX == kUnset) validateOffsetX(box);
    const qk::RectT<int> pad = getPaddingRect();
    // The clamp comes before the narrowing cast: a width of -5 would otherwise turn into 65531.
    const SizeConstraints size{uint16_t(std::clamp(pad.w, 0, 30000)), uint16_t(std::clamp(pad.h, 0, 30000))};
    applyColumnLayout(this, box, size, cellInsets(), offsetX, getCrossAxisSize(), getCrossAxisAlign(), 0, 0);
}

void ZRListRow::onProcess(const ProcessProps& props) {
    ZRWidget::onProcess(props);
    if (listBox == nullptr) return;
    offsetX = convertToRoot(qk::Vec2T<int>{0, 0}).x - listBox->getContentOrigin().x;
    validateLayout(listBox);
}

void ZRListRow::onChildAdded(ZRWidget* child, InvokeInfo info) {
    ZRWidget::onChildAdded(child, info);
    initCellValue(child);
}

void ZRListRow::onChildRemove(ZRWidget* child, InvokeInfo info) {
    clearCellValue(child);
    // Entries are erased as the child leaves, so cells never keeps a pointer to a widget that is
    // no longer in the row.
    std::erase_if(cells, [child](const Cell& c) { return c.widget == child; });
    ZRWidget::onChildRemove(child, info);
}

void ZRListRow::onResized(qk::Vec2T<int> oldSize) {
    if (listBox == nullptr) {
        ZRWidget::onResized(oldSize);
        return;
    }
    rowFlags |= kDirty;
    validateLayout(listBox);
}

LayoutInvalidation ZRListRow::onInvalidateLayout(LayoutInvalidation level) {
    if (level > 1) rowFlags |= kDirty;
    return ZRWidget::onInvalidateLayout(level);
}

PreferredSize ZRListRow::onCalculatePreferredContentSize(SizeConstraints constraints) {
    if (listBox == nullptr) return ZRWidget::onCalculatePreferredContentSize(constraints);
    return calculatePrefSizes(this, listBox, constraints, cellInsets(), offsetX);
}

HitStatus ZRListRow::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    // Inside a box layout the hit area takes the box's spacing into account, so the gaps between
    // rows count too.
    if (const auto* box = typedCast<ZRBoxLayout>(getParent()))
        return hitStatusGrownBySpacing(*this, point, box->getCalculatedSpacing());
    return ZRWidget::getHitStatus(point, touch);
}

} // namespace zr
