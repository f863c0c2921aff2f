#include "zr/devtools/debug_info/pages/css_computed_panel.h"

#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/devtools/debug_info/pages/css_box_model_view.h"
#include "zr/list/zr_list_view.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

constexpr const char* kContent = "ZRBoxLayout\n"
                                 "\taxis y\n"
                                 "\tgravity all\n"
                                 "\tcss-class container-layout\n"
                                 "\tlp\n"
                                 "\t\tpref-width 300\n"
                                 "\tCSSBoxModelView\n"
                                 "\t\tid css_box_model\n"
                                 "\t\tgravity left top right\n"
                                 "\tZREditField\n"
                                 "\t\tid css_computed_filter\n"
                                 "\t\tcss-class no-border-rectangular\n"
                                 "\t\tgravity left top right\n"
                                 "\t\ttype search\n"
                                 "\tZRListView\n"
                                 "\t\tid css_computed\n"
                                 "\t\ttree 0\n"
                                 "\t\tshow-header 1\n"
                                 "\t\trow-spacing 1\n"
                                 "\t\tcolumn-spacing 10\n"
                                 "\t\tpaint-row-spaces true\n"
                                 "\t\tpaint-column-spaces true\n"
                                 "\t\tselectable false\n"
                                 "\t\tcolumn-sizing full-fixed\n"
                                 "\t\tgravity all\n";

} // namespace

CSSComputedPanel::CSSComputedPanel() {
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    list = findWidget<ZRListView>(makeZRID("css_computed"));
    boxModel = findWidget<CSSBoxModelView>(makeZRID("css_box_model"));
    if (list != nullptr) list->setSource(&computedSource);
}

CSSComputedPanel::~CSSComputedPanel() {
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
