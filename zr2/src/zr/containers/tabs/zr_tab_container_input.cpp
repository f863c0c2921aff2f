/*
 * Covers bar scrolling, the overflow menu and page switching by mouse and keyboard. onEvent offers
 * an event to the drag code, the tabs, the overflow menu and key navigation in turn, and stops at
 * the first that takes it. A chosen page goes through setValue, and its tab is then scrolled into
 * view. Scrolling that takes time is kept in tween and pendingRevealTab; onProcess advances both,
 * and they call invalidate while work is left.
 */
#include "zr/containers/tabs/zr_tab_container.h"

#include "zr/containers/tabs/tab_item_reference.h"
#include "zr/animation/scroller.h"
#include "zr/animation/widget_scrolling.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/input/mouse_state.h"
#include "zr/model/menu_item.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

constexpr ZRID kTabGroup = makeZRID("tab");
constexpr ZRID kTabClose = makeZRID("tab-close");
// Bar scroll tweens and reorder slot tweens take this long.
constexpr double kTweenSeconds = 0.18;

constexpr Key kShoulderL = Key(101);
constexpr Key kShoulderR = Key(102);

} // namespace

// Only direct children of the bar count, so a widget nested in a tab, such as its close button,
// does not pass.
bool ZRTabContainer::isTabOfBar(const ZRWidget* widget) const {
    return widget != nullptr && widget->getParent() == &tabBar && widget->getGroupID() == kTabGroup;
}

// ---- Bar scrolling ------------------------------------------------------------------------

void ZRTabContainer::setBarScroll(int position) { tabBar.setOverflowScroll(position, true); }

void ZRTabContainer::stopTween() { tween.active = false; }

// Finds the smallest scroll that shows the tab. With a view of 300 and a scroll of 100, a tab at
// 50 to 130 gives 50, one at 380 to 460 gives 160, and one at 200 to 280 leaves 100.
int ZRTabContainer::computeScrollToReveal(ZRWidget* tab) {
    const bool x = tabBar.getAxis() == LayoutAxis::X;
    const int current = tabBar.getOverflowScroll();
    const qk::RectT<int>& r = tab->getRect();
    const int pos = x ? r.x : r.y;
    const int end = pos + (x ? r.w : r.h);
    const qk::RectT<int> p = tabBar.getPaddingRect();
    const int view = x ? p.w : p.h;
    if (pos < current) return pos;
    if (current + view < end) return end - view;
    return current;
}

void ZRTabContainer::scrollTabIntoView(int index) {
    ZRButton* tab = getTabButtonAtIndex(index);
    if (tab == nullptr) return;
    // The tab's rectangle is read next, so the layout has to be current.
    tabBar.validateLayout();
    const int target = computeScrollToReveal(tab);
    // The size of an animating tab is still changing, so this target is provisional.
    // revealPendingTab repeats the work until the animation ends, and the tween is stopped so that
    // it does not compete.
    if (tabBar.isChildAnimating(tab)) {
        pendingRevealTab = tab;
        stopTween();
        setBarScroll(target);
        return;
    }
    const int current = tabBar.getOverflowScroll();
    if (target == current) return;
    if (scrollAnimated) {
        tween.active = true;
        // Starts from where the bar stands now, so a new target during a running tween causes no
        // jump.
        tween.from = current;
        tween.to = target;
        tween.start = ZRSystem::getRenderTime();
        tween.end = tween.start + kTweenSeconds;
        invalidate();
        return;
    }
    setBarScroll(target);
    stopTween();
}

void ZRTabContainer::resetScrollToCurrentTab() {
    if (Scroller* scroller = getScroller(&tabBar)) scroller->stop();
    // The work waits for onProcess, which lays out the bar before it measures.
    resetScrollPending = true;
    invalidate();
}

void ZRTabContainer::setScrollTabIntoViewAnimated(bool on) {
    scrollAnimated = on;
    // Switching animation off during a tween jumps to its end instead of leaving the bar halfway.
    if (!on && tween.active) {
        setBarScroll(tween.to);
        stopTween();
    }
}

