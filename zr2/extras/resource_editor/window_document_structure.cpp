#include "resource_editor/window_document_structure.h"

#include "resource_editor/pane_widget_registrations.h"
#include "resource_editor/resource_editor_data.h"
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

constexpr const char* kContent = R"(WindowInfo
	title Nodes
ZRBoxLayout
	axis y
	gravity all
	main-axis-distribution available
	cross-axis-size available
	css-class container-layout
	lp
		pref-width 280
		pref-height 326
	ZRBoxLayout
		gravity left right
		css-class toolbar
		main-axis-align start
		main-axis-distribution gravity
		ZRButton
			id expand_all_button
			tooltip "Expand All"
			css-class "flat narrow"
			icon-css-class "icon tree expand-all"
		ZRButton
			id collapse_all_button
			tooltip "Collapse All"
			icon-css-class "icon tree collapse-all"
		ZRWidget
			gravity left right
		ZRCheckBox
			id auto_collapse_checkbox
			text Auto-Collapse
			value 1
	ZRListView
		id node_list
		gravity all
		adapt-content grow
		show-header 1
		tree 1
		column-sizing header-fixed
		overflow-fadeout 1
		select-on-hover 0
)";

} // namespace

WindowDocumentStructure::WindowDocumentStructure(ResourceEditorData& doc) : ResEditWindowBase(doc) {
    registerPaneWidgets();
}

WindowDocumentStructure::~WindowDocumentStructure() {
    if (list != nullptr) list->setSource(nullptr);
    if (nodes.getRoot() != nullptr) {
        nodes.invokeBeforeSourceReset();
        nodes.setRoot(nullptr);
        nodes.invokeAfterSourceReset();
    }
}

void WindowDocumentStructure::pointAtRoot() {
    if (nodes.getRoot() == &document.getRoot()) return;
    nodes.invokeBeforeSourceReset();
    nodes.setRoot(&document.getRoot());
    nodes.invokeAfterSourceReset();
}

void WindowDocumentStructure::onInit() {
    loadResourceString(qk::ImmutableString(kContent));
    pointAtRoot();
    list = findWidget<ZRListView>(kList);
    autoCollapseBox = findWidget<ZRCheckBox>(kAutoCollapse);
    if (list != nullptr) list->setSource(&nodes);
    LayoutParams lp;
    lp.prefWidth = 280;
    setLayoutParams(lp);
    onStructureChanged(nullptr);
}

void WindowDocumentStructure::onStructureChanged(ResEditWindowBase* origin) {
    if (origin == this || list == nullptr) return;
    AnimationBlocker blocker(true);
    const bool was = std::exchange(updating, true);
    list->setSource(nullptr);
    pointAtRoot();
    // The tree was replaced under the same root: the rows go too.
    nodes.invokeBeforeSourceReset();
    nodes.invokeAfterSourceReset();
    list->setSource(&nodes);
    list->expandAllRecursive(true);
    updating = was;
}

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
    const bool collapse = autoCollapseBox != nullptr && autoCollapseBox->getValue() != 0;
    list->expandToSelected(collapse, 1, true);
    list->scrollToSelectedSubtree(true);
    updating = was;
}

void WindowDocumentStructure::followEdit(ResEditWindowBase* origin) {
    AnimationBlocker blocker(true);
    onStructureChanged(origin);
    onSelectedWidgetChanged(origin);
}

bool WindowDocumentStructure::sourcePaneOpen() const {
    // The source pane is found through the main window's window manager;
    // until a main window owns the document there is none.
    return false;
}

void WindowDocumentStructure::handleTreeSelectionChanged() {
    if (updating || list == nullptr) return;
    const ItemIndex focus = list->getSelection().focusIndex.get();
    if (!focus.isValid()) return;
    ZRNode* node = focus.id == ItemIndex::kRootId ? nodes.getRoot()
                                                  : reinterpret_cast<ZRNode*>(static_cast<uintptr_t>(focus.id));
    if (node == nullptr) return;
    if (sourcePaneOpen()) {
        const ParserPosition& at = node->getPosition();
        document.selectionSelect(at.nameOffset, at.valueOffset + at.valueLength);
        document.caretSetGlobalOfs(at.nameOffset, false, true);
        document.scrollIfNeeded(true, true, false);
    }
    ZRWidget::setFocusedWidget(list, FocusReason(0));
}

bool WindowDocumentStructure::onEvent(const WidgetEvent& event) {
    const ZRID id = event.targetId();
    if (event.type == EventType::Click && list != nullptr && (id == kCollapseAll || id == kExpandAll)) {
        if (id == kCollapseAll) list->collapseAllRecursive(true);
        else list->expandAllRecursive(true);
        return true;
    }
    if (event.type == EventType::Changed && list != nullptr && event.target == list) {
        handleTreeSelectionChanged();
        return true;
    }
    if (event.type == EventType::Changed && id == kAutoCollapse) onSelectedWidgetChanged(nullptr);
    return ResEditWindowBase::onEvent(event);
}

} // namespace zr
