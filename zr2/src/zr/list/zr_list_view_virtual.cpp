#include "zr/list/zr_list_view_virtual.h"

#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

// Rows without a measurable cell still get a height a pointer can hit.
constexpr int kMinRowHeightDip = 20;

} // namespace

// The content of the scroll container: it asks the list to measure and
// place the rows.
class ZRListViewVirtual::RowsBox : public ZRWidget {
public:
    explicit RowsBox(ZRListViewVirtual& list) : list(list) {}
    std::string_view cssTypeName() const override { return "ZRListRows"; }
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override {
        return list.measureRows(constraints);
    }
    void onResized(qk::Vec2T<int>) override { list.placeRows(rect.w); }

private:
    ZRListViewVirtual& list;
};

ZRListViewVirtual::ZRListViewVirtual() {
    rows = new RowsBox(*this);
    setContent(rows);
    setIsFocusable(true);
}

ZRListViewVirtual::~ZRListViewVirtual() {
    ItemSourceViewer::setSource(nullptr, nullptr, false);
}

void ZRListViewVirtual::setSource(ItemSource* source, const ItemIndex& root, ItemWidgetBuilder* builder) {
    rootIndex = root.isValid() || source == nullptr ? root : ItemIndex::kInvalidIndex;
    ItemSourceViewer::setSource(source, builder, false);
    currentRow = -1;
    markDirty();
}

void ZRListViewVirtual::onBeforeSourceDelete() {
    ItemSourceViewer::setSource(nullptr, nullptr, false);
    rootIndex = ItemIndex::kInvalidIndex;
    currentRow = -1;
    markDirty();
}

void ZRListViewVirtual::setMaxVisibleRows(int count) {
    maxVisibleRows = count;
    invalidateLayout(3);
}

void ZRListViewVirtual::markDirty() {
    dirty = true;
    invalidateLayout(3);
}

ItemIndex ZRListViewVirtual::indexOfRow(int row) {
    ItemSource* source = getSource();
    if (source == nullptr || row < 0) return ItemIndex::kInvalidIndex;
    const ItemIndex parent = rootIndex.isValid() ? rootIndex : source->getRootIndex();
    if (row >= source->getNumChildren(parent)) return ItemIndex::kInvalidIndex;
    return source->getIndexChild(row, parent);
}

int ZRListViewVirtual::getNumRows() {
    ItemSource* source = getSource();
    if (source == nullptr) return 0;
    return source->getNumChildren(rootIndex.isValid() ? rootIndex : source->getRootIndex());
}

void ZRListViewVirtual::validateList() {
    if (dirty) rebuildRows();
}

void ZRListViewVirtual::rebuildRows() {
    dirty = false;
    rows->deleteAllChildren();
    ItemSource* source = getSource();
    const int count = getNumRows();
    const int columns = source != nullptr ? source->getNumColumns() : 0;
    columnWidths.assign(size_t(std::max(columns, 0)), 0);
    for (int r = 0; r < count; ++r) {
        auto* row = new ZRListRow();
        const ItemIndex index = indexOfRow(r);
        row->setItemIndex(index);
        for (int c = 0; c < columns; ++c) {
            ColumnParameters params;
            source->getColumnParams(c, params);
            if (params.getHidden()) continue;
            int span = 1;
            ZRWidget* cell = buildItemWidget(index, c, nullptr, span);
            if (cell == nullptr) continue;
            row->addCell(cell, c, span == 0);
            if (span == 0) break;
        }
        rows->addChildRelative(row, WidgetZRel::Before, nullptr);
        updateItemRowWidget(ItemSource::Full, index, row);
    }
    if (currentRow >= count) currentRow = count - 1;
    if (ZRListRow* current = getRowWidget(currentRow)) current->setState(WidgetState::Selected, true);
    invalidateLayout(3);
}

ZRListRow* ZRListViewVirtual::getRowWidget(int row) {
    validateList();
    if (row < 0) return nullptr;
    return typedCast<ZRListRow>(rows->getChild(row));
}

ItemIndex ZRListViewVirtual::getCurrentIndex() {
    return indexOfRow(currentRow);
}

ZRWidget* ZRListViewVirtual::getCurrentRowWidget() {
    return getRowWidget(currentRow);
}

ZRWidget* ZRListViewVirtual::getContentRoot() {
    return rows;
}