void ZRTabContainer::advanceTween() {
    if (!tween.active) return;
    const double span = tween.end - tween.start;
    // A span of zero counts as finished, which avoids dividing by it.
    double t = span > 0 ? (ZRSystem::getRenderTime() - tween.start) / span : 1.0;
    t = std::clamp(t, 0.0, 1.0);
    // Starts fast and slows down. Going from 0 to 200, t = 0.5 gives 0.75 and a scroll of 150; t =
    // 1 lands exactly on tween.to.
    const double eased = 1.0 - (1.0 - t) * (1.0 - t);
    setBarScroll(tween.from + int((tween.to - tween.from) * eased));
    if (t >= 1.0)
        stopTween();
    else
        invalidate();
}

void ZRTabContainer::revealPendingTab() {
    ZRWidget* tab = pendingRevealTab.get();
    if (tab == nullptr) return;
    tabBar.validateLayout();
    setBarScroll(computeScrollToReveal(tab));
    // The tab stays pending while it animates, and each pass measures it again.
    if (tabBar.isChildAnimating(tab))
        invalidate();
    else
        pendingRevealTab = nullptr;
}

// ---- Overflow -------------------------------------------------------------------------------

void ZRTabContainer::layoutOverflowMenu() {
    const bool x = tabBar.getAxis() == LayoutAxis::X;
    const bool show = overflowMode == TabOverflowMode::Dropdown && tabBar.getOverflowRange() > 0;
    const PreferredSize pref = overflowButton.getPreferredSize(SizeConstraints());
    const int size = x ? pref.prefWidth : pref.prefHeight;
    const qk::Vec2T<int> wanted = !show ? qk::Vec2T<int>{0, 0} : x ? qk::Vec2T<int>{size, 0} : qk::Vec2T<int>{0, size};
    // Only the change in reserved room is added, so the rest of the padding is kept. A button 30
    // wide adds 30 when it appears and takes 30 away when it goes. With no change, the padding is
    // not touched.
    if (wanted.x != reservedOverflowPadding.x || wanted.y != reservedOverflowPadding.y) {
        qk::EdgeInset pad = tabBar.getPadding();
        pad.right += float(wanted.x - reservedOverflowPadding.x);
        pad.bottom += float(wanted.y - reservedOverflowPadding.y);
        tabBar.setOverridePadding(true);
        tabBar.setPadding(pad);
        reservedOverflowPadding = wanted;
    }
    overflowButton.setVisibility(show ? Visibility::Visible : Visibility::Gone);
    if (!show) return;
    // The bar's rectangle is relative to rootLayout, so both offsets are added to place the
    // button.
    const qk::RectT<int>& root = rootLayout.getRect();
    const qk::RectT<int>& bar = tabBar.getRect();
    if (x)
        overflowButton.setRect(root.x + bar.x + bar.w - size, root.y + bar.y, size, bar.h);
    else
        overflowButton.setRect(root.x + bar.x, root.y + bar.y + bar.h - size, bar.w, size);
}

void ZRTabContainer::rebuildOverflowMenuSource() {
    MenuItemSource& items = overflowButton.getItems();
    items.deleteAllItems();
    int index = 0;
    for (ZRWidget* c = contentRoot.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->isDying()) continue;
        ZRButton* b = contentRoot.getTabButton(c);
        // The item ID is the page index among live pages, which handleOverflowMenuClick reads
        // back. A page without a button still gets an item, so the numbering holds.
        items.addMenuItem(new MenuItem(b != nullptr ? b->getText() : qk::ImmutableString(), ZRID(index), 0));
        ++index;
    }
}

// ---- Process pass ---------------------------------------------------------------------------

void ZRTabContainer::onProcess(const ProcessProps&) {
    if (resetScrollPending) {
        resetScrollPending = false;
        tabBar.validateLayout();
        stopTween();
        if (Scroller* scroller = getScroller(&tabBar)) scroller->stop();
        // Starting from 0 with animation off makes the result depend on the current tab alone, not
        // on the earlier scroll.
        setBarScroll(0);
        const bool saved = scrollAnimated;
        scrollAnimated = false;
        scrollCurrentTabIntoView();
        scrollAnimated = saved;
    }
    // Ends the drag when the button is found to be up, even if no release event reached the
    // handler.
    if (drag.tab) {
        MouseState* mouse = ZRSystem::getMouseState();
        if (mouse == nullptr || !mouse->buttonDown[1]) endTabDrag(drag.active);
    }
    if (drag.active && !drag.outside) scrollAtBarEnds();
    advanceTween();
    revealPendingTab();
    if (overflowMode == TabOverflowMode::Dropdown) layoutOverflowMenu();
}

