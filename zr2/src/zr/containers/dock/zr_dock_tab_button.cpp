/*
 * Runs the tab of a docked window, from its close button to pulling the window out of the group
 * with the pointer. While the button holds the capture, onEvent sends moves to tearOff until that
 * succeeds, then to followPointer, and the release goes to dropPage. draggedPage tells these
 * phases apart and reads as null if the window is deleted during the drag. After the drop the
 * button dies, as the floating window has no tab.
 */
#include "zr/containers/dock/zr_dock_tab_container.h"

#include "zr/containers/dock/zr_dock_window.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

int toPx(const ZRWidget& w, int dip) { return w.dimConv().dipToPx(qk::Vec2T<int>{dip, 0}).x; }

} // namespace

ZRDockTabButton::ZRDockTabButton() {
    addCSSClass(makeZRID("dock-tab"));
    closeButton.addCSSClass(makeZRID("dock-tab-close"));
    getContentRoot()->addChildRelative(&closeButton, WidgetZRel::Before, nullptr);
}

ZRDockTabButton::~ZRDockTabButton() {
    // closeButton is a member, not a heap object, so it has to leave the child list before the
    // base classes clean up their children.
    if (ZRWidget* parent = closeButton.getParent()) parent->removeChild(&closeButton, InvokeInfo::Internal);
    draggedPage = nullptr;
}

HitStatus ZRDockTabButton::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    const HitStatus own = ZRButton::getHitStatus(point, touch);
    if (own == HitStatus::None) return own;
    // Children can be hit only over the close button; elsewhere the tab takes the pointer itself,
    // so that a press anywhere else on it can start a drag.
    if (closeButton.getRectInAncestor(this, false).contains(point)) return HitStatus::Hit;
    return HitStatus::HitNoChildren;
}

bool ZRDockTabButton::startAnimationsAdded() {
    auto* bar = typedCast<ZRTabButtonLayout>(getParent());
    if (bar == nullptr) return false;
    const ContextOptions& o = ZRSystem::getOptions();
    bar->animateChildExpand(this, true, o.windowAnimEasingDock, o.windowAnimDurationDock);
    return true;
}

bool ZRDockTabButton::startAnimationsDying() {
    ZRWidget* parent = getParent();
    if (parent == nullptr) return false;
    const ContextOptions& o = ZRSystem::getOptions();
    // In the tab bar the neighbours close up as the tab shrinks. Outside it, as on the root after
    // a drag, there is no slot to close, so the tab fades out and is deleted at the end.
    if (auto* bar = typedCast<ZRTabButtonLayout>(parent)) {
        bar->animateChildContract(this, ContractEndAction::Delete, o.windowAnimEasingUndock, o.windowAnimDurationUndock);
        return true;
    }
    AnimationManager::current().startAnimation(new WidgetAnimationOpacity(this, 1.0f, 0.001f, true),
                                               qk::Easing::SmoothStep, 0.3);
    return true;
}

void ZRDockTabButton::followPointer(const WidgetEvent& event) {
    const qk::Vec2T<int> press = ZRWidget::getMouseDownWidgetPos();
    // Moves the button by the distance between pointer and press point. Pressed 10 px into a
    // button at x 200, with the pointer now at 25, it goes to 25 + 200 - 10 = 215.
    qk::RectT<int> r = getRect();
    r.x = event.targetX + r.x - press.x;
    r.y = event.targetY + r.y - press.y;
    setRect(r);
    if (ZRWidget* page = draggedPage.get()) {
        qk::RectT<int> p = page->getRect();
        p.x = r.x + dragOffset.x;
        p.y = r.y + dragOffset.y;
        page->setRect(p);
    }
}

