#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/inflate_info.h"

#include <string_view>

namespace zr {

namespace {

constexpr const char* kOwner = "ZRTreeView";

template <class S, class G>
void addProperty(WidgetTypeProperties& props, const char* key, S setter, G getter, const char* name) {
    // Each property object lives as long as the property set, built once.
    auto* p = new auto(makeProperty(key, setter, getter, kOwner));
    describeLayoutProperty(props, *p, name, "");
}

// An exact keyword of E, else the current value.
template <class E> E exactKeyword(ZRNode* node, const char* key, E current, Logger& logger) {
    const qk::ImmutableString text = node->getValueString(key, {}, logger);
    for (const EnumInfoEntry& e : EnumInfoDef<E>::kInfo)
        if (text.view() == e.keyword) return E(e.value);
    return current;
}

} // namespace

WidgetTypeProperties& ZRTreeView::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        using V = ZRTreeView;
        WidgetTypeProperties built(ZRListBoxBase::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Index;
        addProperty(built, "layout-from-bottom", &V::setLayoutFromBottom, &V::getLayoutFromBottom, "Layout from bottom");
        addProperty(built, "stick-to-bottom", &V::setStickToBottom, &V::getStickToBottom, "Stick to bottom");
        addProperty(built, "stick-to-top", &V::setStickToTop, &V::getStickToTop, "Stick to top");
        addProperty(built, "cache-extent", &V::setCacheExtent, &V::getCacheExtent, "Cache Extent");
        addProperty(built, "min-cache-extent", &V::setCacheExtentMin, &V::getCacheExtentMin, "Min Cache Extent");
        addProperty(built, "max-cache-extent", &V::setCacheExtentMax, &V::getCacheExtentMax, "Max Cache Extent");
        addProperty(built, "sticky-scroll", &V::setEnableStickyScroll, &V::getEnableStickyScroll, "Sticky Scroll");
        addProperty(built, "sticky-scroll-max-rows", &V::setStickyScrollMaxRows, &V::getStickyScrollMaxRows,
                    "Max Sticky Rows");
        addProperty(built, "select-mode", &V::setSelectMode, &V::getSelectMode, "Select Mode");
        addProperty(built, "consume-arrows", &V::setConsumeArrowKeys, &V::getConsumeArrowKeys, "Consume Arrow Keys");
        addProperty(built, "key-cycle", &V::setArrowKeysCycle, &V::getArrowKeysCycle, "Key Cycle");
        addProperty(built, "gamepad-cycle", &V::setGamepadCycle, &V::getGamepadCycle, "Gamepad Cycle");
        addProperty(built, "select-on-hover", &V::setSelectOnHover, &V::getSelectOnHover, "Select On Hover");
        addProperty(built, "select-on-pagenav", &V::setSelectOnPageNavigation, &V::getSelectOnPageNavigation,
                    "Select On PageNav");
        addProperty(built, "click-mode", &V::setClickMode, &V::getClickMode, "Click Mode");
        addProperty(built, "ignore-hide-flag", &V::setIgnoreIsHiddenFlag, &V::getIgnoreIsHiddenFlag, "Ignore Hide Flag");
        addProperty(built, "auto-expand", &V::setAutoExpand, &V::getAutoExpand, "Auto Expand items");
        addProperty(built, "tree", &V::setIsTree, &V::getIsTree, "Is Tree");
        addProperty(built, "single-click-expand", &V::setSingleClickExpand, &V::getSingleClickExpand,
                    "Single Click Expand");
        addProperty(built, "drag-content-only", &V::setDragFromContentOnly, &V::getDragFromContentOnly,
                    "Drag From Content Only");
        addProperty(built, "tree-lines", &V::setDrawTreeLines, &V::getDrawTreeLines, "Tree Lines");
        addProperty(built, "editing", &V::setEditingEnabled, &V::getEditingEnabled, "Editing Enabled");
        addProperty(built, "expand-anim", &V::setEnableExpandAnim, &V::getEnableExpandAnim, "Expand Animation");
        addProperty(built, "expand-anim-duration", &V::setExpandAnimDuration, &V::getExpandAnimDuration,
                    "Expand Animation Duration");
        addProperty(built, "expand-anim-max-height", &V::setExpandAnimMaxHeight, &V::getExpandAnimMaxHeight,
                    "Expand Animation Max Height");
        addProperty(built, "expand-anim-pending-window", &V::setExpandAnimPendingWindow,
                    &V::getExpandAnimPendingWindow, "Expand Anim Pending Window");
        addProperty(built, "show-expander-when-unknown", &V::setShowExpanderWhenUnknown,
                    &V::getShowExpanderWhenUnknown, "Show Expander When Unknown");
        addProperty(built, "expand-reveal-mode", &V::setExpandRevealMode, &V::getExpandRevealMode,
                    "Expand Reveal Mode");
        addProperty(built, "expander-indent", &V::setExpanderIndent, &V::getExpanderIndent, "Expander Indent");
        addProperty(built, "insert-anim", &V::setEnableInsertAnim, &V::getEnableInsertAnim, "Insert Anim");
        addProperty(built, "remove-anim", &V::setEnableRemoveAnim, &V::getEnableRemoveAnim, "Remove Anim");
        addProperty(built, "row-anim-duration", &V::setRowAnimDuration, &V::getRowAnimDuration, "Row Anim Duration");
        addProperty(built, "row-anim-effect", &V::setRowAnimEffect, &V::getRowAnimEffect, "Row Anim Effect");
        addProperty(built, "focus-scroll-padding", &V::setFocusScrollPadding, &V::getFocusScrollPadding,
                    "Focus Scroll Padding");
        return built;
    }();
    return properties;
}

