#pragma once

#include "zr/controls/zr_button.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class TabItemReference;
class ZRTabContainer;

// The parent of a tab container's pages. Each page carries a tab item
// reference to its tab button; the root keeps the current page sized to
// itself and reports added and removed pages to the container.
class ZRTabContainerContentRoot : public ZRWidget {
    ZR_TYPED_OBJECT(ZRTabContainerContentRoot, ZRWidget)

public:
    ZRTabContainer* getTabContainer() const;

    // The page's reference, made when the page has none.
    static TabItemReference& ensureReference(ZRWidget* page);
    static TabItemReference* findReference(const ZRWidget* page);
    void setTabButton(ZRWidget* page, ZRButton* button);
    ZRButton* getTabButton(const ZRWidget* page) const;
    ZRWidget* getPageFromTabButton(const ZRButton* button) const;

    // Pages that are not dying, counted from the first child.
    int getTabIndexOfPage(const ZRWidget* page) const;
    int getNumPages() const;
    ZRWidget* getPageAtIndex(int index) const;
    ZRWidget* getFirstPage() const;
    ZRWidget* getLastPage() const;
    static ZRWidget* getPrevPage(const ZRWidget* page);
    static ZRWidget* getNextPage(const ZRWidget* page);

    void addChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                          InvokeInfo info = InvokeInfo::Normal) override;
    void replaceChild(ZRWidget* newChild, ZRWidget* oldChild, InvokeInfo info = InvokeInfo::Normal) override;
    void onProcess(const ProcessProps& props) override;
    void onChildAdded(ZRWidget* child, InvokeInfo info) override;
    void onChildRemove(ZRWidget* child, InvokeInfo info) override;
    void onChildRemoved(ZRWidget* child, InvokeInfo info) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    LayoutInvalidation onInvalidateLayout(LayoutInvalidation level) override;
    void onInflateChild(ZRWidget* child, const InflateInfo& info) override;
    void validateLayout();

private:
    void sizeCurrentPage();
    bool layoutDirty = false;
};

} // namespace zr
