/*
 * Presents the keywords of an enumeration as a flat list of rows under one root, with marks
 * computed on demand from the checked value. The enum information is constructed in the object's
 * own storage, and rows are checked by isRow() or rowIndex(), which refuse everything while none
 * is held. Changes of information, hiding or menu mode sit between a before and an after reset
 * call, while a new checked value is reported row by row.
 */
#include "zr/model/property/item_source_enum_v.h"

#include "zr/model/menu_item.h"

#include <climits>

namespace zr {

ItemSourceEnumV::~ItemSourceEnumV() {
    // Has to come first, while the rows can still be read: after dropInfo() isRow() refuses every
    // index.
    invokeBeforeSourceDelete();
    count = 0;
    dropInfo();
}

void ItemSourceEnumV::dropInfo() {
    // construct() built the object in raw storage, so its end has to be called by hand. Clearing
    // hasInfo then makes a second call do nothing.
    if (hasInfo) info()->destruct(storage);
    hasInfo = false;
}

void ItemSourceEnumV::setEnumInfo(const VirtualEnumInfoI& newInfo) {
    if (hasInfo && info()->typeIdentity() == newInfo.typeIdentity()) return;
    invokeBeforeSourceReset();
    dropInfo();
    newInfo.construct(storage);
    hasInfo = true;
    count = info()->count();
    isFlags = info()->isFlags();
    // New information discards the earlier checked value, so setCheckedValue() has to follow
    // setEnumInfo().
    checkedValue = isFlags ? 0 : (long long)INT_MIN;
    invokeAfterSourceReset();
}

void ItemSourceEnumV::setCheckedValue(long long value) {
    if (value == checkedValue) return;
    const int oldRow = hasInfo ? info()->getIndexFromValue(checkedValue) : -1;
    const int newRow = hasInfo ? info()->getIndexFromValue(value) : -1;
    // Stored before the reports, so a listener that calls getFlags() sees the new marks. A value
    // without a keyword has a negative row and no report.
    checkedValue = value;
    if (oldRow >= 0) invokeAfterItemDataChanged(getRootIndex(), RowDataChange{{oldRow, oldRow}});
    if (newRow >= 0) invokeAfterItemDataChanged(getRootIndex(), RowDataChange{{newRow, newRow}});
}

ItemIndex ItemSourceEnumV::getIndexFromEnumValue(long long value) const {
    const int row = hasInfo ? info()->getIndexFromValue(value) : -1;
    return row >= 0 ? const_cast<ItemSourceEnumV*>(this)->rowIndex(row) : ItemIndex::kInvalidIndex;
}

long long ItemSourceEnumV::getEnumValue(const ItemIndex& index) const {
    return isRow(index) ? info()->getValueFromIndex(index.row) : -1;
}

void ItemSourceEnumV::setIgnoreHideFlag(bool on) {
    if (on == ignoreHideFlag) return;
    // When no keyword is hidden, the switch changes no row and needs no reset.
    if (hasInfo && info()->getVisibleCount() == count) {
        ignoreHideFlag = on;
        return;
    }
    invokeBeforeSourceReset();
    ignoreHideFlag = on;
    invokeAfterSourceReset();
}

void ItemSourceEnumV::setIsMenuSource(bool on) {
    if (on == isMenuSource) return;
    invokeBeforeSourceReset();
    isMenuSource = on;
    invokeAfterSourceReset();
}

ZRValue ItemSourceEnumV::getValue(const ItemIndex& index, int) {
    if (!isRow(index)) return ZRValue();
    return ZRValue(qk::ImmutableString(info()->getKeywordFromIndex(index.row)));
}

uint32_t ItemSourceEnumV::getFlags(const ItemIndex& index) {
    if (!isRow(index)) return 0;
    uint32_t flags = !ignoreHideFlag && !info()->getShowInEditor(index.row) ? uint32_t(Hidden) : 0u;
    const long long value = info()->getValueFromIndex(index.row);
    // With checkedValue 6, keyword 2 is checked (2 & ~6 = 0) and keyword 3 is not (3 & ~6 = 1).
    if (isFlags) return flags | Checkable | ((value & ~checkedValue) == 0 ? uint32_t(Checked) : 0u);
    return flags | Checkable | Radio | (value == checkedValue ? uint32_t(Checked) : 0u);
}

ZRWidget* ItemSourceEnumV::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                            ItemSourceViewer* viewer, int& columnSpan) {
    if (!isRow(index)) return nullptr;
    if (!isMenuSource) return ItemSource::createItemWidget(index, column, reuse, viewer, columnSpan);
    const uint32_t flags = getFlags(index);
    if ((flags & Separator) != 0) return MenuItemSource::createItemWidgetSeparator(column, reuse, columnSpan);
    // Keywords carry no image, shortcut or sub-menu; those cells get empty data but still fill the
    // four menu columns.
    switch (column) {
    case 0: return MenuItemSource::createItemWidgetIcon(flags, 0, reuse);
    case 1: return MenuItemSource::createItemWidgetText(getString(index, 1), reuse);
    case 2: return MenuItemSource::createItemWidgetShortcut(0, qk::ImmutableString(), reuse);
    case 3: return MenuItemSource::createItemWidgetSubMenuArrow(index, nullptr, reuse);
    default: return nullptr;
    }
}

ItemIndex ItemSourceEnumV::getIndexChild(int row, const ItemIndex& parent) {
    return isRootOf(parent) ? rowIndex(row) : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceEnumV::getIndexNext(const ItemIndex& index) {
    // The step past the last row gives row == count, which rowIndex() turns into kInvalidIndex.
    return isRow(index) ? rowIndex(index.row + 1) : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceEnumV::getIndexPrev(const ItemIndex& index) {
    return isRow(index) && index.row > 0 ? rowIndex(index.row - 1) : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceEnumV::getIndexParent(const ItemIndex& index) {
    return isRow(index) ? getRootIndex() : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceEnumV::getIndexFirstChild(const ItemIndex& parent) {
    return isRootOf(parent) ? rowIndex(0) : ItemIndex::kInvalidIndex;
}

ItemIndex ItemSourceEnumV::getIndexLastChild(const ItemIndex& parent) {
    // With no rows this asks for row -1, which rowIndex() rejects.
    return isRootOf(parent) ? rowIndex(count - 1) : ItemIndex::kInvalidIndex;
}

// Hidden rows count too: hiding is a flag on a row, not a gap in the numbering.
int ItemSourceEnumV::getNumChildren(const ItemIndex& index) { return isRootOf(index) && hasInfo ? count : 0; }

bool ItemSourceEnumV::getHasChildren(const ItemIndex& index) { return getNumChildren(index) > 0; }

} // namespace zr
