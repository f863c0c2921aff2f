/*
 * Publishes the layout properties of a virtual list and reads the same settings from a layout
 * node. staticTypeProperties extends the property set of ZRListBoxBase with one entry per setting,
 * each tied to a setter and getter of the list. onInflate goes the other way: it fills the string
 * source from the node, applies the attributes, and then hands over to the base class. The
 * attribute names are spelled out in both functions, so a renamed or added setting has to be
 * changed in both.
 */
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"

namespace zr {

WidgetTypeProperties& ZRListViewVirtual::staticTypeProperties() {
    // The lambda runs on the first call only, and later calls return the same object. The language
    // guards this initialization, so two threads calling at once still build it once.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRListViewVirtual";
        using L = ZRListViewVirtual;
        // Works on a copy of the base set, so the entries added below do not show up on
        // ZRListBoxBase itself.
        WidgetTypeProperties built(ZRListBoxBase::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Index;
        // The property objects are static so that they outlive the lambda and stay alive as long
        // as the set that describes them.
        static auto fromBottom =
            makeProperty("layout-from-bottom", &L::setLayoutFromBottom, &L::getLayoutFromBottom, kOwner);
        describeLayoutProperty(built, fromBottom, "Layout from bottom", "");
        static auto stickBottom =
            makeProperty("stick-to-bottom", &L::setStickToBottom, &L::getStickToBottom, kOwner);
        describeLayoutProperty(built, stickBottom, "Stick to bottom", "");
        static auto stickTop = makeProperty("stick-to-top", &L::setStickToTop, &L::getStickToTop, kOwner);
        describeLayoutProperty(built, stickTop, "Stick to top", "");
        static auto cache = makeProperty("cache-extent", &L::setCacheExtent, &L::getCacheExtent, kOwner);
        describeLayoutProperty(
            built, cache, "Cache Extent",
            "The size of the area before and after the visible area, in which items are laid out");
        static auto mode = makeProperty("select-mode", &L::setSelectMode, &L::getSelectMode, kOwner);
        describeLayoutProperty(built, mode, "Select Mode", "");
        static auto consume =
            makeProperty("consume-arrows", &L::setConsumeArrowKeys, &L::getConsumeArrowKeys, kOwner);
        describeLayoutProperty(built, consume, "Consume Arrow Keys", "");
        static auto keyCycle =
            makeProperty("key-cycle", &L::setArrowKeysCycle, &L::getArrowKeysCycle, kOwner);
        describeLayoutProperty(built, keyCycle, "Key Cycle", "");
        static auto padCycle =
            makeProperty("gamepad-cycle", &L::setGamepadCycle, &L::getGamepadCycle, kOwner);
        describeLayoutProperty(built, padCycle, "Gamepad Cycle", "");
        static auto hover =
            makeProperty("select-on-hover", &L::setSelectOnHover, &L::getSelectOnHover, kOwner);
        describeLayoutProperty(built, hover, "Select On Hover", "");
        static auto pageNav = makeProperty("select-on-pagenav", &L::setSelectOnPageNavigation,
                                           &L::getSelectOnPageNavigation, kOwner);
        describeLayoutProperty(built, pageNav, "Select On PageNav", "");
        static auto click = makeProperty("click-mode", &L::setClickMode, &L::getClickMode, kOwner);
        describeLayoutProperty(built, click, "Click Mode", "");
        return built;
    }();
    return properties;
}

void ZRListViewVirtual::onInflate(const InflateInfo& info) {
    // Without a node the current settings stay as they are and only the base class step runs.
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Children of "items" with a name other than "item" are skipped.
        if (ZRNode* items = node->getNodeInternal("items"))
            for (ZRNode* child = items->getFirstChild(); child != nullptr; child = child->getNextSibling())
                if (child->getName() == "item")
                    WidgetsReader::readStringItem(info, child, &stringSource, nullptr);
        // Each getter or field supplies the fallback for its own attribute, so a setting the node
        // leaves out keeps the value it had before inflating.
        setLayoutFromBottom(node->getValueBool("layout-from-bottom", getLayoutFromBottom(), logger));
        setStickToBottom(node->getValueBool("stick-to-bottom", getStickToBottom(), logger));
        setStickToTop(node->getValueBool("stick-to-top", getStickToTop(), logger));
        setCacheExtent(node->getValueInt("cache-extent", getCacheExtent(), logger));
        setSelectMode(inflateEnum(node, "select-mode", selectMode, logger));
        setConsumeArrowKeys(node->getValueBool("consume-arrows", consumeArrowKeys, logger));
        setArrowKeysCycle(node->getValueBool("key-cycle", arrowKeysCycle, logger));
        setGamepadCycle(node->getValueBool("gamepad-cycle", gamepadCycle, logger));
        setSelectOnHover(node->getValueBool("select-on-hover", selectOnHover, logger));
        selectOnPageNavigation = node->getValueBool("select-on-pagenav", selectOnPageNavigation, logger);
        // The fallback is empty and matches none of the names below, so a missing or unknown click
        // mode leaves clickMode unchanged. The comparison is exact: "Click" with a capital is not
        // accepted.
        const qk::ImmutableString click = node->getValueString("click-mode", {}, logger);
        if (click.view() == "click")
            clickMode = ListClickMode::Click;
        else if (click.view() == "down")
            clickMode = ListClickMode::Down;
        else if (click.view() == "content-down")
            clickMode = ListClickMode::ContentDown;
    }
    ZRListBoxBase::onInflate(info);
}

} // namespace zr
