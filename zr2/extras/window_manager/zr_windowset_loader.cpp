/*
 * Turns a window set into live widgets and animates the change. removeWidgetsFromParents takes the
 * widgets of a set out of the tree and keeps emptied layouts, tab containers and tab buttons as
 * spares. applyWindowSet then clears the dock container, builds the tree the nodes describe with
 * animations blocked, and finally starts the fades, moves, expansions and contractions that the
 * match flags call for. The widget pointer in each node links these steps. Whatever is still in
 * the dock container when applyWindowSet starts dies, so widgets to be kept must have been taken
 * out before.
 */
#include "window_manager/zr_windowset_loader.h"

#include "window_manager/zr_window_manager.h"

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/containers/dock/zr_dock_sub_layout.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/dock/zr_dock_window.h"
#include "zr/containers/tabs/zr_tab_button.h"
#include "zr/containers/tabs/zr_tab_container_content_root.h"
#include "zr/containers/window_settings.h"
#include "zr/containers/zr_window.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

#include <algorithm>
#include <cstdint>

namespace zr {

using Kind = WindowSetNodeKind;
namespace match = windowset_match;

namespace {

constexpr double kFloatingFade = 0.2;
constexpr int kInnerMargin = 10;
constexpr int kInnerMinimum = 40;
constexpr int kFloatingMinimum = 30;

// A missing animation manager counts as blocked, so callers need only this one test.
bool animationsBlocked() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    return manager == nullptr || manager->isBlocked();
}

bool flagged(const WindowSetNode& n, uint8_t bit) { return (n.data().matchFlags & bit) != 0; }

void freezeLayout(ZRWidget* widget, bool freeze) {
    if (auto* box = typedCast<ZRBoxLayout>(widget)) box->freezeUnfreezeLayoutAnimation(freeze);
}

// Shrinks by the margin; a side below the minimum grows back to it around
// the centre.
qk::RectT<int> innerRect(qk::RectT<int> r, const qk::DimensionConverter& dim) {
    const int margin = dim.scaleInt(kInnerMargin);
    const int minimum = dim.scaleInt(kInnerMinimum);
    r = {r.x + margin, r.y + margin, r.w - 2 * margin, r.h - 2 * margin};
    // At scale 1 a width of 100 becomes 80. A width of 50 would become 30, below the minimum of
    // 40, so it is set to 40 and starts at x + 5, which keeps the centre in place.
    if (r.w < minimum) r = {r.x + r.w / 2 - minimum / 2, r.y, minimum, r.h};
    if (r.h < minimum) r = {r.x, r.y + r.h / 2 - minimum / 2, r.w, minimum};
    return r;
}

// One axis of a floating window's target: at least `minimum` long, not
// before the area, moved back so that it ends inside it, then clipped.
// `moved` is where it stood before the clip (held in int), for a window
// that ends up outside.
struct Span {
    int moved, start, length;
};

// With an area from 10 to 810, a window at 900 of length 300 overshoots by 390 and moves to 510,
// keeping its length. A window at 0 of length 1000 is first put at 10, then moved back by 200 to
// -190, and the clip leaves 10 to 810.
Span fitSpan(int64_t start, int64_t length, int64_t minimum, int64_t areaStart, int64_t areaLength) {
    const int64_t areaEnd = areaStart + areaLength;
    length = std::max(length, minimum);
    start = std::max(start, areaStart);
    // This may push the start before the area again when the window is longer than the area; the
    // clip below cuts that part off.
    start -= std::max<int64_t>(0, start + length - areaEnd);
    const int moved = int(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
    const int64_t first = std::max(start, areaStart), end = std::min(start + length, areaEnd);
    // An area without any length ends here. The zero length tells the caller to fall back on the
    // moved position.
    if (end <= first) return {moved, 0, 0};
    return {moved, int(first), int(end - first)};
}

} // namespace

// Spares that no node took over belong to no parent, so they have to die here. The pointers become
// null when a widget is destroyed elsewhere, hence the test.
WindowSetLoader::~WindowSetLoader() {
    auto dieAll = [](auto& spares) {
        for (auto& spare : spares) {
            if (spare.get() != nullptr) spare->die();
        }
    };
    dieAll(spareTabButtons);
    dieAll(spareTabContainers);
    dieAll(spareLayouts);
}

// Hands out the most recently stored spare and removes it from the list, so no widget is given to
// two nodes. Entries whose widget is gone are dropped on the way. Null means that the caller has
// to create one.
template <class T> T* WindowSetLoader::takeSpare(std::vector<WidgetSafePtrT<T>>& spares) {
    while (!spares.empty()) {
        T* spare = spares.back().get();
        spares.pop_back();
        if (spare != nullptr) return spare;
    }
    return nullptr;
}

// A reused layout still has its old settings; the caller sets auto-delete, axis and gravity in
// either case.
ZRDockSubLayout* WindowSetLoader::newDockLayout() {
    if (ZRDockSubLayout* spare = takeSpare(spareLayouts)) return spare;
    return new ZRDockSubLayout();
}

ZRDockTabContainer* WindowSetLoader::newTabContainer() {
    if (ZRDockTabContainer* spare = takeSpare(spareTabContainers)) return spare;
    return new ZRDockTabContainer();
}

// The arguments matter only when a button has to be created. A spare still shows the text of its
// former page, so buildTabs sets the text and the page link again.
ZRButton* WindowSetLoader::newTabButton(ZRDockTabContainer* tabContainer, ZRWidget* window) {
    if (ZRButton* spare = takeSpare(spareTabButtons)) return spare;
    return tabContainer->createTabButton(window);
}

bool WindowSetLoader::isViewportWindow(const ZRWidget* widget) {
    auto* window = typedCast<ZRWindow>(widget);
    ViewportMgr* viewports = ViewportMgr::current();
    return window != nullptr && viewports != nullptr && viewports->hasPlatformWindows() &&
           window->getOwnedViewport() != nullptr;
}

void WindowSetLoader::removeWidgetsFromParents(WindowSet& set) { removeChildrenRecursive(set.rootNode()); }

// The order matters: the dock container must be empty before the new tree goes in, and showOrDie
// needs a widget in the nodes to animate.
void WindowSetLoader::applyWindowSet(WindowSet& set) {
    clearDockContainer();
    createAndAdd(set);
    showOrDie(set);
}

// Takes apart the widgets of the subtree without destroying them. Running child animations are
// stopped first, then the children are detached, and only afterwards are the emptied layouts and
// tab containers put aside for reuse.
void WindowSetLoader::removeChildrenRecursive(const WindowSetNode& node) {
    ZRWidget* widget = node.data().widget.get();
    auto* layout = typedCast<ZRDockSubLayout>(widget);
    auto* tabs = typedCast<ZRDockTabContainer>(widget);
    if (layout != nullptr) {
        layout->abortAllChildAnimations();
        if (auto* content = typedCast<ZRBoxLayout>(layout->getContentRoot())) content->abortAllChildAnimations();
    }
    if (tabs != nullptr) {
        // No page may be current while the pages are being taken out.
        tabs->setCurrentPage(-1, true);
        ZRBoxLayout* buttons = tabs->getTabButtonLayout();
        buttons->abortAllChildAnimations();
        for (ZRWidget* b = buttons->getFirstChild(); b != nullptr;) {
            // Read before the button is removed, since removing it cuts its link to the next one.
            ZRWidget* following = b->getNextSibling();
            if (auto* button = typedCast<ZRDockTabButton>(b)) {
                spareTabButtons.emplace_back(button);
                buttons->removeChild(button);
            }
            b = following;
        }
    }
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        ZRWidget* w = c.data().widget.get();
        // The root, the dock container and windows with a platform viewport of their own stay
        // where they are; the descent still goes on into their nodes.
        if (w != nullptr && w->getParent() != nullptr && w != manager.getRootWidget() &&
            w != manager.getDockContainer() && !isViewportWindow(w))
            w->getParent()->removeChild(w);
        removeChildrenRecursive(c);
    }
    // Restricted to plain layouts because the main layout is a member of the dock container and
    // must never be handed out as a spare or die with them.
    if (layout != nullptr && node.kind() == Kind::Layout) {
        spareLayouts.emplace_back(layout);
        // The node lets go of the layout, as it may soon serve a different node.
        node.data().widget = nullptr;
    }
    if (tabs != nullptr) {
        spareTabContainers.emplace_back(tabs);
        node.data().widget = nullptr;
    }
}

