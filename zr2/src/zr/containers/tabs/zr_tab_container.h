/*
 * Combines a page stack, a tab bar and an overflow button into one widget whose integer value is
 * the current page's index. The root layout holds the bar and the content root, and getContentRoot
 * hands out the latter, because that is where pages live. Calls for pages, selection and settings
 * are passed on to these member parts, while virtual hooks let a subclass supply its own tabs or
 * follow pages coming and going. currentPage decides what is selected; the cached index is derived
 * from it and has to be dropped when the page order changes. Dragging, bar scrolling and the
 * overflow list keep separate state beside it.
 */
#pragma once

#include "zr/containers/tabs/tab_enums.h"
#include "zr/containers/tabs/zr_tab_button.h"
#include "zr/containers/tabs/zr_tab_container_content_root.h"
#include "zr/controls/menu/zr_menu_button.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A stack of pages with a strip of tabs on one side; only the chosen page
// is shown. Each page keeps a reference to its tab, so the two are matched
// whatever is inserted, taken out, swapped or reordered. The user picks a
// page with a click, from the overflow list or by key, and may drag tabs to
// new places or off the strip.
class ZRTabContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRTabContainer, ZRWidget)

public:
    ZRTabContainer();
    ~ZRTabContainer() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRTabContainer"; }
    // The synced value is the page index, read and written through getValue and setValue.
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }
    uint32_t getEditorHintsForChild(ZRWidget*) override { return 1; }

    // ---- Hooks for subclasses -------------------------------------------
    // A tab dropped outside the bar with detaching on; true takes the page.
    virtual bool onTabDetach(ZRWidget* page, qk::Vec2T<int> rootPos);
    virtual void onTabDragUpdated(qk::Vec2T<int>) {}
    virtual void onTabDragEnded() {}
    virtual void onTabsReordered() {}
    // A tab's close button was clicked; the base takes the page out (it is
    // not deleted).
    virtual void onTabClose(ZRWidget* page);
    // Called for a new page before the button is in the bar. An override must put its button in
    // the "tab" group, or the bar will not count it and lookups by index will miss it.
    virtual ZRButton* createTabButton(ZRWidget* page);
    virtual qk::ImmutableString getButtonEdgeClass() const;
    // The base version gives the page a tab if it has none and selects the first page, so an
    // override that still wants this must call it.
    virtual void onPageAdded(ZRWidget* page);
    // The base version moves the selection to a neighbour and lets the tab die. An override that
    // skips it leaves currentPage on the departing page.
    virtual void onPageRemove(ZRWidget* page);
    virtual void onPageRemoved(ZRWidget*) {}

    // ---- Pages ----------------------------------------------------------
    void addPage(ZRWidget* page, const qk::ImmutableString& title);
    bool setTabTitle(ZRWidget* page, const qk::ImmutableString& title);
    qk::ImmutableString getTabTitle(ZRWidget* page) const;
    // The first argument is the page that comes in, the second the one that leaves;
    // replaceTabButton takes the same order.
    void replacePage(ZRWidget* newPage, ZRWidget* oldPage);
    void replaceTabButton(ZRButton* newButton, ZRButton* oldButton);
    // Moves the page and its tab together, while movePageOnly leaves the tab where it is.
    void movePage(int from, int to);
    void movePageOnly(int from, int to);
    int getNumPages() const { return contentRoot.getNumPages(); }
    ZRWidget* getFirstPage() const { return contentRoot.getFirstPage(); }
    ZRWidget* getLastPage() const { return contentRoot.getLastPage(); }
    ZRWidget* getPageWidgetAtIndex(int index) const { return contentRoot.getPageAtIndex(index); }
    int getTabIndexOfPage(const ZRWidget* page) const;
    // Dying tabs are not counted, so indices close up as soon as a tab starts to collapse, before
    // it has left the bar.
    ZRButton* getTabButtonAtIndex(int index) const { return tabBar.getTabButtonAtIndex(index); }
    ZRButton* findNthTabButtonSkipping(int n, const ZRWidget* skip) const;
    int getTabIndexOfButton(const ZRButton* button) const { return tabBar.getTabIndexOfButton(button); }
    ZRButton* getTabButtonFromPageWidget(const ZRWidget* page) const;
    ZRWidget* getPageWidgetFromTabButton(const ZRButton* button) const;
    ZRTabButtonLayout* getTabButtonLayout() { return &tabBar; }
    ZRBoxLayout* getRootLayout() { return &rootLayout; }
    ZRMenuButton* getOverflowButton() { return &overflowButton; }
    // Code that asks a widget for its content root gets the page stack here, not the layout that
    // also holds the bar.
    ZRWidget* getContentRoot() override { return &contentRoot; }
    ZRTabContainerContentRoot& getContentRootWidget() { return contentRoot; }
    static ZRTabContainer* getTabContainerFromPageWidget(const ZRWidget* widget);
    static ZRTabContainer* getTabContainerFromTabButton(const ZRWidget* widget);

    // ---- Current page ---------------------------------------------------
    void setCurrentPage(ZRWidget* page, bool force);
    // Takes the last page when the index has none. Before any page exists, the index is remembered
    // instead.
    void setCurrentPage(int index, bool force);
    // Never forced, so writing the index that is already current sends no Changed event.
    void setValue(int index) override { setCurrentPage(index, false); }
    int getValue() const override { return getCurrentPage(); }
    int getCurrentPage() const;
    void updateCurrentPageIndex();
    ZRWidget* getCurrentPageWidget() const { return currentPage.get(); }
    // Null when there is no current page, when it is dying or when it has no tab.
    ZRButton* getCurrentTabButton() const { return getTabButtonFromPageWidget(currentPage.get()); }
    bool moveFocusToPage(FocusReason reason);

    // ---- Settings -------------------------------------------------------
    void setTabAlignment(Align align);
    Align getTabAlignment() const { return tabAlignment; }
    void setTextDirection(TextDirection direction);
    TextDirection getTextDirection() const { return tabBar.getTextDirection(); }
    void setTextAlign(TextAlign align) override;
    TextAlign getTextAlign() const override { return tabBar.getTextAlign(); }
    void setKeyboardNavigation(bool on) { keyboardNavigation = on; }
    bool getKeyboardNavigation() const { return keyboardNavigation; }
    void setWrapNavigation(bool on) { wrapNavigation = on; }
    bool getWrapNavigation() const { return wrapNavigation; }
    void setMovableTabs(bool on);
    bool getMovableTabs() const { return movableTabs; }
    void setMovableTabsAnimation(bool on) { movableTabsAnimation = on; }
    bool getMovableTabsAnimation() const { return movableTabsAnimation; }
    void setTabDistribution(LayoutDistribution distribution);
    LayoutDistribution getTabDistribution() const;
    void setTabOverflowMode(TabOverflowMode mode);
    TabOverflowMode getTabOverflowMode() const { return overflowMode; }
    // Takes effect in Shrink mode only, whereas the maximum width triggers a new layout in every
    // mode.
    void setMinTabWidth(int width);
    int getMinTabWidth() const { return minTabWidth; }
    void setMaxTabWidth(int width);
    int getMaxTabWidth() const { return maxTabWidth; }
    void setScrollTabIntoViewAnimated(bool on);
    bool getScrollTabIntoViewAnimated() const { return scrollAnimated; }
    void setDetachableTabs(bool on) { detachableTabs = on; }
    bool getDetachableTabs() const { return detachableTabs; }
    void setTabsClosable(bool on);
    bool getTabsClosable() const { return tabsClosable; }

    // ---- Bar scrolling and overflow ---------------------------------------
    void scrollTabIntoView(int index);
    // Passes -1 when no page is current.
    void scrollCurrentTabIntoView() { scrollTabIntoView(getCurrentPage()); }
    void resetScrollToCurrentTab();
    int computeScrollToReveal(ZRWidget* tab);
    void invalidateTabWidths();
    void layoutOverflowMenu();
    void rebuildOverflowMenuSource();
    qk::Vec2T<int> getReservedOverflowPadding() const { return reservedOverflowPadding; }
    bool isScrollTweenActive() const { return tween.active; }

    // Static, because it works on the button alone; the container's closable setting is not
    // consulted. Calling it twice on one tab adds a single close button.
    static void addCloseButtonToTab(ZRButton* button);
    static void removeCloseButtonFromTab(ZRButton* button);

    // ---- Dragging (zr_tab_container_drag.cpp) --------------------------------
    void beginTabDrag();
    void updateTabDrag();
    // With commit false the drag is abandoned, as setMovableTabs does when moving is switched off
    // during one.
    void endTabDrag(bool commit);
    int computeDragInsertIndex(int pos) const;
    void setExternalDragInsertIndex(int index);
    int getExternalDragInsertIndex() const { return externalDragInsertIndex; }
    int computeExternalDragInsertIndex(qk::Vec2T<int> rootPos) const;
    // Handles the drag part of a tab's pointer events; true when consumed.
    bool handleTabDragEvent(const WidgetEvent& event);
    // The selection, close and suppressed-click handling of a tab's events.
    bool handleTabEvent(const WidgetEvent& event);

    // State of a single tab drag. The widgets are held through WidgetSafePtr, whose get() can
    // return null, so test them before use. An index of -1 means that none has been set.
    struct DragState {
        WidgetSafePtr tab;
        WidgetSafePtr placeholder;
        qk::Vec2T<int> pressPos;
        int sourceIndex = -1;
        int targetIndex = -1;
        float savedOpacity = 1.0f;
        bool active = false;
        bool suppressNextClick = false;
        bool outside = false;
    };
    const DragState& getDragState() const { return drag; }
    // The floating window that shows the dragged tab while it is outside.
    void showDragOverlay(ZRButton* tab, qk::Vec2T<int> pos, qk::Vec2T<int> size);
    void updateDragOverlay(qk::Vec2T<int> pos);
    void destroyDragOverlay();
    ZRWidget* getDragOverlay() const { return overlayWindow.get(); }

    // ---- Widget base ----------------------------------------------------
    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    // Does nothing, which keeps the base class's own reaction to a changed padding rectangle from
    // running on the container.
    void onPaddingRectChanged(const qk::RectT<int>&) override {}
    void onChildrenInflated(const InflateInfo& info) override;
    void onInflate(const InflateInfo& info) override;

    // The content root moves the current page to a replacing page.
    void replaceCurrentPagePointer(ZRWidget* page) {
        // Sends no Changed event and leaves visibility and tab values alone. The index is dropped
        // because it was counted for the old page.
        currentPage = page;
        cachedIndexValid = false;
    }
    // The cached page index is stale.
    void invalidatePageIndex() { cachedIndexValid = false; }

