/*
 * Checks that the properties of a scroll container can be found by keyword, take or refuse values,
 * read back as text and survive the way from resource text to widget and back. The tests reach a
 * property through a path such as "scroll-axis-x/align", which contextOf turns into a
 * PropertyContext tied to one widget; text and set then read or write through that context. The
 * registered lists come first, then single values, and last a whole resource that is loaded and
 * serialized again. The container's typed getters serve as a cross-check on what the property
 * layer wrote.
 */
#include "containers_fixture.h"
#include "zr/containers/zr_base_window.h"
#include "zr/containers/zr_scroll_container.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_serializer.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

// The helpers go through the property layer and not through the container's setters, so a keyword
// bound to the wrong field shows up as a wrong text.
class ScrollContainerProperties : public ContainersFixture {
protected:
    ZRScrollContainer* make() { return add(new ZRScrollContainer(), {0, 0, 200, 100}); }
    // The context of a property by its path: "scroll-axis-x" or "scroll-axis-x/align".
    static PropertyContext contextOf(ZRWidget* widget, const std::string& path) {
        const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
        // Without a slash, find gives npos and substr(0, npos) is the whole path;
        // "scroll-axis-x/align" splits into "scroll-axis-x" and "align".
        const size_t slash = path.find('/');
        PropertyBase* top = props.ownProps.getProp(path.substr(0, slash));
        EXPECT_NE(top, nullptr) << path;
        PropertyContext ctx = props.context.getChildContext(top, 0);
        if (slash == std::string::npos || top == nullptr) return ctx;
        // The part after the slash is looked up in the axis property's own list, and its context
        // is made as a child of the axis context. That is what ties "align" to the x or the y
        // axis, since both axes use the same member keywords.
        PropertyBase* member = typedCast<MultiPropertyBase>(top)->getSubProps()->getProp(path.substr(slash + 1));
        EXPECT_NE(member, nullptr) << path;
        return ctx.getChildContext(member, 0);
    }
    static std::string text(ZRWidget* w, const std::string& path) {
        PropertyContext c = contextOf(w, path);
        return c.property->getString(c, false).toString();
    }
    // Returns whether the binding took the value, which does not mean that it understood it: the
    // text "Off" is accepted for scrollbar below and still leaves it "on".
    static bool set(ZRWidget* w, const std::string& path, const ZRValue& value) {
        PropertyContext c = contextOf(w, path);
        return c.property->setFromVariant(c, value);
    }
    static ZRValue str(const char* v) { return ZRValue(qk::ImmutableString(v)); }
    // The type of a value matters to the bindings: integer(250) is taken for the fade delay, while
    // str("250") is refused.
    static ZRValue integer(int v) {
        ZRValue out;
        out.setInt(v);
        return out;
    }
};

