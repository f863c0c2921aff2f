#include "resource_editor/window_registered_widgets.h"

#include "resource_editor/item_source_registered_widget_list.h"
#include "resource_editor/pane_widget_registrations.h"
#include "resource_editor/resource_editor_data.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/dragdrop/zr_drag_info_text_widget.h"
#include "zr/list/zr_list_view_virtual.h"

namespace zr {

namespace {

constexpr ZRID kList = makeZRID("widget_list");
constexpr ZRID kSearch = makeZRID("widget_list_search");
constexpr ZRID kDragStart = makeZRID("drag_start");
constexpr int kDragOffset = 15;

constexpr const char* kContent = R"(WindowInfo
	title Widgets
ZRBoxLayout
	axis y
	gravity all
	main-axis-distribution available
	cross-axis-size available
	css-class container-layout
	lp
		pref-width 280
		pref-height 326
	ZREditField
		id widget_list_search
		css-class no-border-rectangular
		placeholder @search
		type search
		gravity all
		parent-background 1
	ZRListViewVirtual
		id widget_list
		gravity all
		show-header 1
		column-sizing header-fixed
		tree 0
		stick-to-top 1
)";

} // namespace

WindowRegisteredWidgets::WindowRegisteredWidgets(ResourceEditorData& doc)
    : ResEditWindowBase(doc), widgets(doc.getRegisteredWidgets()) {
    registerPaneWidgets();
}

WindowRegisteredWidgets::~WindowRegisteredWidgets() {
    if (list != nullptr) list->setSource(nullptr, ItemIndex::kInvalidIndex);
    proxy.setInputSource(nullptr);
}

void WindowRegisteredWidgets::onInit() {
    loadResourceString(qk::ImmutableString(kContent));
    list = findWidget<ZRListViewVirtual>(kList);
    widgets.repopulate();
    proxy.setInputSource(&widgets);
    if (list != nullptr) list->setSource(&proxy, ItemIndex::kInvalidIndex);
    LayoutParams lp;
    lp.prefWidth = 280;
    setLayoutParams(lp);
}

bool WindowRegisteredWidgets::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Changed && event.targetId() == kSearch && event.target != nullptr) {
        handleSearchChanged(event.target->getText());
        return true;
    }
    if (event.type == EventType::Custom && list != nullptr && event.target == list &&
        uint32_t(event.value) == uint32_t(kDragStart)) {
        handleListDragStart();
        return true;
    }
    return ResEditWindowBase::onEvent(event);
}

void WindowRegisteredWidgets::handleListDragStart() {
    if (list == nullptr) return;
    const ItemIndex focused = list->getFocusedIndex();
    if (!focused.isValid()) return;
    const qk::ImmutableString text = proxy.getString(focused, 0);
    if (text.empty()) return;
    auto* image = new ZRDragInfoTextWidget();
    image->setText(text);
    DragDrop::startDragDrop(this, new DragString(text), image,
                            dimConv().dipToPx(qk::Vec2T<int>{kDragOffset, kDragOffset}));
}

} // namespace zr
