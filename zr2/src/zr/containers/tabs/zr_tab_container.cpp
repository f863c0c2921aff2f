/*
 * Builds the container from a root layout that holds a page stack and a tab bar, and keeps the two
 * in step as pages are added, removed, moved or replaced. Pages and tabs sit under different
 * parents and are paired by the button stored through setTabButton. The shown page is held in
 * currentPage, and its index is a cache that code here clears when it moves pages or changes the
 * selection, so that getCurrentPage counts again. Selecting by index ends in selecting by widget,
 * which swaps visibility and tab values and sends Changed. The settings at the end reach existing
 * tabs by walking the bar, while createTabButton applies them to later ones.
 */
#include "zr/containers/tabs/zr_tab_container.h"

#include "zr/containers/tabs/tab_item_reference.h"
#include "zr/containers/zr_base_window.h"
#include "zr/input/focus_mover.h"
#include "zr/widget/base_activating_widget.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

// The bar counts a button as a tab by this group, so a button without it has no tab index.
constexpr ZRID kTabGroup = makeZRID("tab");
constexpr ZRID kTabClose = makeZRID("tab-close");
// Indexed by the integer value of an Align, so the order must follow that enum. Check the value
// with validAlign first, because anything outside 0 to 3 would read beyond the array.
constexpr const char* kEdgeClasses[] = {"tab-left", "tab-top", "tab-right", "tab-bottom"};

bool validAlign(Align a) { return int(a) >= 0 && int(a) <= 3; }

void sendChanged(ZRWidget* widget) {
    WidgetEvent e(EventType::Changed);
    widget->invokeEvent(e);
}

} // namespace

ZRTabContainer::ZRTabContainer() {
    setGravity(Gravity::All);
    rootLayout.setGravity(Gravity::All);
    rootLayout.setOuterRect(getPaddingRect());
    rootLayout.setMainAxisDistribution(LayoutDistribution::Gravity);
    // The content root goes in ahead of the bar. applyAlignmentLayout relies on this order and
    // reverses it for left and top, where the bar has to come first.
    rootLayout.addChildRelative(&contentRoot, WidgetZRel::Before, nullptr);
    rootLayout.addChildRelative(&tabBar, WidgetZRel::Before, nullptr);
    rootLayout.setLayoutOverflow(LayoutOverflow::Clip);
    tabBar.setMainAxisDistribution(LayoutDistribution::Equal);
    tabBar.setMainAxisAlign(MainAxisAlign::Start);
    tabBar.setCrossAxisAlign(CrossAxisAlign::End);
    tabBar.setCrossAxisSize(CrossAxisSize::Available);
    tabBar.setPaintOverflowFadeout(true);
    ZRWidget::addChildRelative(&rootLayout, WidgetZRel::Before, nullptr);
    // The member already starts as Top, and setTabAlignment leaves the classes alone when the
    // value does not change.
    tabAlignment = Align::Left; // so the top class is added
    setTabAlignment(Align::Top);
    overflowButton.setID(makeZRID("tab_overflow_menu"));
    overflowButton.setText(qk::ImmutableString("\xE2\x96\xBE"));
    overflowButton.addCSSClass(makeZRID("tab-overflow"));
    overflowButton.setVisibility(Visibility::Gone);
    // The list is rebuilt when the button itself gets a Menu event, so page and title changes need
    // not update it as they happen. Returning false leaves the event unconsumed.
    overflowButton.addEventHandler(
        [this](ZRWidget* w, const WidgetEvent& e) {
            if (e.type == EventType::Menu && e.target == w) rebuildOverflowMenuSource();
            return false;
        },
        1);
    ZRWidget::addChildRelative(&overflowButton, WidgetZRel::Before, nullptr);
}

ZRTabContainer::~ZRTabContainer() {
    destroyDragOverlay();
    // The parts are members: unlink them so no one deletes them, the root
    // layout first so the content root reports nothing to this container.
    if (overflowButton.getParent() == this) ZRWidget::removeChild(&overflowButton, InvokeInfo::Internal);
    if (rootLayout.getParent() == this) ZRWidget::removeChild(&rootLayout, InvokeInfo::Internal);
    if (contentRoot.getParent() == &rootLayout) rootLayout.removeChild(&contentRoot, InvokeInfo::Internal);
    if (tabBar.getParent() == &rootLayout) rootLayout.removeChild(&tabBar, InvokeInfo::Internal);
}