void ZRTreeView::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        if (ZRNode* list = node->getNode("items"))
            for (ZRNode* c = list->getFirstChild(); c != nullptr; c = c->getNextSibling())
                if (c->getName() == "item") WidgetsReader::readStringItem(info, c, &items, nullptr);
        setIsTree(node->getValueBool("tree", isTree, logger));
        setLayoutFromBottom(node->getValueBool("layout-from-bottom", layoutFromBottom, logger));
        setStickToBottom(node->getValueBool("stick-to-bottom", stickToBottom, logger));
        setStickToTop(node->getValueBool("stick-to-top", stickToTop, logger));
        setCacheExtent(node->getValueInt("cache-extent", cacheExtentMin, logger));
        setCacheExtentMin(node->getValueInt("min-cache-extent", cacheExtentMin, logger));
        setCacheExtentMax(node->getValueInt("max-cache-extent", cacheExtentMax, logger));
        setEnableStickyScroll(node->getValueBool("sticky-scroll", enableStickyScroll, logger));
        setStickyScrollMaxRows(node->getValueInt("sticky-scroll-max-rows", stickyScrollMaxRows, logger));
        setSelectMode(inflateEnum(node, "select-mode", selectMode, logger));
        setConsumeArrowKeys(node->getValueBool("consume-arrows", consumeArrowKeys, logger));
        setArrowKeysCycle(node->getValueBool("key-cycle", arrowKeysCycle, logger));
        setGamepadCycle(node->getValueBool("gamepad-cycle", gamepadCycle, logger));
        setSelectOnHover(node->getValueBool("select-on-hover", selectOnHover, logger));
        selectOnPageNavigation = node->getValueBool("select-on-pagenav", selectOnPageNavigation, logger);
        setClickMode(exactKeyword(node, "click-mode", clickMode, logger));
        setIgnoreIsHiddenFlag(node->getValueBool("ignore-hide-flag", ignoreIsHiddenFlag, logger));
        autoExpand = node->getValueBool("auto-expand", autoExpand, logger);
        singleClickExpand = node->getValueBool("single-click-expand", singleClickExpand, logger);
        dragFromContentOnly = node->getValueBool("drag-content-only", dragFromContentOnly, logger);
        setDrawTreeLines(node->getValueBool("tree-lines", drawTreeLines, logger));
        enableExpandAnim = node->getValueBool("expand-anim", enableExpandAnim, logger);
        expandAnimDuration = node->getValueDouble("expand-anim-duration", expandAnimDuration, logger);
        expandAnimMaxHeight = node->getValueFloat("expand-anim-max-height", expandAnimMaxHeight, logger);
        revealMode = exactKeyword(node, "expand-reveal-mode", revealMode, logger);
        setExpanderIndent(exactKeyword(node, "expander-indent", expanderIndent, logger));
    }
    ZRListBoxBase::onInflate(info);
}

} // namespace zr
