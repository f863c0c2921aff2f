/*
 * Rebuilds the widget tree from the source text, changing as little as it can. The incremental way
 * parses the text into a second tree, compares it with root, and applies the resulting plan by
 * keeping, building, moving and parking widgets; only then does root take over the new nodes. When
 * that is not possible, the full way clears the container and loads everything again. Both ways
 * refill the two lookups between nodes and widgets, which the editing and selection code depends
 * on, and both carry state across: the selection in the first, scroll position and outside focus
 * in the second.
 */
#include "resource_editor/resource_editor_data.h"

#include "zr/containers/zr_scroll_container_base.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/parser.h"
#include "zr/resource/parser/parser_stream.h"
#include "zr/resource/parser/zr_node_parser_target.h"
#include "zr/resource/parser/zr_node_ref_tree.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <unordered_map>

namespace zr {

namespace {

// The widget nodes the incremental refresh works on.
const WidgetNodeFilter& widgetFilter() {
    static const WidgetNodeFilter filter = [](const ZRNode* node) { return isRegisteredWidgetNode(node); };
    return filter;
}

} // namespace

// Fills whichever tree it is given, so the incremental way can parse beside root while the full
// way parses straight into it. Conditions are resolved after reading, when the tree is complete.
void ResourceEditorData::parseSource(ZRNode& target, std::vector<int>& lines) const {
    ZRNodeParserTarget builder(&target, &lines, "{data}");
    DataParserStream stream(source.view());
    Parser parser;
    parser.read(&stream, &builder);
    ZRNodeRefTree::resolveConditions(&target);
}

// Runs for widgets as the reader creates them and enters them in both lookups. The root node is
// skipped, as it stands for the build container. The result is true on every path, even when
// nothing was registered.
bool ResourceEditorData::onCreateWidgetFromNode(ZRWidget* widget, const WidgetRegistryEntry* entry, ZRNode* node) {
    if (node == nullptr || node == &root || node->getParent() == nullptr) return true;
    addWidgetNodeLookup(widget, node);
    addNodeWidgetLookup(node, widget);
    if (entry == nullptr || entry->typeProperties == nullptr) return true;
    // A child node may describe a built-in part of the widget instead of a widget of its own. Such
    // a part is registered with its node too, so it can be found from either side.
    for (const InflateTargetBase* target : entry->typeProperties->inflateTargets) {
        ZRNode* part = node->getNode(target->resourceName, ZRNode::ReturnNull);
        ZRWidget* sub = part != nullptr ? target->getTarget(widget) : nullptr;
        if (sub == nullptr) continue;
        addWidgetNodeLookup(sub, part);
        addNodeWidgetLookup(part, sub);
    }
    return true;
}

InflateInfo::Callback ResourceEditorData::creationCallback() {
    return [this](ZRWidget* w, const WidgetRegistryEntry* e, ZRNode* n) { return onCreateWidgetFromNode(w, e, n); };
}

ZRWidget* ResourceEditorData::buildNode(ZRWidget* parent, ZRNode* node) {
    const InflateInfo::Callback callback = creationCallback();
    return ZRSystem::getWidgetsReader()->loadNode(parent, node, &callback);
}

// Falls back to the full rebuild both when the incremental way was not attempted and when it broke
// off halfway.
void ResourceEditorData::refreshFromSource() {
    if (tryIncrementalRefresh() != Refreshed) refreshFromSourceFull();
}

// Returns false only when nothing has been touched, leaving the next step to the caller. After
// Failed the lookups are already emptied, so the full rebuild must follow at once.
bool ResourceEditorData::refreshFromSourceIncremental() {
    switch (tryIncrementalRefresh()) {
    case Refreshed: return true;
    case Failed: refreshFromSourceFull(); return true;
    default: return false;
    }
}

void ResourceEditorData::placeAfter(ZRWidget* parent, ZRWidget* widget, ZRWidget* after) {
    ZRWidget* content = parent->getContentRoot();
    // An anchor that sits under another parent is of no use here, so the widget is then treated as
    // the first child.
    if (after != nullptr && after->getParent() != content) after = nullptr;
    if (widget == after) return;
    // A widget already in place stays: taking it out would drop its focus.
    const bool inPlace = widget->getParent() == content &&
                         (after != nullptr ? widget->getPrevSibling() == after : content->getFirstChild() == widget);
    if (inPlace) return;
    if (ZRWidget* old = widget->getParent()) old->removeChild(widget);
    content->addChildRelative(widget, WidgetZRel::After, after);
}

// The new root has no lookup entry and maps to the build container. Other parents are found only
// if an earlier step of the plan has registered them, because the lookups start out empty: parents
// must come before their children.
ZRWidget* ResourceEditorData::parentWidgetFor(const ReconcileOp& op, const ZRNode& newRoot) const {
    if (op.newParent == &newRoot) return buildContainer.get();
    return getWidgetFromNode(op.newParent);
}

// NotAttempted is returned before any widget or lookup changes, Failed after changes have begun,
// and Refreshed once tree, widgets and selection agree again.
ResourceEditorData::RefreshResult ResourceEditorData::tryIncrementalRefresh() {
    if (root.getFirstChild() == nullptr) return NotAttempted;
    const WidgetNodeFilter& filter = widgetFilter();

    // The selection survives the exchange of trees as widget paths.
    std::vector<uint32_t> primaryPath;
    nodeWidgetPath(&root, getNodeFromWidget(primary.get()), filter, primaryPath);
    std::vector<std::vector<uint32_t>> selectedPaths;
    for (const WidgetSafePtr& w : selection) {
        std::vector<uint32_t> path;
        nodeWidgetPath(&root, getNodeFromWidget(w.get()), filter, path);
        if (!path.empty()) selectedPaths.push_back(std::move(path));
    }

    ZRNode newRoot;
    std::vector<int> newComments;
    parseSource(newRoot, newComments);
    ReconcilePlan plan;
    computeReconcilePlan(&root, &newRoot, filter, plan);
    // Checked for the whole plan before the first change: a step whose old node has no widget
    // could not be carried out later.
    for (const ReconcileOp& op : plan)
        if (op.oldNode != nullptr && getWidgetFromNode(op.oldNode) == nullptr) return NotAttempted;

    AnimationBlocker blocker(true);
    // The plan as a whole picks the way it is applied. Keep, Replace, Keep goes to applyValuePlan;
    // a single Insert or Remove among the steps sends all of them to applyStructuralPlan.
    const bool structural = std::any_of(plan.begin(), plan.end(), [](const ReconcileOp& op) {
        return op.kind == ReconcileOp::Insert || op.kind == ReconcileOp::Remove;
    });
    const bool applied = structural ? applyStructuralPlan(plan, newRoot) : applyValuePlan(plan, newRoot);
    if (!applied) return Failed;
    // Must wait until the plan is applied, because its steps point into both trees and this
    // deletes the old nodes. The selection is restored afterwards, since the paths are followed
    // from root.
    takeOverTree(newRoot, newComments);

    setSelectionRaw(nullptr);
    if (!primaryPath.empty()) primary = getWidgetFromNode(nodeFromWidgetPath(&root, primaryPath, filter));
    for (const std::vector<uint32_t>& path : selectedPaths)
        if (ZRWidget* w = getWidgetFromNode(nodeFromWidgetPath(&root, path, filter))) selection.emplace_back(w);
    return Refreshed;
}

namespace {

// The old widget of each step, looked up before the maps are emptied.
std::vector<WidgetSafePtr> oldWidgetsOf(const ReconcilePlan& plan, const ResourceEditorData& document) {
    std::vector<WidgetSafePtr> out(plan.size());
    for (size_t i = 0; i < plan.size(); ++i)
        out[i] = document.getWidgetFromNode(plan[i].oldNode);
    return out;
}

} // namespace

// Lays out the children of a parent in plan order, with the last widget placed there as anchor.
// For steps A, B, C under one parent, A goes first, B after A and C after B; removed widgets are
// parked and leave the anchor as it was.
bool ResourceEditorData::applyStructuralPlan(const ReconcilePlan& plan, ZRNode& newRoot) {
    const std::vector<WidgetSafePtr> oldWidgets = oldWidgetsOf(plan, *this);
    clearWidgetNodeLookup();
    clearNodeWidgetLookup();
    std::unordered_map<const ZRNode*, WidgetSafePtr> lastPlaced;
    for (size_t i = 0; i < plan.size(); ++i) {
        const ReconcileOp& op = plan[i];
        ZRWidget* old = oldWidgets[i].get();
        if (op.kind == ReconcileOp::Remove) {
            parkObsolete(old);
            continue;
        }
        ZRWidget* parent = parentWidgetFor(op, newRoot);
        if (parent == nullptr) return false;
        ZRWidget* widget = nullptr;
        if (op.kind == ReconcileOp::Keep) {
            if (old == nullptr) return false;
            widget = old;
            addWidgetNodeLookup(old, op.newNode);
            addNodeWidgetLookup(op.newNode, old);
        } else {
            widget = buildNode(parent, op.newNode);
            if (widget == nullptr) return false;
            if (op.kind == ReconcileOp::Replace) parkObsolete(old);
        }
        WidgetSafePtr& last = lastPlaced[op.newParent];
        // A new widget was attached by buildNode wherever the reader put it, and a kept one may
        // have moved, so both get their place here.
        placeAfter(parent, widget, last.get());
        last = widget;
    }
    return true;
}

// With no insertions or removals the order of siblings stands, so kept widgets are merely
// registered under their new nodes and are not moved.
bool ResourceEditorData::applyValuePlan(const ReconcilePlan& plan, ZRNode& newRoot) {
    const std::vector<WidgetSafePtr> oldWidgets = oldWidgetsOf(plan, *this);
    clearWidgetNodeLookup();
    clearNodeWidgetLookup();
    for (size_t i = 0; i < plan.size(); ++i) {
        const ReconcileOp& op = plan[i];
        ZRWidget* old = oldWidgets[i].get();
        if (old == nullptr) return false;
        if (op.kind == ReconcileOp::Keep) {
            addWidgetNodeLookup(old, op.newNode);
            addNodeWidgetLookup(op.newNode, old);
            continue;
        }
        ZRWidget* parent = parentWidgetFor(op, newRoot);
        if (parent == nullptr) return false;
        ZRWidget* widget = buildNode(parent, op.newNode);
        if (widget == nullptr) return false;
        ZRWidget* oldParent = old->getParent();
        if (oldParent == nullptr) return false;
        // The new widget takes the exact place of the old one, whose parent may differ from the
        // one it was built under. The old widget is parked last because it serves as the anchor.
        widget->getParent()->removeChild(widget);
        oldParent->addChildRelative(widget, WidgetZRel::After, old);
        parkObsolete(old);
    }
    return true;
}

// The root object itself stays, as its address is compared elsewhere; its children are exchanged.
// The loop ends because addChild takes the child away from newRoot.
void ResourceEditorData::takeOverTree(ZRNode& newRoot, std::vector<int>& newComments) {
    root.deleteChildren();
    while (ZRNode* child = newRoot.getFirstChild())
        root.addChild(child);
    commentLines.swap(newComments);
}

void ResourceEditorData::refreshFromSourceFull() {
    ZRScrollContainerBase* scroller = nullptr;
    for (ZRWidget* w = buildContainer->getParent(); w != nullptr && scroller == nullptr; w = w->getParent())
        scroller = typedCast<ZRScrollContainerBase>(w);
    const ScrollInfo scroll = scroller != nullptr ? scroller->getScrollInfo() : ScrollInfo{};
    ZRWidget* focused = ZRWidget::getFocusedWidget();
    // Focus is worth keeping only outside the build container, since the widgets within are about
    // to be replaced.
    WidgetSafePtr keptFocus(focused != nullptr && !buildContainer->isAncestorOf(focused) ? focused : nullptr);

    AnimationBlocker blocker(true);
    clearWidgetNodeLookup();
    clearNodeWidgetLookup();
    commentLines.clear();
    root.deleteChildren();
    // Widgets parked by earlier refreshes go before the current tree is parked; the other way
    // round, this call would drop that tree as well.
    clearObsoleteWidgets();
    // The previous tree may still be running the event that led here.
    if (ZRWidget* previous = buildContainer->getFirstChild()) parkObsolete(previous);
    setSelectionRaw(nullptr);
    buildContainer->deleteAllChildren();

    parseSource(root, commentLines);
    const InflateInfo::Callback callback = creationCallback();
    ZRSystem::getWidgetsReader()->loadNodeTree(buildContainer.get(), &root, &callback);
    if (AnimationManager* animations = AnimationManager::currentOrNull()) animations->update();

    if (scroller != nullptr) {
        const qk::RectT<int>& r = scroller->getRect();
        // The new content is processed before the scroll position is set again. The area reaches
        // 4096 beyond the container on each side: a width of 600 gives -4096 to 4696.
        scroller->invokeProcess(qk::RectT<int>(-4096, -4096, r.w + 8192, r.h + 8192));
        scroller->scrollTo({scroll.x.position, scroll.y.position}, true);
    }
    if (keptFocus.get() != nullptr && ZRWidget::getFocusedWidget() != keptFocus.get())
        ZRWidget::setFocusedWidget(keptFocus.get(), 1);
}

} // namespace zr
