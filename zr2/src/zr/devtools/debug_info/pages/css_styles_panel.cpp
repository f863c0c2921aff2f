/*
 * Builds the tab from resource text and shows the rules of the inspected widget through an item
 * source held as a member. A new widget, a refresh and a changed filter all end in rebuild, which
 * refills the source and then opens the tree.
 */
#include "zr/devtools/debug_info/pages/css_styles_panel.h"

#include "zr/devtools/debug_info/pages/css_box_model_view.h"
#include "zr/devtools/debug_info/pages/css_panel_content.h"
#include "zr/list/zr_list_view.h"
#include "zr/widget/widget_event.h"

namespace zr {

CSSStylesPanel::CSSStylesPanel() {
    css_panel::load(
        *this,
        css_panel::filterField("css_styles_filter") +
            css_panel::list("css_styles", "\t\ttree 1\n\t\ttree-lines 1\n\t\tclick-expand true\n") +
            css_panel::boxModel(false),
        "css_styles", list, boxModel);
    if (list != nullptr) {
        list->setSource(&rulesSource);
        list->expandNewItems = true;
    }
}

CSSStylesPanel::~CSSStylesPanel() {
    // Clears the list's pointer while rulesSource still exists; members are destroyed before the
    // base class.
    if (list != nullptr) list->setSource(nullptr);
}

void CSSStylesPanel::setWidget(ZRWidget* widget) {
    if (widget != inspected.get()) inspected = widget;
    rebuild();
    if (boxModel != nullptr) boxModel->setWidget(widget);
}

void CSSStylesPanel::refresh() {
    rebuild();
}

void CSSStylesPanel::rebuild() {
    rulesSource.setWidget(inspected.get());
    // Runs after the source is refilled, so that the new rules are the ones opened.
    if (list != nullptr) list->expandAllRecursive(false);
}

bool CSSStylesPanel::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Changed && event.targetId() == makeZRID("css_styles_filter")) {
        rulesSource.setFilter(event.target->getText());
        rebuild();
        return true;
    }
    return ZRResourceWidget::onEvent(event);
}

} // namespace zr
