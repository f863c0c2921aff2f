/*
 * Writes the resource text for the two CSS tabs and loads it into a panel. Each builder returns
 * one child block, the caller joins the blocks in the order they should appear, and load puts the
 * outer box in front before parsing. Nesting is by tabs: one for a child of the box, two for its
 * attributes. A block has to end in a line break, or the next one would run into its last line.
 */
#include "zr/devtools/debug_info/pages/css_panel_content.h"

#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/devtools/debug_info/pages/css_box_model_view.h"
#include "zr/list/zr_list_view.h"
#include "zr/widget/zr_resource_widget.h"

#include <string>

namespace zr::css_panel {

namespace {

constexpr std::string_view kBox = "ZRBoxLayout\n"
                                  "\taxis y\n"
                                  "\tgravity all\n"
                                  "\tcss-class container-layout\n"
                                  "\tlp\n"
                                  "\t\tpref-width 300\n";

constexpr std::string_view kListLook = "\t\tshow-header 1\n"
                                       "\t\trow-spacing 1\n"
                                       "\t\tcolumn-spacing 10\n"
                                       "\t\tpaint-row-spaces true\n"
                                       "\t\tpaint-column-spaces true\n"
                                       "\t\tselectable false\n"
                                       "\t\tcolumn-sizing full-fixed\n"
                                       "\t\tgravity all\n";

std::string idLine(std::string_view id) {
    return "\t\tid " + std::string(id) + "\n";
}

} // namespace

std::string filterField(std::string_view id) {
    return "\tZREditField\n" + idLine(id) +
           "\t\tcss-class no-border-rectangular\n"
           "\t\tgravity left top right\n"
           "\t\ttype search\n";
}

std::string list(std::string_view id, std::string_view extra) {
    // The extra lines land between the id and the shared look, at the same attribute level.
    return "\tZRListView\n" + idLine(id) + std::string(extra) + std::string(kListLook);
}

std::string boxModel(bool atTop) {
    return "\tCSSBoxModelView\n" + idLine("css_box_model") +
           (atTop ? "\t\tgravity left top right\n" : "\t\tgravity left bottom right\n");
}

void load(ZRResourceWidget& panel, std::string_view children, std::string_view listId, ZRListView*& list,
          CSSBoxModelView*& boxModel) {
    // The text names CSSBoxModelView, so the devtools widget types have to be registered before it
    // is parsed.
    registerDevtoolsWidgets();
    panel.loadResourceString(qk::ImmutableString(std::string(kBox) + std::string(children)));
    list = panel.findWidget<ZRListView>(makeZRID(listId));
    boxModel = panel.findWidget<CSSBoxModelView>(makeZRID("css_box_model"));
}

} // namespace zr::css_panel