// Kills what is left in the main and the outer layout. The two layouts themselves survive, being
// members of the dock container.
void WindowSetLoader::clearDockContainer() {
    ZRDockContainer* dock = manager.getDockContainer();
    if (dock == nullptr) return;
    ZRDockSubLayout& main = dock->contentRoot;
    while (ZRWidget* child = main.getFirstChild()) {
        main.removeChild(child);
        child->die();
    }
    // The main layout may sit deep inside the outer one, so it is pulled out before the outer
    // children die, or it would go with them.
    ZRWidget* mainParent = main.getParent();
    if (mainParent != nullptr) mainParent->removeChild(&main);
    ZRDockSubLayout& outer = dock->outerLayout;
    while (ZRWidget* child = outer.getFirstChild()) {
        outer.removeChild(child);
        child->die();
    }
    // The main layout goes back only if it had a parent. If it was detached earlier it stays so,
    // and createAndAddRecursive then adds it under the parent its node calls for.
    if (mainParent != nullptr) outer.addChildRelative(&main, WidgetZRel::Before, nullptr);
}

// Finds or creates the window for a top-level node, fills it with the node's children and puts it
// under the root. Returns null when the manager cannot show a window for the id; no placeholder is
// made for floating windows.
ZRWidget* WindowSetLoader::placeFloating(const WindowSetNode& c) {
    WindowSetNodeData& d = c.data();
    ZRWidget* root = manager.getRootWidget();
    ZRWindow* window = nullptr;
    bool fresh = false;
    if (d.kind == Kind::ContainerWindow) {
        window = typedCast<ZRDockContainerWindow>(d.widget.get());
        if (window != nullptr) {
            // The widget already exists, so showOrDie should move it from its present place
            // instead of fading it in as a new one.
            d.matchFlags &= uint8_t(~match::kNew);
        } else {
            auto* container = new ZRDockContainerWindow();
            container->setIsAutoCreated(d.autoDelete != WindowSetNodeData::AutoDelete::Never);
            window = container;
            fresh = true;
        }
    } else {
        window = typedCast<ZRWindow>(d.widget.get());
        if (window != nullptr) {
            d.matchFlags &= uint8_t(~match::kNew);
        } else {
            window = typedCast<ZRWindow>(manager.showWindow(d.regId));
            if (window == nullptr) return nullptr;
            fresh = true;
        }
    }
    d.widget = window;
    window->setGravity(Gravity(5));
    // The window may have been docked in the previous arrangement.
    window->setWindowSetting(window_setting::kDocked, false);
    // Only a newly made window jumps to its target here. An existing one keeps its rectangle,
    // because animateRect later starts from it.
    if (fresh) {
        const qk::RectT<int> target = getFloatingWindowTargetRect(c, window);
        window->setRect(target);
    }
    createAndAddRecursive(window->getContentRoot(), c);
    if (window->getParent() == nullptr && root != nullptr) root->addChildRelative(window, WidgetZRel::Before, nullptr);
    return window;
}

