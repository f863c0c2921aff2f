#include "zr/controls/zr_link_button.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

namespace zr {

ZRLinkButton::ZRLinkButton() { setState(WidgetState::Link, true); }

void ZRLinkButton::setVisited(bool visited) {
    setState(WidgetState::Visited, visited);
    setState(WidgetState::Link, !visited);
}

bool ZRLinkButton::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Click && event.target == this) setVisited(true);
    return ZRButton::onEvent(event);
}

void ZRLinkButton::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        const qk::ImmutableString target = node->getValueString("uri", {}, logger);
        if (!target.empty()) setURI(target);
        if (node->getValueInt("visited", 0, logger) != 0) setVisited(true);
    }
    ZRButton::onInflate(info);
}

WidgetTypeProperties& ZRLinkButton::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRLinkButton";
        WidgetTypeProperties built(ZRButton::staticTypeProperties());
        static auto uriProp = makeProperty("uri", &ZRLinkButton::setURI, &ZRLinkButton::getURI, kOwner);
        describeLayoutProperty(built, uriProp, "URI",
                               "The target this link points at. The application opens it on click.");
        static auto visitedProp =
            makeProperty("visited", &ZRLinkButton::setVisited, &ZRLinkButton::isVisited, kOwner);
        describeLayoutProperty(built, visitedProp, "Visited",
                               "Whether the link has been followed (CSS :visited instead of :link).");
        return built;
    }();
    return properties;
}

} // namespace zr