TEST_F(ScrollContainerProperties, TableInRegistrationOrder) {
    struct Row {
        const char* keyword;
        const char* displayName;
        const char* description;
        PropertyKind kind;
    } const rows[] = {
        {"scroll-axis-x", "Scroll Axis X", "", PropertyKind::Multi},
        {"scroll-axis-y", "Scroll Axis Y", "", PropertyKind::Multi},
        {"scrollbar-fade-delay", "Scrollbar Fade Delay",
         "Delay (ms) before an auto-hide overlay scrollbar fades out after scrolling. -1 uses the global option "
         "default.",
         PropertyKind::Int},
        {"overflow-fadeout", "Paint Fadeout", "Paint a fadeout when content overflows.", PropertyKind::Bool},
        {"clip-always", "Always Clip", "Always clip the scroll content.", PropertyKind::Bool},
        {"wheel-scroll", "Wheel Scrolling", "Mouse wheel scroll mode.", PropertyKind::Enum},
        {"resize-scroll", "Resize Autoscroll", "Auto-scroll on resize to keep content in view.", PropertyKind::Bool},
        {"disable-overscroll", "Disable Overscroll", "Suppress rubber-band overscroll/bounce at the scroll edges.",
         PropertyKind::Bool},
        {"scroll-predominant-axis", "Scroll Axis Lock",
         "Lock pan/trackpad scrolling to the dominant axis: a vertical drag does not drift horizontally (and vice "
         "versa).",
         PropertyKind::Bool},
    };
    const WidgetTypeProperties& set = ZRScrollContainerBase::staticTypeProperties();
    const PropertyList& base = ZRWidget::staticTypeProperties().ownProps;
    // The list starts with the properties of ZRWidget, so the container's nine begin at index
    // base.count(). The count has to hold before the loop reads nine entries by index, hence an
    // ASSERT, which ends the test.
    ASSERT_EQ(set.ownProps.count(), base.count() + 9);
    EXPECT_EQ(set.valueKind, WidgetTypeProperties::None);
    for (int i = 0; i < 9; ++i) {
        const PropertyBase* p = set.ownProps.get(base.count() + i);
        EXPECT_EQ(p->keyword.view(), rows[i].keyword);
        EXPECT_EQ(p->displayName.view(), rows[i].displayName) << rows[i].keyword;
        EXPECT_EQ(p->description.view(), rows[i].description) << rows[i].keyword;
        EXPECT_EQ(p->kind, rows[i].kind) << rows[i].keyword;
        EXPECT_EQ(p->ownerClassName.view(), "ZRScrollContainerBase");
    }
    // A plain scroll container uses this set.
    EXPECT_EQ(&make()->getTypeProperties(), &set);

    struct Member {
        const char* keyword;
        const char* displayName;
        PropertyKind kind;
    } const members[] = {
        {"scrollbar", "Scrollbar", PropertyKind::Enum},
        {"align", "Align Content", PropertyKind::Enum},
        {"adapt-content", "Adapt Content", PropertyKind::Flags},
        {"adapt-to-content", "Adapt To Content", PropertyKind::Flags},
        {"overlay", "Overlay", PropertyKind::Bool},
        {"auto-hide", "Auto Hide", PropertyKind::Bool},
    };
    // Both axes are held against the one table, so a member that is added, renamed or moved on a
    // single axis fails here.
    for (const char* axis : {"scroll-axis-x", "scroll-axis-y"}) {
        const PropertyList* subs = typedCast<MultiPropertyBase>(set.ownProps.getProp(axis))->getSubProps();
        ASSERT_EQ(subs->count(), 6) << axis;
        for (int i = 0; i < 6; ++i) {
            const PropertyBase* p = subs->get(i);
            EXPECT_EQ(p->keyword.view(), members[i].keyword) << axis;
            EXPECT_EQ(p->displayName.view(), members[i].displayName) << axis;
            EXPECT_EQ(p->kind, members[i].kind) << axis;
            // The members name the options struct as their owner, unlike the two axis properties
            // that contain them.
            EXPECT_EQ(p->ownerClassName.view(), "ScrollAxisOptions");
            EXPECT_FALSE(p->directRead || p->directWrite);
        }
    }
}

TEST_F(ScrollContainerProperties, KeysAsTextValuesAndGetters) {
    // Here accepted is what set returns and text is what the property reads afterwards. A refused
    // value leaves the default: integer(2) for wheel-scroll gives false and still reads "on".
    // Unknown words are accepted but dropped: "shrink  sideways" reads "shrink", and "sideways"
    // alone leaves the default "grow".
    struct Case {
        const char* path;
        ZRValue value;
        bool accepted;
        const char* text;
    } const cases[] = {
        {"scroll-axis-x/adapt-content", str("shrink grow"), true, "shrink grow"},
        {"scroll-axis-x/adapt-content", str("all"), true, "shrink grow"},
        {"scroll-axis-x/adapt-content", str("shrink  sideways"), true, "shrink"},
        {"scroll-axis-x/adapt-content", str("sideways"), true, "grow"},
        {"scroll-axis-x/adapt-content", integer(1), false, "grow"},
        {"scroll-axis-y/adapt-to-content", str("all"), true, "min pref max"},
        {"scroll-axis-y/adapt-to-content", str("none"), true, ""},
        {"scroll-axis-y/scrollbar", str("off"), true, "off"},
        {"scroll-axis-y/scrollbar", str("Off"), true, "on"},
        {"scroll-axis-x/align", str("center"), true, "center"},
        {"scroll-axis-x/overlay", str("true"), true, "true"},
        {"scroll-axis-x/auto-hide", ZRValue(), false, "false"},
        {"scroll-axis-x", str("off"), false, ""},
        {"wheel-scroll", str("flip-auto"), true, "flip-auto"},
        {"wheel-scroll", integer(2), false, "on"},
        {"scrollbar-fade-delay", integer(250), true, "250"},
        {"scrollbar-fade-delay", str("250"), false, ""},
        {"overflow-fadeout", integer(0), true, "false"},
        {"clip-always", str("yes"), true, "true"},
        {"resize-scroll", str("1"), true, "true"},
        {"disable-overscroll", str("true"), true, "true"},
        {"scroll-predominant-axis", str("no"), true, "false"},
    };
    for (const auto& c : cases) {
        // A new container for each case, so a text equal to the default shows that nothing was
        // written and is not left over from the case before.
        ZRScrollContainer* sc = make();
        EXPECT_EQ(set(sc, c.path, c.value), c.accepted) << c.path;
        EXPECT_EQ(text(sc, c.path), c.text) << c.path;
    }

    // The getters see what the bindings wrote, one axis at a time.
    ZRScrollContainer* sc = make();
    // Held by value, so the comparison below is with the x options as they were before the y axis
    // was written.
    const ScrollAxisOptions before = sc->getScrollAxisOptionsX();
    ASSERT_TRUE(set(sc, "scroll-axis-y/scrollbar", str("off")));
    ASSERT_TRUE(set(sc, "scroll-axis-y/adapt-content", str("shrink")));
    // The second write has to keep what the first one stored, as both change a field of the same
    // options value.
    EXPECT_EQ(sc->getScrollAxisOptionsY(),
              ScrollAxisOptions().withScrollbar(ScrollbarMode::Off).withAdaptContent(AdaptContent::Shrink));
    EXPECT_EQ(sc->getScrollAxisOptionsX(), before);
    ASSERT_TRUE(set(sc, "wheel-scroll", str("flip")));
    EXPECT_EQ(sc->getWheelScrolling(), ZRScrollContainerBase::WheelScrolling::Flip);

    // A bit that no keyword names is dropped when written.
    sc->setScrollAxisOptionsX(ScrollAxisOptions().withAdaptContent(AdaptContent(9)));
    // 9 has two bits set, and one of them gives a keyword. The text loses the other bit but the
    // stored options keep it, which the walk at the end depends on.
    EXPECT_EQ(text(sc, "scroll-axis-x/adapt-content"), "shrink");

    // Clearing a member keeps the options; the fade delay reads empty at -1.
    PropertyContext member = contextOf(sc, "scroll-axis-y/scrollbar");
    member.property->clearValue(member);
    EXPECT_EQ(sc->getScrollAxisOptionsY().scrollbar, ScrollbarMode::Off);
    PropertyContext delay = contextOf(sc, "scrollbar-fade-delay");
    // At -1 the container has no delay of its own, so the property is empty and its variant null.
    // 0 is a real delay and has to read as "0".
    EXPECT_TRUE(delay.property->isValueEmpty(delay));
    EXPECT_TRUE(delay.property->getVariant(delay, false).isNull());
    sc->setScrollbarFadeDelay(0);
    EXPECT_EQ(text(sc, "scrollbar-fade-delay"), "0");

    // A walk changes the one field and writes the axis back.
    PropertyContext top = contextOf(sc, "scroll-axis-x");
    // The chain holds the contexts below top, here a single one, and its length is passed along
    // with it. The value is handed over by address.
    PropertyContext chain[1] = {contextOf(sc, "scroll-axis-x/align")};
    ZRValue end = str("end");
    ASSERT_TRUE(top.property->treeWalkStart(top, chain, 1, PropertyBase::SetFromVariant, &end));
    EXPECT_EQ(sc->getScrollAxisOptionsX().align, AlignContent::End);
    // Still 9 after the walk: align changed and the bit without a keyword was carried along, so
    // the options were not rebuilt from their text.
    EXPECT_EQ(sc->getScrollAxisOptionsX().adaptContent, AdaptContent(9));
}

