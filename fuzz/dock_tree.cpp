// Drives a dock container through random side docks, docks onto other
// windows (floating ones get container windows of their own), tab
// groupings, groups torn out in container windows and docked back, undocks
// and removals of a few windows, and checks the trees after each step: the
// outer layout holds one child, no column stays empty, no collapsing
// wrapper keeps a single child, no tab group has fewer than two pages, the
// content root once and every docked window exactly once in the container
// or in one floating container window, and the widget count returns to
// where it was once the container is gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/zr_widget.h"

namespace {

constexpr int kWindows = 5;

// Visits the tree under node, counting what it meets.
void walk(const zr::ZRWidget* node, const zr::ZRDockContainer& dock, int& roots, int (&seen)[kWindows],
          zr::ZRDockWindow* const (&windows)[kWindows]) {
    for (int i = 0; i < kWindows; ++i)
        if (node == windows[i]) ++seen[i];
    if (node == &dock.contentRoot) ++roots;
    if (auto* group = zr::typedCast<zr::ZRDockTabContainer>(const_cast<zr::ZRWidget*>(node))) {
        if (group->getNumPages() < 2) std::abort();
        for (int i = 0; zr::ZRWidget* page = group->getPageWidgetAtIndex(i); ++i) {
            if (group->getTabButtonFromPageWidget(page) == nullptr) std::abort();
            walk(page, dock, roots, seen, windows);
        }
        return;
    }
    auto* layout = zr::typedCast<zr::ZRDockSubLayout>(const_cast<zr::ZRWidget*>(node));
    if (layout == nullptr || node == &dock.contentRoot) return;
    using AutoDelete = zr::ZRDockSubLayout::AutoDelete;
    const int n = layout->getChildCount();
    if (layout->getAutoDelete() != AutoDelete::Never && n == 0) std::abort();
    if (layout->getAutoDelete() == AutoDelete::One && n == 1) std::abort();
    for (zr::ZRWidget* c = layout->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getParent() != layout) std::abort();
        walk(c, dock, roots, seen, windows);
    }
}

zr::ZRDockContainerWindow* firstHolder(zr::ZRWidget* root) {
    for (zr::ZRWidget* c = root->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (auto* holder = zr::typedCast<zr::ZRDockContainerWindow>(c); holder != nullptr && !holder->isDying())
            return holder;
    return nullptr;
}

void check(zr::ZRWidget* root, const zr::ZRDockContainer& dock, zr::ZRDockWindow* const (&windows)[kWindows]) {
    if (dock.outerLayout.getChildCount() != 1) std::abort();
    int roots = 0;
    int seen[kWindows] = {};
    walk(dock.outerLayout.getFirstChild(), dock, roots, seen, windows);
    if (roots != 1) std::abort();
    for (zr::ZRWidget* c = root->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        auto* holder = zr::typedCast<zr::ZRDockContainerWindow>(c);
        if (holder == nullptr || holder->isDying()) continue;
        for (zr::ZRWidget* pane = holder->getContentLayout().getFirstChild(); pane != nullptr;
             pane = pane->getNextSibling())
            walk(pane, dock, roots, seen, windows);
    }
    for (int i = 0; i < kWindows; ++i) {
        const bool docked = windows[i]->isDocked();
        if (seen[i] != (docked ? 1 : 0)) std::abort();
    }
}

zr::Context* setUp() {
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    if (context == nullptr) std::abort();
    zr::ZRSystem::setCurrentContext(context);
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zr::Context* context = setUp();
    (void)context;
    const int64_t before = zr::ZRWidget::getLiveWidgetCount();
    {
        zr::AnimationBlocker blocker(true);
        auto* root = new zr::ZRWidget();
        root->setRect(0, 0, 1000, 800);
        auto* dock = new zr::ZRDockContainer();
        dock->setRect(0, 0, 700, 600);
        root->addChildRelative(dock, zr::WidgetZRel::Before, nullptr);
        zr::ZRDockWindow* windows[kWindows];
        for (auto& w : windows) {
            w = new zr::ZRDockWindow();
            w->setRect(800, 10, 150, 100);
            root->addChildRelative(w, zr::WidgetZRel::Before, nullptr);
        }
        constexpr zr::DockSlot kSlots[] = {zr::DockSlot::Left, zr::DockSlot::Right, zr::DockSlot::Top,
                                           zr::DockSlot::Bottom, zr::DockSlot::Center};
        for (size_t i = 0; i < size && i < 64; ++i) {
            zr::ZRDockWindow* w = windows[(data[i] >> 3) % kWindows];
            const int op = data[i] & 7;
            zr::ZRDockWindow* other = windows[((data[i] >> 3) + 1 + (i % (kWindows - 1))) % kWindows];
            if (op == 7 && w->isDocked() && other != w) {
                // Groups the other window with this one.
                zr::ZRDockTabContainer* group = zr::ZRDockTabContainer::getFromWindow(w);
                if (group == nullptr) {
                    group = new zr::ZRDockTabContainer();
                    w->getParent()->replaceChild(group, w, zr::InvokeInfo::Internal);
                    group->addDockWindow(w);
                }
                // Taking the other window out may dissolve its own group, and
                // with it this one when they are the same: then w is regrouped.
                zr::WidgetSafePtrT<zr::ZRDockTabContainer> alive(group);
                if (zr::ZRWidget* parent = other->getParent()) parent->removeChild(other);
                other->setDockedState(false);
                if (alive && !alive->isDying()) {
                    alive->addDockWindow(other);
                } else {
                    root->addChildRelative(other, zr::WidgetZRel::Before, nullptr);
                }
            } else if (op == 7) {
                if (zr::ZRDockTabContainer* group = zr::ZRDockTabContainer::getFromWindow(other)) {
                    // A group torn out, as dragging one of its pages does.
                    if (auto* holder = zr::ZRDockContainerWindow::createWindowAndAddChild(group))
                        holder->undock(false, {});
                } else if (zr::ZRDockContainerWindow* holder = firstHolder(root)) {
                    dock->dockWindowToSide(holder, kSlots[(data[i] >> 5) % 4]);
                }
            } else if (op == 6) {
                w->dockTo(other, kSlots[(data[i] >> 5) % 5]);
            } else if (op < 5) {
                dock->dockWindowToSide(w, kSlots[op]);
            } else if (w->isDocked() && (i & 1) != 0) {
                w->undock(false, {});
            } else if (w->isDocked()) {
                w->getParent()->removeChild(w);
                w->setDockedState(false);
                root->addChildRelative(w, zr::WidgetZRel::Before, nullptr);
            }
            if (zr::WidgetAnimationManager* animations = zr::WidgetAnimationManager::current())
                animations->deletePendingWidgets();
            check(root, *dock, windows);
        }
        delete root;
        if (zr::WidgetAnimationManager* animations = zr::WidgetAnimationManager::current())
            animations->deletePendingWidgets();
    }
    if (zr::ZRWidget::getLiveWidgetCount() != before) std::abort();
    return 0;
}
