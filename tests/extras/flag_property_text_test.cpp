/*
 * Checks that flag-set properties survive the trip between keyword text and combined bits. A
 * recursive walk starts from the own property list of each registered widget class and descends
 * through composites, recording each flag property with the chain of properties that leads to it.
 * The sweep test builds a widget per record, follows that chain by keyword while nesting a
 * property context, then writes and reads through the last property of the chain. The other test
 * takes one class through the resource reader against fixed words. Registration has to come first,
 * as the walk sees just what the registry holds.
 */
#include "file_browser/zr_file_browser.h"
#include "register.h"
#include "resource_editor/pane_widget_registrations.h"
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/containers/tabs/tab_widget_registrations.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/value/value_widget_registrations.h"
#include "zr/list/list_widget_registrations.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_mapped.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/text_widget_registrations.h"
#include "zr/text/zr_edit_field.h"
#include "zr/tree/tree_widget_registrations.h"
#include "zr/widget/widget_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

// Every widget family of the framework, creatable by name.
void registerFrameworkWidgets() {
    registerDefaultWidgets();
    registerTextWidgets();
    registerEditFieldWidgets();
    registerListWidgets();
    registerTreeWidgets();
    registerMenuWidgets();
    registerValueWidgets();
    registerCompoundWidgets();
    registerTabWidgets();
    registerDockWidgets();
    registerExtrasWidgets();
    registerPaneWidgets();
}

// One flag-set property as resources reach it: a path of keywords from the
// class's own list down through composites.
struct FlagSite {
    // Points at an element of the entry list being walked, not at a copy, so a site must not
    // outlive that list.
    const WidgetRegistryEntry* entry;
    // Outermost property first, the flag property itself last. It is never empty, because the walk
    // appends the property before recording it, so back() is defined.
    std::vector<const PropertyBase*> path;
    // Class name, a colon, then the keywords joined by ">", for example "ZRFileBrowser:columns";
    // it labels failures and lets the sweep recognise that one site.
    std::string name;
};

// Depth first. Path and name are copied for each property, so what one property appends does not
// leak into its siblings.
void collectFlagSites(const WidgetRegistryEntry& entry, const PropertyList& list,
                      std::vector<const PropertyBase*> path, std::string name, std::vector<FlagSite>& out) {
    for (int i = 0; i < list.count(); ++i) {
        const PropertyBase* p = list.get(i);
        std::vector<const PropertyBase*> at = path;
        at.push_back(p);
        const std::string named = name + std::string(p->keyword.view());
        if (p->kind == PropertyKind::Flags) out.push_back({&entry, at, named});
        const auto* composite = typedCast<MultiPropertyBase>(p);
        // Two stops keep the recursion finite: a property marked recursive is not entered, and a
        // path of 6 is not extended. A path of 5 still descends, so the longest recorded path has
        // 6 properties.
        if (composite != nullptr && composite->getSubProps() != nullptr && !p->recursive && at.size() < 6)
            collectFlagSites(entry, *composite->getSubProps(), at, named + ">", out);
    }
}

class FlagPropertyTexts : public test::WidgetFixture {
protected:
    static ZRValue text(std::string_view s) { return ZRValue(qk::ImmutableString(s)); }
};