ItemIndex ZRListViewVirtual::findItemIndex(const ZRWidget* w) const {
    for (const ZRWidget* p = w; p != nullptr && p != this; p = p->getParent())
        if (const auto* row = typedCast<ZRListRow>(p)) return row->getItemIndex();
    return ItemIndex::kInvalidIndex;
}

// ---- Measuring and placing ---------------------------------------------------------

PreferredSize ZRListViewVirtual::measureRows(SizeConstraints constraints) {
    (void)constraints;
    validateList();
    std::fill(columnWidths.begin(), columnWidths.end(), 0);
    int spanWidth = 0, height = 0;
    for (ZRWidget* w = rows->getFirstChild(); w != nullptr; w = w->getNextSibling()) {
        auto* row = typedCast<ZRListRow>(w);
        if (row == nullptr) continue;
        for (const ZRListRow::Cell& cell : row->getCells()) {
            const int width = cell.widget->getPreferredSize({}).prefWidth;
            if (cell.spansRest)
                spanWidth = std::max(spanWidth, width);
            else if (size_t(cell.column) < columnWidths.size())
                columnWidths[size_t(cell.column)] = std::max(columnWidths[size_t(cell.column)], width);
        }
        height += rowHeight(row, 0);
    }
    int width = 0;
    for (int c : columnWidths) width += c;
    PreferredSize size;
    size.prefWidth = size.minWidth = std::max(width, spanWidth);
    size.prefHeight = size.minHeight = height;
    return size;
}

int ZRListViewVirtual::rowHeight(ZRListRow* row, int width) {
    (void)width;
    int height = dimConv().scaleInt(kMinRowHeightDip);
    for (const ZRListRow::Cell& cell : row->getCells()) {
        const PreferredSize size = cell.widget->getPreferredSize({});
        // Separators are thin rows.
        if (cell.spansRest) height = std::max(size.prefHeight, 1);
        else height = std::max(height, size.prefHeight);
    }
    return height;
}

void ZRListViewVirtual::placeRows(int width) {
    int y = 0;
    for (ZRWidget* w = rows->getFirstChild(); w != nullptr; w = w->getNextSibling()) {
        auto* row = typedCast<ZRListRow>(w);
        if (row == nullptr) continue;
        const int h = rowHeight(row, width);
        row->setRect(0, y, width, h);
        int x = 0;
        for (const ZRListRow::Cell& cell : row->getCells()) {
            const int cw = cell.spansRest || size_t(cell.column) >= columnWidths.size()
                               ? width - x
                               : columnWidths[size_t(cell.column)];
            cell.widget->setRect(x, 0, std::max(cw, 0), h);
            x += cw;
        }
        y += h;
    }
}

PreferredSize ZRListViewVirtual::onCalculatePreferredSize(SizeConstraints constraints) {
    PreferredSize size = ZRScrollContainer::onCalculatePreferredSize(constraints);
    const int count = getNumRows();
    if (maxVisibleRows <= 0 || count <= maxVisibleRows) return size;
    int limit = 0;
    for (int r = 0; r < maxVisibleRows; ++r)
        if (ZRListRow* row = getRowWidget(r)) limit += rowHeight(row, 0);
    limit += padding.top + padding.bottom;
    size.prefHeight = std::min(size.prefHeight, limit);
    size.minHeight = std::min(size.minHeight, size.prefHeight);
    return size;
}

// ---- Selection ---------------------------------------------------------------------

bool ZRListViewVirtual::isChoosable(int row) {
    const ItemIndex index = indexOfRow(row);
    if (!index.isValid()) return false;
    return (getSource()->getFlags(index) & kItemNotInteractableMask) == 0;
}

bool ZRListViewVirtual::selectIndex(int row, ItemSelectReason reason) {
    validateList();
    if (row < 0 || row >= getNumRows()) {
        if (selectMode == ItemSelectMode::SingleNoDeselect && currentRow >= 0) return false;
        row = -1;
    }
    if (row == currentRow) return false;
    setCurrent(row, reason);
    return true;
}

bool ZRListViewVirtual::selectIndex(const ItemIndex& index, ItemSelectReason reason) {
    if (!index.isValid() || index.source != getSource()) return selectIndex(-1, reason);
    return selectIndex(index.row, reason);
}