// False means that nothing was changed and the event goes on to ZRButton. True means the page has
// left the group, even if this button did not survive that.
bool ZRDockTabButton::tearOff(const WidgetEvent& event) {
    ZRTabContainer* tabs = ZRTabContainer::getTabContainerFromTabButton(this);
    auto* group = typedCast<ZRDockTabContainer>(tabs);
    if (group == nullptr) return false;
    auto* page = typedCast<ZRDockWindow>(group->getPageWidgetFromTabButton(this));
    if (page == nullptr) return false;
    const ContextOptions& o = ZRSystem::getOptions();
    const int threshold = toPx(*this, event.touch ? o.undockTouchThreshold : o.undockMouseThreshold);
    // Compares squares, and uses the farthest distance since the press, so moving back towards the
    // start does not undo the pull. A threshold of 8 px is reached at 64.
    if (ZRWidget::getMouseMaxMovedDistanceSq() < threshold * threshold) return false;
    // Both rects are taken in root coordinates while the widgets are still in the group;
    // afterwards these positions are lost.
    const qk::RectT<int> pageRect = page->getRectInRoot();
    const qk::RectT<int> ownRect = getRectInRoot();
    setValue(0);
    // A stand-in keeps the slot and closes it as it dies.
    auto* standIn = new ZRDockTabButton();
    const PreferredSize pref = getPreferredSize(SizeConstraints());
    LayoutParams params;
    params.setWidth(dimConv().pxToDip(qk::Vec2T<int>{pref.prefWidth, 0}).x);
    params.setHeight(dimConv().pxToDip(qk::Vec2T<int>{0, pref.prefHeight}).y);
    standIn->setLayoutParams(params);
    group->replaceTabButton(standIn, this);
    standIn->setVisibility(Visibility::Invisible);
    standIn->setIgnoreInput(true);
    // Fetched now, because the group may be out of the tree once its page is gone. The removal can
    // leave it with fewer than two pages and dissolve it, hence also the two safe pointers.
    ZRWidget* root = group->getParentRoot();
    WidgetSafePtr self(this);
    WidgetSafePtr standInAlive(standIn);
    group->getContentRoot()->removeChild(page);
    if (standInAlive && !standInAlive->isDying()) standInAlive->die();
    if (!self || root == nullptr) return true;
    {
        AnimationBlocker blocker(true);
        if (getParent() != nullptr) getParent()->removeChild(this, InvokeInfo::Internal);
        root->addChildRelative(this, WidgetZRel::Before, nullptr);
        page->setDockedState(false);
        root->addChildRelative(page, WidgetZRel::Before, nullptr);
        page->setRect(root->convertFromRoot(pageRect));
        setRect(root->convertFromRoot(ownRect));
    }
    // Taken after both rects are set; followPointer keeps the window at this distance from the
    // tab.
    dragOffset = {page->getRect().x - getRect().x, page->getRect().y - getRect().y};
    ZRWidget::setCapturedWidget(this, MouseButton::Left, event.touch);
    // Set last, as this is what makes onEvent follow the pointer instead of trying to tear off
    // again.
    draggedPage = page;
    return true;
}

void ZRDockTabButton::dropPage() {
    ZRWidget* page = draggedPage.get();
    // Cleared first, so events arriving during the calls below no longer count as part of a drag.
    draggedPage = nullptr;
    if (page != nullptr) {
        AnimationBlocker blocker(true);
        ZRWidget* root = page->getParentRoot();
        if (root != nullptr) {
            const qk::RectT<int> pad = root->getPaddingRect();
            const int margin = toPx(*this, 20);
            qk::RectT<int> r = page->getRectInRoot();
            // Keeps the top left corner at least the margin inside the far edges. With padding
            // from 0 to 800 and a margin of 20, an x of 900 becomes 780 and -50 becomes 0. The max
            // keeps the range valid in a root smaller than the margin.
            r.x = std::clamp(r.x, pad.x, pad.x + std::max(pad.w - margin, 0));
            r.y = std::clamp(r.y, pad.y, pad.y + std::max(pad.h - margin, 0));
            if (ZRWidget* parent = page->getParent()) parent->removeChild(page, InvokeInfo::Internal);
            page->setRect(r);
            if (auto* window = typedCast<ZRDockWindow>(page)) window->setDockedState(false);
            root->addChildRelative(page, WidgetZRel::Before, nullptr);
        }
    }
    die();
}

bool ZRDockTabButton::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Click && event.target == &closeButton) {
        ZRTabContainer* tabs = ZRTabContainer::getTabContainerFromTabButton(this);
        ZRWidget* page = tabs != nullptr ? tabs->getPageWidgetFromTabButton(this) : nullptr;
        // The window dies, not the tab. The click counts as handled even when there is no page.
        if (typedCast<ZRDockWindow>(page) != nullptr) page->die();
        return true;
    }
    const bool captured = ZRWidget::getCapturedWidget() == this;
    if (event.type == EventType::MouseMove && captured && draggedPage) {
        followPointer(event);
        return true;
    }
    if (event.type == EventType::MouseMove && captured && !draggedPage && tearOff(event)) return true;
    // Does not ask for the capture, so a drag also ends when something else has taken it.
    if (event.type == EventType::MouseUp && draggedPage) {
        dropPage();
        return true;
    }
    return ZRButton::onEvent(event);
}

} // namespace zr
