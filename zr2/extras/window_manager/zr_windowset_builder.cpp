/*
 * Walks the live widget tree and records it as nodes of a window set. build() first gathers the
 * floating windows and container windows as detached nodes, sorts them and links them under the
 * root, then appends the dock container and descends from its outer layout. Each node gets its
 * widget's root rectangle, gravity and widget pointer, and nodes below a container also get the
 * expansion and animation state of the box that holds them. A shared rule decides which widgets
 * are on their way out and are left out of the set.
 */
#include "window_manager/zr_windowset_builder.h"

#include "window_manager/zr_window_manager.h"

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_container_window.h"
#include "zr/containers/dock/zr_dock_tab_container.h"
#include "zr/containers/zr_window.h"
#include "zr/layout/widget_animation_layout.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

#include <algorithm>
#include <vector>

namespace zr {

using Kind = WindowSetNodeKind;
using AutoDelete = WindowSetNodeData::AutoDelete;

namespace {

// The handle must be valid: callers compare it with kInvalid first, because getEntry is called
// here without a check.
bool skippedType(const WindowRegistry& registry, WindowRegistry::Handle h) {
    return (registry.getEntry(h).params.flags & WndowRegistrationParams::SkipInWindowSet) != 0;
}

// Rectangles are taken relative to the root widget rather than the parent, so floating and docked
// nodes share one coordinate space.
void fillCommon(WindowSetNodeData& d, ZRWidget* widget) {
    const qk::RectT<int> r = widget->getRectInRoot();
    d.rect = {r.x, r.y, r.w, r.h};
    d.gravity = widget->getGravity();
    d.widget = widget;
}

void fillState(WindowSetNodeData& d, ZRWindow* window) {
    (void)window->asWindowStateSnapshot(); // no window class of ours supplies one
    d.uiState = qk::ImmutableString();
}

} // namespace

void WindowSetBuilder::buildFromCurrrent(const WindowManager& manager, WindowSet& set, bool skipDying) {
    WindowSetBuilder(manager, set, skipDying).build();
}

// The initialisers depend on one another: mainLayout reads dockContainer and spacing reads
// mainLayout, so the members must stay declared in that order. Without a dock container the main
// layout is null and the spacing is 0.
WindowSetBuilder::WindowSetBuilder(const WindowManager& manager, WindowSet& set, bool skipDying)
    : manager(manager), set(set), dockContainer(manager.getDockContainer()),
      mainLayout(dockContainer != nullptr ? &dockContainer->contentRoot : nullptr),
      spacing(mainLayout != nullptr ? double(mainLayout->getCalculatedSpacing()) : 0.0), skipDying(skipDying) {}

// A widget counts as leaving in two cases: its parent box is contracting it, or an opacity
// animation on it will delete it or ends below 0.001. A fade to 0 therefore counts, while a fade
// to 1 that does not delete leaves the widget in the set.
bool WindowSetBuilder::isLeaving(const ZRWidget* widget) const {
    auto* box = typedCast<ZRBoxLayout>(widget->getParent());
    bool contracting = false;
    if (box != nullptr && box->isChildAnimating(widget, contracting) && contracting) return true;
    WidgetAnimationManager* animations = WidgetAnimationManager::current();
    if (animations == nullptr) return false;
    // The cast relies on the lookup being made with the type id of WidgetAnimationOpacity; the two
    // must name the same class.
    auto* fade = static_cast<WidgetAnimationOpacity*>(
        animations->getFirstWidgetAnimation(widget, WidgetAnimationOpacity::staticTypeId()));
    return fade != nullptr && (fade->deleteWhenDone || fade->to < 0.001f);
}

// Null counts as dying, so callers can pass an unchecked pointer. Widgets that are merely leaving
// are filtered only when the builder was made with skipDying.
bool WindowSetBuilder::isWidgetDying(const ZRWidget* widget) const {
    return widget == nullptr || widget->isDying() || (skipDying && isLeaving(widget));
}

// A placeholder carries the registration id as its own widget id, which the loader sets when it
// cannot show the real window. If that id is not registered, or its type is skipped, the raw id is
// returned, so the place in the layout keeps its identity.
ZRID WindowSetBuilder::placeholderRegId(const ZRWidget* placeholder) const {
    const WindowRegistry& registry = manager.getRegistry();
    const ZRID id = placeholder->getID();
    const WindowRegistry::Handle h = registry.getHandle(id);
    if (h != WindowRegistry::kInvalid && !skippedType(registry, h)) return registry.getEntry(h).id;
    return id;
}

// Returns 0 when there is no usable id. Placeholders are tested first because their id comes from
// the widget itself and needs no instance in the manager.
ZRID WindowSetBuilder::getRegId(const ZRWindow* window, bool instancesOnly) const {
    if (typedCast<WindowManager::PlaceholderWindow>(window) != nullptr) return placeholderRegId(window);
    if (instancesOnly) return 0;
    const WindowManager::WindowInstance* instance = manager.findInstance(window);
    if (instance == nullptr || instance->handle == WindowRegistry::kInvalid) return 0;
    if (skippedType(manager.getRegistry(), instance->handle)) return 0;
    return manager.getRegistry().getEntry(instance->handle).id;
}

// Writes position only when it returns true; the caller must not read it otherwise.
bool WindowSetBuilder::isViewportWindow(ZRWindow* window, qk::Vec2T<int>& position) const {
    if (!window->hasWindowSetting(0x800)) return false;
    ViewportMgr* viewports = ViewportMgr::current();
    if (viewports == nullptr || !viewports->hasPlatformWindows()) return false;
    const Viewport* viewport = window->getOwnedViewport();
    if (viewport == nullptr) return false;
    position = viewport->pos;
    return true;
}

// Clears the set before anything else, so without a root widget the result is an empty set.
// Floating nodes are linked before the dock container, which becomes the last child of the root.
void WindowSetBuilder::build() {
    set.clear();
    ZRWidget* root = manager.getRootWidget();
    if (root == nullptr) return;
    std::vector<WindowSetNode> topLevel;
    topLevel.reserve(size_t(2 * manager.getInstanceCount()));
    const WindowRegistry& registry = manager.getRegistry();
    for (int i = 0; i < manager.getInstanceCount(); ++i) {
        const WindowManager::WindowInstance& instance = manager.getInstanceAt(i);
        // An instance without a registered type is not dropped here, since it may be a placeholder
        // that still knows its id.
        const bool typed = instance.handle != WindowRegistry::kInvalid;
        if (typed && skippedType(registry, instance.handle)) continue;
        auto* window = typedCast<ZRWindow>(instance.window);
        if (window == nullptr || isWidgetDying(window)) continue;
        // Only floating windows belong in this pass. The walk up the parents rejects a window that
        // sits in the dock container or in a container window, because addNodesRecursive records
        // those and they would otherwise appear twice. A window without a parent is rejected too.
        bool accepted = window->getParent() != nullptr;
        for (ZRWidget* up = window->getParent(); accepted && up != nullptr && up != root; up = up->getParent()) {
            if (up == dockContainer || typedCast<ZRDockContainerWindow>(up) != nullptr) accepted = false;
        }
        if (!accepted) continue;
        ZRID regId = 0;
        if (typed) regId = registry.getEntry(instance.handle).id;
        else if (typedCast<WindowManager::PlaceholderWindow>(window) != nullptr) regId = placeholderRegId(window);
        // Without an id a floating window could not be shown again later, so it is left out.
        if (regId == 0) continue;
        // The node stays unlinked for now because its place among the siblings is known only after
        // the sort.
        const WindowSetNode node = newDetachedNode(Kind::Window, window);
        if (!node.isValid()) break;
        WindowSetNodeData& d = node.data();
        d.regId = regId;
        fillState(d, window);
        qk::Vec2T<int> position;
        if (isViewportWindow(window, position)) {
            d.viewport = true;
            // Only the position is replaced; width and height stay as fillCommon read them from
            // the widget.
            d.rect.x = position.x;
            d.rect.y = position.y;
        }
        topLevel.push_back(node);
    }
    for (ZRWidget* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        auto* container = typedCast<ZRDockContainerWindow>(child);
        if (container == nullptr || isWidgetDying(container)) continue;
        container->getContentRoot()->invokeProcess();
        const WindowSetNode node = newDetachedNode(Kind::ContainerWindow, container);
        if (!node.isValid()) break;
        WindowSetNodeData& d = node.data();
        d.axis = container->getAxis();
        // Starts out as new; the loader's placeFloating clears the flag again when the node still
        // has a live container window.
        d.matchFlags = windowset_match::kNew;
        // The loader turns this back into the auto-created flag by testing for anything other than
        // Never, so the property survives a round trip through the set.
        d.autoDelete = container->isAutoCreated() ? AutoDelete::One : AutoDelete::Never;
        topLevel.push_back(node);
        // Children can be added although the container node is not linked yet; they hang from that
        // node and come along when it is inserted.
        addNodesRecursive(container->getContentRoot(), node);
    }
    // Windows without their own viewport come first, ordered from back to front: a precedes b when
    // b is in front of a. Viewport windows follow and compare equal to each other, so the sort has
    // to be stable to keep their order.
    std::stable_sort(topLevel.begin(), topLevel.end(), [](const WindowSetNode& a, const WindowSetNode& b) {
        const WindowSetNodeData& da = a.data();
        const WindowSetNodeData& db = b.data();
        if (da.viewport != db.viewport) return !da.viewport;
        if (!da.viewport) return db.widget.get() != nullptr && da.widget.get() != nullptr &&
                                 db.widget->isInFrontOf(da.widget.get());
        return false; // platform windows keep the order they were found in
    });
    for (const WindowSetNode& node : topLevel) set.insertChildBefore(set.getRoot(), node.getHandle(), WindowSet::kNone);
    if (dockContainer == nullptr) return;
    const WindowSetNode dock = set.appendNode(set.rootNode(), Kind::DockContainer);
    if (!dock.isValid()) return;
    fillCommon(dock.data(), dockContainer);
    set.setDockContainer(dock);
    // The descent starts at the outer layout, which has no node of its own: its children become
    // direct children of the dock container node.
    addNodesRecursive(&dockContainer->outerLayout, dock);
}

// Returns an invalid node when the set cannot allocate another one; both callers then stop
// gathering.
WindowSetNode WindowSetBuilder::newDetachedNode(WindowSetNodeKind kind, ZRWidget* widget) const {
    const WindowSet::Handle h = set.allocNode();
    if (h == WindowSet::kNone) return {};
    WindowSetNodeData& d = set.getData(h);
    d = WindowSetNodeData();
    d.kind = kind;
    fillCommon(d, widget);
    return WindowSetNode(&set, h);
}

// The node is linked before its expansion is computed, because setExpansionStateFromWidget reads
// the parent node's values.
WindowSetNode WindowSetBuilder::appendChildNode(const WindowSetNode& parent, WindowSetNodeKind kind,
                                                ZRWidget* widget, double dragScale) const {
    const WindowSetNode node = set.appendNode(parent, kind);
    if (!node.isValid()) return node;
    fillCommon(node.data(), widget);
    node.data().dragScale = dragScale;
    setExpansionStateFromWidget(node, widget, 1.0);
    return node;
}

// Depth-first walk that adds one node per recognised child. Children of other types are passed
// over together with everything below them, and so are dying ones. A node that cannot be appended
// ends the walk of this level.
void WindowSetBuilder::addNodesRecursive(ZRWidget* widget, const WindowSetNode& parentNode) const {
    if (widget == nullptr) return;
    auto* subLayout = typedCast<ZRDockSubLayout>(widget);
    for (ZRWidget* child = widget->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (isWidgetDying(child)) continue;
        const double dragScale = subLayout != nullptr ? subLayout->getGapDragScale(child) : 1.0;
        // This test must come before the one for ZRWindow: a container window is also a ZRWindow
        // and would otherwise be recorded as a plain window without its content.
        if (auto* container = typedCast<ZRDockContainerWindow>(child)) {
            const WindowSetNode node = appendChildNode(parentNode, Kind::ContainerWindow, child, dragScale);
            if (!node.isValid()) return;
            node.data().axis = container->getAxis();
            node.data().autoDelete = container->isAutoCreated() ? AutoDelete::One : AutoDelete::Never;
            addNodesRecursive(container->getContentRoot(), node);
        } else if (auto* tabs = typedCast<ZRDockTabContainer>(child)) {
            const WindowSetNode node = appendChildNode(parentNode, Kind::Tabs, child, dragScale);
            if (!node.isValid()) return;
            node.data().tabIndex = tabs->getCurrentPage();
            addNodesRecursive(tabs->getContentRoot(), node);
        } else if (auto* window = typedCast<ZRWindow>(child)) {
            const WindowSetNode node = appendChildNode(parentNode, Kind::Window, child, dragScale);
            if (!node.isValid()) return;
            // The id may be 0 here. A docked window is still kept then, unlike a floating one in
            // build().
            node.data().regId = getRegId(window, false);
            fillState(node.data(), window);
        } else if (auto* layout = typedCast<ZRDockSubLayout>(child)) {
            // The main layout is recognised by its address, as its type is the same as that of
            // other dock layouts.
            const Kind kind = layout == mainLayout ? Kind::DockContainerMain : Kind::Layout;
            const WindowSetNode node = appendChildNode(parentNode, kind, child, dragScale);
            if (!node.isValid()) return;
            node.data().axis = layout->getAxis();
            node.data().autoDelete = layout->getAutoDelete();
            addNodesRecursive(layout, node);
        }
    }
    // Reached once the children of the main layout have been added, which is when the set learns
    // the handle of its main node.
    if (parentNode.kind() == Kind::DockContainerMain) set.setDockContainerMain(parentNode);
}

// Records how much room the widget takes in its parent box, spacing included. In a box along X
// with spacing 4, a resting 200 by 100 widget gets an expansionX of 204 at scale 1; its expansionY
// comes from the parent node, or is 104 if the parent has none.
void WindowSetBuilder::setExpansionStateFromWidget(const WindowSetNode& node, ZRWidget* widget, double scale) const {
    WindowSetNodeData& d = node.data();
    d.animProgress = 0;
    d.gapDragScale = 1.0;
    d.animValue = 1.0;
    const qk::RectT<int> r = widget->getRect();
    auto* box = typedCast<ZRBoxLayout>(widget->getParent());
    // Outside a box there is no main axis, so both directions use the widget's size plus the main
    // layout's spacing.
    if (box == nullptr) {
        d.expansionX = r.w + spacing;
        d.expansionY = r.h + spacing;
        return;
    }
    const bool alongX = box->getAxis() == LayoutAxis::X;
    d.parentAxis = alongX ? 0 : 1;
    d.gapDragScale = box->getGapDragScale(widget);
    double& mainField = alongX ? d.expansionX : d.expansionY;
    double& crossField = alongX ? d.expansionY : d.expansionX;
    if (const WidgetAnimationLayout* animation = box->getAnimationLayout()) {
        WidgetAnimationLayout::WidgetState state;
        animation->getWidgetAnimationState(widget, state);
        d.animValue = state.expansion;
        d.animating = state.animating;
        d.animFlag = state.contracting;
        // In the middle of an animation the current animated size replaces the laid-out one, so
        // that a switch can continue from what is on screen.
        if (state.currentSize != WidgetAnimationLayout::kUnset) mainField = state.currentSize;
        // The duration test avoids a division by zero. With 0.1 of 0.4 elapsed the progress is
        // 0.25.
        if (state.animating && state.duration > 0) d.animProgress = state.elapsed / state.duration;
    }
    const double boxSpacing = box->getCalculatedSpacing();
    if (mainField == WindowSetNodeData::kUnsetExpansion)
        mainField = scale * ((alongX ? r.w : r.h) + boxSpacing);
    const WindowSetNode parent = node.parentNode();
    const double inherited = alongX ? parent.data().expansionY : parent.data().expansionX;
    // Across the box's axis a child shares the extent of the box, so the parent's value is
    // preferred over the child's own rectangle.
    crossField = inherited != WindowSetNodeData::kUnsetExpansion ? inherited : (alongX ? r.h : r.w) + boxSpacing;
}

} // namespace zr
