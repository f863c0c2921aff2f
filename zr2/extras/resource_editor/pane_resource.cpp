#include "resource_editor/pane_resource.h"

#include "zr/resource/property/property_value_types.h"
#include "zr/widget/zr_widget.h"

namespace zr {

namespace {

constexpr int kPaneWidth = 280;

} // namespace

qk::ImmutableString paneResource(std::string_view title, std::string_view content) {
    std::string text = "WindowInfo\n\ttitle \"";
    text += title;
    text += "\"\nZRBoxLayout\n"
            "\taxis y\n"
            "\tgravity all\n"
            "\tdistribution available\n"
            "\tcross-axis-size available\n"
            "\tcss-class container-layout\n"
            "\tlp\n"
            "\t\tpref-width 280\n"
            "\t\tpref-height 326\n";
    text += content;
    return qk::ImmutableString(text);
}

std::string treeToolbar(std::string_view expandId, std::string_view collapseId, std::string_view trailing) {
    std::string text = "\tZRBoxLayout\n"
                       "\t\tgravity left right\n"
                       "\t\tcss-class toolbar\n"
                       "\t\tmain-axis-align start\n"
                       "\t\tdistribution gravity\n"
                       "\t\tZRButton\n"
                       "\t\t\tid ";
    text += expandId;
    text += "\n\t\t\ttooltip \"Expand All\"\n"
            "\t\t\tcss-class: \"flat narrow\"\n"
            "\t\t\tZRIcon\n"
            "\t\t\t\tcss-class: \"icon tree expand-all\"\n"
            "\t\tZRButton\n"
            "\t\t\tid ";
    text += collapseId;
    text += "\n\t\t\ttooltip \"Collapse All\"\n"
            "\t\t\tcss-class: \"flat narrow\"\n"
            "\t\t\tZRIcon\n"
            "\t\t\t\tcss-class: \"icon tree collapse-all\"\n"
            "\t\tZRWidget\n"
            "\t\t\tgravity left right\n";
    text += trailing;
    return text;
}

void setPanePreferredWidth(ZRWidget& pane) {
    LayoutParams lp;
    lp.prefWidth = kPaneWidth;
    pane.setLayoutParams(lp);
}

} // namespace zr
