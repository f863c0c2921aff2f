#pragma once

#include "resource_editor/window_properties.h"
#include "resource_editor/window_structure.h"
#include "zr/controls/zr_check_box.h"
#include "zr/resource/property/property_base.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <string_view>

// Finding the rows of the structure and property panes on screen and
// dragging between them with the pointer, for tests over a window app.

namespace e2e {

// The widget itself or its first descendant of type T, or null.
template <class T> T* firstOfType(zr::ZRWidget* w) {
    if (w == nullptr) return nullptr;
    if (auto* found = zr::typedCast<T>(w)) return found;
    for (zr::ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (T* found = firstOfType<T>(c)) return found;
    return nullptr;
}

// The middle of the text of a widget's row in the structure tree, in window
// pixels; x is negative without a row.
inline qk::Vec2T<int> structureRowPoint(zr::WindowStructure& pane, zr::ZRWidget* widget) {
    zr::ZRTreeView* tree = pane.getTreeView();
    tree->validateList();
    zr::ZRVirtualTreeRow* row = tree->getRowWidget(pane.getIndexForWidget(widget));
    if (row == nullptr) return {-1, -1};
    zr::ZRWidget* cell = tree->getCellWidget(row, 0);
    const qk::RectT<int> r = (cell != nullptr ? cell : &row->getInnerRow())->getRectInRoot(false);
    return {r.x + std::min(r.w / 2, 12), r.y + r.h / 2};
}

// The grid's row of a property (through the filter), scrolled into view
// once the caller lets the window settle.
inline zr::ItemIndex propertyRow(zr::WindowProperties& pane, std::string_view keyword) {
    zr::PropertyTreeItemSource& source = pane.getItemSource();
    zr::PropertyTree& tree = source.getPropertyTree();
    const auto find = [&](auto& self, zr::PropertyTree::Handle parent) -> zr::PropertyTree::Handle {
        for (auto h = tree.firstChildOf(parent); h != zr::PropertyTree::kNone; h = tree.nextSiblingOf(h)) {
            const zr::PropertyBase* p = tree.getData(h).context.property;
            if (p != nullptr && p->keyword == keyword && !tree.getData(h).isGroup()) return h;
            if (const auto inner = self(self, h); inner != zr::PropertyTree::kNone) return inner;
        }
        return zr::PropertyTree::kNone;
    };
    const zr::ItemIndex shown = pane.getProxy().mapFromInputIndex(source.indexFromNode(find(find, tree.getRoot())));
    pane.getTreeView()->scrollToIndex(shown);
    return shown;
}

// The control of type T in a property's value cell, or null.
template <class T> T* propertyControl(zr::WindowProperties& pane, const zr::ItemIndex& row) {
    zr::ZRTreeView* tree = pane.getTreeView();
    tree->validateList();
    zr::ZRVirtualTreeRow* rowWidget = tree->getRowWidget(row);
    return rowWidget != nullptr ? firstOfType<T>(tree->getCellWidget(rowWidget, 1)) : nullptr;
}

inline zr::ZRCheckBox* propertyCheckBox(zr::WindowProperties& pane, const zr::ItemIndex& row) {
    return propertyControl<zr::ZRCheckBox>(pane, row);
}

// A window app whose pointer presses on one point, moves to another in
// small steps and lets go.
template <class App> class PointerDrag : public App {
protected:
    void dragWithPointer(qk::Vec2T<int> from, qk::Vec2T<int> to) {
        this->pointerTo(from.x, from.y);
        this->settle(2);
        this->button(1, true);
        this->settle(2);
        for (int i = 1; i <= 8; ++i) {
            this->pointerTo(from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8);
            this->settle(2);
        }
        this->button(1, false);
        this->settle(3);
    }
};

} // namespace e2e
