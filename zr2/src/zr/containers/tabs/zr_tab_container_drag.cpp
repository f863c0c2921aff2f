/*
 * Carries a tab drag from mouse press to drop. A press records the tab and its index, and a move
 * past the threshold swaps the tab for a placeholder in the bar and makes it a direct child of the
 * container, where a render transform moves it. Further moves recompute the target slot and, with
 * detachable tabs, hide the tab and show an overlay window once the mouse is far enough from the
 * bar. endTabDrag then reinserts the tab, moves its page, or offers the page to onTabDetach. The
 * steps share the drag record, which finishDrag resets.
 */
#include "zr/containers/tabs/zr_tab_container.h"

#include "zr/containers/tabs/drag_paint_proxy.h"
#include "zr/containers/window_kind.h"
#include "zr/containers/zr_window.h"
#include "zr/input/mouse_state.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <cstdlib>

namespace zr {

namespace {

constexpr double kTweenSeconds = 0.18;

bool primaryDown() {
    MouseState* mouse = ZRSystem::getMouseState();
    // Without a mouse state the button counts as up, so no move is taken for a drag.
    return mouse != nullptr && mouse->buttonDown[1];
}

int toPx(const ZRWidget& w, int dip) { return w.dimConv().dipToPx(qk::Vec2T<int>{dip, 0}).x; }

RenderTransform translation(qk::Vec2T<int> offset) {
    RenderTransform t;
    t.setTranslation({float(offset.x), float(offset.y)});
    return t;
}

} // namespace

bool ZRTabContainer::handleTabDragEvent(const WidgetEvent& event) {
    if (!movableTabs) return false;
    const bool onTab = isTabOfBar(event.target);
    // Once a drag has begun, the tab is no longer a child of the bar and isTabOfBar fails for it,
    // so the dragged tab is matched by pointer.
    const bool onDragged = drag.tab && event.target == drag.tab.get();
    switch (event.type) {
    case EventType::MouseDown:
        if (event.button == MouseButton::Left && onTab && typedCast<ZRButton>(event.target) != nullptr) {
            resetDragState();
            drag.tab = event.target;
            drag.sourceIndex = drag.targetIndex = getTabIndexOfButton(static_cast<ZRButton*>(event.target));
            drag.pressPos = ZRWidget::getMouseDownRootPos();
            drag.suppressNextClick = false;
        }
        // Returning false lets onEvent go on to handleTabEvent, which selects the pressed tab.
        return false;
    case EventType::MouseMove:
        if ((onTab || onDragged) && drag.tab && primaryDown()) {
            updateTabDrag();
            return true;
        }
        return false;
    case EventType::MouseUp:
        if ((onTab || onDragged) && drag.tab) {
            // Read before endTabDrag, which resets the flag. A press and release without a drag
            // returns false and is left to the other handlers.
            const bool active = drag.active;
            endTabDrag(active);
            return active;
        }
        return false;
    default: return false;
    }
}

// suppressNextClick is left as it is, because it has to outlive the drag until the click that
// follows the release arrives.
void ZRTabContainer::resetDragState() {
    drag.tab = nullptr;
    drag.placeholder = nullptr;
    drag.sourceIndex = drag.targetIndex = -1;
    drag.savedOpacity = 1.0f;
    drag.active = false;
    drag.outside = false;
}

void ZRTabContainer::beginTabDrag() {
    auto* tab = typedCast<ZRButton>(drag.tab.get());
    if (tab == nullptr) return;
    // Taken while the tab is still in the bar, and converted to container coordinates because the
    // container becomes its parent below.
    const qk::RectT<int> rectInContainer = tabBar.convertToAncestor(tab->getRect(), this);
    const PreferredSize pref = tab->getPreferredSize(SizeConstraints());
    auto* placeholder = new ZRWidget();
    const qk::DimensionConverter conv = tab->dimConv();
    LayoutParams params;
    // Equal minimum, preferred and maximum sizes make the placeholder ask for exactly the room the
    // tab had.
    params.minWidth = params.prefWidth = params.maxWidth = conv.pxToDip(qk::Vec2T<int>{pref.prefWidth, 0}).x;
    params.minHeight = params.prefHeight = params.maxHeight = conv.pxToDip(qk::Vec2T<int>{0, pref.prefHeight}).y;
    placeholder->setLayoutParams(params);
    drag.placeholder = placeholder;
    tabBar.replaceChild(placeholder, tab, InvokeInfo::Internal);
    if (movableTabsAnimation) {
        // The bar is laid out first so that the placeholder has its full size to contract from.
        // The animation deletes it at the end, which is why dropPlaceholder does nothing in this
        // mode.
        tabBar.validateLayout();
        tabBar.animateChildContract(placeholder, ContractEndAction::Delete, qk::Easing::Default, kTweenSeconds);
    }
    tab->setRect(rectInContainer);
    // The qualified call goes straight to the ZRWidget version and makes the tab a direct child of
    // the container.
    ZRWidget::addChildRelative(tab, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    drag.active = true;
    // Saved before the tab is dimmed, so that endTabDrag can put the old value back.
    drag.savedOpacity = tab->getOpacity();
    tab->setOpacity(0.5f);
    tab->setRenderTransform(RenderTransform());
}

// Counts the tabs whose centre is at or before pos, leaving out the placeholder. With other tabs
// centred at 50, 150 and 250, pos 160 gives 2 and pos 300 gives 3. As the dragged tab is not
// counted, the result is also its index after the drop.
int ZRTabContainer::computeDragInsertIndex(int pos) const {
    const bool x = tabBar.getAxis() == LayoutAxis::X;
    int count = 0;
    for (ZRWidget* c = tabBar.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c == drag.placeholder.get() || !ZRTabButtonLayout::isTabButton(c)) continue;
        const qk::RectT<int>& r = c->getRect();
        const int centre = x ? r.x + r.w / 2 : r.y + r.h / 2;
        if (centre > pos) return count;
        ++count;
    }
    return count;
}

// Takes a root position instead of one along the bar, and has no placeholder to leave out.
int ZRTabContainer::computeExternalDragInsertIndex(qk::Vec2T<int> rootPos) const {
    const qk::Vec2T<int> p = tabBar.convertFromRoot(rootPos);
    const bool x = tabBar.getAxis() == LayoutAxis::X;
    int count = 0;
    for (ZRWidget* c = tabBar.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (!ZRTabButtonLayout::isTabButton(c)) continue;
        const qk::RectT<int>& r = c->getRect();
        if ((x ? r.x + r.w / 2 : r.y + r.h / 2) > (x ? p.x : p.y)) return count;
        ++count;
    }
    return count;
}

void ZRTabContainer::setExternalDragInsertIndex(int index) {
    // Keeps repeated calls with the same slot from repainting the bar.
    if (index == externalDragInsertIndex) return;
    externalDragInsertIndex = index;
    tabBar.invalidate();
}

void ZRTabContainer::updateTabDrag() {
    auto* tab = typedCast<ZRButton>(drag.tab.get());
    if (tab == nullptr) return;
    const qk::Vec2T<int> mouse = ZRWidget::getMouseMoveRootPos();
    const qk::Vec2T<int> d{mouse.x - drag.pressPos.x, mouse.y - drag.pressPos.y};
    if (!drag.active) {
        const int threshold = toPx(tabBar, ZRSystem::getOptions().mouseDragThreshold);
        // Reaching the threshold on either axis is enough. With a threshold of 4 pixels, a move of
        // (3, -4) starts the drag and (3, 3) does not.
        if (std::abs(d.x) < threshold && std::abs(d.y) < threshold) return;
        beginTabDrag();
        // beginTabDrag can return without starting.
        if (!drag.active) return;
    }
    const bool horizontal = tabBar.getAxis() == LayoutAxis::X;
    // Inside the bar the tab slides along the bar's axis alone. drag.outside still holds the
    // answer of the previous move here, as dragDetach runs further down.
    qk::Vec2T<int> offset = drag.outside ? d : horizontal ? qk::Vec2T<int>{d.x, 0} : qk::Vec2T<int>{0, d.y};
    tab->setRenderTransform(translation(drag.outside ? qk::Vec2T<int>{} : offset));
    const qk::RectT<int>& r = tab->getRect();
    // getRect gives the rectangle set when the drag began, so the offset is added by hand. A tab
    // at x 100 with width 80 and offset 30 has its centre at 170.
    const qk::Vec2T<int> centre{r.x + r.w / 2 + offset.x, r.y + r.h / 2 + offset.y};
    const qk::Vec2T<int> inBar = tabBar.convertFromAncestor(centre, this);
    const int slot = computeDragInsertIndex(horizontal ? inBar.x : inBar.y);
    if (slot != drag.targetIndex) {
        drag.targetIndex = slot;
        tabBar.invalidate();
    }
    if (detachableTabs) dragDetach(d);
    onTabDragUpdated(mouse);
}

// Relies on updateTabDrag having checked that drag.tab is a button.
void ZRTabContainer::dragDetach(qk::Vec2T<int> d) {
    auto* tab = typedCast<ZRButton>(drag.tab.get());
    const bool horizontal = tabBar.getAxis() == LayoutAxis::X;
    const qk::Vec2T<int> m = tabBar.convertFromRoot(ZRWidget::getMouseMoveRootPos());
    const int across = horizontal ? m.y : m.x;
    const int h = horizontal ? tabBar.getRect().h : tabBar.getRect().w;
    // Zero while the mouse is level with the bar, otherwise the gap to its nearer edge. For a bar
    // 30 high, y = 50 gives 20 and stays inside, while y = 60 or y = -30 gives 30 and counts as
    // outside.
    const int distance = across < 0 ? -across : across > h ? across - h : 0;
    // The minimum of 1 keeps a bar of zero thickness from counting a distance of 0 as outside.
    const bool outside = distance >= std::max(h, 1);
    if (outside != drag.outside) {
        drag.outside = outside;
        if (!outside) {
            tab->setVisibility(Visibility::Visible);
            tab->setOpacity(0.5f);
        } else {
            // Animations are stopped before the tab is hidden, so none goes on changing it while
            // the overlay stands in for it.
            if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
                animations->abortAnimations(tab);
            tab->setVisibility(Visibility::Invisible);
        }
        tabBar.invalidate();
    }
    if (!outside)
        destroyDragOverlay();
    else
        placeDragOverlay(tab, d);
}

// The tab's rectangle moved by d, in the platform coordinates of the
// container's viewport when the overlay gets a platform window of its own.
void ZRTabContainer::placeDragOverlay(ZRButton* tab, qk::Vec2T<int> d) {
    ViewportMgr* viewports = ViewportMgr::current();
    Viewport* viewport = viewports != nullptr ? viewports->getContainingViewport(this) : nullptr;
    if (tab == nullptr || viewport == nullptr || viewport->root == nullptr) return;
    const qk::RectT<int> r = tab->getRectInRoot();
    qk::Vec2T<int> pos{r.x + d.x, r.y + d.y}, size{r.w, r.h};
    // An overlay inside the application stays in root pixels.
    const bool platform = viewports->canCreatePlatformWindows();
    const int rootWidth = viewport->root->getRect().w, platformWidth = viewport->size.x;
    // Scales root pixels to platform units. A root 2000 wide in a viewport 1000 wide gives a ratio
    // of 2, so x = 300 becomes 150. The checks for at least 1 also rule out a division by zero.
    if (platform && rootWidth >= 1 && platformWidth >= 1 && rootWidth != platformWidth) {
        const double ratio = double(rootWidth) / platformWidth;
        pos = {int(pos.x / ratio), int(pos.y / ratio)};
        size = {int(size.x / ratio), int(size.y / ratio)};
    }
    // The viewport position is added after the scaling because it is already in platform units.
    if (platform && viewport->pos.x != kViewportUnset) pos = {pos.x + viewport->pos.x, pos.y + viewport->pos.y};
    // The first move outside opens the window; later ones only shift it, so the size is used once.
    if (overlayWindow)
        updateDragOverlay(pos);
    else
        showDragOverlay(tab, pos, size);
}

void ZRTabContainer::showDragOverlay(ZRButton* tab, qk::Vec2T<int> pos, qk::Vec2T<int> size) {
    if (overlayWindow || tab == nullptr) return;
    auto* proxy = new DragPaintProxy(tab);
    const PreferredSize pref = tab->getPreferredSize(SizeConstraints());
    LayoutParams params;
    params.setWidth(tab->dimConv().pxToDip(qk::Vec2T<int>{pref.prefWidth, 0}).x);
    params.setHeight(tab->dimConv().pxToDip(qk::Vec2T<int>{0, pref.prefHeight}).y);
    proxy->setLayoutParams(params);
    proxy->setGravity(Gravity::All);
    auto* window = new ZRWindow();
    // Stored before the window opens, so the check at the top already holds during openAsWindow.
    overlayWindow = window;
    WindowOpenConfig config;
    config.kind = WindowKind::Overlay;
    config.flags = window_flag::kAllowResize;
    config.platformMode = 1;
    config.size = size;
    config.position = pos;
    config.useSize = config.usePosition = true;
    config.parent = getParentRoot();
    config.content = proxy;
    window->openAsWindow(config);
}

void ZRTabContainer::updateDragOverlay(qk::Vec2T<int> pos) {
    auto* window = typedCast<ZRWindow>(overlayWindow.get());
    if (window == nullptr) return;
    // A window with its own viewport is placed in platform coordinates; otherwise its rectangle is
    // moved and keeps its size.
    if (window->getOwnedViewport() != nullptr) {
        window->setPlatformWindowPos(pos);
        return;
    }
    const qk::RectT<int>& r = window->getRect();
    window->setRect(pos.x, pos.y, r.w, r.h);
}

void ZRTabContainer::destroyDragOverlay() {
    if (ZRWidget* window = overlayWindow.get(); window != nullptr && !window->isDying()) window->die();
    // Cleared at once, so a tab that leaves the bar again gets a new window even if the old one is
    // still dying.
    overlayWindow = nullptr;
}

void ZRTabContainer::scrollAtBarEnds() {
    const bool horizontal = tabBar.getAxis() == LayoutAxis::X;
    const qk::Vec2T<int> m = tabBar.convertFromRoot(ZRWidget::getMouseMoveRootPos());
    const qk::Vec2T<int> shift = tabBar.getChildTranslation();
    // Adding the child translation puts the mouse in the same frame as the padding rectangle,
    // whatever the scroll position.
    const int p = horizontal ? m.x + shift.x : m.y + shift.y;
    const qk::RectT<int> pad = tabBar.getPaddingRect();
    const int a = horizontal ? pad.x : pad.y;
    const int b = a + (horizontal ? pad.w : pad.h);
    const int e = toPx(tabBar, 24), v = toPx(tabBar, 8);
    int step = 0;
    // With a bar from 0 to 300 and an edge zone of 24, p = 10 steps back, p = 290 steps forward
    // and p = 150 does nothing. In a bar so short that the zones overlap, the leading end wins.
    if (a <= p && p < a + e) step = -v;
    else if (b - e < p && p <= b) step = v;
    if (step == 0) return;
    const int before = tabBar.getOverflowScroll();
    setBarScroll(before + step);
    // Another pass is requested only if the scroll moved. This keeps the bar scrolling under a
    // still mouse and stops at the end of the range.
    if (tabBar.getOverflowScroll() != before) invalidate();
}

void ZRTabContainer::dropPlaceholder() {
    if (movableTabsAnimation) return;
    if (ZRWidget* placeholder = drag.placeholder.get()) {
        if (placeholder->getParent() != nullptr) placeholder->getParent()->removeChild(placeholder, InvokeInfo::Internal);
        delete placeholder;
    }
}

void ZRTabContainer::finishDrag() {
    destroyDragOverlay();
    // Runs before the reset, so the hook can still read the drag record.
    onTabDragEnded();
    resetDragState();
}

bool ZRTabContainer::commitDetach() {
    ZRWidget* page = getPageWidgetAtIndex(drag.sourceIndex);
    // When the hook declines, false sends endTabDrag on to put the tab back into the bar.
    if (page == nullptr || !onTabDetach(page, ZRWidget::getMouseMoveRootPos())) return false;
    // The hook may already have moved the page to another parent, so it is removed only if it is
    // still here.
    if (page->getParent() == &contentRoot) contentRoot.removeChild(page, InvokeInfo::Internal);
    cachedIndexValid = false;
    if (page == currentPage.get()) {
        currentPage = nullptr;
        // Picks the page that moved up into the gap, or the last one. Detaching index 3 of 4
        // leaves n = 3 and selects 2; detaching index 1 selects the new page 1.
        if (const int n = getNumPages(); n > 0) setCurrentPage(std::min(std::max(drag.sourceIndex, 0), n - 1), true);
    }
    // endTabDrag has already taken the tab off the container, so it has no parent at this point.
    delete drag.tab.get();
    dropPlaceholder();
    drag.suppressNextClick = true;
    finishDrag();
    return true;
}

void ZRTabContainer::reinsertDraggedTab(ZRButton* tab, int slot) {
    // The slot was counted without the placeholder, so the search skips it too. A null result
    // means there is no tab to insert in front of.
    ZRButton* before = slot >= 0 ? findNthTabButtonSkipping(slot, drag.placeholder.get()) : nullptr;
    if (before != nullptr) {
        tabBar.addChildRelative(tab, WidgetZRel::Before, before, InvokeInfo::Internal);
        if (movableTabsAnimation) tabBar.animateChildExpand(tab, true, qk::Easing::Default, kTweenSeconds);
    } else {
        tabBar.addChildRelative(tab, WidgetZRel::Before, nullptr, InvokeInfo::Normal);
    }
    dropPlaceholder();
}

void ZRTabContainer::endTabDrag(bool commit) {
    auto* tab = typedCast<ZRButton>(drag.tab.get());
    if (tab != nullptr) {
        tab->setOpacity(drag.savedOpacity);
        tab->setVisibility(Visibility::Visible);
    }
    if (tab != nullptr && drag.active) {
        tab->setRenderTransform(RenderTransform());
        if (tab->getParent() == this) ZRWidget::removeChild(tab, InvokeInfo::Internal);
        // After a detach the tab is deleted and the drag is finished, so nothing below may run.
        if (commit && drag.outside && detachableTabs && commitDetach()) return;
        // The source index also works as a slot. In A B C D with B dragged, the others are A C D,
        // and slot 1 puts B before C again.
        const int slot = commit ? drag.targetIndex : drag.sourceIndex;
        const int source = drag.sourceIndex;
        reinsertDraggedTab(tab, slot);
        if (commit && slot != source) {
            // The tab is already in its new place, so only the page has to follow.
            movePageOnly(source, slot);
            drag.suppressNextClick = true;
            // The drag is closed before onTabsReordered, so that hook sees no drag in progress.
            finishDrag();
            onTabsReordered();
            return;
        }
    }
    finishDrag();
}

} // namespace zr