// The blocker covers the whole construction and is released on return, before showOrDie decides
// which changes are animated.
void WindowSetLoader::createAndAdd(WindowSet& set) {
    AnimationBlocker blocked(true);
    ZRDockContainer* dock = manager.getDockContainer();
    for (WindowSetNode c = set.rootNode().first(); c.isValid(); c = c.next()) {
        WindowSetNodeData& d = c.data();
        // A deleted node whose widget is gone has nothing left to fade out. One with a live widget
        // is still placed, so that it can be seen leaving.
        if (flagged(c, match::kDeleted) && d.widget.get() == nullptr) continue;
        if (d.kind == Kind::DockContainer && dock != nullptr) {
            d.widget = dock;
            createAndAddRecursive(&dock->outerLayout, c);
        } else if (d.kind == Kind::ContainerWindow || d.kind == Kind::Window) {
            placeFloating(c);
        }
    }
}

// Builds the pages first and then one button per page in the same order. Leftover buttons are
// deleted beforehand, since a reused container may still hold some.
void WindowSetLoader::buildTabs(ZRDockTabContainer* tabs, const WindowSetNode& node) {
    ZRBoxLayout* buttons = tabs->getTabButtonLayout();
    buttons->deleteAllChildren();
    createAndAddRecursive(tabs->getContentRoot(), node);
    auto& pages = tabs->getContentRootWidget();
    for (ZRWidget* page = pages.getFirstChild(); page != nullptr; page = page->getNextSibling()) {
        page->setRect(pages.getPaddingRect());
        // Pages start hidden; the current one is chosen only after each page has its button.
        page->setVisibility(Visibility::Gone);
        if (auto* dockWindow = typedCast<ZRDockWindow>(page)) dockWindow->setDockedState(true);
        ZRButton* button = newTabButton(tabs, page);
        button->setText(page->getText());
        buttons->addChildRelative(button, WidgetZRel::Before, nullptr);
        pages.setTabButton(page, button);
    }
    if (ZRWidget* last = tabs->getLastPage()) tabs->setCurrentPage(last, true);
}

