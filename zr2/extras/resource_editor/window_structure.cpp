/*
 * Shows the edited resource as a tree of rows, each tying a widget to its node, and turns actions
 * on those rows into changes of the document. Structure notifications rebuild the rows, then the
 * document's selection is copied onto them; a change of the tree's selection is copied back by
 * selectFromTree. The updating flag is raised during both copies so that the tree's own Changed
 * events are not taken for the user's. Drops are first resolved to a parent and a following node,
 * then checked, and only then written. After a drop the pane emits structureChanged and rebuilds
 * itself through that same notification.
 */
#include "resource_editor/window_structure.h"

#include "resource_editor/pane_resource.h"
#include "resource_editor/pane_widget_registrations.h"
#include "resource_editor/resource_editor_data.h"
#include "resource_editor/text_drag.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_check_box.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/model/menu_item.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zr/tree/zr_tree_view.h"

#include <algorithm>
#include <utility>

namespace zr {

namespace {

// These ids must match the names in the resource strings below and in the toolbar call in onInit.
// kContextMenu is given to the menu window, and kDragStart is compared with the value of the
// tree's custom event.
constexpr ZRID kTreeId = makeZRID("tree");
constexpr ZRID kExpandAll = makeZRID("expand_all");
constexpr ZRID kCollapseAll = makeZRID("collapse_all");
constexpr ZRID kAutoCollapse = makeZRID("auto_collapse");
constexpr ZRID kShowAll = makeZRID("show_all_widgets");
constexpr ZRID kContextMenu = makeZRID("contextmenu");
constexpr ZRID kDragStart = makeZRID("drag_start");

// Below the toolbar's buttons: the two check boxes.
constexpr const char* kToolbarEnd = "\t\tZRCheckBox\n"
                                    "\t\t\tid auto_collapse\n"
                                    "\t\t\ttext Auto-Collapse\n"
                                    "\t\t\tvalue 0\n"
                                    "\t\t\tgravity right top\n"
                                    "\t\tZRBoxLayout\n"
                                    "\t\t\tmain-axis-align end\n"
                                    "\t\t\tZRCheckBox\n"
                                    "\t\t\t\tid show_all_widgets\n"
                                    "\t\t\t\ttext: \"Show All\"\n";
// Indented one level less than the check boxes, which makes the tree a neighbour of the toolbar
// and not an entry in it.
constexpr const char* kTree = "\tZRTreeView\n"
                              "\t\tid tree\n"
                              "\t\tgravity all\n"
                              "\t\tshow-header true\n"
                              "\t\ttree true\n"
                              "\t\tcolumn-sizing header-fixed\n";

} // namespace

WindowStructure::WindowStructure(ResourceEditorData& doc) : ResEditWindowBase(doc) { registerPaneWidgets(); }

WindowStructure::~WindowStructure() {
    // The item source is a member and is destroyed before the base class's destructor runs, so the
    // tree must let go of it here.
    if (tree != nullptr) tree->setSource(nullptr);
}

void WindowStructure::onInit() {
    loadResourceString(paneResource("Structure", treeToolbar("expand_all", "collapse_all", kToolbarEnd) + kTree));
    tree = findWidget<ZRTreeView>(kTreeId);
    if (tree != nullptr) {
        tree->setSelectMode(ItemSelectMode::Multi);
        tree->setSource(&source);
    }
    setPanePreferredWidth(*this);
    onStructureChanged(nullptr);
}

// ---- Document to tree ----------------------------------------------------------------------------

void WindowStructure::updateWidgetTree(ZRNode* root) {
    if (document.getShowAll()) {
        source.beginRebuild();
        addWidgetTreeItemsRecursive(&document.getBuildContainer(), 0, structureTree.getRoot());
        source.endRebuild();
        return;
    }
    source.buildFromNodes(root, [this](const ZRNode* node) { return document.getWidgetFromNode(node); });
}

// The build container at depth 0 gets no row of its own. For a container holding A, which holds B,
// A is added under the tree's root and B under A.
void WindowStructure::addWidgetTreeItemsRecursive(ZRWidget* widget, int depth,
                                                  ItemSourceWidgetStructure::Handle parent) {
    ItemSourceWidgetStructure::Handle here = parent;
    if (depth > 0) {
        here = source.addNode(parent, widget, document.getNodeFromWidget(widget));
        // Without a row there is no parent for the children, so the whole branch is left out.
        if (here == ItemSourceWidgetStructure::kNone) return;
    }
    for (ZRWidget* child = widget->getFirstChild(); child != nullptr; child = child->getNextSibling())
        addWidgetTreeItemsRecursive(child, depth + 1, here);
}

ItemIndex WindowStructure::getIndexForWidget(ZRWidget* widget) {
    if (widget == nullptr) return ItemIndex::kInvalidIndex;
    // The lookup follows the way the rows were built: widgets without a node can only be found by
    // widget.
    if (document.getShowAll()) return source.findIndexFromWidget(widget);
    return source.findIndexFromNode(document.getNodeFromWidget(widget));
}

void WindowStructure::showAllWidgets(bool on) {
    if (document.getShowAll() == on) return;
    // The mode is set before the rebuild because updateWidgetTree reads it from the document.
    document.setShowAll(on);
    onStructureChanged(nullptr);
}

void WindowStructure::autoCollapse(bool on) {
    // The flag is read when a rebuild decides whether to expand all rows, and when
    // selectedWidgetChanged reveals the primary one.
    autoCollapseOn = on;
    onSelectedWidgetChanged(nullptr);
}

// The origin is ignored on purpose: after a drop this pane emits the signal itself and depends on
// being rebuilt by it.
void WindowStructure::onStructureChanged(ResEditWindowBase*) {
    const int64_t scroll = tree != nullptr ? tree->getScrollPosition() : 0;
    {
        AnimationBlocker blocker(true);
        // The earlier value is restored rather than false, so a call nested in another update does
        // not lift the guard too early.
        const bool was = std::exchange(updating, true);
        updateWidgetTree(&document.getRoot());
        if (!autoCollapseOn && tree != nullptr) tree->expandAllRecursive();
        updating = was;
    }
    selectedWidgetChanged(nullptr, true);
    // Put back last, since rebuilding, expanding and revealing the primary row can each move the
    // view.
    if (tree != nullptr) tree->setScrollPosition(scroll);
}

void WindowStructure::onSelectedWidgetChanged(ResEditWindowBase* origin) {
    if (origin == this) return;
    const ZRWidget* focused = ZRWidget::getFocusedWidget();
    // While the focus is inside this pane the user is working with the rows, so they are not
    // reselected or scrolled under the pointer.
    if (focused != nullptr && (focused == this || isAncestorOf(focused))) return;
    selectedWidgetChanged(nullptr, false);
}

// Expands the ancestors only, not the row itself: for C inside B inside A it opens B, then A, and
// stops at the root. The tree must exist.
void WindowStructure::expandPathTo(const ItemIndex& index) {
    for (ItemIndex up = source.getIndexParent(index); up.isValid() && up.id != ItemIndex::kRootId;
         up = source.getIndexParent(up))
        tree->setIndexExpanded(up, true);
}

// Rebuilds the tree's selection from an empty one, so that toggling a row selects it. The primary
// widget is skipped in the loop and toggled once at the end; a second toggle would deselect it.
// Widgets without a row are passed over.
void WindowStructure::selectedWidgetChanged(ResEditWindowBase*, bool force) {
    if (tree == nullptr) return;
    const bool was = std::exchange(updating, true);
    tree->setValue(-1);
    ZRWidget* primary = document.getPrimarySelectedWidget();
    for (ZRWidget* w : document.getSelectedWidgets()) {
        if (w == primary) continue;
        const ItemIndex index = getIndexForWidget(w);
        if (index.isValid()) tree->selectIndex(index, ZRTreeView::SelectOperation::Toggle, ItemSelectReason::Unknown);
    }
    const ItemIndex primaryIndex = getIndexForWidget(primary);
    if (primaryIndex.isValid())
        tree->selectIndex(primaryIndex, ZRTreeView::SelectOperation::Toggle, ItemSelectReason::Unknown);
    tree->invalidateList();
    const ZRWidget* focused = ZRWidget::getFocusedWidget();
    const bool treeFocused = focused != nullptr && (focused == tree || tree->isAncestorOf(focused));
    // A tree with the keyboard focus is left as the user arranged it, unless force is set, as it
    // is after a rebuild.
    if ((!treeFocused || force) && primaryIndex.isValid()) {
        // Collapsing has to come before the path is expanded, or it would close the path again.
        if (autoCollapseOn) tree->collapseAllRecursive();
        expandPathTo(primaryIndex);
        tree->scrollToIndex(primaryIndex);
    }
    updating = was;
}

// ---- Tree to document ----------------------------------------------------------------------------

void WindowStructure::selectFromTree() {
    if (tree == nullptr) return;
    const bool was = std::exchange(updating, true);
    std::vector<ItemIndex> selected;
    tree->getSelectedIndices(selected);
    // The tree reports a click before its focus moves there: a focused row
    // that is not selected is the one the user left.
    const ItemIndex focusIndex = tree->getFocusedIndex();
    const StructureData* focusedData = tree->isSelected(focusIndex) ? source.dataAt(focusIndex) : nullptr;
    ZRWidget* f = focusedData != nullptr ? focusedData->widget : nullptr;
    document.clearSelectedWidgets(this, false);
    ZRWidget* last = nullptr;
    for (const ItemIndex& index : selected) {
        const StructureData* d = source.dataAt(index);
        // Rows without a widget cannot be selected in the document, and the focused widget is held
        // back for the final call.
        if (d == nullptr || d->widget == nullptr || d->widget == f) continue;
        document.addSelectedWidget(d->widget, this, false);
        last = d->widget;
    }
    if (f != nullptr) document.addSelectedWidget(f, this, true);
    else if (last != nullptr) document.addSelectedWidget(last, this, true);
    else document.clearSelectedWidgets(this, true);
    updating = was;
}

// ---- Events -----------------------------------------------------------------------------------------

bool WindowStructure::onEvent(const WidgetEvent& event) {
    switch (event.type) {
    case EventType::Click:
        if (handleClick(event)) return true;
        break;
    case EventType::Changed:
        if (handleChanged(event)) return true;
        break;
    case EventType::ContextMenu:
        // Only the tree offers the menu; a request elsewhere in the pane goes on to the base
        // class.
        if (tree != nullptr && event.target != nullptr && (event.target == tree || tree->isAncestorOf(event.target))) {
            showContextMenu(event);
            return true;
        }
        break;
    case EventType::DragEnter:
    case EventType::DragOver:
    case EventType::DragLeave:
    case EventType::DragDrop:
        if (handleDrag(event)) return true;
        break;
    case EventType::Custom:
        if (tree != nullptr && event.target == tree && uint32_t(event.value) == uint32_t(kDragStart))
            return handleDragStart();
        break;
    default: break;
    }
    return ResEditWindowBase::onEvent(event);
}

bool WindowStructure::handleClick(const WidgetEvent& event) {
    const ZRID id = event.targetId();
    if (id == kExpandAll && tree != nullptr) tree->expandAllRecursive();
    else if (id == kCollapseAll && tree != nullptr) tree->collapseAllRecursive();
    else if (id == kContextMenu) {
        // The command is the id of the chosen menu item. If the event carries no valid item, its
        // value is taken as the id instead.
        const ItemIndex& chosen = event.getItemIndex();
        runMenuCommand(chosen.isValid() && chosen.source != nullptr ? chosen.source->getID(chosen)
                                                                    : ZRID(uint32_t(event.value)));
    } else
        return false;
    return true;
}

// Ids that match no command do nothing. Commands that change the document are given this pane as
// origin; copying needs none.
void WindowStructure::runMenuCommand(ZRID id) {
    if (id == makeZRID("delete")) document.cmdDelete(this);
    else if (id == makeZRID("duplicate")) document.cmdDuplicate(this);
    else if (id == makeZRID("paste")) document.cmdPaste(this);
    else if (id == makeZRID("copy")) document.cmdCopy();
    else if (id == makeZRID("cut")) document.cmdCut(this);
}

bool WindowStructure::handleChanged(const WidgetEvent& event) {
    const ZRID id = event.targetId();
    // The visibility buttons sit in the rows and share one id, so the row is worked out later from
    // the button itself.
    if (id == ItemSourceWidgetStructure::kVisibilityButton) {
        toggleVisibility(event);
        return true;
    }
    if (id == kAutoCollapse) {
        if (auto* box = typedCast<ZRCheckBox>(event.target)) autoCollapse(box->getValue() != 0);
        return true;
    }
    if (id == kShowAll) {
        if (auto* box = typedCast<ZRCheckBox>(event.target)) showAllWidgets(box->getValue() != 0);
        return true;
    }
    if (tree != nullptr && event.target == tree) {
        // The event counts as handled even during an update; it is just not copied back to the
        // document.
        if (!updating) selectFromTree();
        return true;
    }
    return false;
}

void WindowStructure::toggleVisibility(const WidgetEvent& event) {
    auto* toggle = typedCast<ZRButton>(event.target);
    // Rows being rebuilt may set their buttons' values, and that must not change a widget.
    if (toggle == nullptr || tree == nullptr || updating) return;
    const StructureData* d = source.dataAt(tree->findItemIndex(toggle));
    if (d == nullptr || d->widget == nullptr) return;
    // A pressed button hides the widget, so any value but 0 gives Invisible. Only the live widget
    // is changed here, not its node.
    d->widget->setVisibility(toggle->getValue() != 0 ? Visibility::Invisible : Visibility::Visible);
}

void WindowStructure::showContextMenu(const WidgetEvent& event) {
    // The id given to the menu is what lets handleClick recognise its clicks.
    auto* menu = new ZRMenuWindow(tree, kContextMenu, 0);
    // The event's position is relative to its target, which may be a widget inside a row, so it is
    // converted to root coordinates.
    const qk::Vec2T<int> at =
        event.target->convertToRoot(qk::Vec2T<int>{event.targetX - 1, event.targetY - 1});
    ShowMenuParams params;
    params.alignment = PopupAlignment(at, Align::Bottom);
    params.source = editContextMenuSource();
    menu->show(params);
}

// ---- Drag and drop --------------------------------------------------------------------------------

bool WindowStructure::handleDragStart() {
    const qk::ImmutableString text = document.createCopyString();
    // With nothing to copy no drag starts, but the event is still used up.
    if (text.empty()) return true;
    makeWidgetDefaultsCurrent();
    // Naming this pane as the source lets handleDrag tell its own rows from text brought in from
    // elsewhere.
    startTextDrag(*this, text);
    return true;
}

// Widgets without a node cannot be moved and are left out. The primary widget is tried only if the
// selection yields no node at all.
std::vector<ZRNode*> WindowStructure::draggedNodes() {
    std::vector<ZRNode*> nodes;
    for (ZRWidget* w : document.getSelectedWidgets())
        if (ZRNode* n = document.getNodeFromWidget(w)) nodes.push_back(n);
    if (nodes.empty())
        if (ZRNode* n = document.getNodeFromWidget(document.getPrimarySelectedWidget())) nodes.push_back(n);
    return nodes;
}

// A null parent means that nothing can be dropped there, as for an unknown row or a drop inside a
// row without a node. With siblings A and B under P, before B and after A both give parent P and
// before B, while after B gives parent P and a null before.
WindowStructure::DropPlace WindowStructure::dropPlaceFor(const ItemIndex& target, TreeDropPosition position) {
    DropPlace place;
    const StructureData* d = source.dataAt(target);
    if (d == nullptr) return place;
    if (position == TreeDropPosition::Inside) {
        place.parent = d->node;
        return place;
    }
    const StructureData* up = source.dataAt(source.getIndexParent(target));
    // A top-level row has no parent data, so its neighbours go directly under the document's root.
    place.parent = up != nullptr ? up->node : &document.getRoot();
    if (position == TreeDropPosition::Before) {
        place.before = d->node;
    } else {
        const StructureData* next = source.dataAt(source.getIndexNext(target));
        place.before = next != nullptr ? next->node : nullptr;
    }
    return place;
}

// Dragging A into its own child B makes B the parent, and A is an ancestor of B, so the drop is
// refused. An empty list refuses nothing, which is the case for text from elsewhere.
bool WindowStructure::refusesDrop(const std::vector<ZRNode*>& nodes, const DropPlace& place) {
    return std::any_of(nodes.begin(), nodes.end(), [&](const ZRNode* n) {
        return ResourceEditorData::isNodeAncestor(n, place.parent) ||
               (place.before != nullptr && ResourceEditorData::isNodeAncestor(n, place.before));
    });
}

bool WindowStructure::dropAt(const ItemIndex& target, TreeDropPosition position, const qk::ImmutableString* text,
                             bool fromHere, bool copy) {
    // The place and the nodes are worked out before anything is written, because row indices may
    // no longer fit once the tree changes.
    const DropPlace place = dropPlaceFor(target, position);
    const std::vector<ZRNode*> nodes = fromHere ? draggedNodes() : std::vector<ZRNode*>();
    if (place.parent == nullptr || text == nullptr || refusesDrop(nodes, place)) return false;
    ZRWidget* placed = fromHere ? document.dropNodes(nodes, place.parent, place.before, copy)
                                : document.applyDrop(text->view(), {}, place.parent, place.before);
    // Selected without notification, as the structure signal that follows makes the panes pick up
    // the new selection along with the new rows.
    if (placed != nullptr) document.setSelectedWidget(placed, this, false);
    document.structureChanged.emit(this);
    return true;
}

bool WindowStructure::handleDrag(const WidgetEvent& event) {
    if (tree == nullptr || event.target == nullptr || !(event.target == tree || tree->isAncestorOf(event.target)))
        return false;
    DragDrop* drop = DragDrop::fromEvent(event);
    ItemIndex target;
    TreeDropPosition position = TreeDropPosition::Inside;
    // Leaving the tree, carrying nothing readable or pointing at no row clears the drop mark. The
    // event is still used up, since it belongs to the tree.
    if (event.type == EventType::DragLeave || drop == nullptr || !tree->getDropTarget(event, target, position)) {
        tree->setDropFeedback(ItemIndex::kInvalidIndex, position);
        return true;
    }
    const bool fromHere = drop->getSourceWidget() == this;
    const DropPlace place = dropPlaceFor(target, position);
    // Hovering applies the same test as the drop itself, so the mark and the cursor do not promise
    // a drop that would be refused.
    const bool refused = fromHere && refusesDrop(draggedNodes(), place);
    const bool acceptable = place.parent != nullptr && !refused;
    if (event.type != EventType::DragDrop) {
        tree->setDropFeedback(acceptable ? target : ItemIndex::kInvalidIndex, position);
        // Own rows may be moved or copied; text from elsewhere can only be copied in.
        drop->setAcceptedDropEffect(!acceptable ? DropNone : fromHere ? (DropCopy | DropMove) : DropCopy);
        return true;
    }
    tree->setDropFeedback(ItemIndex::kInvalidIndex, position);
    if (acceptable) {
        // The modifier keys held at the moment of the drop choose between copy and move. The
        // choice matters only for the pane's own rows, as foreign text is inserted either way.
        const bool copy = DragDrop::modifierKeysToDropEffect(ZRSystem::getIO().lastModifiers) == DropCopy;
        dropAt(target, position, drop->getString(), fromHere, copy);
    }
    return true;
}

} // namespace zr