// Each flag set is found by its keyword at every level, set from keyword
// text, and read back as the keyword text of its table, as a string
// variant holding that text and as the value.
TEST_F(FlagPropertyTexts, EveryFlagSetOfTheFrameworkReadsBackAsItsKeywords) {
    registerFrameworkWidgets();
    const auto& entries = WidgetRegistry::instance().getEntries();
    std::vector<FlagSite> sites;
    for (const WidgetRegistryEntry& entry : entries)
        collectFlagSites(entry, entry.typeProperties->ownProps, {}, std::string(entry.name) + ":", sites);
    // With no sites the loop below would pass without checking anything.
    ASSERT_FALSE(sites.empty());
    // Proves that the walk reached a known property and that its class was not skipped as an
    // alias, since it is set after that test.
    bool sawColumns = false;
    for (const FlagSite& site : sites) {
        SCOPED_TRACE(site.name);
        ZRWidget* widget = site.entry->factory();
        ASSERT_NE(widget, nullptr);
        if (widget->className() != site.entry->name) { // an alias of another class
            // Disposed of here because the continue skips the die() at the end of the loop body.
            widget->die();
            continue;
        }
        sawColumns |= site.name == "ZRFileBrowser:columns";
        // Found by keyword, level by level, the way resources and editors look.
        const PropertyList* list = &site.entry->typeProperties->ownProps;
        PropertyContext ctx;
        for (size_t level = 0; level < site.path.size(); ++level) {
            // Compares addresses, not keywords: if two properties of one list shared a keyword,
            // the lookup would return one of them and the site of the other would fail.
            const PropertyBase* found = list->getProp(site.path[level]->keyword.view());
            ASSERT_EQ(found, site.path[level]) << "the keyword finds another property";
            // The first level binds to the widget itself; each deeper context derives from the one
            // before, so the final one addresses the nested value.
            ctx = level == 0 ? PropertyContext(widget, found, 0) : ctx.getChildContext(found, 0);
            if (const auto* composite = typedCast<MultiPropertyBase>(found)) list = composite->getSubProps();
        }
        // The cast is unchecked and rests on the walk recording just those properties whose kind
        // is Flags.
        const auto& flags = static_cast<const EnumPropertyBase&>(*site.path.back());
        ASSERT_NE(flags.getEnumInfo(), nullptr);
        const VirtualEnumInfoI& table = *flags.getEnumInfo();
        long long all = 0;
        std::string words;
        for (int i = 0; i < table.count(); ++i) {
            const std::string_view keyword = table.getKeywordFromIndex(i);
            const long long value = table.getValueFromIndex(i);
            // A value of 0 adds no bit to the union, so its word could not be recovered from the
            // combined value.
            if (!table.getShowInEditor(i) || keyword.empty() || value == 0) continue;
            ASSERT_TRUE(flags.setFromVariant(ctx, text(keyword))) << keyword;
            // The expectation is the table's own text for the value, not the keyword just written,
            // so an entry whose value the table spells in other words still passes.
            EXPECT_EQ(flags.getString(ctx, false).view(), table.getString(value, " ").view()) << keyword;
            const ZRValue read = flags.getVariant(ctx, false);
            EXPECT_EQ(read.getType(), ZRValue::String) << keyword;
            EXPECT_EQ(read.stringValue().view(), table.getString(value, " ").view()) << keyword;
            // Also shows that setting replaces: bits left from the previous keyword would make the
            // value differ.
            EXPECT_EQ(flags.getValue(ctx, false), value) << keyword;
            all |= value;
            words += (words.empty() ? "" : " ") + std::string(keyword);
        }
        // Now all the collected words go in at once, and the result must equal the union of their
        // values.
        ASSERT_TRUE(flags.setFromVariant(ctx, text(words)));
        const qk::ImmutableString back = flags.getString(ctx, false);
        EXPECT_EQ(back.view(), table.getString(all, " ").view());
        EXPECT_EQ(table.fromString(back.view(), -1), all) << "the text reads back as the value";
        EXPECT_EQ(flags.getValue(ctx, false), all);
        widget->die();
    }
    EXPECT_TRUE(sawColumns);
}

// The browser's columns, set by resource text and by value, read back as
// the words of its keyword table.
TEST_F(FlagPropertyTexts, FileBrowserColumnsFromResourceTextAndByValue) {
    registerFrameworkWidgets();
    auto* holder = new ZRWidget();
    // The words are given as "size name", against the table's order, so that the "name size" read
    // back below shows that the text is rebuilt from the bits and not stored as typed.
    ASSERT_TRUE(ZRSystem::getWidgetsReader()->loadStringData(holder, "ZRFileBrowser\n\tcolumns size name\n"));
    auto* browser = typedCast<ZRFileBrowser>(holder->getFirstChild());
    ASSERT_NE(browser, nullptr);
    const PropertyBase* columns = browser->getTypeProperties().ownProps.getProp("columns");
    ASSERT_NE(columns, nullptr);
    EXPECT_EQ(columns->kind, PropertyKind::Flags);
    const PropertyContext ctx(static_cast<ZRWidget*>(browser), columns, 0);
    EXPECT_EQ(columns->getString(ctx, false).view(), "name size");
    // Set through the class's own setter, bypassing the property, which must still read the new
    // state.
    browser->setColumnVisibility(FileBrowserColumnVisibility::All);
    EXPECT_EQ(columns->getString(ctx, false).view(), "name ext size modified created");
    EXPECT_EQ(columns->getVariant(ctx, false).stringValue().view(), "name ext size modified created");
    holder->die();
}

} // namespace
} // namespace zr
