/*
 * Supplies the shared behaviour of item sources: default column and string access, searches over
 * child rows, and the announcements that bracket each change. A change to the rows runs as a
 * before call, the change itself and an after call, with its details kept on a stack in between so
 * that the after call needs no arguments. Viewers hear the before call ahead of the index map and
 * the after call behind it, so safe indices match the rows in both callbacks.
 */
#include "zr/model/item_source.h"

#include "zr/model/item_source_viewer.h"
#include "zr/model/string_item.h"

#include <cstring>

namespace zr {

// String items store their state in the row flags sources report.
static_assert(uint32_t(StringItem::NotSelectable) == ItemFlags::NotSelectable);
static_assert(uint32_t(StringItem::Separator) == ItemFlags::Separator);
static_assert(uint32_t(StringItem::Checked) == ItemFlags::Checked);
static_assert(uint32_t(StringItem::Checkable) == ItemFlags::Checkable);
static_assert(uint32_t(StringItem::Radio) == ItemFlags::Radio);
static_assert(uint32_t(StringItem::Disabled) == ItemFlags::Disabled);
static_assert(uint32_t(StringItem::Hidden) == ItemFlags::Hidden);
// The two names differ but have to share one bit, because the stored state is reported as row
// flags.
static_assert(uint32_t(StringItem::NoValueChange) == ItemFlags::NoDirectSelect);

ItemSource::ItemSource() : indexMap(this) {}

// The derived part is already gone here, so virtual calls made by viewers reach this class's own
// versions. If the deletion was announced earlier, this does nothing.
ItemSource::~ItemSource() { invokeBeforeSourceDelete(); }

void ItemSource::getColumnParams(int column, ColumnParameters& params) {
    params.name = qk::ImmutableString();
    params.flags = column == 0 ? uint32_t(ColumnParameters::Expand) : 0u;
}

qk::ImmutableString ItemSource::getString(const ItemIndex& index, int column) {
    if (!index.isValid()) return {};
    return getValue(index, column).getAsString();
}

// The row counts among the children of the root; a row without a valid index gives an empty
// string.
qk::ImmutableString ItemSource::getStringRowCol(int row, int column) {
    const ItemIndex index = getIndexChild(row, getRootIndex());
    if (!index.isValid()) return {};
    return getString(index, column);
}

namespace {

// Folds A to Z only. Other bytes pass unchanged, so accented letters match just in the same case.
char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool startsWithFolded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (foldAscii(text[i]) != foldAscii(prefix[i])) return false;
    return true;
}

// Types must agree before values are compared, so an Int 1 does not equal a Double 1.0. Null
// equals nothing, not even another null, so rows without a tag are not found by accident.
bool tagsEqual(const ZRValue& a, const ZRValue& b) {
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
    case ZRValue::Null: return false;
    case ZRValue::String: return a.stringValue().view() == b.stringValue().view();
    case ZRValue::Double: return a.getDouble() == b.getDouble();
    case ZRValue::Bool:
    case ZRValue::Int: return a.getInt() == b.getInt();
    case ZRValue::Color: return a.getColor().value == b.getColor().value;
    case ZRValue::Id: return a.getUint64() == b.getUint64();
    case ZRValue::Object:
    case ZRValue::ObjectReference: return a.getObject() == b.getObject();
    case ZRValue::Array: return a.getArray() == b.getArray();
    default: return a.getUint64() == b.getUint64();
    }
}

} // namespace

// Looks at column 0 of the top-level rows and skips values that are not strings. "ap" finds
// "Apple", while an empty text finds the first row whose string is not empty.
ItemIndex ItemSource::findFirstMatch(std::string_view text) {
    for (ItemIndex i = getIndexFirstChild(getRootIndex()); i.isValid(); i = getIndexNext(i)) {
        const ZRValue value = getValue(i, 0);
        if (value.getType() != ZRValue::String) continue;
        const std::string_view s = value.stringValue().view();
        if (text.empty() ? !s.empty() : startsWithFolded(s, text)) return i;
    }
    return ItemIndex::kInvalidIndex;
}