// ---- Hooks ------------------------------------------------------------------------------

bool ZRTabContainer::onTabDetach(ZRWidget*, qk::Vec2T<int>) { return false; }

// A null page, or one that is no longer in the content root, is ignored, so closing the same page
// twice does no harm.
void ZRTabContainer::onTabClose(ZRWidget* page) {
    if (page != nullptr && page->getParent() == &contentRoot) contentRoot.removeChild(page, InvokeInfo::Normal);
}

// An alignment outside the enum falls back to the top class instead of indexing the table.
qk::ImmutableString ZRTabContainer::getButtonEdgeClass() const {
    return qk::ImmutableString(validAlign(tabAlignment) ? kEdgeClasses[int(tabAlignment)] : "tab-top");
}

// Copies the bar's current text settings and the container's movable and closable flags into the
// new button. Later changes reach it through the setters, which walk the bar. The button is
// returned without a parent, and the caller both inserts it and pairs it with the page.
ZRButton* ZRTabContainer::createTabButton(ZRWidget*) {
    auto* button = new ZRTabButton();
    button->setGroupID(kTabGroup);
    button->setClickOnOnly(true);
    button->setTextDirection(tabBar.getTextDirection());
    button->setTextAlign(tabBar.getTextAlign());
    if (movableTabs) button->buttonFlags |= ZRButton::kNoGroupSlide;
    button->setSqueezable(true);
    if (tabsClosable) addCloseButtonToTab(button);
    return button;
}

// The previous page's tab decides; a previous page without one leaves it
// to the next page's tab.
void ZRTabContainer::insertButtonForPage(ZRWidget* page, ZRButton* button) {
    if (ZRButton* before = contentRoot.getTabButton(ZRTabContainerContentRoot::getPrevPage(page))) {
        tabBar.addChildRelative(button, WidgetZRel::After, before);
        return;
    }
    if (ZRButton* after = contentRoot.getTabButton(ZRTabContainerContentRoot::getNextPage(page))) {
        tabBar.addChildRelative(button, WidgetZRel::Before, after);
        return;
    }
    // Neither neighbour has a tab to stand beside, so the button goes to the end of the bar.
    tabBar.addChildRelative(button, WidgetZRel::Before, nullptr);
}

// A page that already has a button, as one from addPage does, keeps it; otherwise a button is made
// and placed beside a neighbour's tab. The first page becomes the current one and sends Changed.
// Later pages are hidden with their tab off, and the selection stays where it is.
void ZRTabContainer::onPageAdded(ZRWidget* page) {
    if (auto* window = typedCast<ZRBaseWindow>(page)) window->setWindowSetting(window_setting::kDocked, true);
    ZRButton* button = contentRoot.getTabButton(page);
    if (button == nullptr) {
        button = createTabButton(page);
        contentRoot.setTabButton(page, button);
        insertButtonForPage(page, button);
    }
    cachedIndexValid = false;
    if (currentPage) {
        page->setVisibility(Visibility::Gone);
        button->setValue(0);
        return;
    }
    currentPage = page;
    page->setVisibility(Visibility::Visible);
    button->setValue(1);
    sendChanged(this);
}

// Must run while the page is still linked among its siblings, since the replacement is found from
// its neighbours. The previous page is preferred, then the next: of A, B and C, removing a current
// B shows A, and removing a current A shows B. With no neighbour, currentPage becomes null.
void ZRTabContainer::onPageRemove(ZRWidget* page) {
    if (page == currentPage.get()) {
        ZRWidget* next = ZRTabContainerContentRoot::getPrevPage(page);
        if (next == nullptr) next = ZRTabContainerContentRoot::getNextPage(page);
        currentPage = next;
        if (next != nullptr) {
            next->setOuterRect(contentRoot.getPaddingRect());
            next->setVisibility(Visibility::Visible);
            if (ZRButton* b = contentRoot.getTabButton(next)) b->setValue(1);
        }
    }
    // The replacement's tab was switched on above before this one is switched off. The tab is told
    // to die rather than deleted here, which lets it collapse out of its slot.
    if (ZRButton* button = contentRoot.getTabButton(page)) {
        if (currentPage) button->setValue(0);
        button->die();
    }
    cachedIndexValid = false;
    // Sent even if another page was current, because its index can shift: when page 0 goes, a
    // current page 2 becomes page 1.
    sendChanged(this);
}

