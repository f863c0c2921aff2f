/*
 * Presents the live widget hierarchy below a chosen root as a tree of rows and announces each
 * change to it. Signals for all widgets of the current context arrive in before and after pairs;
 * the handlers keep those that concern visible rows and forward them as row insertions or
 * removals. Listed widgets, and any view that itself displays a widget tree, keep their own row
 * but appear childless. Without that rule, the row widgets an inspector creates would be mirrored
 * as further rows. Losing the root empties the source.
 */
#include "zr/devtools/debug_info/pages/widgetsource/item_source_widget_tree.h"

#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/list/zr_list_view.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/widget_context_state.h"

#include <algorithm>
#include "qk/string/format.h"

namespace zr {

namespace {

constexpr const char* kUnavailable = "(unavailable)";

int positionOf(const ZRWidget* widget) { return LinkedTreeNode<ZRWidget>::position(widget); }

// True for a view of any widget tree source, not just this one, so two inspectors do not mirror
// each other's rows.
bool viewsWidgetTree(const ZRWidget* widget) {
    return typedCast<ItemSourceWidgetTree>(viewedSourceOf(widget)) != nullptr;
}

// The first widget from `widget` upwards that views a widget tree, or null.
const ZRWidget* nearestTreeViewer(const ZRWidget* widget) {
    // The search starts at the widget itself, so a viewer is its own nearest viewer.
    for (const ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (viewsWidgetTree(w)) return w;
    return nullptr;
}

// A closed-row marker: E is the widget or an ancestor of it, or events of
// the widget reach E.
bool covers(const ZRWidget* entry, const ZRWidget* widget) {
    return entry == widget || entry->isAncestorOf(widget) || entry->isEventDestinationFor(widget);
}

ZRLabel* makeRowLabel() {
    auto* label = new ZRLabel();
    label->setSqueezable(false);
    label->setTextAlign(TextAlign::Left);
    return label;
}

} // namespace

// The const_cast only serves the typed casts; nothing is modified here. A further kind of view has
// to be added to this chain, or its rows would be mirrored when it shows a widget tree.
ItemSource* viewedSourceOf(const ZRWidget* widget) {
    auto* w = const_cast<ZRWidget*>(widget);
    if (auto* list = typedCast<ZRListView>(w)) return list->getSource();
    if (auto* list = typedCast<ZRListViewVirtual>(w)) return list->getSource();
    if (auto* tree = typedCast<ZRTreeView>(w)) return tree->getSource();
    return nullptr;
}

// Callbacks are bound once here, while the connections come and go with the root in setRootWidget.
ItemSourceWidgetTree::ItemSourceWidgetTree() {
    deletedSlot.setCallback(this, &ItemSourceWidgetTree::onWidgetDelete);
    dyingSlot.setCallback(this, &ItemSourceWidgetTree::onWidgetDying);
    beforeAddedSlot.setCallback(this, &ItemSourceWidgetTree::onWidgetBeforeAdded);
    afterAddedSlot.setCallback(this, &ItemSourceWidgetTree::onWidgetAfterAdded);
    beforeRemoveSlot.setCallback(this, &ItemSourceWidgetTree::onWidgetBeforeRemove);
    afterRemoveSlot.setCallback(this, &ItemSourceWidgetTree::onWidgetAfterRemove);
}

ItemSourceWidgetTree::~ItemSourceWidgetTree() {
    clearExcludeWidgets();
    disconnectSlots();
}

// Setting the current root again does nothing, which also makes repeated calls of resetToEmpty
// harmless. The slots are connected before a new root is set and disconnected only after the reset
// to null has been announced.
void ItemSourceWidgetTree::setRootWidget(ZRWidget* root) {
    if (root == getRoot()) return;
    invokeBeforeSourceReset();
    if (root != nullptr) {
        connectSlots();
        setRoot(root);
        invokeAfterSourceReset();
        return;
    }
    setRoot(nullptr);
    // Changes that were announced but not finished belong to the old rows. Forgetting them keeps a
    // late childAdded or childRemoved from closing a change that the reset has already overtaken.
    pendingInsertions.clear();
    pendingRemovals.clear();
    invokeAfterSourceReset();
    disconnectSlots();
}

void ItemSourceWidgetTree::resetToEmpty() { setRootWidget(nullptr); }

// The signals belong to the context and not to the root, so they fire for unrelated widgets too
// and each handler has to check what it is given.
void ItemSourceWidgetTree::connectSlots() {
    WidgetContextState* ctx = WidgetContextState::current();
    if (ctx == nullptr) return;
    deletedSlot.connect(ctx->widgetDeleted);
    dyingSlot.connect(ctx->widgetDying);
    beforeAddedSlot.connect(ctx->childAdding);
    afterAddedSlot.connect(ctx->childAdded);
    beforeRemoveSlot.connect(ctx->childRemoving);
    afterRemoveSlot.connect(ctx->childRemoved);
}

void ItemSourceWidgetTree::disconnectSlots() {
    deletedSlot.disconnect();
    dyingSlot.disconnect();
    beforeAddedSlot.disconnect();
    afterAddedSlot.disconnect();
    beforeRemoveSlot.disconnect();
    afterRemoveSlot.disconnect();
}

// ---- Exclusion list ----------------------------------------------------------

void ItemSourceWidgetTree::excludeWidget(ZRWidget* widget) {
    // Null must be turned away, since emptied entries also hold null and would look like a match.
    if (widget == nullptr) return;
    auto same = [widget](const WidgetSafePtrT<ZRWidget>& e) { return e.get() == widget; };
    if (std::any_of(excluded.begin(), excluded.end(), same)) return;
    // An emptied entry is filled before the list grows, searching from the back: adding C to {A,
    // null, B, null} fills the last place. No row change is announced here, so a view that already
    // shows the widget's children is not told.
    auto empty = std::find_if(excluded.rbegin(), excluded.rend(),
                              [](const WidgetSafePtrT<ZRWidget>& e) { return e.get() == nullptr; });
    if (empty != excluded.rend()) *empty = widget;
    else excluded.emplace_back(widget);
}

void ItemSourceWidgetTree::removeExcludeWidget(ZRWidget* widget) {
    if (widget == nullptr) return;
    auto it = std::find_if(excluded.begin(), excluded.end(),
                           [widget](const WidgetSafePtrT<ZRWidget>& e) { return e.get() == widget; });
    // The entry is emptied and not erased, and excludeWidget may fill it again. Readers of the
    // list therefore have to skip null entries.
    if (it != excluded.end()) *it = nullptr;
}

void ItemSourceWidgetTree::clearExcludeWidgets() {
    while (!excluded.empty()) excluded.pop_back();
}

// Wider than isExcluded: an entry also counts here when it is an ancestor of the widget or
// receives its events.
bool ItemSourceWidgetTree::hitsExcludeList(const ZRWidget* widget) const {
    return std::any_of(excluded.begin(), excluded.end(), [widget](const WidgetSafePtrT<ZRWidget>& e) {
        return e.get() != nullptr && covers(e.get(), widget);
    });
}

bool ItemSourceWidgetTree::isExcluded(const ZRWidget* widget) const {
    // A null widget would equal an emptied entry and be reported as excluded.
    if (widget == nullptr) return false;
    auto same = [widget](const WidgetSafePtrT<ZRWidget>& e) { return e.get() == widget; };
    return std::any_of(excluded.begin(), excluded.end(), same) || viewsWidgetTree(widget);
}

bool ItemSourceWidgetTree::isExcluded(const ItemIndex& index) const { return isExcluded(widgetOf(index)); }

// With strict set, a widget that is itself the listed entry or the viewer does not count. For an
// excluded panel P with a child C, the strict answer is false for P and true for C, so makeIndex
// gives P a row and C none.
bool ItemSourceWidgetTree::isAncestorExcluded(const ZRWidget* widget, bool strict) const {
    if (widget == nullptr) return false;
    if (strict && widget->getParent() == nullptr) return false;
    for (const WidgetSafePtrT<ZRWidget>& e : excluded) {
        if (e.get() == nullptr || !covers(e.get(), widget)) continue;
        return !strict || e.get() != widget;
    }
    const ZRWidget* viewer = nearestTreeViewer(widget);
    if (viewer == nullptr) return false;
    return viewer != widget || !strict;
}

bool ItemSourceWidgetTree::isAncestorExcluded(const ItemIndex& index, bool strict) const {
    return isAncestorExcluded(widgetOf(index), strict);
}

// ---- Rows ----------------------------------------------------------------------

ZRWidget* ItemSourceWidgetTree::widgetOf(const ItemIndex& index) const {
    return index.isValid() ? nodeOf(index) : nullptr;
}

// Gives an invalid index for a widget outside the root or below an excluded one. The id is the
// widget's address, so it identifies a row only as long as that widget lives.
ItemIndex ItemSourceWidgetTree::makeIndex(const ZRWidget* widget) {
    const ZRWidget* root = getRoot();
    if (widget == nullptr || root == nullptr) return ItemIndex::kInvalidIndex;
    if (widget == root) return getRootIndex();
    if (!root->isAncestorOf(widget) || isAncestorExcluded(widget, true)) return ItemIndex::kInvalidIndex;
    return ItemIndex{static_cast<uint64_t>(reinterpret_cast<uintptr_t>(widget)), this, positionOf(widget), 0};
}

ZRValue ItemSourceWidgetTree::getValue(const ItemIndex& index, int column) {
    // Columns other than the first have no widget here and so fall through to the empty value.
    const ZRWidget* widget = column == 0 ? widgetOf(index) : nullptr;
    if (widget == nullptr) return {};
    if (widget->getID() == 0) return ZRValue(qk::ImmutableString(widget->className()));
    return ZRValue(qk::sPrintf("%s#%s", widget->className(), kUnavailable));
}

void ItemSourceWidgetTree::getColumnParams(int column, ColumnParameters& params) {
    if (column != 0) return;
    params.name = qk::ImmutableString("Widget");
    params.setExpand(true);
}

ZRWidget* ItemSourceWidgetTree::createItemWidget(const ItemIndex& index, int, ZRWidget* reuse, ItemSourceViewer*,
                                                 int&) {
    const ZRWidget* widget = widgetOf(index);
    if (widget == nullptr) return nullptr;
    // A recycled row is taken to be a box built below, with the class name label first and the id
    // label after it.
    ZRWidget* row = typedCast<ZRBoxLayout>(reuse);
    if (row == nullptr) {
        auto* box = new ZRBoxLayout();
        box->setAxis(LayoutAxis::X);
        box->setGravity(Gravity::LeftRight);
        box->addChildRelative(makeRowLabel(), WidgetZRel::Before, nullptr);
        ZRLabel* id = makeRowLabel();
        id->addCSSClass(makeZRID("widget-tree-id"));
        box->addChildRelative(id, WidgetZRel::Before, nullptr);
        row = box;
    }
    auto* name = typedCast<ZRLabel>(row->getFirstChild());
    auto* id = name != nullptr ? typedCast<ZRLabel>(name->getNextSibling()) : nullptr;
    // A box without these two labels in front is returned with its contents untouched.
    if (id != nullptr) {
        const bool hasId = widget->getID() != 0;
        name->setText(qk::ImmutableString(widget->className()));
        id->setText(hasId ? qk::sPrintf("#%s", kUnavailable) : qk::ImmutableString());
        // Set in both directions, because a recycled row may have belonged to a widget with an id
        // when this one has none, or the reverse.
        id->setVisibility(hasId ? Visibility::Visible : Visibility::Gone);
    }
    return row;
}

// This and the next three overrides must agree on the same test, or a view could be told that a
// row has no children and still be handed one.
ItemIndex ItemSourceWidgetTree::getIndexFirstChild(const ItemIndex& index) {
    return isExcluded(index) ? ItemIndex::kInvalidIndex : Base::getIndexFirstChild(index);
}

ItemIndex ItemSourceWidgetTree::getIndexLastChild(const ItemIndex& index) {
    return isExcluded(index) ? ItemIndex::kInvalidIndex : Base::getIndexLastChild(index);
}

int ItemSourceWidgetTree::getNumChildren(const ItemIndex& index) {
    return isExcluded(index) ? 0 : Base::getNumChildren(index);
}

bool ItemSourceWidgetTree::getHasChildren(const ItemIndex& index) {
    return !isExcluded(index) && Base::getHasChildren(index);
}

// ---- Tree signals ---------------------------------------------------------------

bool ItemSourceWidgetTree::watchesChildrenOf(const ZRWidget* parent) const {
    // Accepts the root or a descendant of it whose children are visible. The tests are not strict,
    // unlike in makeIndex, because an excluded parent keeps its row but hides what is added below
    // it. Once they pass, makeIndex gives a valid index for the parent.
    const ZRWidget* root = getRoot();
    if (root == nullptr || parent == nullptr) return false;
    if (root != parent && !root->isAncestorOf(parent)) return false;
    return !hitsExcludeList(parent) && nearestTreeViewer(parent) == nullptr;
}

// Empties the source so that no row refers to a root that is going away. Deletion and dying are
// both watched; whichever arrives second finds the root already null and does nothing.
void ItemSourceWidgetTree::onWidgetDelete(ZRWidget* widget) {
    if (widget != nullptr && widget == getRoot()) resetToEmpty();
}

void ItemSourceWidgetTree::onWidgetDying(ZRWidget* widget, bool&) {
    if (widget != nullptr && widget == getRoot()) resetToEmpty();
}

void ItemSourceWidgetTree::onWidgetBeforeAdded(ZRWidget* parent, ZRWidget* child, ZRWidget* before, InvokeInfo) {
    if (!watchesChildrenOf(parent)) return;
    // The child is not linked yet, so the row is worked out from the sibling it will precede. With
    // three children, appending gives row 3 and inserting before the second child gives row 1.
    const ItemIndex parentIndex = makeIndex(parent);
    const int row = before != nullptr ? (before->getParent() != nullptr ? positionOf(before) : 0)
                                      : parent->getChildCount();
    invokeBeforeItemsInsert(parentIndex, RowInsertion{RowAndCount{row, 1}});
    // Used as a stack, because adding one child may trigger another addition before it ends. If
    // A's addition causes B's, B is finished first and A after it.
    pendingInsertions.push_back(child);
}

void ItemSourceWidgetTree::onWidgetAfterAdded(ZRWidget*, ZRWidget* child, InvokeInfo) {
    // Only the innermost announced child is accepted. A child whose parent was not watched was
    // never pushed, so its signal normally ends here without a matching announcement.
    if (pendingInsertions.empty() || pendingInsertions.back() != child) return;
    pendingInsertions.pop_back();
    invokeAfterItemsInserted();
}

void ItemSourceWidgetTree::onWidgetBeforeRemove(ZRWidget* parent, ZRWidget* child, InvokeInfo) {
    // The root leaving its parent ends the mirroring; its parent lies
    // outside the mirrored tree, so this comes first.
    if (child != nullptr && child == getRoot()) {
        resetToEmpty();
        return;
    }
    if (!watchesChildrenOf(parent)) return;
    // Parent index and position are read now, while the child is still linked; after the removal
    // its row could no longer be found.
    const ItemIndex parentIndex = makeIndex(parent);
    const int row = child->getParent() != nullptr ? positionOf(child) : 0;
    // The range names its first and last row, so the same number twice means one row, whereas the
    // insertion above passes a start and a count.
    invokeBeforeItemsRemove(parentIndex, RowRemoval{RowRange{row, row}});
    pendingRemovals.push_back(child);
}

void ItemSourceWidgetTree::onWidgetAfterRemove(ZRWidget*, ZRWidget* child, InvokeInfo) {
    // Pairs with the announcement in the same way as for insertions. After the root itself was
    // removed the list is empty, so nothing is reported.
    if (pendingRemovals.empty() || pendingRemovals.back() != child) return;
    pendingRemovals.pop_back();
    invokeAfterItemsRemoved();
}

} // namespace zr