// Searches direct children only, without descending, and the first of several equal ids wins.
ItemIndex ItemSource::findIndexByID(ZRID id, const ItemIndex& parent) {
    if (!parent.isValid()) return ItemIndex::kInvalidIndex;
    for (ItemIndex i = getIndexFirstChild(parent); i.isValid(); i = getIndexNext(i))
        if (getID(i) == id) return i;
    return ItemIndex::kInvalidIndex;
}

ItemIndex ItemSource::findIndexByTag(const ZRValue& value, const ItemIndex& parent) {
    if (value.isNull() || !parent.isValid()) return ItemIndex::kInvalidIndex;
    for (ItemIndex i = getIndexFirstChild(parent); i.isValid(); i = getIndexNext(i))
        if (tagsEqual(getTag(i), value)) return i;
    return ItemIndex::kInvalidIndex;
}

// Counts the valid parents above the index: 0 for one without a parent, 1 for its children, and -1
// for an invalid index.
int ItemSource::getDepth(const ItemIndex& index) {
    if (!index.isValid()) return -1;
    int depth = 0;
    for (ItemIndex p = index.source->getIndexParent(index); p.isValid(); p = p.source->getIndexParent(p)) ++depth;
    return depth;
}

// Walks up from b, starting at its parent, so an index is not its own ancestor.
bool ItemSource::isAncestor(const ItemIndex& a, const ItemIndex& b) {
    if (!a.isValid() || !b.isValid() || a.source != b.source) return false;
    for (ItemIndex p = b.source->getIndexParent(b); p.isValid(); p = p.source->getIndexParent(p))
        if (p == a) return true;
    return false;
}

bool ItemSource::empty() {
    const ItemIndex root = getRootIndex();
    // A root without children that may still get some counts as not empty.
    return !getHasChildren(root) && (getFlags(root) & kItemMaybeChildrenMask) == 0;
}

// ---- Announcements ------------------------------------------------------------

template <typename F>
void ItemSource::forViewersOldestFirst(F&& f) {
    // The before and after walks start from opposite ends of the list, so notifications nest: the
    // viewer told first before a change is told last after it.
    qk::LinkListSafeIterator it(&viewers, viewers.getTail(), false);
    while (qk::Link* l = it.getAndStep()) f(ItemSourceViewer::fromLink(l));
}

template <typename F>
void ItemSource::forViewersNewestFirst(F&& f) {
    qk::LinkListSafeIterator it(&viewers, viewers.getHead(), true);
    while (qk::Link* l = it.getAndStep()) f(ItemSourceViewer::fromLink(l));
}

ItemSource::Operation& ItemSource::pushOperation(Operation::Type type) {
    // Each operation is allocated separately because callbacks hold references to it. A nested
    // change may grow the vector, which moves the pointers but not the operations.
    operations.push_back(std::make_unique<Operation>());
    operations.back()->type = type;
    return *operations.back();
}

// The stack works last in, first out, so nested changes have to finish in the reverse order of
// their start.
void ItemSource::popOperation() {
    if (!operations.empty()) operations.pop_back();
}

void ItemSource::invokeBeforeSourceReset() {
    pushOperation(Operation::Type::Reset);
    // Viewers come before the index map, so they can still resolve their safe indices while
    // letting go of them.
    forViewersOldestFirst([](ItemSourceViewer* v) { v->onBeforeSourceReset(); });
    indexMap.onBeforeSourceReset();
}

void ItemSource::invokeAfterSourceReset() {
    indexMap.onAfterSourceReset();
    forViewersNewestFirst([](ItemSourceViewer* v) { v->onAfterSourceReset(); });
    popOperation();
}

void ItemSource::invokeBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) {
    // The count must be taken before the rows change: 5 children and 2 new rows give an expected
    // 7.
    const int before = parent.isValid() ? getNumChildren(parent) : 0;
    Operation& op = pushOperation(Operation::Type::Insert);
    op.parent = parent;
    op.insertion = insertion;
    op.expectedChildCount = before + insertion.rowCount();
    // An empty insertion stays on the stack although no one is told, so that the matching after
    // call pops this entry and not that of an enclosing change.
    if (op.insertion.empty()) return;
    forViewersOldestFirst([&op](ItemSourceViewer* v) { v->onBeforeItemsInsert(op.parent, op.insertion); });
    indexMap.onBeforeItemsInsert(op.parent, op.insertion);
}

