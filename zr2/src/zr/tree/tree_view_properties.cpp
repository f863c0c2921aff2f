/*
 * Describes the tree view's settings twice: once as a static property set that pairs a text key
 * with a setter, a getter and help text, and once as the code that reads the same kind of keys
 * from a resource node. The property set is built on first use and starts from the list box base's
 * set. Inflation hands the current value in as the fallback for each key, so a key left out of the
 * resource keeps what the view had. Some keys go through setters, which can clamp values or
 * rebuild rows, and others are written straight to the fields.
 */
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/widget_enum_keywords.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/inflate_info.h"

#include <string_view>

namespace zr {

namespace {

// Owner name given to makeProperty() for each property of this set; the same text as the name that
// registerTreeWidgets() registers.
constexpr const char* kOwner = "ZRTreeView";

// Each property object is a static of its own line, built once with the set.
#define ZR_TREE_PROPERTY(props, key, setter, getter, name, help)                                             \
    do {                                                                                                     \
        static auto property = makeProperty(key, setter, getter, kOwner);                                    \
        describeLayoutProperty(props, property, name, help);                                                 \
    } while (false)

// An exact keyword of E, else the current value.
template <class E> E exactKeyword(ZRNode* node, const char* key, E current, Logger& logger) {
    // A key that is not in the node yields the default text, which is then compared like any
    // other.
    const qk::ImmutableString text = node->getValueString(key, {}, logger);
    // The comparison is exact and case-sensitive. With E = ExpanderIndent, "branch" matches the
    // entry {0, 1, "branch"} and returns ExpanderIndent(1), which is Branch; "Branch" matches no
    // entry.
    for (const EnumInfoEntry& e : EnumInfoDef<E>::kInfo)
        if (text.view() == e.keyword) return E(e.value);
    // An unknown word is not reported here; the setting simply stays as it was.
    return current;
}

} // namespace

// Callers share one set for the whole process. The lambda runs once, when the function is first
// called, and C++ makes other threads wait for that first initialization.
WidgetTypeProperties& ZRTreeView::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        using V = ZRTreeView;
        // Starts from the base's set, so the list box properties are there before the tree's own
        // are added.
        WidgetTypeProperties built(ZRListBoxBase::staticTypeProperties());
        // The widget's value is a row number, matching setValue() and getValue().
        built.valueKind = WidgetTypeProperties::Index;
        ZR_TREE_PROPERTY(built, "layout-from-bottom", &V::setLayoutFromBottom, &V::getLayoutFromBottom,
                         "Layout from bottom", "");
        ZR_TREE_PROPERTY(built, "stick-to-bottom", &V::setStickToBottom, &V::getStickToBottom,
                         "Stick to bottom", "");
        ZR_TREE_PROPERTY(built, "stick-to-top", &V::setStickToTop, &V::getStickToTop, "Stick to top", "");
        // Sets both bounds at once: 200 makes the fill band and the trim band 200.
        ZR_TREE_PROPERTY(
            built, "cache-extent", &V::setCacheExtent, &V::getCacheExtent, "Cache Extent",
            "The size of the area before and after the visible area, in which items are laid out");
        // Raising this above the maximum pulls the maximum up with it, so the fill band does not
        // become wider than the trim band.
        ZR_TREE_PROPERTY(built, "min-cache-extent", &V::setCacheExtentMin, &V::getCacheExtentMin,
                         "Min Cache Extent",
                         "Fill band: new rows are laid out up to this distance beyond the visible area");
        // A value below the minimum is raised to the minimum. Keeping the trim band at least as
        // wide as the fill band prevents rows from being built and dropped again at the same
        // scroll position.
        ZR_TREE_PROPERTY(built, "max-cache-extent", &V::setCacheExtentMax, &V::getCacheExtentMax,
                         "Max Cache Extent",
                         "Trim band: laid out rows are kept until this distance beyond the visible area");
        ZR_TREE_PROPERTY(built, "sticky-scroll", &V::setEnableStickyScroll, &V::getEnableStickyScroll,
                         "Sticky Scroll", "");
        // The setter raises values below 1 to 1; "sticky-scroll" is the switch that turns the
        // headers off.
        ZR_TREE_PROPERTY(built, "sticky-scroll-max-rows", &V::setStickyScrollMaxRows,
                         &V::getStickyScrollMaxRows, "Max Sticky Rows", "");
        ZR_TREE_PROPERTY(built, "select-mode", &V::setSelectMode, &V::getSelectMode, "Select Mode", "");
        ZR_TREE_PROPERTY(built, "consume-arrows", &V::setConsumeArrowKeys, &V::getConsumeArrowKeys,
                         "Consume Arrow Keys", "");
        ZR_TREE_PROPERTY(built, "key-cycle", &V::setArrowKeysCycle, &V::getArrowKeysCycle, "Key Cycle", "");
        ZR_TREE_PROPERTY(built, "gamepad-cycle", &V::setGamepadCycle, &V::getGamepadCycle, "Gamepad Cycle",
                         "");
        ZR_TREE_PROPERTY(built, "select-on-hover", &V::setSelectOnHover, &V::getSelectOnHover,
                         "Select On Hover", "");
        ZR_TREE_PROPERTY(built, "select-on-pagenav", &V::setSelectOnPageNavigation,
                         &V::getSelectOnPageNavigation, "Select On PageNav", "");
        ZR_TREE_PROPERTY(built, "click-mode", &V::setClickMode, &V::getClickMode, "Click Mode", "");
        // Changing this queues a full rebuild of the rows, because visibility is decided anew in a
        // full row update.
        ZR_TREE_PROPERTY(built, "ignore-hide-flag", &V::setIgnoreIsHiddenFlag, &V::getIgnoreIsHiddenFlag,
                         "Ignore Hide Flag", "");
        ZR_TREE_PROPERTY(built, "auto-expand", &V::setAutoExpand, &V::getAutoExpand, "Auto Expand items", "");
        // Changing this clears the selection and scrolls back to the top, see setIsTree().
        ZR_TREE_PROPERTY(built, "tree", &V::setIsTree, &V::getIsTree, "Is Tree",
                         "When false, acts as a flat list without tree functionality.");
        ZR_TREE_PROPERTY(built, "single-click-expand", &V::setSingleClickExpand, &V::getSingleClickExpand,
                         "Single Click Expand",
                         "Expand/collapse subtrees with single click instead of double click.");
        ZR_TREE_PROPERTY(built, "drag-content-only", &V::setDragFromContentOnly, &V::getDragFromContentOnly,
                         "Drag From Content Only",
                         "Start a drag only from a row's icon or text, not from empty row space.");
        ZR_TREE_PROPERTY(built, "tree-lines", &V::setDrawTreeLines, &V::getDrawTreeLines, "Tree Lines",
                         "Draw connector lines between parent and child rows.");
        ZR_TREE_PROPERTY(built, "editing", &V::setEditingEnabled, &V::getEditingEnabled, "Editing Enabled",
                         "Allow inline value editing when the item source supports it.");
        ZR_TREE_PROPERTY(built, "expand-anim", &V::setEnableExpandAnim, &V::getEnableExpandAnim,
                         "Expand Animation", "Animate expand/collapse of subtrees.");
        ZR_TREE_PROPERTY(built, "expand-anim-duration", &V::setExpandAnimDuration, &V::getExpandAnimDuration,
                         "Expand Animation Duration",
                         "Duration for expand/collapse animation in seconds. 0 uses global default.");
        ZR_TREE_PROPERTY(built, "expand-anim-easing", &V::setExpandAnimEasing, &V::getExpandAnimEasing,
                         "Expand Animation Easing",
                         "Easing function for expand/collapse animation. Default uses global default.");
        ZR_TREE_PROPERTY(built, "expand-anim-max-height", &V::setExpandAnimMaxHeight,
                         &V::getExpandAnimMaxHeight, "Expand Animation Max Height",
                         "Max animated subtree height in viewport heights; taller subtrees toggle instantly. "
                         "<= 0 removes the cap.");
        ZR_TREE_PROPERTY(built, "expand-anim-pending-window", &V::setExpandAnimPendingWindow,
                         &V::getExpandAnimPendingWindow, "Expand Anim Pending Window",
                         "Seconds to wait for async children after expanding a loading node; arrivals within "
                         "the window animate open. <= 0 disables.");
        ZR_TREE_PROPERTY(built, "show-expander-when-unknown", &V::setShowExpanderWhenUnknown,
                         &V::getShowExpanderWhenUnknown, "Show Expander When Unknown",
                         "Show the expand arrow when children are not loaded yet, not only when present.");
        ZR_TREE_PROPERTY(
            built, "expand-reveal-mode", &V::setExpandRevealMode, &V::getExpandRevealMode,
            "Expand Reveal Mode",
            "Reveal order while animating: top-first wipes down, drawer slides out from under the parent.");
        // Changing this refreshes the expanders and lays the rows out again, since cells may start
        // at a different x.
        ZR_TREE_PROPERTY(built, "expander-indent", &V::setExpanderIndent, &V::getExpanderIndent,
                         "Expander Indent",
                         "Which rows reserve the expander column: all (classic), branch (leaves reclaim it), "
                         "or none (no column, arrows hidden).");
        ZR_TREE_PROPERTY(built, "insert-anim", &V::setEnableInsertAnim, &V::getEnableInsertAnim,
                         "Insert Anim",
                         "Animate rows inserted into the source (grow in). Only in-viewport inserts animate");
        ZR_TREE_PROPERTY(built, "remove-anim", &V::setEnableRemoveAnim, &V::getEnableRemoveAnim,
                         "Remove Anim",
                         "Animate rows removed from the source (ghost shrinks out on a neighbor row)");
        ZR_TREE_PROPERTY(
            built, "row-anim-duration", &V::setRowAnimDuration, &V::getRowAnimDuration, "Row Anim Duration",
            "Insert/remove animation duration in seconds. 0 falls back to the expand anim duration");
        ZR_TREE_PROPERTY(built, "row-anim-easing", &V::setRowAnimEasing, &V::getRowAnimEasing,
                         "Row Anim Easing", "");
        // The values are the RowAnimEffect enumerators, whose keywords stand in
        // EnumInfoDef<RowAnimEffect>.
        ZR_TREE_PROPERTY(built, "row-anim-effect", &V::setRowAnimEffect, &V::getRowAnimEffect,
                         "Row Anim Effect", "");
        ZR_TREE_PROPERTY(built, "focus-scroll-padding", &V::setFocusScrollPadding, &V::getFocusScrollPadding,
                         "Focus Scroll Padding",
                         "Extra margin kept around a row when it is scrolled into view (e.g. keyboard row "
                         "navigation), in logical pixels. 0 = flush with the edge.");
        // Returned by value into the static; the property objects themselves are statics inside
        // the macro's blocks, so they outlive this lambda.
        return built;
    }();
