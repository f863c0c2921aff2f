/*
 * Scrolls a single content widget, kept as the first child of an inner root that is itself a
 * member of the container. Size and placement calls pass straight to that content.
 */
#include "zr/containers/zr_scroll_container.h"

namespace zr {

ZRScrollContainer::ZRScrollContainer() : root(getScrollInfoRef()) {
    scrollRoot = &root;
    setResizeAutoScroll(true);
    addChildRelative(&root, WidgetZRel::Before, nullptr);
}

ZRScrollContainer::~ZRScrollContainer() {
    // The root is a member and not a heap child, so it is taken out before the base class is
    // destroyed.
    if (root.getParent() == this) removeChild(&root);
}

void ZRScrollContainer::setContent(ZRWidget* content) {
    if (ZRWidget* old = root.getFirstChild()) {
        root.removeChild(old);
        // The container owns its content: replacing it, or setting null, deletes the old widget.
        delete old;
    }
    if (content != nullptr) root.addChildRelative(content, WidgetZRel::Before, nullptr);
    invalidateLayout(3);
}

bool ZRScrollContainer::getPreferredSizeScrollContent(PreferredSize& out, SizeConstraints constraints,
                                                      qk::Vec2T<int>&) {
    ZRWidget* content = root.getFirstChild();
    if (content == nullptr) return false;
    out = content->getPreferredSize(constraints);
    return true;
}

void ZRScrollContainer::setContentRect(const qk::RectT<int>& r) {
    if (ZRWidget* content = root.getFirstChild()) content->setOuterRect(r);
}

qk::Vec2T<int> ZRScrollContainer::getContentSize() {
    ZRWidget* content = root.getFirstChild();
    if (content == nullptr) return {0, 0};
    return {content->getRect().w, content->getRect().h};
}

} // namespace zr