private:
    // Derives the axes, the child order and the bar's gravity from tabAlignment; it has to run
    // again after that member changes.
    void applyAlignmentLayout();
    bool isTabOfBar(const ZRWidget* widget) const;
    bool handleKeyNavigation(const WidgetEvent& event);
    bool handleOverflowMenuClick(const WidgetEvent& event);
    bool handleCloseClick(const WidgetEvent& event);
    void selectAndReveal(int index);
    void setBarScroll(int position);
    void stopTween();
    void advanceTween();
    void revealPendingTab();
    void scrollAtBarEnds();
    // Places the button next to the tab of a neighbouring page, so the page must already be in the
    // content root.
    void insertButtonForPage(ZRWidget* page, ZRButton* button);
    void resetDragState();
    void dragDetach(qk::Vec2T<int> d);
    void placeDragOverlay(ZRButton* tab, qk::Vec2T<int> d);
    bool commitDetach();
    void reinsertDraggedTab(ZRButton* tab, int slot);
    void dropPlaceholder();
    void finishDrag();

    // These parts are members although they are also linked as children, so the destructor has to
    // unlink them before they are destroyed.
    ZRBoxLayout rootLayout;
    ZRTabButtonLayout tabBar;
    ZRTabContainerContentRoot contentRoot;
    // The source of truth for the selection. It may be null, so go through get() and check the
    // result.
    WidgetSafePtr currentPage;
    ZRMenuButton overflowButton;

    TabOverflowMode overflowMode = TabOverflowMode::Scroll;
    // Limits that the tabs read when they measure themselves. Changing one through its setter also
    // invalidates the tabs, which a direct write would not do.
    int minTabWidth = 80;
    int maxTabWidth = 200;
    // The caller's distribution while Shrink mode holds the bar at its own. Outside that mode the
    // bar has the current value and this one may be out of date.
    LayoutDistribution savedDistribution = LayoutDistribution::Equal;
    qk::Vec2T<int> reservedOverflowPadding;
    // -1 while no insertion position is set.
    int externalDragInsertIndex = -1;
    bool scrollAnimated = true;
    bool resetScrollPending = false;
    struct Tween {
        bool active = false;
        int from = 0, to = 0;
        double start = 0, end = 0;
    } tween;
    WidgetSafePtr pendingRevealTab;
    Align tabAlignment = Align::Top;
    // Mutable so that the const getCurrentPage can refresh the index on demand. cachedIndex means
    // nothing while cachedIndexValid is false.
    mutable int cachedIndex = -1;
    mutable bool cachedIndexValid = false;
    // A value set before any page existed, applied once the pages are read.
    int pendingValue = -1;
    bool keyboardNavigation = true;
    bool wrapNavigation = false;
    // Copied into the tabs as a button flag, so change it through setMovableTabs; a direct write
    // would reach only tabs created later.
    bool movableTabs = false;
    bool movableTabsAnimation = true;
    bool detachableTabs = false;
    // Read when a tab is created. setTabsClosable also adds or removes the close buttons of the
    // tabs already in the bar.
    bool tabsClosable = false;
    DragState drag;
    WidgetSafePtr overlayWindow;
};

} // namespace zr