// ---- Pages ------------------------------------------------------------------------------

void ZRTabContainer::addPage(ZRWidget* page, const qk::ImmutableString& title) {
    if (page == nullptr) return;
    // The button is titled, inserted and paired before the page enters the content root.
    // onPageAdded then finds it and does not create a second one.
    ZRButton* button = createTabButton(page);
    button->setText(title);
    tabBar.addChildRelative(button, WidgetZRel::Before, nullptr);
    contentRoot.setTabButton(page, button);
    page->setOuterRect(contentRoot.getPaddingRect());
    contentRoot.addChildRelative(page, WidgetZRel::Before, nullptr, InvokeInfo::Normal);
}

bool ZRTabContainer::setTabTitle(ZRWidget* page, const qk::ImmutableString& title) {
    ZRButton* button = getTabButtonFromPageWidget(page);
    if (button == nullptr) return false;
    button->setText(title);
    return true;
}

qk::ImmutableString ZRTabContainer::getTabTitle(ZRWidget* page) const {
    ZRButton* button = getTabButtonFromPageWidget(page);
    return button != nullptr ? button->getText() : qk::ImmutableString();
}

// The content root reports a replaced current page back through replaceCurrentPagePointer, so the
// selection is not touched here.
void ZRTabContainer::replacePage(ZRWidget* newPage, ZRWidget* oldPage) {
    contentRoot.replaceChild(newPage, oldPage, InvokeInfo::Internal);
}

// The page is looked up before the swap, while the old button is still the one paired with it, and
// is then paired with the new button. Nothing happens if either button is null or the old one is
// not in this bar.
void ZRTabContainer::replaceTabButton(ZRButton* newButton, ZRButton* oldButton) {
    if (newButton == nullptr || oldButton == nullptr || oldButton->getParent() != &tabBar) return;
    ZRWidget* page = contentRoot.getPageFromTabButton(oldButton);
    tabBar.replaceChild(newButton, oldButton, InvokeInfo::Internal);
    if (page != nullptr) contentRoot.setTabButton(page, newButton);
}

// Moves a page together with its tab so that it ends up at index to. Equal or out-of-range indices
// are ignored. The page and the button are both fetched by index, so this relies on the bar and
// the page stack having the same order.
void ZRTabContainer::movePage(int from, int to) {
    const int n = getNumPages();
    if (from < 0 || to < 0 || from == to || from >= n || to >= n) return;
    ZRWidget* page = getPageWidgetAtIndex(from);
    ZRButton* button = getTabButtonAtIndex(from);
    ZRWidget* pageAt = getPageWidgetAtIndex(to);
    ZRButton* buttonAt = getTabButtonAtIndex(to);
    if (page == nullptr || button == nullptr || pageAt == nullptr || buttonAt == nullptr) return;
    // Taking the page out shifts its later siblings down by one, so a forward move inserts after
    // the target. In A B C D, moving 0 to 2 puts A after C, giving B C A D; moving 3 to 1 puts D
    // before B, giving A D B C.
    const WidgetZRel rel = from < to ? WidgetZRel::After : WidgetZRel::Before;
    // Internal marks this as a reorder, unlike the Normal used by addPage and onTabClose. Were
    // onPageRemove to run here, the tab would die and the selection could move.
    contentRoot.removeChild(page, InvokeInfo::Internal);
    contentRoot.addChildRelative(page, rel, pageAt, InvokeInfo::Internal);
    contentRoot.setTabButton(page, button);
    tabBar.removeChild(button, InvokeInfo::Internal);
    tabBar.addChildRelative(button, rel, buttonAt, InvokeInfo::Internal);
    cachedIndexValid = false;
    invalidateLayout(3);
}

// Reorders the page stack and leaves the bar as it is. The button is therefore taken from the
// page's own reference and not by index, since the two orders may differ at this point.
void ZRTabContainer::movePageOnly(int from, int to) {
    if (from == to || from < 0 || to < 0) return;
    ZRWidget* page = getPageWidgetAtIndex(from);
    ZRWidget* pageAt = getPageWidgetAtIndex(to);
    if (page == nullptr || pageAt == nullptr) return;
    ZRButton* button = contentRoot.getTabButton(page);
    contentRoot.removeChild(page, InvokeInfo::Internal);
    contentRoot.addChildRelative(page, from < to ? WidgetZRel::After : WidgetZRel::Before, pageAt,
                                 InvokeInfo::Internal);
    // Paired again after the page is back, so the link does not depend on surviving the removal.
    contentRoot.setTabButton(page, button);
    cachedIndexValid = false;
}