TEST_F(ScrollContainerProperties, InflatedResourceSerializesBackUnchanged) {
    registerDefaultWidgets();
    auto* w = add(new ZRBaseWindow(), {0, 0, 200, 100});
    // The final comparison is on the exact text, so tabs, key order and the last newline count.
    // The keys under scroll-axis-y stand in the order in which the members are registered.
    const std::string resource =
        "ZRScrollContainer\n"
        "\tscroll-axis-y\n\t\tscrollbar auto\n\t\talign end\n\t\tadapt-content shrink\n"
        "\t\tadapt-to-content max\n\t\toverlay true\n\t\tauto-hide true\n"
        "\tscrollbar-fade-delay 250\n\toverflow-fadeout false\n\tclip-always true\n\twheel-scroll flip\n"
        "\tresize-scroll true\n\tdisable-overscroll true\n\tscroll-predominant-axis true\n";
    ASSERT_TRUE(w->loadResourceString(qk::ImmutableString(resource)));
    ZRWidget* sc = w->getFirstChild();
    ASSERT_NE(sc, nullptr);
    // A second parse of the same text supplies the names and order of the keys to write. The
    // values do not come from it but from the widget, so a key that was loaded wrongly shows up as
    // a difference.
    ZRNode source;
    ASSERT_TRUE(source.readStringData(resource, NodeReadFlags::None));
    ZRNode written;
    written.setName(source.getFirstChild()->getName());
    PropertySerializer serializer(qk::DimensionConverter{96, 96});
    // Visits the direct keys of the container. The members under scroll-axis-y need no visit of
    // their own, because setNodeValueRecursive fills them in from the axis context.
    for (ZRNode* key = source.getFirstChild()->getFirstChild(); key != nullptr; key = key->getNextSibling()) {
        auto* node = new ZRNode();
        node->setName(key->getName());
        written.addChild(node);
        serializer.setNodeValueRecursive(node, contextOf(sc, std::string(key->getName())));
    }
    EXPECT_EQ(std::string(PropertySerializer::serializeNodeTree(&written).view()), resource);
}

} // namespace
} // namespace zr::test