// Builds the widgets for the children of node in order. Each widget gets its own children before
// it is added to parent, so a finished subtree is attached in one step.
void WindowSetLoader::createAndAddRecursive(ZRWidget* parent, const WindowSetNode& node) {
    ZRDockContainer* dock = manager.getDockContainer();
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        WindowSetNodeData& d = c.data();
        // A deleted node that still has children is not skipped, because those need a widget to
        // live in.
        if (flagged(c, match::kDeleted) && d.widget.get() == nullptr && c.childCount() == 0) continue;
        ZRWidget* widget = nullptr;
        switch (d.kind) {
        case Kind::DockContainerMain: {
            auto* main = typedCast<ZRDockSubLayout>(d.widget.get());
            // There is just one main layout, owned by the dock container, so it is looked up and
            // never created. Without a dock container the node is skipped along with its children.
            if (main == nullptr && dock != nullptr) main = &dock->contentRoot;
            if (main == nullptr) continue;
            d.widget = main;
            main->setAxis(d.axis);
            main->setGravity(Gravity::All);
            createAndAddRecursive(main, c);
            widget = main;
            break;
        }
        case Kind::Tabs: {
            ZRDockTabContainer* tabs = newTabContainer();
            d.widget = tabs;
            tabs->setGravity(Gravity::All);
            buildTabs(tabs, c);
            widget = tabs;
            break;
        }
        case Kind::ContainerWindow: {
            auto* container = typedCast<ZRDockContainerWindow>(d.widget.get());
            if (container == nullptr) {
                container = new ZRDockContainerWindow();
                d.widget = container;
            }
            container->setGravity(d.gravity);
            container->setIsAutoCreated(d.autoDelete != WindowSetNodeData::AutoDelete::Never);
            createAndAddRecursive(container->getContentRoot(), c);
            widget = container;
            break;
        }
        case Kind::Layout: {
            ZRDockSubLayout* layout = newDockLayout();
            d.widget = layout;
            layout->setAutoDelete(d.autoDelete);
            layout->setAxis(d.axis);
            layout->setGravity(d.gravity);
            createAndAddRecursive(layout, c);
            widget = layout;
            break;
        }
        case Kind::Window: {
            // Tries three sources in turn: the widget already in the node, a window shown by the
            // manager, and finally a placeholder. The placeholder takes the id, from which
            // WindowSetBuilder can record the same entry again.
            auto* window = typedCast<ZRDockWindow>(d.widget.get());
            if (window == nullptr) {
                AnimationBlocker blocked(true);
                ZRBaseWindow* shown = manager.showWindow(d.regId);
                window = typedCast<ZRDockWindow>(shown);
                // The manager may have put the window under a parent of its own; it is taken out
                // so that it can be added at its place here.
                if (window != nullptr && window->getParent() != nullptr) window->getParent()->removeChild(window);
                if (window == nullptr) {
                    auto* placeholder = new WindowManager::PlaceholderWindow();
                    placeholder->setID(d.regId);
                    window = placeholder;
                }
                d.widget = window;
            }
            window->setGravity(d.gravity);
            widget = window;
            break;
        }
        // Continues the loop, not just the switch, so the code below it always has a widget.
        default: continue;
        }
        // A widget that still has a parent stays where it is.
        if (widget->getParent() == nullptr) parent->addContentChildRelative(widget, WidgetZRel::Before, nullptr);
        if (d.kind == Kind::Window && typedCast<ZRTabContainerContentRoot>(parent) != nullptr) {
            if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
                animations->abortAnimations(widget);
        }
    }
}