int ZRTabContainer::getTabIndexOfPage(const ZRWidget* page) const {
    if (page == nullptr || page->isDying()) return -1;
    return contentRoot.getTabIndexOfPage(page);
}

// Finds the tab at position n as if skip were not in the bar. With A, B and C, skipping B, n = 1
// gives C: A lowers n to 0, B is passed over and C matches. A negative n or one past the end gives
// null.
ZRButton* ZRTabContainer::findNthTabButtonSkipping(int n, const ZRWidget* skip) const {
    if (n < 0) return nullptr;
    for (ZRWidget* c = tabBar.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c == skip || !ZRTabButtonLayout::isTabButton(c)) continue;
        if (n-- == 0) return static_cast<ZRButton*>(c);
    }
    return nullptr;
}

ZRButton* ZRTabContainer::getTabButtonFromPageWidget(const ZRWidget* page) const {
    if (page == nullptr || page->isDying()) return nullptr;
    return contentRoot.getTabButton(page);
}

ZRWidget* ZRTabContainer::getPageWidgetFromTabButton(const ZRButton* button) const {
    return contentRoot.getPageFromTabButton(button);
}

// Looks at the direct parent only, so a widget nested deeper inside a page gives null.
ZRTabContainer* ZRTabContainer::getTabContainerFromPageWidget(const ZRWidget* widget) {
    if (widget == nullptr) return nullptr;
    auto* root = typedCast<ZRTabContainerContentRoot>(widget->getParent());
    return root != nullptr ? root->getTabContainer() : nullptr;
}

ZRTabContainer* ZRTabContainer::getTabContainerFromTabButton(const ZRWidget* widget) {
    if (widget == nullptr) return nullptr;
    auto* bar = typedCast<ZRTabButtonLayout>(widget->getParent());
    return bar != nullptr ? bar->getTabContainer() : nullptr;
}

// ---- Current page -----------------------------------------------------------------------

void ZRTabContainer::setCurrentPage(ZRWidget* page, bool force) {
    // Without force, choosing the current page again does nothing and sends no event. With force,
    // the page is hidden and shown again and Changed is sent. A null page leaves nothing selected.
    if (!force && page == currentPage.get()) return;
    if (ZRWidget* old = currentPage.get()) {
        if (ZRButton* b = contentRoot.getTabButton(old)) b->setValue(0);
        old->setVisibility(Visibility::Gone);
    }
    if (page != currentPage.get()) currentPage = page;
    if (page != nullptr) {
        page->setVisibility(Visibility::Visible);
        page->setOuterRect(contentRoot.getPaddingRect());
        if (ZRButton* b = contentRoot.getTabButton(page)) b->setValue(1);
    }
    cachedIndexValid = false;
    sendChanged(this);
}

// An index without a page falls back to the last page: with three pages, 7 selects page 2. If the
// index already names the current page, only the cache is refreshed and no Changed is sent.
void ZRTabContainer::setCurrentPage(int index, bool force) {
    ZRWidget* page = getPageWidgetAtIndex(index);
    if (!force && page != nullptr && page == currentPage.get()) {
        cachedIndex = index;
        cachedIndexValid = true;
        return;
    }
    if (page == nullptr) {
        page = getLastPage();
        // A value read before the pages exist waits in the cache.
        if (page == nullptr) {
            // The index is cached after this call because setCurrentPage clears cachedIndexValid
            // and would otherwise discard it. Until the cache is next cleared, getCurrentPage
            // returns the waiting index although there is no page.
            if (currentPage || force) setCurrentPage(static_cast<ZRWidget*>(nullptr), force);
            cachedIndex = index;
            cachedIndexValid = true;
            pendingValue = index;
            return;
        }
        if (!force && page == currentPage.get()) return;
    }
    setCurrentPage(page, force);
}

// Counts the pages only when the cache is stale. No current page, or one that is dying, gives -1.
int ZRTabContainer::getCurrentPage() const {
    if (!cachedIndexValid) {
        ZRWidget* page = currentPage.get();
        cachedIndex = page == nullptr || page->isDying() ? -1 : contentRoot.getTabIndexOfPage(page);
        cachedIndexValid = true;
    }
    return cachedIndex;
}