// ---- Input ----------------------------------------------------------------------------------

void ZRTabContainer::selectAndReveal(int index) {
    setValue(index);
    // An index out of range reveals the last tab, while setValue gets the index unchanged.
    scrollTabIntoView(index < 0 || index >= getNumPages() ? getNumPages() - 1 : index);
}

bool ZRTabContainer::handleTabEvent(const WidgetEvent& event) {
    const bool onTab = isTabOfBar(event.target) || (drag.tab && event.target == drag.tab.get());
    // Swallows the click that follows a drop, once, before it can select or close a tab.
    if (event.type == EventType::Click && onTab && drag.suppressNextClick) {
        drag.suppressNextClick = false;
        return true;
    }
    if ((event.type == EventType::MouseDown || event.type == EventType::Click) && isTabOfBar(event.target)) {
        if (auto* b = typedCast<ZRButton>(event.target)) {
            selectAndReveal(getTabIndexOfButton(b));
            return true;
        }
    }
    if (event.type == EventType::Click && event.target != nullptr && event.target->getID() == kTabClose)
        return handleCloseClick(event);
    return false;
}

bool ZRTabContainer::handleCloseClick(const WidgetEvent& event) {
    // Starts at the parent, because the close widget may be a button itself, and climbs to the
    // nearest button. The page is only reported to onTabClose; nothing is removed here.
    ZRWidget* w = event.target->getParent();
    while (w != nullptr && typedCast<ZRButton>(w) == nullptr) w = w->getParent();
    if (w != nullptr && isTabOfBar(w))
        if (ZRWidget* page = getPageWidgetFromTabButton(static_cast<ZRButton*>(w))) onTabClose(page);
    return true;
}

bool ZRTabContainer::handleOverflowMenuClick(const WidgetEvent& event) {
    auto* menu = typedCast<ZRMenuWindow>(event.target);
    const bool fromMenu = (menu != nullptr && menu->getTarget() == &overflowButton) ||
                          (event.target == &overflowButton && event.getItemIndex().isValid());
    if (!fromMenu) return false;
    const ItemIndex& item = event.getItemIndex();
    // The item ID is preferred, and event.value serves when the event carries no valid item.
    const int index = item.isValid() && item.source != nullptr ? int(item.source->getID(item)) : event.value;
    selectAndReveal(index);
    return true;
}

bool ZRTabContainer::handleKeyNavigation(const WidgetEvent& event) {
    if (!keyboardNavigation || event.type != EventType::KeyDown) return false;
    const ModifierKeys m = event.modifierKeys;
    const bool shift = (m & modifier::kShift) != 0;
    int step = 0;
    if (event.key == Key::Tab) {
        // Physical Ctrl arrives as the command bit on Linux; both switch.
        const bool ctrl = (m & (modifier::kCtrl | modifier::kSuper)) != 0;
        if (!ctrl || (m & modifier::kAlt) != 0) return false;
        step = shift ? -1 : 1;
    } else if (event.key == kShoulderL) {
        step = -1;
    } else if (event.key == kShoulderR) {
        // Shift reverses this key; the other one steps back with or without it.
        step = shift ? -1 : 1;
    } else {
        return false;
    }
    const int n = getNumPages();
    int target = getCurrentPage() + step;
    // The remainder of a negative number is negative in C++, so n is added before the second one.
    // With 4 pages, 3 + 1 wraps to 0 and 0 - 1 wraps to 3.
    if (wrapNavigation && n >= 1) target = ((target % n) + n) % n;
    // Without wrapping, a step past either end returns false and leaves the key unhandled. This
    // also covers a container with no pages.
    if (target < 0 || target >= n) return false;
    setValue(target);
    scrollTabIntoView(target);
    moveFocusToPage(0);
    return true;
}

bool ZRTabContainer::onEvent(const WidgetEvent& event) {
    if (movableTabs && handleTabDragEvent(event)) return true;
    if (handleTabEvent(event)) return true;
    if (event.type == EventType::Click && handleOverflowMenuClick(event)) return true;
    return handleKeyNavigation(event);
}

} // namespace zr