// Decides for each top-level node how it appears or goes. Deleted windows fade out as a whole, new
// ones take their target at once and fade in, and kept ones glide to their target. The opacity of
// the dock container's layouts is settled at the end.
void WindowSetLoader::showOrDie(WindowSet& set) {
    ZRDockContainer* dock = manager.getDockContainer();
    for (WindowSetNode c = set.rootNode().first(); c.isValid(); c = c.next()) {
        ZRWidget* w = c.data().widget.get();
        if (w == nullptr) continue;
        const Kind kind = c.kind();
        if (kind == Kind::ContainerWindow || kind == Kind::Window) {
            if (flagged(c, match::kDeleted)) {
                // The content is told that its parent is going, so it does not contract piece by
                // piece while the whole window fades.
                showOrDieRecursive(w, c, false, true);
                fadeOutDyingFloating(w, c);
            } else if (flagged(c, match::kNew)) {
                w->setRect(getFloatingWindowTargetRect(c, w));
                showOrDieRecursive(w, c, true, false);
                fadeInFloating(w, c);
            } else {
                animateRect(w, getFloatingWindowTargetRect(c, w));
                showOrDieRecursive(w, c, false, false);
                fadeInFloating(w, c);
            }
        } else if (kind == Kind::DockContainer && dock != nullptr) {
            // While the dock container is invisible, new content appears at full size at once, as
            // nobody would see it grow.
            showOrDieRecursive(w, c, dock->getOpacity() <= 0.001f, flagged(c, match::kOnlyAutoDeleteLeft));
        }
    }
    const WindowSetNode dockNode = set.dockContainerNode();
    if (!dockNode.isValid() || dock == nullptr) return;
    if (dockNode.childCount() == 0) {
        dock->outerLayout.fadeInOut(false);
        return;
    }
    // If only nodes that delete themselves remain, the dock container is treated as empty and
    // fades out.
    const bool dockGone = flagged(dockNode, match::kOnlyAutoDeleteLeft);
    dock->outerLayout.fadeInOut(!dockGone);
    const WindowSetNode mainNode = set.dockContainerMainNode();
    if (dockGone || !mainNode.isValid()) return;
    dock->contentRoot.fadeInOut(mainNode.childCount() > 0 && !flagged(mainNode, match::kOnlyAutoDeleteLeft));
}

