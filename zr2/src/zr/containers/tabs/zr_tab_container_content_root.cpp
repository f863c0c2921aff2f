/*
 * Links pages to their tab buttons and answers index and neighbour queries by walking the child
 * list. The link is a TabItemReference kept in the page's layout data, so no separate table has to
 * follow the order of the children. Index queries skip dying pages, so an index can differ from
 * the raw child position. Child hooks pass changes on to the container for InvokeInfo::Normal
 * alone. A resize sizes the current page at once, while a layout invalidation sets a flag that
 * onProcess acts on later.
 */
#include "zr/containers/tabs/zr_tab_container_content_root.h"

#include "zr/containers/tabs/tab_item_reference.h"
#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/widget/inflate_info.h"
#include "zr/layout/layout_inflate.h"
#include "zr/resource/parser/zr_node.h"

namespace zr {

// Looks two levels up because a layout widget sits between this root and the container. The result
// is null while the root has no parent, so callers test it.
ZRTabContainer* ZRTabContainerContentRoot::getTabContainer() const {
    ZRWidget* layout = getParent();
    return layout != nullptr ? typedCast<ZRTabContainer>(layout->getParent()) : nullptr;
}

TabItemReference* ZRTabContainerContentRoot::findReference(const ZRWidget* page) {
    if (page == nullptr) return nullptr;
    return typedCast<TabItemReference>(const_cast<ZRWidget*>(page)->getLayoutData().getObject());
}

// page must not be null: findReference accepts null, but the lines after it dereference page.
TabItemReference& ZRTabContainerContentRoot::ensureReference(ZRWidget* page) {
    if (TabItemReference* found = findReference(page)) return *found;
    auto* made = new TabItemReference();
    // Whatever else the layout data held is dropped here to make room for the reference.
    page->getLayoutData().setNull();
    page->getLayoutData().setObject(made);
    return *made;
}

void ZRTabContainerContentRoot::setTabButton(ZRWidget* page, ZRButton* button) {
    if (page == nullptr) return;
    ensureReference(page).button = button;
}

// A dying page still yields its button as long as this root is its parent.
ZRButton* ZRTabContainerContentRoot::getTabButton(const ZRWidget* page) const {
    if (page == nullptr || page->getParent() != this) return nullptr;
    TabItemReference* ref = findReference(page);
    return ref != nullptr ? ref->button.get() : nullptr;
}

ZRWidget* ZRTabContainerContentRoot::getPageFromTabButton(const ZRButton* button) const {
    // A page without a button yields null from getTabButton, so a null argument would match it if
    // it were let through.
    if (button == nullptr) return nullptr;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (getTabButton(c) == button) return c;
    return nullptr;
}

int ZRTabContainerContentRoot::getTabIndexOfPage(const ZRWidget* page) const {
    if (page == nullptr || page->getParent() != this || page->isDying()) return -1;
    // Counts the live pages in front. With children A, B (dying) and C, C gets index 1 and B gets
    // -1.
    int index = 0;
    for (ZRWidget* c = getFirstChild(); c != nullptr && c != page; c = c->getNextSibling())
        if (!c->isDying()) ++index;
    return index;
}

int ZRTabContainerContentRoot::getNumPages() const {
    int n = 0;
    if (isDying()) return 0;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (!c->isDying()) ++n;
    return n;
}

ZRWidget* ZRTabContainerContentRoot::getPageAtIndex(int index) const {
    if (index < 0 || isDying()) return nullptr;
    // The order of the test matters: index drops only on live pages. For A, B (dying), C and index
    // 1, A lowers it to 0, B leaves it alone and C matches.
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (!c->isDying() && index-- == 0) return c;
    return nullptr;
}

ZRWidget* ZRTabContainerContentRoot::getFirstPage() const { return getPageAtIndex(0); }

ZRWidget* ZRTabContainerContentRoot::getLastPage() const {
    if (isDying()) return nullptr;
    for (ZRWidget* c = getLastChild(); c != nullptr; c = c->getPrevSibling())
        if (!c->isDying()) return c;
    return nullptr;
}

// page itself must not be null but may be dying, so a neighbour can still be found for a page on
// its way out.
ZRWidget* ZRTabContainerContentRoot::getPrevPage(const ZRWidget* page) {
    for (ZRWidget* c = page->getPrevSibling(); c != nullptr; c = c->getPrevSibling())
        if (!c->isDying()) return c;
    return nullptr;
}

ZRWidget* ZRTabContainerContentRoot::getNextPage(const ZRWidget* page) {
    for (ZRWidget* c = page->getNextSibling(); c != nullptr; c = c->getNextSibling())
        if (!c->isDying()) return c;
    return nullptr;
}

void ZRTabContainerContentRoot::addChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                                 InvokeInfo info) {
    // The reference and the size are set before the base call, so the page has both when it joins
    // the child list.
    ensureReference(child);
    child->setOuterRect(getPaddingRect());
    ZRWidget::addChildRelative(child, rel, reference, info);
}