void ZRTabContainer::updateCurrentPageIndex() {
    cachedIndexValid = false;
    (void)getCurrentPage();
}

// Returns true only if the focus ends on the current page or on something inside it. A page that
// can activate itself is asked to do so; otherwise the focus mover looks for a target starting
// from the page.
bool ZRTabContainer::moveFocusToPage(FocusReason reason) {
    ZRWidget* page = currentPage.get();
    if (page == nullptr) return false;
    WidgetSafePtr remembered(ZRWidget::getFocusedWidget());
    auto* activating = typedCast<ZRBaseActivatingWidget>(page);
    if (activating != nullptr && activating->canActivate()) {
        activating->activate(activation::kFocus, reason);
        ZRWidget* focused = ZRWidget::getFocusedWidget();
        return focused != nullptr && (focused == page || page->isAncestorOf(focused));
    }
    if (FocusMover* mover = FocusMover::current()) mover->moveFocusSequential(page, true, reason);
    ZRWidget* focused = ZRWidget::getFocusedWidget();
    if (focused != nullptr && (focused == page || page->isAncestorOf(focused))) return true;
    // The page took no focus, so it goes back to the widget that had it before. If that widget is
    // gone, hidden or already focused, the current tab gets the focus instead.
    if (ZRWidget* back = remembered.get();
        back != nullptr && back->isVisibleCombined() && back != ZRWidget::getFocusedWidget())
        ZRWidget::setFocusedWidget(back, reason);
    else if (ZRButton* tab = getCurrentTabButton())
        ZRWidget::setFocusedWidget(tab, reason);
    return false;
}

// ---- Settings ---------------------------------------------------------------------------

void ZRTabContainer::setTabAlignment(Align a) {
    if (a != tabAlignment) {
        if (validAlign(tabAlignment)) removeCSSClass(makeZRID(kEdgeClasses[int(tabAlignment)]));
        if (validAlign(a)) addCSSClass(makeZRID(kEdgeClasses[int(a)]));
        tabAlignment = a;
    }
    // Runs even for an unchanged alignment, so setting the same value again reapplies the layout.
    applyAlignmentLayout();
}

void ZRTabContainer::applyAlignmentLayout() {
    const bool vertical = tabAlignment == Align::Top || tabAlignment == Align::Bottom;
    const LayoutAxis axis = vertical ? LayoutAxis::Y : LayoutAxis::X;
    setAxis(axis);
    rootLayout.setAxis(axis);
    // The bar is the second child, so reversing puts it first, at the left or top edge.
    rootLayout.setReverseLayoutOrder(tabAlignment == Align::Left || tabAlignment == Align::Top);
    // The bar runs across the container's axis: tabs at the top or bottom stack vertically with
    // the pages but line up horizontally among themselves.
    tabBar.setAxis(vertical ? LayoutAxis::X : LayoutAxis::Y);
    tabBar.setMainAxisAlign(MainAxisAlign::Start);
    contentRoot.setGravity(Gravity::All);
    auto g = [](Gravity a, Gravity b) { return Gravity(uint8_t(a) | uint8_t(b)); };
    switch (tabAlignment) {
    case Align::Left: tabBar.setGravity(g(Gravity::Left, Gravity::TopBottom)); break;
    case Align::Right: tabBar.setGravity(g(Gravity::Right, Gravity::TopBottom)); break;
    case Align::Bottom: tabBar.setGravity(g(Gravity::LeftRight, Gravity::Bottom)); break;
    default: tabBar.setGravity(g(Gravity::LeftRight, Gravity::Top)); break;
    }
    // The bar's rectangle need not have changed, so its handler is called directly with the
    // current one after the new axis and gravity are set.
    tabBar.onPaddingRectChanged(tabBar.getPaddingRect());
}

void ZRTabContainer::setTextDirection(TextDirection d) { tabBar.setTextDirection(d); }

void ZRTabContainer::setTextAlign(TextAlign a) { tabBar.setTextAlign(a); }

void ZRTabContainer::setMovableTabs(bool on) {
    movableTabs = on;
    for (ZRWidget* c = tabBar.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        auto* b = typedCast<ZRButton>(c);
        if (b == nullptr || b->getGroupID() != kTabGroup || b->getFlag(wflag::kDying)) continue;
        b->buttonFlags = on ? uint16_t(b->buttonFlags | ZRButton::kNoGroupSlide)
                            : uint16_t(b->buttonFlags & ~ZRButton::kNoGroupSlide);
    }
    // A drag in progress cannot outlive the setting, so it ends without being committed.
    if (!on && drag.tab) endTabDrag(false);
}

