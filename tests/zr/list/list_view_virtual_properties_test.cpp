/*
 * Ties the settings of the virtual list to their names in resource texts. The tests compare the
 * property table with the expected keywords and defaults, write values through the properties and
 * read them back through the getters, and inflate lists from small texts to see which keys and
 * item nodes are taken. The widget types have to be registered before a text is loaded or an entry
 * is looked up by name.
 */
#include "virtual_list_fixture.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>
#include <string>

namespace zr::test {
namespace {

class VirtualPropertiesTest : public VirtualListFixture {
protected:
    void TearDown() override {
        // The inflated widgets go first, while everything the fixture set up is still there.
        holder.reset();
        VirtualListFixture::TearDown();
    }
    // The first list inflated from a resource text by the widget reader.
    ZRListViewVirtual* inflate(const std::string& body) {
        // The reader finds the widget by the name on the first line of the text, so its type must
        // be known before loading.
        registerMenuWidgets();
        // A fresh holder for each call makes its first child the list of this text and not one
        // from an earlier call.
        holder = std::make_unique<ZRWidget>();
        const std::string text = "ZRListViewVirtual\n" + body;
        if (!ZRSystem::getWidgetsReader()->loadStringData(holder.get(), text.c_str())) return nullptr;
        return typedCast<ZRListViewVirtual>(holder->getFirstChild());
    }
    static std::string text(ZRListViewVirtual* l, const char* keyword) {
        // Looks the keyword up in the type's own table and returns a marker text for a missing
        // one, so a wrong keyword fails a comparison and does not end in a null access.
        const PropertyBase* p = l->getTypeProperties().ownProps.getProp(keyword);
        if (p == nullptr) return "<none>";
        return std::string(p->getString(PropertyContext(l, p, 0), false).view());
    }
    std::unique_ptr<ZRWidget> holder;
};

TEST_F(VirtualPropertiesTest, TheTableNamesEverySettingAfterTheListBoxOnesWithItsDefault) {
    struct Row {
        const char* keyword;
        const char* display;
        const char* value;
    };
    const Row table[] = {
        {"layout-from-bottom", "Layout from bottom", "false"},
        {"stick-to-bottom", "Stick to bottom", "false"},
        {"stick-to-top", "Stick to top", "false"},
        {"cache-extent", "Cache Extent", "0"},
        {"select-mode", "Select Mode", "multi"},
        {"consume-arrows", "Consume Arrow Keys", "true"},
        {"key-cycle", "Key Cycle", "false"},
        {"gamepad-cycle", "Gamepad Cycle", "false"},
        {"select-on-hover", "Select On Hover", "false"},
        {"select-on-pagenav", "Select On PageNav", "true"},
        {"click-mode", "Click Mode", "content-down"},
    };
    const PropertyList& own = ZRListViewVirtual::staticTypeProperties().ownProps;
    // The table starts with the entries of the list box, so the list's own entry i is found at
    // inherited + i; cache-extent, for one, is at inherited + 3.
    const int inherited = ZRListBoxBase::staticTypeProperties().ownProps.count();
    // Must hold before the loop, which would otherwise read past the end of a shorter table. Being
    // exact, it also fails when a setting is added without a row here.
    ASSERT_EQ(own.count(), inherited + int(std::size(table)));
    for (size_t i = 0; i < std::size(table); ++i) {
        SCOPED_TRACE(table[i].keyword);
        const PropertyBase* p = own.get(inherited + int(i));
        EXPECT_EQ(std::string(p->keyword.view()), table[i].keyword);
        EXPECT_EQ(std::string(p->displayName.view()), table[i].display);
        // The value is read from the fixture's list, so it is the default only as long as nothing
        // has set it before.
        EXPECT_EQ(text(list, table[i].keyword), table[i].value);
    }
    EXPECT_EQ(std::string(own.getProp("cache-extent")->description.view()),
              "The size of the area before and after the visible area, in which items are laid out");
    EXPECT_EQ(ZRListViewVirtual::staticTypeProperties().valueKind, WidgetTypeProperties::Index);
}

TEST_F(VirtualPropertiesTest, PropertiesWriteThroughTheSetters) {
    const PropertyList& own = list->getTypeProperties().ownProps;
    // A failed ASSERT leaves only this lambda; the writes after it still run, and the keyword in
    // the message tells which one failed.
    auto write = [&](const char* keyword, const ZRValue& value) {
        const PropertyBase* p = own.getProp(keyword);
        ASSERT_NE(p, nullptr) << keyword;
        EXPECT_TRUE(p->setFromVariant(PropertyContext(list, p, 0), value)) << keyword;
    };
    ZRValue v;
    // Modes are written as the keywords a resource text would use, not as numbers.
    v.setString(qk::ImmutableString("single"));
    write("select-mode", v);
    v.setString(qk::ImmutableString("down"));
    write("click-mode", v);
    v.setInt(25);
    write("cache-extent", v);
    v.setBool(true);
    write("stick-to-bottom", v);
    EXPECT_EQ(list->getSelectMode(), ItemSelectMode::Single);
    EXPECT_EQ(list->getClickMode(), ListClickMode::Down);
    EXPECT_EQ(list->getCacheExtent(), 25);
    // The list keeps the extent as it was given, while the rows work with pixels and hold it
    // scaled.
    EXPECT_EQ(rows().getCacheExtentPx(), list->dimConv().scaleInt(25));
    EXPECT_TRUE(list->getStickToBottom());
}

TEST_F(VirtualPropertiesTest, InflationReadsTheKeysAndOnlyItemNodesAsItems) {
    ZRListViewVirtual* l =
        inflate("\tlayout-from-bottom true\n\tstick-to-top true\n\tcache-extent 40\n"
                "\tselect-mode single-no-deselect\n\tconsume-arrows false\n\tkey-cycle true\n"
                "\tgamepad-cycle true\n\tselect-on-hover true\n\tselect-on-pagenav false\n"
                "\tclick-mode down\n"
                "\titems\n\t\titem\n\t\t\ttext One\n\t\tseparator\n\t\t\ttext Not\n"
                "\t\titem\n\t\t\ttext Two\n");
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->getLayoutFromBottom());
    EXPECT_TRUE(l->getStickToTop());
    // The one switch missing from the text, so it shows that the keys beside it do not spill over.
    EXPECT_FALSE(l->getStickToBottom());
    EXPECT_EQ(l->getCacheExtent(), 40);
    EXPECT_EQ(l->getSelectMode(), ItemSelectMode::SingleNoDeselect);
    EXPECT_FALSE(l->getConsumeArrowKeys());
    EXPECT_TRUE(l->getArrowKeysCycle());
    EXPECT_TRUE(l->getGamepadCycle());
    EXPECT_TRUE(l->getSelectOnHover());
    EXPECT_FALSE(l->getSelectOnPageNavigation());
    EXPECT_EQ(l->getClickMode(), ListClickMode::Down);
    StringItemSource& items = l->getStringSource();
    // Three nodes stand under items, but the separator is passed over and takes no index, so Two
    // follows One directly at 1.
    ASSERT_EQ(items.getNumChildren(items.getRootIndex()), 2);
    EXPECT_EQ(std::string(items.getString(0).view()), "One");
    EXPECT_EQ(std::string(items.getString(1).view()), "Two");
    // The list does not show its own items until told to.
    EXPECT_EQ(l->getSource(), nullptr);
}

TEST_F(VirtualPropertiesTest, UnknownOrMiscasedKeywordsAndMissingKeysKeepTheDefaults) {
    for (const char* body :
         {"", "\tclick-mode Down\n\tselect-mode Single\n", "\tclick-mode downward\n\tcache-extent -30\n"}) {
        SCOPED_TRACE(body);
        ZRListViewVirtual* l = inflate(body);
        ASSERT_NE(l, nullptr);
        // Neither Down nor downward counts as down: the case has to match, and a word that merely
        // begins with a keyword is not enough.
        EXPECT_EQ(l->getClickMode(), ListClickMode::ContentDown);
        EXPECT_EQ(l->getSelectMode(), ItemSelectMode::Multi);
        EXPECT_TRUE(l->getConsumeArrowKeys());
        EXPECT_TRUE(l->getSelectOnPageNavigation());
        // The negative extent in the last text also ends as 0.
        EXPECT_EQ(l->getCacheExtent(), 0);
    }
}

TEST_F(VirtualPropertiesTest, TheListIsMadeByNameWithAnIndexValue) {
    registerMenuWidgets();
    const WidgetRegistryEntry* entry = WidgetRegistry::instance().getEntry("ZRListViewVirtual");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(list->getSyncType(), ZRValue::Type(4));
    ZRListViewVirtual plain;
    const char* raw[8] = {};
    ASSERT_EQ(plain.typeLevel(), 5);
    plain.classNameList(raw);
    // Levels count from 0, so a level of 5 means six names, from TypedObject down to the list
    // itself. The array passed to classNameList() needs at least that many places.
    std::vector<std::string> names(raw, raw + plain.typeLevel() + 1);
    EXPECT_EQ(names, (std::vector<std::string>{"TypedObject", "ZRWidget", "ZRScrollContainerBase",
                                               "ZRScrollContainer", "ZRListBoxBase", "ZRListViewVirtual"}));
}

} // namespace
} // namespace zr::test