#undef ZR_TREE_PROPERTY
    return properties;
}

// Applies the node's settings first and then lets the base read its own. Without a node the base
// call is all that happens.
void ZRTreeView::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Items come from the "item" children of an "items" node, in document order. Children with
        // other names are skipped, and a missing "items" node leaves the item list as it is.
        if (ZRNode* list = node->getNode("items"))
            for (ZRNode* c = list->getFirstChild(); c != nullptr; c = c->getNextSibling())
                if (c->getName() == "item") WidgetsReader::readStringItem(info, c, &items, nullptr);
        // Does nothing when the value equals the current one; otherwise it resets selection, rows
        // and scroll position, so it comes before the other view settings.
        setIsTree(node->getValueBool("tree", isTree, logger));
        setLayoutFromBottom(node->getValueBool("layout-from-bottom", layoutFromBottom, logger));
        setStickToBottom(node->getValueBool("stick-to-bottom", stickToBottom, logger));
        setStickToTop(node->getValueBool("stick-to-top", stickToTop, logger));
        // Has to come before the two keys below, because it overwrites both bounds. With
        // cache-extent 100 and max-cache-extent 300 the result is 100 and 300; read in the
        // opposite order, the 300 would be lost.
        setCacheExtent(node->getValueInt("cache-extent", cacheExtentMin, logger));
        // Falls back to the minimum just set above, so without this key the call changes nothing.
        setCacheExtentMin(node->getValueInt("min-cache-extent", cacheExtentMin, logger));
        // Read after the minimum because the setter compares with it: minimum 400 and maximum 300
        // end as 400 and 400.
        setCacheExtentMax(node->getValueInt("max-cache-extent", cacheExtentMax, logger));
        setEnableStickyScroll(node->getValueBool("sticky-scroll", enableStickyScroll, logger));
        // A 0 or a negative number in the resource ends up as 1.
        setStickyScrollMaxRows(node->getValueInt("sticky-scroll-max-rows", stickyScrollMaxRows, logger));
        setSelectMode(inflateEnum(node, "select-mode", selectMode, logger));
        setConsumeArrowKeys(node->getValueBool("consume-arrows", consumeArrowKeys, logger));
        setArrowKeysCycle(node->getValueBool("key-cycle", arrowKeysCycle, logger));
        setGamepadCycle(node->getValueBool("gamepad-cycle", gamepadCycle, logger));
        setSelectOnHover(node->getValueBool("select-on-hover", selectOnHover, logger));
        selectOnPageNavigation = node->getValueBool("select-on-pagenav", selectOnPageNavigation, logger);
        // The tree's own enums are matched against their EnumInfoDef tables by exactKeyword(),
        // while select mode and the easings go through inflateEnum().
        setClickMode(exactKeyword(node, "click-mode", clickMode, logger));
        setIgnoreIsHiddenFlag(node->getValueBool("ignore-hide-flag", ignoreIsHiddenFlag, logger));
        // Written to the field directly, as are the two below: nothing is rebuilt here, and the
        // value counts from the next time it is read.
        autoExpand = node->getValueBool("auto-expand", autoExpand, logger);
        singleClickExpand = node->getValueBool("single-click-expand", singleClickExpand, logger);
        dragFromContentOnly = node->getValueBool("drag-content-only", dragFromContentOnly, logger);
        setDrawTreeLines(node->getValueBool("tree-lines", drawTreeLines, logger));
        // The animation settings are plain field writes too. They do not restart or settle an
        // animation that is already running.
        enableExpandAnim = node->getValueBool("expand-anim", enableExpandAnim, logger);
        expandAnimDuration = node->getValueDouble("expand-anim-duration", expandAnimDuration, logger);
        expandAnimEasing = inflateEnum(node, "expand-anim-easing", expandAnimEasing, logger);
        expandAnimMaxHeight = node->getValueFloat("expand-anim-max-height", expandAnimMaxHeight, logger);
        revealMode = exactKeyword(node, "expand-reveal-mode", revealMode, logger);
        // Uses the setter, unlike the reveal mode above, because a new indent has to reach rows
        // that are already built and their layout.
        setExpanderIndent(exactKeyword(node, "expander-indent", expanderIndent, logger));
        enableInsertAnim = node->getValueBool("insert-anim", enableInsertAnim, logger);
        enableRemoveAnim = node->getValueBool("remove-anim", enableRemoveAnim, logger);
        rowAnimDuration = node->getValueDouble("row-anim-duration", rowAnimDuration, logger);
        rowAnimEasing = inflateEnum(node, "row-anim-easing", rowAnimEasing, logger);
        rowAnimEffect = exactKeyword(node, "row-anim-effect", rowAnimEffect, logger);
    }
    // Runs last and also for a null node, so the base reads its settings with the tree's own
    // already in place.
    ZRListBoxBase::onInflate(info);
}

} // namespace zr