void ItemSource::invokeAfterItemsInserted() {
    if (operations.empty()) return;
    const Operation& op = *operations.back();
    if (!op.insertion.empty()) {
        // The index map takes on the new rows first, so viewers read up-to-date positions from
        // their safe indices.
        indexMap.onAfterItemsInserted();
        forViewersNewestFirst([&op](ItemSourceViewer* v) { v->onAfterItemsInserted(op.parent, op.insertion); });
    }
    popOperation();
}

void ItemSource::invokeBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) {
    const int before = parent.isValid() ? getNumChildren(parent) : 0;
    Operation& op = pushOperation(Operation::Type::Remove);
    op.parent = parent;
    op.removal = removal;
    op.expectedChildCount = before - removal.rowCount();
    if (op.removal.empty()) return;
    forViewersOldestFirst([&op](ItemSourceViewer* v) { v->onBeforeItemsRemove(op.parent, op.removal); });
    indexMap.onBeforeItemsRemove(op.parent, op.removal);
}

void ItemSource::invokeAfterItemsRemoved() {
    if (operations.empty()) return;
    // Viewers were not told of an empty removal beforehand, so they are not told now either; the
    // entry is still popped.
    const Operation& op = *operations.back();
    if (!op.removal.empty()) {
        indexMap.onAfterItemsRemoved();
        forViewersNewestFirst([&op](ItemSourceViewer* v) { v->onAfterItemsRemoved(op.parent, op.removal); });
    }
    popOperation();
}

void ItemSource::invokeBeforeItemsSort(std::span<const SafeItemIndex> parents) {
    Operation& op = pushOperation(Operation::Type::Sort);
    op.parent = ItemIndex::kInvalidIndex;
    // The parents are copied into the operation, and both callbacks get a span over that copy, so
    // the caller's own list need not outlive this call.
    for (const SafeItemIndex& p : parents) op.sortedParents.push_back(p);
    const std::span<const SafeItemIndex> stored(op.sortedParents.begin(), op.sortedParents.size());
    forViewersOldestFirst([stored](ItemSourceViewer* v) { v->onBeforeItemsSort(stored); });
}

void ItemSource::invokeAfterItemsSorted() {
    if (operations.empty()) return;
    const Operation& op = *operations.back();
    // No listed parents means the update starts at the root. Rows are refreshed before viewers
    // hear of the sort, because a selection rebuilds its ranges from them.
    if (op.sortedParents.empty()) indexMap.updateRowsAfterSort(getRootIndex());
    for (const SafeItemIndex& p : op.sortedParents) indexMap.updateRowsAfterSort(p.get());
    const std::span<const SafeItemIndex> stored(op.sortedParents.begin(), op.sortedParents.size());
    forViewersNewestFirst([stored](ItemSourceViewer* v) { v->onAfterItemsSorted(stored); });
    popOperation();
}

void ItemSource::invokeAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) {
    forViewersNewestFirst([&](ItemSourceViewer* v) { v->onAfterItemDataChanged(parent, change); });
}

void ItemSource::invokeAfterItemDataChanged(const ItemIndex& index) {
    const ItemIndex parent = index.isValid() ? index.source->getIndexParent(index) : ItemIndex::kInvalidIndex;
    RowDataChange change;
    // Ranges include both ends, so a change to row 3 alone is 3..3.
    change.ranges.push_back({index.row, index.row});
    invokeAfterItemDataChanged(parent, change);
}

void ItemSource::invokeBeforeSourceDelete() {
    if (deleteAnnounced) return;
    // Set before the viewers are told, so a second call, even from inside a callback, returns at
    // once.
    deleteAnnounced = true;
    forViewersNewestFirst([](ItemSourceViewer* v) {
        // The callback comes before the detach, so the viewer can still reach the source and its
        // rows while cleaning up. The index map follows once the viewers are done with their safe
        // indices.
        v->onBeforeSourceDelete();
        v->detachForSourceDelete();
    });
    indexMap.onBeforeSourceDelete();
    viewers.removeAll();
}

} // namespace zr
