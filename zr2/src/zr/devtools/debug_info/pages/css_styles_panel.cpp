#include "zr/devtools/debug_info/pages/css_styles_panel.h"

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
                                 "\tZREditField\n"
                                 "\t\tid css_styles_filter\n"
                                 "\t\tcss-class no-border-rectangular\n"
                                 "\t\tgravity left top right\n"
                                 "\t\ttype search\n"
                                 "\tZRListView\n"
                                 "\t\tid css_styles\n"
                                 "\t\ttree 1\n"
                                 "\t\tshow-header 1\n"
                                 "\t\ttree-lines 1\n"
                                 "\t\trow-spacing 1\n"
                                 "\t\tcolumn-spacing 10\n"
                                 "\t\tpaint-row-spaces true\n"
                                 "\t\tpaint-column-spaces true\n"
                                 "\t\tselectable false\n"
                                 "\t\tcolumn-sizing full-fixed\n"
                                 "\t\tclick-expand true\n"
                                 "\t\tgravity all\n"
                                 "\tCSSBoxModelView\n"
                                 "\t\tid css_box_model\n"
                                 "\t\tgravity left bottom right\n";

} // namespace

CSSStylesPanel::CSSStylesPanel() {
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    list = findWidget<ZRListView>(makeZRID("css_styles"));
    boxModel = findWidget<CSSBoxModelView>(makeZRID("css_box_model"));
    if (list != nullptr) {
        list->setSource(&rulesSource);
        list->expandNewItems = true;
    }
}

CSSStylesPanel::~CSSStylesPanel() {
    if (list != nullptr) list->setSource(nullptr);
}

void CSSStylesPanel::setWidget(ZRWidget* widget) {
    if (widget != inspected.get()) inspected = widget;
    rebuild();
    if (boxModel != nullptr) boxModel->setWidget(widget);
}

void CSSStylesPanel::refresh() { rebuild(); }

void CSSStylesPanel::rebuild() {
    rulesSource.setWidget(inspected.get());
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
