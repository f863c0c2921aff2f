/*
 * Shows the parsed resource as a tree of nodes and keeps it in step with the document in both
 * directions. Document notifications rebuild the rows or move the selected row, and a row picked
 * by the user moves the text selection and caret while a source pane is open. The updating flag
 * separates the two paths, so a selection made by code is not handled as a pick. Rows are
 * identified by node address, so the item source has to be reset whenever the nodes behind it are
 * replaced.
 */
#include "resource_editor/window_document_structure.h"

#include "resource_editor/pane_resource.h"
#include "resource_editor/pane_widget_registrations.h"
#include "resource_editor/resource_editor_data.h"
#include "resource_editor/window_source_editor.h"
#include "zr/controls/zr_check_box.h"
#include "zr/list/zr_list_view.h"
#include "zr/runtime/animation_manager.h"

#include <utility>

namespace zr {

namespace {

constexpr ZRID kList = makeZRID("node_list");
constexpr ZRID kAutoCollapse = makeZRID("auto_collapse_checkbox");
constexpr ZRID kExpandAll = makeZRID("expand_all_button");
constexpr ZRID kCollapseAll = makeZRID("collapse_all_button");

constexpr const char* kToolbarEnd = "\t\tZRCheckBox\n"
                                    "\t\t\tid auto_collapse_checkbox\n"
                                    "\t\t\ttext Auto-Collapse\n"
                                    "\t\t\tvalue 1\n";
constexpr const char* kNodeList = "\tZRListView\n"
                                  "\t\tid node_list\n"
                                  "\t\tgravity all\n"
                                  "\t\tadapt-content grow\n"
                                  "\t\tshow-header 1\n"
                                  "\t\ttree 1\n"
                                  "\t\tcolumn-sizing header-fixed\n"
                                  "\t\toverflow-fadeout 1\n"
                                  "\t\tselect-on-hover 0\n";

} // namespace

WindowDocumentStructure::WindowDocumentStructure(ResourceEditorData& doc) : ResEditWindowBase(doc) {
    registerPaneWidgets();
}

// The list is detached first because nodes is a member and is destroyed before the base class part
// of the pane. The root is then cleared inside a reset pair, so anything still watching the source
// hears that its rows are gone.
WindowDocumentStructure::~WindowDocumentStructure() {
    if (list != nullptr) list->setSource(nullptr);
    if (nodes.getRoot() != nullptr) {
        nodes.invokeBeforeSourceReset();
        nodes.setRoot(nullptr);
        nodes.invokeAfterSourceReset();
    }
}

void WindowDocumentStructure::pointAtRoot() {
    // Compares addresses only. A tree rebuilt under the same root object is not noticed here,
    // which is why onStructureChanged runs a reset pair of its own.
    if (nodes.getRoot() == &document.getRoot()) return;
    nodes.invokeBeforeSourceReset();
    nodes.setRoot(&document.getRoot());
    nodes.invokeAfterSourceReset();
}

void WindowDocumentStructure::onInit() {
    loadResourceString(
        paneResource("Nodes", treeToolbar("expand_all_button", "collapse_all_button", kToolbarEnd) + kNodeList));
    pointAtRoot();
    list = findWidget<ZRListView>(kList);
    autoCollapseBox = findWidget<ZRCheckBox>(kAutoCollapse);
    if (list != nullptr) list->setSource(&nodes);
    setPanePreferredWidth(*this);
    // A null origin can never equal this pane, so the first fill is not skipped as an echo of its
    // own change.
    onStructureChanged(nullptr);
}

void WindowDocumentStructure::onStructureChanged(ResEditWindowBase* origin) {
    // The list is null until onInit has run, so notifications that arrive earlier are dropped.
    if (origin == this || list == nullptr) return;
    AnimationBlocker blocker(true);
    // The old value is kept and put back instead of writing false, so a nested call does not end
    // the guard of the call around it.
    const bool was = std::exchange(updating, true);
    // The list lets go of the source before the rows are reset and takes it again afterwards, so
    // it holds no index to a replaced node in between.
    list->setSource(nullptr);
    pointAtRoot();
    // The tree was replaced under the same root: the rows go too.
    nodes.invokeBeforeSourceReset();
    nodes.invokeAfterSourceReset();
    list->setSource(&nodes);
    list->expandAllRecursive(true);
    updating = was;
}

// Builds the index by hand: the id is the node's address and the row is its position in the list
// that holds it, or 0 without one. handleTreeSelectionChanged casts the id back to a pointer, so
// both must keep the same encoding.
ItemIndex WindowDocumentStructure::indexOfNode(ZRNode* node) {
    if (node == nullptr) return ItemIndex::kInvalidIndex;
    if (node == nodes.getRoot()) return nodes.getRootIndex();
    const int row = node->getList() != nullptr ? node->getList()->getPosition(node) : 0;
    return ItemIndex{uint64_t(reinterpret_cast<uintptr_t>(node)), &nodes, row, 0};
}

void WindowDocumentStructure::onSelectedWidgetChanged(ResEditWindowBase* origin) {
    if (origin == this || list == nullptr) return;
    const bool was = std::exchange(updating, true);
    const ItemIndex index = indexOfNode(document.getNodeFromWidget(document.getPrimarySelectedWidget()));
    list->selectIndex(index, ItemSelectReason(0), ZRListView::Select::Single);
    // With the box ticked, expandToSelected is asked to collapse as well; a missing checkbox
    // counts as unticked.
    const bool collapse = autoCollapseBox != nullptr && autoCollapseBox->getValue() != 0;
    list->expandToSelected(collapse, 1, true);
    list->scrollToSelectedSubtree(true);
    updating = was;
}

// The order matters: rebuilding detaches the source and expands every row, so the selection can
// only be placed once the new rows exist.
void WindowDocumentStructure::followEdit(ResEditWindowBase* origin) {
    AnimationBlocker blocker(true);
    onStructureChanged(origin);
    onSelectedWidgetChanged(origin);
}

bool WindowDocumentStructure::sourcePaneOpen() const { return WindowSourceEditor::openFor(document) != nullptr; }

void WindowDocumentStructure::handleTreeSelectionChanged() {
    if (updating || list == nullptr) return;
    const ItemIndex focus = list->getSelection().focusIndex.get();
    if (!focus.isValid()) return;
    // The root row carries a fixed id instead of an address and has to be told apart before the
    // cast.
    ZRNode* node = focus.id == ItemIndex::kRootId ? nodes.getRoot()
                                                  : reinterpret_cast<ZRNode*>(static_cast<uintptr_t>(focus.id));
    if (node == nullptr) return;
    if (sourcePaneOpen()) {
        const ParserPosition& at = node->getPosition();
        // The root is made in code and has no text of its own: its row
        // stands for the whole document.
        const bool whole = node == nodes.getRoot();
        // The range runs from the start of the name to the end of the value: a name at 40 with a
        // value at 46 of length 5 selects 40 to 51.
        if (whole) document.selectionSelectAll();
        else document.selectionSelect(at.nameOffset, at.valueOffset + at.valueLength);
        document.caretSetGlobalOfs(whole ? 0 : at.nameOffset, false, true);
        document.scrollIfNeeded(true, true, false);
    }
    // Runs whether or not a source pane is open, so keyboard focus ends on the list after each
    // handled pick.
    ZRWidget::setFocusedWidget(list, FocusReason(0));
}

bool WindowDocumentStructure::onEvent(const WidgetEvent& event) {
    const ZRID id = event.targetId();
    if (event.type == EventType::Click && list != nullptr && (id == kCollapseAll || id == kExpandAll)) {
        if (id == kCollapseAll) list->collapseAllRecursive(true);
        else list->expandAllRecursive(true);
        return true;
    }
    // The event is consumed even when the handler ignores it because updating is set.
    if (event.type == EventType::Changed && list != nullptr && event.target == list) {
        handleTreeSelectionChanged();
        return true;
    }
    // Toggling the box replays the current selection under a null origin, so the new collapse
    // setting shows at once. The event still goes on to the base class.
    if (event.type == EventType::Changed && id == kAutoCollapse) onSelectedWidgetChanged(nullptr);
    return ResEditWindowBase::onEvent(event);
}

} // namespace zr
