#include "zr/containers/dock/dock_tree_text.h"

#include "zr/containers/dock/zr_dock_container.h"
#include "zr/containers/dock/zr_dock_tab_container.h"

namespace zr {

std::string dockTreeText(const ZRWidget* node, const ZRDockContainer& container) {
    if (node == &container.contentRoot) return "root";
    if (auto* group = typedCast<ZRDockTabContainer>(const_cast<ZRWidget*>(node))) {
        std::string out = "{";
        for (int i = 0; ZRWidget* page = group->getPageWidgetAtIndex(i); ++i) {
            if (i > 0) out += " ";
            out += dockTreeText(page, container);
        }
        return out + "}";
    }
    auto* layout = typedCast<ZRDockSubLayout>(const_cast<ZRWidget*>(node));
    if (layout == nullptr) return std::string(node->getText().view());
    std::string out = layout->getAxis() == LayoutAxis::X ? "x" : "y";
    if (layout->getGravity() != Gravity::All) out += std::to_string(int(layout->getGravity()));
    out += "[";
    for (ZRWidget* c = layout->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c != layout->getFirstChild()) out += " ";
        out += dockTreeText(c, container);
    }
    return out + "]";
}

std::string dockTreeText(ZRDockContainer& container) {
    std::string out;
    for (ZRWidget* c = container.outerLayout.getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (!out.empty()) out += " ";
        out += dockTreeText(c, container);
    }
    return out;
}

} // namespace zr
