#include "zr/tree/zr_tree_view.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/widget_listener.h"

namespace zr {

namespace {

ZRVirtualTreeRow* rowAbove(ZRWidget* w) {
    for (; w != nullptr; w = w->getParent())
        if (auto* row = typedCast<ZRVirtualTreeRow>(w)) return row;
    return nullptr;
}

} // namespace

ZRTreeView::ClickActions ZRTreeView::clickActions(const WidgetEvent& ev, bool onRowItself) const {
    ClickActions a;
    const bool left = ev.button == MouseButton::Left;
    const bool down = ev.type == EventType::MouseDown;
    const bool evenCount = ev.count >= 2 && ev.count % 2 == 0;
    // A press on a cell in content-down mode acts like down mode.
    const bool pressMode = clickMode == TreeClickMode::Down || (clickMode == TreeClickMode::ContentDown && !onRowItself);
    if (pressMode) {
        a.select = a.single = down && left && ev.count == 1;
        a.twice = down && left && evenCount;
    } else if (selectOnHover) {
        a.select = down && left && ev.count == 1;
        a.twice = down && left && evenCount;
        a.single = ev.type == EventType::MouseUp && !getCancelClick();
    } else {
        a.twice = down && left && evenCount;
        a.select = ev.type == EventType::Click && ev.count == 1 && left;
        a.single = ev.type == EventType::Click;
    }
    return a;
}

bool ZRTreeView::handleMouseOrClickEvent(const WidgetEvent& ev) {
    if (ev.target == this) return false;
    ZRVirtualTreeRow* found = rowAbove(ev.target);
    if (found == nullptr || &found->tree() != this) return false;
    if (hasCompanions && found->isCompanionTarget(ev.target)) return false;
    WidgetSafePtrT<ZRVirtualTreeRow> row(found);
    validateList();
    if (row.get() == nullptr || !row->getItemIndex().isValid()) return false;
    const ItemIndex index = row->getItemIndex();
    auto stillShows = [&] { return row.get() != nullptr && row->getItemIndex() == index; };
    const bool onRowItself = ev.target == row.get();
    ClickActions a = clickActions(ev, onRowItself);
    const bool pressMode = clickMode == TreeClickMode::Down || (clickMode == TreeClickMode::ContentDown && !onRowItself);
    // A press on one of several selected rows keeps them for a drag; the
    // click that follows without one selects only that row.
    if (pressMode && selectMode == ItemSelectMode::Multi && ev.modifierKeys == 0 && isSelected(index)) {
        if (ev.type == EventType::MouseDown) a.select = false;
        else if (ev.type == EventType::Click && ev.count == 1 && ev.button == MouseButton::Left) a.select = true;
    }
    bool handled = false;
    if (a.select && canSelect(ItemSelectReason::Click) && isInteractable(index)) {
        handled = selectFromMousePress(index, ev.modifierKeys);
        if (!stillShows()) return true;
    }
    const bool toggle = singleClickExpand ? ev.type == EventType::Click : a.twice;
    if (toggle && isTree && ev.modifierKeys == 0 && stillShows() && index.maybeHasChildren()) {
        setIndexExpanded(index, !isIndexExpanded(index));
        handled = true;
    }
    if (a.twice || a.single) {
        const ItemIndex target = selectOnHover ? selectedIndex.get() : index;
        handled = handleRowClick(target, stillShows() ? row.get() : nullptr, a.twice ? 2 : 1, ev.modifierKeys) ||
                  handled;
        if (a.single && ev.type == EventType::MouseDown && onRowItself) setCancelClick(true);
        if (!stillShows()) return true;
    }
    return handled;
}

} // namespace zr
