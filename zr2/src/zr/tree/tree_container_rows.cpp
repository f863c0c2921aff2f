#include "zr/tree/tree_container_rows.h"

#include "zr/tree/zr_tree_view.h"
#include "zr/tree/zr_tree_view_row.h"

#include <algorithm>

namespace zr::treewalk {

namespace {
template <typename Step>
ZRVirtualTreeRow* scan(ZRWidget* w, Step step) {
    for (; w != nullptr; w = step(w))
        if (auto* r = typedCast<ZRVirtualTreeRow>(w)) return r;
    return nullptr;
}
ZRWidget* forward(ZRWidget* w) { return w->getNextSibling(); }
ZRWidget* backward(ZRWidget* w) { return w->getPrevSibling(); }
} // namespace

ZRVirtualTreeRow* firstRow(const ZRTreeViewContainer& c) { return scan(c.getFirstChild(), forward); }
ZRVirtualTreeRow* lastRow(const ZRTreeViewContainer& c) { return scan(c.getLastChild(), backward); }
ZRVirtualTreeRow* nextRow(const ZRVirtualTreeRow& r) { return scan(r.getNextSibling(), forward); }
ZRVirtualTreeRow* prevRow(const ZRVirtualTreeRow& r) { return scan(r.getPrevSibling(), backward); }

SizeConstraints rowConstraints(ZRTreeView& view) {
    const qk::RectT<int> r = view.getRootContainer().getRect();
    SizeConstraints c;
    c.width = uint16_t(std::clamp(r.w, 0, 30000));
    c.height = uint16_t(std::clamp(r.h, 0, 30000));
    return c;
}

int headerHeight(ZRVirtualTreeRow& row) { return row.isOutsideCache() ? 0 : row.innerPrefHeightWithGap(); }

int measure(ZRVirtualTreeRow& row) {
    // Only this row's measure is stale: nothing above needs to hear of it
    // while the walk is still changing the rows.
    if (ZRTreeViewContainer* c = row.getChildContainer()) c->setFlag(wflag::kPrefSizeValid, false);
    row.setFlag(wflag::kPrefSizeValid, false);
    return row.getPreferredSize(rowConstraints(row.tree())).prefHeight;
}

void place(ZRVirtualTreeRow& row, int y, int height) {
    const int width = row.tree().getRootContainer().getRect().w;
    if (row.getVisibility() == Visibility::Gone) height = 0;
    row.setRect(0, y, width, height);
    ZRTreeViewContainer* c = row.getChildContainer();
    if (c == nullptr || c->getVisibility() == Visibility::Gone) return;
    const int top = std::min(headerHeight(row), height);
    c->setRect(0, top, width, height - top);
}

ZRTreeViewContainer& childContainerOf(ZRVirtualTreeRow& row) {
    ZRTreeViewContainer& c = row.allocChildContainer();
    const int width = row.tree().getRootContainer().getRect().w;
    if (c.getRect().w != width) c.setRect(0, c.getRect().y, width, c.getRect().h);
    const bool band = row.tree().showsBand(row.getItemIndex());
    if (c.animating && !band) c.revealHeight = -1;
    c.animating = band;
    const ZRTreeViewContainer* up = row.parentContainer();
    c.settled = !band && (up == nullptr || up->settled);
    return c;
}

bool entersChildren(ZRTreeView& view, ZRVirtualTreeRow& row) {
    if (!view.getIsTree() || row.getVisibility() != Visibility::Visible || row.getOpacity() <= 0) return false;
    ZRTreeViewContainer* c = row.getChildContainer();
    return row.isExpanded() || (c != nullptr && c->animating);
}

int originInRoot(const ZRTreeViewContainer& container) {
    int y = 0;
    const ZRTreeViewContainer* c = &container;
    while (!c->isRoot()) {
        const ZRVirtualTreeRow* owner = c->ownerRow();
        const ZRTreeViewContainer* up = owner != nullptr ? owner->parentContainer() : nullptr;
        if (up == nullptr) break;
        y += c->getRect().y + owner->getRect().y;
        if (!up->isRoot()) y += up->getChildTranslation1D();
        c = up;
    }
    return y;
}

int yInRoot(const ZRVirtualTreeRow& row) {
    const ZRTreeViewContainer* c = row.parentContainer();
    if (c == nullptr) return row.getRect().y;
    return originInRoot(*c) + row.getRect().y + (c->isRoot() ? 0 : c->getChildTranslation1D());
}

int ownHeight(const ZRVirtualTreeRow& row) {
    if (row.getVisibility() == Visibility::Gone || row.isOutsideCache()) return 0;
    // Read from the last placement, not measured again: between builds a
    // row's content may have changed without the rows having moved.
    const ZRTreeViewContainer* c = row.getChildContainer();
    return c != nullptr && c->getVisibility() != Visibility::Gone ? c->getRect().y : row.getRect().h;
}

int bandClip(const ZRVirtualTreeRow& row) {
    const ZRTreeViewContainer* band = row.getChildContainer();
    return band != nullptr && band->animating ? std::max(band->revealHeight, 0) : -1;
}

bool inRoot(ZRTreeView& view, const ZRVirtualTreeRow* row) {
    for (const ZRWidget* w = row; w != nullptr; w = w->getParent())
        if (w == &view.getRootContainer()) return true;
    return false;
}

int companionAboveHeight(ZRVirtualTreeRow& row, const SizeConstraints& c) {
    ZRWidget* above = row.getCompanion(ItemSource::Above);
    return above != nullptr ? above->getPreferredSize(c).prefHeight : 0;
}

int headerTopInRoot(ZRVirtualTreeRow& row) {
    int above = 0, below = 0;
    row.tree().ghostHeightsSplitFor(&row, above, below);
    return yInRoot(row) + above;
}

} // namespace zr::treewalk