// Handles the children before the widget itself. instant suppresses expansions because an ancestor
// already expands or appears as a whole; gone means that an ancestor is being removed and takes
// this subtree along.
void WindowSetLoader::showOrDieRecursive(ZRWidget* parent, const WindowSetNode& node, bool instant, bool gone) {
    (void)parent;
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        ZRWidget* w = c.data().widget.get();
        if (w == nullptr) continue;
        const bool fresh = flagged(c, match::kNew), del = flagged(c, match::kDeleted);
        const bool b3 = flagged(c, match::kSomeDescendantKept), b5 = flagged(c, match::kOnlyAutoDeleteLeft);
        switch (c.kind()) {
        case Kind::Window:
        case Kind::Tabs:
        case Kind::ContainerWindow:
        case Kind::Layout: {
            const bool goneBelow = gone || del;
            // If a new layout holds two new windows, only the layout expands and the windows are
            // at full size inside it. If something below it was kept, new nodes at lower levels
            // may expand by themselves.
            showOrDieRecursive(w, c, instant || (fresh && !b3), goneBelow);
            // animateRemove can kill the widget on the spot when animations are blocked, so it may
            // be touched again only after this pointer has been checked.
            WidgetSafePtrT<ZRWidget> alive(w);
            if (del) animateRemove(w, c, gone);
            else animateShow(w, !instant && fresh && !b3, c);
            if (alive.get() == nullptr) break;
            if (auto* container = typedCast<ZRDockContainerWindow>(w)) {
                // The content is frozen while its container goes away or has nothing but
                // self-deleting nodes left, and unfrozen otherwise.
                freezeLayout(container->getContentRoot(), goneBelow || b5);
            } else if (auto* layout = typedCast<ZRDockSubLayout>(w); layout != nullptr && c.kind() == Kind::Layout) {
                layout->invalidateLayout(3);
                // doAutoDelete can destroy the layout, so a second guard is needed before it is
                // used again.
                WidgetSafePtrT<ZRDockSubLayout> stays(layout);
                layout->doAutoDelete();
                if (stays.get() != nullptr) layout->freezeUnfreezeLayoutAnimation(goneBelow || b5);
            }
            break;
        }
        case Kind::DockContainerMain:
            showOrDieRecursive(w, c, instant, gone);
            animateShow(w, false, c);
            // An empty main layout, or one with only self-deleting nodes left, is frozen; it is
            // never removed itself.
            if (auto* main = typedCast<ZRDockSubLayout>(w)) main->freezeUnfreezeLayoutAnimation(c.childCount() == 0 || b5);
            break;
        default: break;
        }
    }
}

void WindowSetLoader::animateShow(ZRWidget* widget, bool animate, const WindowSetNode& node) {
    if (widget == nullptr || widget->isDying() || animationsBlocked()) return;
    // A node without siblings fills its box alone, so there is nothing to expand against.
    if (!node.prev().isValid() && !node.next().isValid()) return;
    auto* box = typedCast<ZRBoxLayout>(widget->getParent());
    // An expansion that was under way when the node's state was recorded is taken up again even if
    // the caller asks for none.
    if (box == nullptr || !(animate || node.data().animating)) return;
    box->animateChildExpand(widget, true, WindowManager::ms_animEasingExpand,
                            WindowManager::ms_animDurationScale * WindowManager::ms_animDurationExpand);
}

// Contracts the widget in its box and deletes it at the end. Without a box, or with animations
// blocked, it dies at once, unless a removed ancestor will take it along anyway.
void WindowSetLoader::animateRemove(ZRWidget* widget, const WindowSetNode& node, bool gone) {
    auto* box = typedCast<ZRBoxLayout>(widget->getParent());
    if (box == nullptr || animationsBlocked()) {
        if (!gone && !widget->isDying()) widget->die();
        return;
    }
    if (gone) {
        // Inside a subtree that is going, an interrupted expansion is carried on, while a
        // contraction is not restarted. animFlag is the contracting state noted by the builder.
        if (node.data().animating && !node.data().animFlag) animateShow(widget, false, node);
        return;
    }
    box->animateChildContract(widget, ContractEndAction::Delete, WindowManager::ms_animEasingContract,
                              WindowManager::ms_animDurationScale * WindowManager::ms_animDurationContract);
}

void WindowSetLoader::animateRect(ZRWidget* widget, const qk::RectT<int>& rect) {
    if (widget->getRect() == rect) return;
    WidgetAnimationManager* animations = WidgetAnimationManager::current();
    AnimationManager* manager = AnimationManager::currentOrNull();
    // Without the managers the window simply jumps to its target.
    if (animations == nullptr || manager == nullptr) {
        widget->setRect(rect);
        return;
    }
    // An earlier move is stopped first, or two animations would set the same rectangle. The new
    // one starts from where the widget stands now, even halfway through the old move.
    animations->abortAnimations(widget, WidgetAnimationRect::staticTypeId());
    manager->startAnimation(new WidgetAnimationRect(widget, widget->getRect(), rect),
                            WindowManager::ms_animEasingWindowRect,
                            WindowManager::ms_animDurationScale * WindowManager::ms_animDurationWindowRect);
}

