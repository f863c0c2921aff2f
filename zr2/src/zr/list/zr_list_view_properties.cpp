/*
 * Exposes the list view's settings in two ways: as named properties in a per-type table, and as
 * attributes read from layout markup. Both use the same attribute names and end in the same
 * setters or fields. The table extends the one from ZRListBox and is built on first use, while
 * onInflate runs per view and finishes with the base class's own inflate step.
 */
#include "zr/layout/layout_inflate.h"
#include "zr/list/zr_list_view.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/inflate_info.h"

namespace zr {

namespace {

// A template because the property type comes from makeProperty and is not spelled out. The names
// are filled in before the property is added; a null text leaves the description as it was.
template <class P> void describe(WidgetTypeProperties& props, P& property, const char* name, const char* text) {
    property.displayName = qk::ImmutableString(name);
    if (text != nullptr) property.description = qk::ImmutableString(text);
    props.add(property);
}

} // namespace

WidgetTypeProperties& ZRListView::staticTypeProperties() {
    // The lambda runs once, on the first call, and the language makes that initialization
    // thread-safe. Later calls return the same object.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRListView";
        // Starts from the list box's table, so its properties are present too, while the additions
        // below go into this object and leave the base table alone.
        WidgetTypeProperties built(ZRListBox::staticTypeProperties());
        built.valueKind = 2;
        using V = ZRListView;
        // Static, like the properties below, so the object still exists after the lambda returns.
        static auto clickExpand = makeProperty("click-expand", &V::setSingleClickExpand, &V::getSingleClickExpand, kOwner);
        describe(built, clickExpand, "Click Expand", "Expand tree with a single click");
        // setIsTree is virtual, and a call through a member pointer still dispatches virtually, so
        // setting this property runs a subclass's override.
        static auto isTreeProp = makeProperty("tree", &V::setIsTree, &V::isTree, kOwner);
        describe(built, isTreeProp, "Is Tree", nullptr);
        static auto hover = makeProperty("select-on-hover", &V::setSelectOnHover, &V::getSelectOnHover, kOwner);
        describe(built, hover, "Select On Hover", nullptr);
        static auto selectableProp = makeProperty("selectable", &V::setSelectable, &V::getSelectable, kOwner);
        describe(built, selectableProp, "Selectable", nullptr);
        static auto multi = makeProperty("multiselect", &V::setMultiSelect, &V::getMultiSelect, kOwner);
        describe(built, multi, "Multiselect", nullptr);
        static auto keyCycle = makeProperty("key-cycle", &V::setArrowKeysCycle, &V::getArrowKeysCycle, kOwner);
        describe(built, keyCycle, "Key Cycle", nullptr);
        static auto padCycle = makeProperty("gamepad-cycle", &V::setGamepadCycle, &V::getGamepadCycle, kOwner);
        describe(built, padCycle, "Gamepad Cycle", nullptr);
        static auto consume = makeProperty("consume-arrows", &V::setConsumeArrowKeys, &V::getConsumeArrowKeys, kOwner);
        describe(built, consume, "Consume Arrow Keys", nullptr);
        static auto lines = makeProperty("tree-lines", &V::setDrawTreeLines, &V::getDrawTreeLines, kOwner);
        describe(built, lines, "Tree Lines", nullptr);
        static auto indent = makeProperty("indent-first-level", &V::setIndentFirstLevel, &V::getIndentFirstLevel, kOwner);
        describe(built, indent, "Indent First Level",
                 "Indent level-1 rows under their level-0 parents. Off for grouped lists whose top level is a heading.");
        static auto noKeyFocus = makeProperty("no-key-focus-items", &V::setNoKeyFocusItems, &V::getNoKeyFocusItems, kOwner);
        describe(built, noKeyFocus, "No Key Focus Items", nullptr);
        return built;
    }();
    return properties;
}

void ZRListView::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Without an "items" node the source is left as it is. Children with another name are
        // skipped.
        if (ZRNode* list = node->getNodeInternal("items"))
            for (ZRNode* child = list->getFirstChild(); child != nullptr; child = child->getNextSibling())
                if (child->getName() == "item") WidgetsReader::readStringItem(info, child, &items, nullptr);
        singleClickExpand = node->getValueBool("click-expand", singleClickExpand, logger);
        // The setter runs even when the attribute is missing, with the current value as fallback:
        // on a fresh view without "tree" this is setIsTree(false).
        setIsTree(node->getValueBool("tree", tree, logger));
        selectOnHover = node->getValueBool("select-on-hover", selectOnHover, logger);
        setSelectable(node->getValueBool("selectable", selectable, logger));
        multiSelect = node->getValueBool("multiselect", multiSelect, logger);
        arrowKeysCycle = node->getValueBool("key-cycle", arrowKeysCycle, logger);
        gamepadCycle = node->getValueBool("gamepad-cycle", gamepadCycle, logger);
        drawTreeLines = node->getValueBool("tree-lines", drawTreeLines, logger);
        consumeArrowKeys = node->getValueBool("consume-arrows", consumeArrowKeys, logger);
        // The fallback comes from the row layout, which holds this setting.
        setNoKeyFocusItems(node->getValueBool("no-key-focus-items", getNoKeyFocusItems(), logger));
    }
    // Outside the node test, so the base step also runs when there is no node. It comes last and
    // therefore sees the items and flags set above.
    ZRListBox::onInflate(info);
}

} // namespace zr
