#pragma once

#include "zr/tree/zr_tree_view.h"

namespace zr::test {

// Where a widget inside a tree view's rows shows, in viewport coordinates:
// rows sit in nested containers, so their own rects are relative.
inline int topInViewport(ZRTreeView& view, const ZRWidget& w) {
    ZRTreeViewContainer& root = view.getRootContainer();
    const ZRWidget* parent = w.getParent() != nullptr ? w.getParent() : &root;
    return parent->convertToAncestor(qk::Vec2T<int>{0, w.getRect().y}, &root).y + root.getChildTranslation1D();
}

} // namespace zr::test