void ZRListViewVirtual::setCurrent(int row, ItemSelectReason reason) {
    if (ZRListRow* old = getRowWidget(currentRow)) old->setState(WidgetState::Selected, false);
    currentRow = row;
    if (ZRListRow* now = getRowWidget(currentRow)) now->setState(WidgetState::Selected, true);
    WidgetEvent changed(EventType::Changed, getCurrentIndex());
    changed.value = listSelectReasonToId(reason);
    invokeEvent(changed);
}

void ZRListViewVirtual::invokeRowClick(const ItemIndex& index, bool byKey) {
    (void)byKey;
    if (!index.isValid() || index.source != getSource() || !isChoosable(index.row)) return;
    WidgetAliveWatch self(this);
    selectIndex(index.row, ItemSelectReason::Click);
    if (!self) return;
    WidgetEvent click(EventType::Click, index);
    invokeEvent(click);
    if (self && itemClick) itemClick(index);
}

void ZRListViewVirtual::scrollToFocusedRow() {
    ZRListRow* row = getRowWidget(currentRow);
    if (row == nullptr) return;
    const ScrollInfo info = getScrollInfo();
    const int viewHeight = getPaddingRect().h;
    const qk::RectT<int>& r = row->getRect();
    int64_t y = info.y.position;
    if (r.y < y) y = r.y;
    else if (r.y + r.h > y + viewHeight) y = r.y + r.h - viewHeight;
    if (y != info.y.position) scrollTo({info.x.position, y}, true);
}

// ---- Keys and pointer --------------------------------------------------------------

int ZRListViewVirtual::stepRow(int from, int step, bool cycle) {
    const int count = getNumRows();
    if (count == 0) return -1;
    int row = from;
    for (int i = 0; i < count; ++i) {
        row += step;
        if (row < 0 || row >= count) {
            if (!cycle) return from;
            row = row < 0 ? count - 1 : 0;
        }
        if (isChoosable(row)) return row;
    }
    return from;
}

int ZRListViewVirtual::pageRows() {
    const int count = getNumRows();
    if (maxVisibleRows > 0) return std::max(1, std::min(maxVisibleRows, count) - 1);
    ZRListRow* first = getRowWidget(0);
    const int h = first != nullptr ? std::max(first->getRect().h, 1) : 1;
    return std::max(1, getPaddingRect().h / h);
}

bool ZRListViewVirtual::moveByKey(Key key) {
    const int count = getNumRows();
    int target = currentRow;
    switch (key) {
    case Key::Up:
    case Key::GamepadUp: target = currentRow < 0 ? stepRow(count, -1, false) : stepRow(currentRow, -1, arrowKeysCycle); break;
    case Key::Down:
    case Key::GamepadDown: target = stepRow(currentRow, 1, arrowKeysCycle); break;
    case Key::Home: target = stepRow(-1, 1, false); break;
    case Key::End: target = stepRow(count, -1, false); break;
    case Key::PageUp: {
        const int to = std::max(0, currentRow - pageRows());
        target = isChoosable(to) ? to : stepRow(to, 1, false);
        break;
    }
    case Key::PageDown: {
        const int to = std::min(count - 1, std::max(currentRow, 0) + pageRows());
        target = isChoosable(to) ? to : stepRow(to, -1, false);
        break;
    }
    default: return false;
    }
    if (target >= 0 && target < count && target != currentRow) {
        WidgetAliveWatch self(this);
        selectIndex(target, ItemSelectReason::Key);
        if (self) scrollToFocusedRow();
    }
    return true;
}

bool ZRListViewVirtual::onEvent(const WidgetEvent& event) {
    switch (event.type) {
    case EventType::KeyDown:
        if (event.modifierKeys == 0 && moveByKey(event.key)) return consumeArrowKeys;
        break;
    case EventType::HoverChanged:
        if (selectOnHover && event.value == 1 && event.target != this) {
            const ItemIndex index = findItemIndex(event.target);
            if (index.isValid() && isChoosable(index.row)) selectIndex(index.row, ItemSelectReason::Hover);
        }
        return false;
    case EventType::Click:
        if (event.target != this && clickMode == ListClickMode::Click) {
            const ItemIndex index = findItemIndex(event.target);
            if (!index.isValid()) break;
            invokeRowClick(index, false);
            return true;
        }
        break;
    default: break;
    }
    return ZRScrollContainer::onEvent(event);
}

} // namespace zr
