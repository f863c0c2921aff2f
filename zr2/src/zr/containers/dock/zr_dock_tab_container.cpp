/*
 * Holds docked windows as pages of a tab group and dissolves the group when it is no longer
 * needed. addDockWindow brings a window in; onPageRemoved reacts to one leaving, and below two
 * pages it moves the remaining page into the parent at the group's place. The emptied group is
 * queued for deletion, since the removal that led there is still running inside it.
 */
#include "zr/containers/dock/zr_dock_tab_container.h"

#include "zr/containers/dock/zr_dock_window.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation_manager.h"

namespace zr {

namespace {

int toPx(const ZRWidget& w, int dip) { return w.dimConv().dipToPx(qk::Vec2T<int>{dip, 0}).x; }

} // namespace

ZRDockTabContainer::ZRDockTabContainer() {
    setTabAlignment(Align::Bottom);
    ZRTabButtonLayout* bar = getTabButtonLayout();
    bar->setMainAxisAlign(MainAxisAlign::Start);
    bar->setMainAxisDistribution(LayoutDistribution::Preferred);
    bar->setGravity(Gravity::LeftRight);
}

void ZRDockTabContainer::addDockWindow(ZRDockWindow* window) {
    if (window == nullptr) return;
    // Has to come before the insertion, as the rect is stored only while the window is a direct
    // child of the root.
    window->checkStoreRestoreRect();
    {
        AnimationBlocker blocker(true);
        getContentRoot()->addContentChildRelative(window, WidgetZRel::Before, nullptr, InvokeInfo::Normal);
    }
    setTabTitle(window, window->getText());
    window->setDockedState(true);
    setCurrentPage(window, false);
}

ZRDockTabContainer* ZRDockTabContainer::getFromWindow(const ZRDockWindow* window) {
    return typedCast<ZRDockTabContainer>(getTabContainerFromPageWidget(window));
}

ZRButton* ZRDockTabContainer::createTabButton(ZRWidget*) {
    auto* button = new ZRDockTabButton();
    button->setGroupID(makeZRID("tab"));
    button->setTextDirection(getTextDirection());
    if (getMovableTabs()) button->buttonFlags |= ZRButton::kNoGroupSlide;
    return button;
}

PreferredSize ZRDockTabContainer::onCalculatePreferredSize(SizeConstraints constraints) {
    // The minimum, preferred and maximum sizes from the base are all replaced, so the pages do not
    // influence how the group is split.
    PreferredSize size = ZRTabContainer::onCalculatePreferredSize(constraints);
    size.minWidth = size.minHeight = toPx(*this, 30);
    size.prefWidth = size.prefHeight = toPx(*this, ZRSystem::getOptions().dockSideDockPreferredSize);
    size.maxWidth = size.maxHeight = 10000;
    return size;
}

void ZRDockTabContainer::removeAndExpandPagesIntoParent() {
    ZRWidget* parent = getParent();
    if (parent == nullptr) return;
    ZRWidget* content = getContentRoot();
    ZRWidget* previous = nullptr;
    while (ZRWidget* child = content->getFirstChild()) {
        content->removeChild(child, InvokeInfo::Internal);
        // The first page takes the group's place, which leaves the group without a parent; any
        // further ones line up behind it. Pages A, B, C become A in the old slot, then B after A
        // and C after B.
        if (getParent() != nullptr)
            parent->replaceChild(child, this, InvokeInfo::Internal);
        else
            parent->addChildRelative(child, WidgetZRel::After, previous, InvokeInfo::Normal);
        previous = child;
    }
}

void ZRDockTabContainer::onPageRemoved(ZRWidget* page) {
    ZRTabContainer::onPageRemoved(page);
    // The parent test also stops calls that arrive once the group has been replaced in its parent.
    if (getNumPages() > 1 || getParent() == nullptr) return;
    removeAndExpandPagesIntoParent();
    if (getNumPages() != 0 || isDying()) return;
    // Called from inside the content root's removal: the group may not be
    // deleted under it, so it dies at the frame's next safe point.
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current()) {
        // Marked as dying at once, so code holding a pointer to the group, such as
        // ZRDockWindow::joinGroup, adds no more pages to it before the deletion.
        setFlag(wflag::kDying, true);
        animations->queueWidgetForDeletion(this);
        return;
    }
    die();
}

} // namespace zr
