/*
 * Offers the registered widget types as a searchable list whose rows can be dragged out as text.
 * The document's widget list feeds a filter proxy, and the proxy feeds the virtual list view.
 * Search text changes and drag starts both arrive through onEvent, which passes on whatever it
 * does not handle.
 */
#include "resource_editor/window_registered_widgets.h"

#include "resource_editor/item_source_registered_widget_list.h"
#include "resource_editor/pane_resource.h"
#include "resource_editor/pane_widget_registrations.h"
#include "resource_editor/resource_editor_data.h"
#include "resource_editor/text_drag.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/resource/language/language.h"
#include "zr/text/zr_edit_field.h"

namespace zr {

namespace {

constexpr ZRID kList = makeZRID("widget_list");
constexpr ZRID kSearch = makeZRID("widget_list_search");
constexpr ZRID kDragStart = makeZRID("drag_start");
constexpr ZRID kSearchText = makeZRID("search");

constexpr const char* kContent = "\tZREditField\n"
                                 "\t\tid widget_list_search\n"
                                 "\t\tcss-class no-border-rectangular\n"
                                 "\t\ttype search\n"
                                 "\t\tgravity all\n"
                                 "\t\tparent-background 1\n"
                                 "\tZRListViewVirtual\n"
                                 "\t\tid widget_list\n"
                                 "\t\tgravity all\n"
                                 "\t\tshow-header 1\n"
                                 "\t\tcolumn-sizing header-fixed\n"
                                 "\t\ttree 0\n"
                                 "\t\tstick-to-top 1\n";

} // namespace

WindowRegisteredWidgets::WindowRegisteredWidgets(ResourceEditorData& doc)
    : ResEditWindowBase(doc), widgets(doc.getRegisteredWidgets()) {
    registerPaneWidgets();
}

// The view lets go of the proxy before the proxy lets go of the widget list, so no link is cut
// while something further up still reads through it.
WindowRegisteredWidgets::~WindowRegisteredWidgets() {
    if (list != nullptr) list->setSource(nullptr, ItemIndex::kInvalidIndex);
    proxy.setInputSource(nullptr);
}

void WindowRegisteredWidgets::onInit() {
    loadResourceString(paneResource("Widgets", kContent));
    list = findWidget<ZRListViewVirtual>(kList);
    // The field names itself in the program's language, and in English
    // where the program brought no text for it.
    if (auto* search = findWidget<ZREditField>(kSearch))
        search->setPlaceholderText(Language::instance().getString(kSearchText, qk::ImmutableString("Search")));
    // Filled before the proxy and the list are attached, so they start from the complete set of
    // rows.
    widgets.repopulate();
    proxy.setInputSource(&widgets);
    if (list != nullptr) list->setSource(&proxy, ItemIndex::kInvalidIndex);
    setPanePreferredWidth(*this);
}

bool WindowRegisteredWidgets::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Changed && event.targetId() == kSearch && event.target != nullptr) {
        handleSearchChanged(event.target->getText());
        return true;
    }
    // The list reports a drag as a Custom event whose value is the drag_start id. Both sides are
    // narrowed to 32 bits so that differing integer types or signs cannot spoil the comparison.
    if (event.type == EventType::Custom && list != nullptr && event.target == list &&
        uint32_t(event.value) == uint32_t(kDragStart)) {
        handleListDragStart();
        return true;
    }
    return ResEditWindowBase::onEvent(event);
}

void WindowRegisteredWidgets::handleListDragStart() {
    if (list == nullptr) return;
    // The drag takes the focused row, and without a valid focus nothing starts.
    const ItemIndex focused = list->getFocusedIndex();
    if (!focused.isValid()) return;
    // The index came from a list that shows the proxy, so it has to be resolved there; under a
    // filter the same row in widgets may be another entry. Column 0 supplies the dragged text.
    const qk::ImmutableString text = proxy.getString(focused, 0);
    if (text.empty()) return;
    startTextDrag(*this, text);
}

} // namespace zr
