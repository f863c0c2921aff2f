/*
 * Builds the tab from resource text, feeds its list from an item source held as a member, and
 * hands a newly picked widget to both that source and the box model view. A change in the filter
 * field runs the source again for the same widget.
 */
#include "zr/devtools/debug_info/pages/css_computed_panel.h"

#include "zr/devtools/debug_info/pages/css_box_model_view.h"
#include "zr/devtools/debug_info/pages/css_panel_content.h"
#include "zr/list/zr_list_view.h"
#include "zr/widget/widget_event.h"

namespace zr {

CSSComputedPanel::CSSComputedPanel() {
    css_panel::load(*this,
                    css_panel::boxModel(true) + css_panel::filterField("css_computed_filter") +
                        css_panel::list("css_computed", "\t\ttree 0\n"),
                    "css_computed", list, boxModel);
    if (list != nullptr) list->setSource(&computedSource);
}

CSSComputedPanel::~CSSComputedPanel() {
    // The source is a member and is destroyed before the base class, so the list must drop its
    // pointer here.
    if (list != nullptr) list->setSource(nullptr);
}

void CSSComputedPanel::setWidget(ZRWidget* widget) {
    if (widget != inspected.get()) inspected = widget;
    computedSource.setWidget(widget);
    if (boxModel != nullptr) boxModel->setWidget(widget);
}

bool CSSComputedPanel::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Changed && event.targetId() == makeZRID("css_computed_filter")) {
        computedSource.setFilter(event.target->getText());
        computedSource.setWidget(inspected.get());
        return true;
    }
    return ZRResourceWidget::onEvent(event);
}

} // namespace zr