void WindowSetLoader::fadeInFloating(ZRWidget* widget, const WindowSetNode& node) {
    WidgetAnimationManager* animations = WidgetAnimationManager::current();
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (animations == nullptr || manager == nullptr) return;
    animations->abortAnimations(widget, WidgetAnimationOpacity::staticTypeId());
    // A kept window continues from its current opacity, so a fade-out that was interrupted turns
    // round without a jump.
    const float from = flagged(node, match::kNew) ? 0.001f : widget->getOpacity();
    manager->startAnimation(new WidgetAnimationOpacity(widget, from, 1.0f, false), qk::Easing::SmoothStep,
                            manager->isBlocked() ? 0.0 : kFloatingFade);
}

// Fades the window to 0 and has the animation delete it; isLeaving in the builder recognises such
// a window. Windows with a viewport of their own die without a fade, and so does everything when
// no animation manager exists.
void WindowSetLoader::fadeOutDyingFloating(ZRWidget* widget, const WindowSetNode& node) {
    if (widget->isDying()) return;
    WidgetAnimationManager* animations = WidgetAnimationManager::current();
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (node.data().viewport || animations == nullptr || manager == nullptr) {
        widget->die();
        return;
    }
    animations->abortAnimations(widget, WidgetAnimationOpacity::staticTypeId());
    manager->startAnimation(new WidgetAnimationOpacity(widget, widget->getOpacity(), 0.0f, true),
                            qk::Easing::SmoothStep, manager->isBlocked() ? 0.0 : kFloatingFade);
}

qk::RectT<int> WindowSetLoader::getInnerRootRect() const {
    ZRWidget* root = manager.getRootWidget();
    if (root == nullptr) return {};
    return innerRect(root->getPaddingRect(), root->dimConv());
}

// The padding rectangle is relative to the dock container and is shifted into root coordinates: a
// container at 100, 50 with padding at 4, 4 gives 104, 54. Without a dock container the root's
// inner rectangle is used.
qk::RectT<int> WindowSetLoader::getInnerDockContainerRect() const {
    ZRDockContainer* dock = manager.getDockContainer();
    if (dock == nullptr) return getInnerRootRect();
    const qk::RectT<int> inRoot = dock->getRectInRoot();
    const qk::RectT<int> padding = dock->getPaddingRect();
    return innerRect({inRoot.x + padding.x, inRoot.y + padding.y, padding.w, padding.h}, dock->dimConv());
}

qk::RectT<int> WindowSetLoader::getFloatingWindowTargetRect(const WindowSetNode& node, const ZRWidget* window) const {
    const WindowSetNodeData::Rect& stored = node.data().rect;
    // A stored rectangle counts only if both sides are at least 1; otherwise the window's present
    // rectangle is fitted instead.
    qk::RectT<int> r = stored.width >= 1 && stored.height >= 1
                           ? qk::RectT<int>(stored.x, stored.y, stored.width, stored.height)
                           : window->getRect();
    const int minimum = window->dimConv().scaleInt(kFloatingMinimum);
    const qk::RectT<int> inner = getInnerDockContainerRect();
    // A stored rectangle comes from a file and may reach the ends of int:
    // the arithmetic runs wide, and only clipped values go back to int.
    const Span h = fitSpan(r.x, r.w, minimum, inner.x, inner.w);
    const Span v = fitSpan(r.y, r.h, minimum, inner.y, inner.h);
    // If one axis has no room at all, the window gets an empty rectangle at the moved position.
    if (h.length <= 0 || v.length <= 0) return {h.moved, v.moved, 0, 0};
    return {h.start, v.start, h.length, v.length};
}

} // namespace zr
