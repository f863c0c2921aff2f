/*
 * Reads a tab container's resource node into the widget and publishes the same settings as
 * reflected properties. onInflate applies the part blocks and the scalar settings;
 * onChildrenInflated then selects the page, which must wait until the pages exist. The property
 * table is built on first request and pairs each container key with the setter that onInflate also
 * calls. The tab title differs: it is exposed on page widgets and forwarded to the container that
 * holds them.
 */
#include "zr/containers/tabs/zr_tab_container.h"

#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/property_metadata.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/inflate_info.h"

namespace zr {

// ---- Resource keys ------------------------------------------------------------------------

void ZRTabContainer::onInflate(const InflateInfo& info) {
    // Lives until the function returns, so it covers the base inflation, the parts and the setters
    // below, and values from a resource take effect without animation.
    AnimationBlocker blocker(true);
    ZRWidget::onInflate(info);
    ZRNode* node = info.node;
    if (node == nullptr) return;
    Logger& logger = inflateLogger(info);
    // The strip's child nodes are loaded before its own properties are applied. Without a reader
    // the children are skipped, but the block's properties still reach tabBar.
    if (ZRNode* block = node->getNodeInternal("tabs")) {
        if (info.reader != nullptr) info.reader->loadNodeTree(&tabBar, block, info.callback);
        inflatePart(info, tabBar, block);
    }
    if (ZRNode* block = node->getNodeInternal("content")) inflatePart(info, contentRoot, block);
    if (ZRNode* block = node->getNodeInternal("root")) inflatePart(info, rootLayout, block);
    // The current alignment is both the starting value and the fallback handed to fromString, so a
    // missing key sets the alignment the container already has.
    Align align = tabAlignment;
    if (const qk::ImmutableString text = node->getValueString("align", {}, logger); !text.empty()) {
        bool found = false;
        align = EnumInfo<Align>::fromString(text.view(), tabAlignment, found);
    }
    setTabAlignment(align);
    // Each read passes the current value as its default, so a missing key hands the setter what
    // the container already holds.
    setTextDirection(inflateEnum(node, "text-direction", getTextDirection(), logger));
    setKeyboardNavigation(node->getValueBool("keyboard-navigation", keyboardNavigation, logger));
    // Read as an integer, so any nonzero number turns wrapping on; the current flag becomes 1 or 0
    // to serve as the default.
    setWrapNavigation(node->getValueInt("wrap-navigation", wrapNavigation ? 1 : 0, logger) != 0);
    setMovableTabs(node->getValueBool("movable-tabs", movableTabs, logger));
    setMovableTabsAnimation(node->getValueBool("movable-tabs-animation", movableTabsAnimation, logger));
    setTabDistribution(inflateEnum(node, "tab-distribution", getTabDistribution(), logger));
    // Unlike the settings around it, this setter runs only for a recognised word. Matching is
    // exact and case-sensitive, so "Scroll" leaves the current mode in place.
    if (const qk::ImmutableString mode = node->getValueString("tab-overflow", {}, logger); !mode.empty()) {
        const std::string_view text = mode.view();
        if (text == "scroll") setTabOverflowMode(TabOverflowMode::Scroll);
        if (text == "dropdown") setTabOverflowMode(TabOverflowMode::Dropdown);
        if (text == "shrink") setTabOverflowMode(TabOverflowMode::Shrink);
    }
    setMinTabWidth(node->getValueInt("min-tab-width", minTabWidth, logger));
    setMaxTabWidth(node->getValueInt("max-tab-width", maxTabWidth, logger));
    setScrollTabIntoViewAnimated(node->getValueBool("scroll-tab-into-view-animated", scrollAnimated, logger));
    setDetachableTabs(node->getValueBool("detachable-tabs", detachableTabs, logger));
    setTabsClosable(node->getValueBool("tabs-closable", tabsClosable, logger));
}

void ZRTabContainer::onChildrenInflated(const InflateInfo&) {
    // A value read before the pages existed waits in the cache.
    // (adding the pages cleared the cache itself, so it is kept apart).
    const int value = pendingValue;
    // Cleared before setValue, so a pending value is applied once. -1 stands for nothing pending;
    // 0 is a real choice, the first page, hence the >= test.
    pendingValue = -1;
    if (value >= 0) setValue(value);
}

// ---- Reflected properties ---------------------------------------------------------------

namespace {

// The property sits on a page widget but the title is set on its container, looked up here from
// the page. On a widget without such a container the assignment is dropped silently.
void setLentTabTitle(ZRWidget* child, const qk::ImmutableString& title) {
    if (ZRTabContainer* container = ZRTabContainer::getTabContainerFromPageWidget(child))
        container->setTabTitle(child, title);
}

qk::ImmutableString getLentTabTitle(ZRWidget* child) {
    ZRTabContainer* container = ZRTabContainer::getTabContainerFromPageWidget(child);
    return container != nullptr ? container->getTabTitle(child) : qk::ImmutableString();
}

// Maps a block name to a widget inside the container, so a caller holding only the container can
// reach that part. Part must derive from ZRWidget, since getTarget returns the accessor's result
// as one.
template <class Part> class TabPart : public InflateTargetBase {
public:
    TabPart(std::string_view name, Part* (*get)(ZRTabContainer&), bool children, std::string_view display)
        : InflateTargetBase(name, name, display, {}, children), get(get) {}
    // Gives null for a widget of another type, so callers must be ready for no target.
    ZRWidget* getTarget(ZRWidget* widget) const override {
        ZRTabContainer* container = typedCast<ZRTabContainer>(widget);
        return container != nullptr ? get(*container) : nullptr;
    }
    Part* (*get)(ZRTabContainer&);
};

} // namespace

// Built by a lambda in a static initialiser, so the work happens once, even if first calls race,
// and later calls return the same object.
WidgetTypeProperties& ZRTabContainer::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        using T = ZRTabContainer;
        constexpr const char* kOwner = "ZRTabContainer";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Index; // the page index
        // The upper bound comes from a callback because it depends on the container's own page
        // count: with five pages the largest index is 4. A widget that is not a tab container gets
        // 0.
        built.addMetadataOverride(qk::ImmutableString("value"))
            .setClampMin(0)
            .setClampMaxCallback([](const PropertyContext& context) {
                auto* container = typedCast<ZRTabContainer>(context.getWidget());
                return MetadataValue::ofInt(container != nullptr ? container->getNumPages() - 1 : 0);
            });
        // The property objects are static so that they outlive this lambda; being completed before
        // the enclosing table, they are also destroyed after it. Apart from tab-title, each name
        // repeats a key read in onInflate, so rename both together.
        static auto align = makeProperty("align", &T::setTabAlignment, &T::getTabAlignment, kOwner);
        describeLayoutProperty(built, align, "Tab Alignment", "");
        static auto direction = makeProperty("text-direction", &T::setTextDirection, &T::getTextDirection, kOwner);
        describeLayoutProperty(built, direction, "Text Direction", "Direction of the tab text.");
        static auto keys =
            makeProperty("keyboard-navigation", &T::setKeyboardNavigation, &T::getKeyboardNavigation, kOwner);
        describeLayoutProperty(built, keys, "Keyboard Navigation",
                               "Tab container processes Ctrl+Tab / gamepad shoulders for tab navigation.");
        static auto wrap = makeProperty("wrap-navigation", &T::setWrapNavigation, &T::getWrapNavigation, kOwner);
        describeLayoutProperty(built, wrap, "Wrap Navigation",
                               "Wrap around when navigating past the last or first tab.");
        static auto movable = makeProperty("movable-tabs", &T::setMovableTabs, &T::getMovableTabs, kOwner);
        describeLayoutProperty(built, movable, "Movable Tabs", "Allow tabs to be reordered by dragging.");
        static auto movableAnim = makeProperty("movable-tabs-animation", &T::setMovableTabsAnimation,
                                               &T::getMovableTabsAnimation, kOwner);
        describeLayoutProperty(built, movableAnim, "Movable Tabs Animation",
                               "Animate the source-slot collapse and target-slot grow on tab reorder.");
        static auto distribution =
            makeProperty("tab-distribution", &T::setTabDistribution, &T::getTabDistribution, kOwner);
        describeLayoutProperty(built, distribution, "Tab Distribution",
                               "Main-axis distribution applied to the tab button layout.");
        static auto overflow = makeProperty("tab-overflow", &T::setTabOverflowMode, &T::getTabOverflowMode, kOwner);
        describeLayoutProperty(built, overflow, "Tab Overflow",
                               "Strategy when there are more tabs than fit: scroll, dropdown chevron, or shrink.");
        static auto minWidth = makeProperty("min-tab-width", &T::setMinTabWidth, &T::getMinTabWidth, kOwner);
        describeLayoutProperty(built, minWidth, "Min Tab Width",
                               "Minimum tab width (DIPs) before TabOverflowMode::Shrink falls back to scroll.");
        static auto maxWidth = makeProperty("max-tab-width", &T::setMaxTabWidth, &T::getMaxTabWidth, kOwner);
        describeLayoutProperty(built, maxWidth, "Max Tab Width",
                               "Maximum tab width (DIPs). A tab never measures below its label up to this cap, so "
                               "a full strip scrolls instead of squashing every label. 0 disables the cap.");
        static auto animated = makeProperty("scroll-tab-into-view-animated", &T::setScrollTabIntoViewAnimated,
                                            &T::getScrollTabIntoViewAnimated, kOwner);
        describeLayoutProperty(built, animated, "Animate Scroll-Into-View",
                               "Tween the tab strip scroll when scrollTabIntoView is called.");
        static auto detachable = makeProperty("detachable-tabs", &T::setDetachableTabs, &T::getDetachableTabs, kOwner);
        describeLayoutProperty(built, detachable, "Detachable Tabs",
                               "Allow dragging tabs outside the strip to detach them. Requires onTabDetach override.");
        static auto closable = makeProperty("tabs-closable", &T::setTabsClosable, &T::getTabsClosable, kOwner);
        describeLayoutProperty(built, closable, "Tabs Closable", "Show a close button on each tab.");
        static auto title = makeProperty("tab-title", &setLentTabTitle, &getLentTabTitle);
        describeLayoutProperty(built, title, "Tab Title", "", true);
        // Of the parts, only the strip takes child nodes, in line with onInflate, where only the
        // tabs block goes through loadNodeTree. The part names must match the block names read
        // there.
        static TabPart<ZRTabButtonLayout> tabsPart(
            "tabs", [](T& c) { return c.getTabButtonLayout(); }, true, "Tabs");
        static TabPart<ZRWidget> contentPart(
            "content", [](T& c) { return c.getContentRoot(); }, false, "Content");
        static TabPart<ZRBoxLayout> rootPart(
            "root", [](T& c) { return c.getRootLayout(); }, false, "Root");
        built.add(tabsPart);
        built.add(contentPart);
        built.add(rootPart);
        return built;
    }();
    return properties;
}

} // namespace zr