// In Shrink mode the bar is held at EqualAvailable, so the caller's choice is stored and applied
// when the mode is left. getTabDistribution reads from the same place, so a caller gets back what
// it set.
void ZRTabContainer::setTabDistribution(LayoutDistribution d) {
    if (overflowMode == TabOverflowMode::Shrink)
        savedDistribution = d;
    else
        tabBar.setMainAxisDistribution(d);
}

LayoutDistribution ZRTabContainer::getTabDistribution() const {
    return overflowMode == TabOverflowMode::Shrink ? savedDistribution : tabBar.getMainAxisDistribution();
}

void ZRTabContainer::setTabOverflowMode(TabOverflowMode mode) {
    if (mode == overflowMode || int(mode) > 2) return;
    // Must come before overflowMode changes and before the switch. It gives the bar its own
    // distribution back, which entering Shrink had replaced.
    if (overflowMode == TabOverflowMode::Shrink) tabBar.setMainAxisDistribution(savedDistribution);
    overflowMode = mode;
    switch (mode) {
    case TabOverflowMode::Shrink:
        tabBar.setPaintOverflowFadeout(true);
        overflowButton.setVisibility(Visibility::Gone);
        // Saved before it is overwritten on the next line; the other order would save
        // EqualAvailable and lose the caller's choice.
        savedDistribution = tabBar.getMainAxisDistribution();
        tabBar.setMainAxisDistribution(LayoutDistribution::EqualAvailable);
        break;
    case TabOverflowMode::Dropdown: tabBar.setPaintOverflowFadeout(false); break;
    default:
        tabBar.setPaintOverflowFadeout(true);
        overflowButton.setVisibility(Visibility::Gone);
        break;
    }
    invalidateTabWidths();
    invalidateLayout(3);
}

void ZRTabContainer::setMinTabWidth(int w) {
    if (w == minTabWidth) return;
    minTabWidth = w;
    // The minimum matters in Shrink mode only. In other modes the value is kept, and the switch to
    // Shrink invalidates the widths.
    if (overflowMode != TabOverflowMode::Shrink) return;
    invalidateTabWidths();
    invalidateLayout(3);
}

void ZRTabContainer::setMaxTabWidth(int w) {
    if (w == maxTabWidth) return;
    maxTabWidth = w;
    invalidateTabWidths();
    invalidateLayout(3);
}

// Tabs measure themselves against the container's limits, so each ZRTabButton needs its own layout
// invalidated when a limit changes. Other button types in the bar are passed over.
void ZRTabContainer::invalidateTabWidths() {
    for (ZRWidget* c = tabBar.getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (typedCast<ZRTabButton>(c) != nullptr) c->invalidateLayout(3);
}

void ZRTabContainer::setTabsClosable(bool on) {
    if (on == tabsClosable) return;
    tabsClosable = on;
    // Stops at the first index without a live tab. Tabs created later get their close button from
    // createTabButton.
    for (int i = 0; ZRButton* b = getTabButtonAtIndex(i); ++i) {
        if (on)
            addCloseButtonToTab(b);
        else
            removeCloseButtonFromTab(b);
    }
}

void ZRTabContainer::addCloseButtonToTab(ZRButton* button) {
    // A tab that already has a close button is left alone, so repeated calls do not add a second
    // one.
    if (button == nullptr || button->getContentRoot()->findWidget<ZRButton>(kTabClose) != nullptr) return;
    auto* close = new ZRButton();
    close->setID(kTabClose);
    close->addCSSClass(kTabClose);
    button->getContentRoot()->addChildRelative(close, WidgetZRel::Before, nullptr);
}

void ZRTabContainer::removeCloseButtonFromTab(ZRButton* button) {
    if (button == nullptr) return;
    ZRWidget* root = button->getContentRoot();
    ZRButton* close = root->findWidget<ZRButton>(kTabClose);
    if (close == nullptr) return;
    // Unlinked through its actual parent, which need not be the content root itself, and then
    // deleted, since removing a child does not free it here.
    close->getParent()->removeChild(close);
    delete close;
}

} // namespace zr
