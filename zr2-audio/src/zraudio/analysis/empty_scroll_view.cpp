#include "zraudio/analysis/empty_scroll_view.h"

namespace zr {

EmptyScrollView::EmptyScrollView() : root(getScrollInfoRef()) {
    scrollRoot = &root;
    addChildRelative(&root, WidgetZRel::Before, nullptr);
}

// The root is a member: take it out before the base deletes its children.
EmptyScrollView::~EmptyScrollView() {
    if (root.getParent() == this) removeChild(&root);
}

bool EmptyScrollView::getPreferredSizeScrollContent(PreferredSize&, SizeConstraints, qk::Vec2T<int>&) {
    return false;
}

} // namespace zr