void ZRTabContainerContentRoot::replaceChild(ZRWidget* newChild, ZRWidget* oldChild, InvokeInfo info) {
    if (newChild == nullptr || oldChild == nullptr || oldChild->getParent() != this) return;
    ZRButton* button = getTabButton(oldChild);
    ensureReference(oldChild).button = nullptr;
    ensureReference(newChild).button = button;
    ZRTabContainer* container = getTabContainer();
    // The current page pointer moves before the tree changes, so the hooks run below already find
    // newChild as the current page.
    if (container != nullptr && newChild != oldChild && container->getCurrentPageWidget() == oldChild)
        container->replaceCurrentPagePointer(newChild);
    // oldChild marks the position, so it has to stay in the list until newChild is in place.
    addChildRelative(newChild, WidgetZRel::After, oldChild, info);
    removeChild(oldChild, info);
}

void ZRTabContainerContentRoot::sizeCurrentPage() {
    // Cleared even when there is no current page to size, so validateLayout does not retry on each
    // pass.
    layoutDirty = false;
    if (ZRTabContainer* container = getTabContainer())
        if (ZRWidget* page = container->getCurrentPageWidget(); page != nullptr && page->getParent() == this)
            page->setOuterRect(getPaddingRect());
}

void ZRTabContainerContentRoot::validateLayout() {
    if (layoutDirty) sizeCurrentPage();
}

void ZRTabContainerContentRoot::onProcess(const ProcessProps&) { validateLayout(); }

void ZRTabContainerContentRoot::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    sizeCurrentPage();
}

LayoutInvalidation ZRTabContainerContentRoot::onInvalidateLayout(LayoutInvalidation level) {
    // Levels 0 and 1 leave the page size alone.
    if (level > 1) layoutDirty = true;
    return ZRWidget::onInvalidateLayout(level);
}

void ZRTabContainerContentRoot::onChildAdded(ZRWidget* child, InvokeInfo info) {
    if (info != InvokeInfo::Normal) return;
    if (ZRTabContainer* container = getTabContainer()) container->onPageAdded(child);
}

void ZRTabContainerContentRoot::onChildRemove(ZRWidget* child, InvokeInfo info) {
    if (info != InvokeInfo::Normal) return;
    if (ZRTabContainer* container = getTabContainer()) container->onPageRemove(child);
}

void ZRTabContainerContentRoot::onChildRemoved(ZRWidget* child, InvokeInfo info) {
    if (info != InvokeInfo::Normal) return;
    if (ZRTabContainer* container = getTabContainer()) container->onPageRemoved(child);
}

// Works once the child is under this root and has a button, since getTabButton returns null before
// that. "Tab" is the title when the node gives none.
void ZRTabContainerContentRoot::onInflateChild(ZRWidget* child, const InflateInfo& info) {
    ZRButton* button = getTabButton(child);
    if (button == nullptr || info.node == nullptr) return;
    button->setText(info.node->getValueString("tab-title", qk::ImmutableString("Tab"), inflateLogger(info)));
}

} // namespace zr
