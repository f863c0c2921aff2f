/*
 * Pins down the property tables of the list widgets: the keys a type adds to its base, the text
 * each key gives on a fresh widget, and the inflate targets on offer. A test takes a table from
 * staticTypeProperties, compares it with the base type's table, then reads keys back from a live
 * widget. Array items and enum writes go through a PropertyContext, which ties a widget to one
 * property. The last two tests also write values that must leave an enum as it was.
 */
#include "list_fixture.h"
#include "support/property_table.h"
#include "zr/list/column_sizing.h"
#include "zr/list/list_select_reason.h"
#include "zr/list/zr_list_view.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/model/item_selection_source.h"
#include "zr/resource/property/multi_property_base.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using ListPropertyTables = ListFixture;

// The row has two sets of keys. Those in ownProps are read on the row itself, while those in
// childProps are declared by the row type but read on a widget inside it, so each set is compared
// with the matching set of ZRWidget.
TEST_F(ListPropertyTables, RowOwnAndLentKeysWithTheirStartingValues) {
    const WidgetTypeProperties& row = ZRListRow::staticTypeProperties();
    const WidgetTypeProperties& base = ZRWidget::staticTypeProperties();
    expectPropertyTable(row, base,
                        {{"cross-axis-size", "Cross-Axis Size", "Cross-axis size of child widgets.", PropertyKind::Enum},
                         {"cross-axis-align", "Cross-Axis Alignment", "Cross-axis alignment of child widgets.",
                          PropertyKind::Enum}},
                        "ZRListRow");
    expectPropertyRows(row.childProps, base.childProps,
                       {{"column-exclude", "Column Exclude", "", PropertyKind::Bool},
                        {"column-span", "Column Span", "", PropertyKind::Int}},
                       "ZRWidget");
    ZRListRow* r = addRow({40, 40});
    expectTexts(*r, row.ownProps, {{"cross-axis-size", "available"}, {"cross-axis-align", "center"}});
    // The row is passed as the last argument because its type, not the cell's, declares these
    // keys. A cell with nothing set spans one column and is not excluded.
    expectTexts(*r->getFirstChild(), row.childProps, {{"column-span", "1"}, {"column-exclude", "false"}}, r);
}

TEST_F(ListPropertyTables, ListBoxBaseAndListBoxKeysColumnsAndTargets) {
    const WidgetTypeProperties& base = ZRListBoxBase::staticTypeProperties();
    expectPropertyTable(
        base, ZRScrollContainerBase::staticTypeProperties(),
        {{"column-spacing", "Column Spacing", "Spacing between columns. Default uses skin spacing.", PropertyKind::Int,
          HintScaledDimension},
         {"row-spacing", "Row Spacing", "Spacing between rows. Default uses skin spacing.", PropertyKind::Int,
          HintScaledDimension},
         {"column-sizing", "Column Sizing", "Column resize mode via mouse.", PropertyKind::Enum},
         {"show-header", "Show Header", "Show the column header.", PropertyKind::Bool},
         {"paint-row-spaces", "Paint Row Spaces", "Paint row spaces if supported by the skin.", PropertyKind::Bool},
         {"paint-column-spaces", "Paint Column Spaces", "Paint column spaces if supported by the skin.",
          PropertyKind::Bool},
         {"column-distribution", "Column Distribution", "Column layout distribution.", PropertyKind::Enum},
         {"columns", "Columns", "Column definitions for the list.", PropertyKind::Multi}},
        "ZRListBoxBase");
    const WidgetTypeProperties& box = ZRListBox::staticTypeProperties();
    expectPropertyTable(box, base, {{"row-distribution", "Row Distribution", "", PropertyKind::Enum}}, "ZRListBox");
    // getTarget answers null for an unknown name, as the last check on the base shows, so the
    // asserts end the test before a flag is read through a null pointer.
    ASSERT_NE(box.inflateTargets.getTarget("header"), nullptr);
    EXPECT_FALSE(box.inflateTargets.getTarget("header")->acceptsChildren);
    ASSERT_NE(box.inflateTargets.getTarget("list-layout"), nullptr);
    EXPECT_FALSE(box.inflateTargets.getTarget("list-layout")->acceptsChildren);
    EXPECT_EQ(base.inflateTargets.getTarget("list-layout"), nullptr);

    const PropertyBase* columns = base.ownProps.getProp("columns");
    EXPECT_TRUE(columns->isArray);
    EXPECT_FALSE(columns->published) << "the inspector hides the columns";
    EXPECT_EQ(columns->itemName.view(), "column");
    expectSubProperties(columns,
                        {{"name", PropertyKind::String, 0, "Name"},
                         {"expand", PropertyKind::Bool, 0, "Expand"},
                         {"hidden", PropertyKind::Bool, 0, "Hidden"},
                         {"no-text-select", PropertyKind::Bool, 0, "No Text-Select"}},
                        "ListColumn");
    expectKeywords(VirtualEnumInfoT<ColumnSizing>::instance(),
                   {{"off", 0}, {"header-adaptive", 1}, {"header-fixed", 2}, {"full-adaptive", 3}, {"full-fixed", 4}},
                   test::kSigned32);

    // box.ownProps answers for seven keys of the base as well as for row-distribution, so a lookup
    // there covers inherited keys too. An unset spacing reads as empty text, not as a number. The
    // columns key is an array and is handled below.
    expectTexts(*list, box.ownProps,
                {{"column-spacing", ""},
                 {"row-spacing", ""},
                 {"column-sizing", "header-fixed"},
                 {"show-header", "false"},
                 {"paint-row-spaces", "false"},
                 {"paint-column-spaces", "false"},
                 {"column-distribution", "gravity"},
                 {"row-distribution", "preferred"}});
    // The list already counts one column item before anything is added, so the new item is the
    // second and has index 1. The context must be moved there first, otherwise the members would
    // be read from item 0.
    PropertyContext ctx(list, columns, 0);
    EXPECT_EQ(columns->arraySize(ctx), 1);
    ASSERT_TRUE(columns->addArrayItem(ctx));
    ctx.setArrayIdx(1);
    const PropertyList& members = *typedCast<MultiPropertyBase>(columns)->getSubProps();
    for (const char* key : {"name", "expand", "hidden", "no-text-select"}) {
        // Two steps lead to a member: ctx selects the column item, and the child context narrows
        // that to one member of it. In a newly added column all four read as empty text, the Bool
        // ones included.
        const PropertyBase* member = members.getProp(key);
        EXPECT_TRUE(member->getString(ctx.getChildContext(member, 0), false).empty()) << key;
    }
    const PropertyBase* sizing = base.ownProps.getProp("column-sizing");
    const PropertyContext sizingCtx(list, sizing, 0);
    // The keyword is full-fixed in lower case, so this spelling does not match and the sizing
    // stays at its starting value. A number is refused as well, even 4, which the table above
    // gives for full-fixed.
    sizing->setFromVariant(sizingCtx, textValue("Full-Fixed"));
    EXPECT_EQ(list->getColumnSizing(), ColumnSizing::HeaderFixed);
    EXPECT_FALSE(sizing->setFromVariant(sizingCtx, intValue(4)));
}

TEST_F(ListPropertyTables, ViewKeywordTablesAndStartingValues) {
    expectKeywords(VirtualEnumInfoT<ItemSelectMode>::instance(),
                   {{"none", 0}, {"no-interact", 1}, {"single", 2}, {"single-no-deselect", 3}, {"multi", 4}},
                   test::kSigned32);
    expectKeywords(VirtualEnumInfoT<ListClickMode>::instance(), {{"click", 0}, {"down", 1}, {"content-down", 2}},
                   test::kSigned32);

    auto* view = new ZRListView();
    root->addChildRelative(view, WidgetZRel::Before, nullptr);
    const WidgetTypeProperties& viewProps = ZRListView::staticTypeProperties();
    expectTexts(*view, viewProps.ownProps,
                {{"selectable", "true"},
                 {"indent-first-level", "true"},
                 {"consume-arrows", "true"},
                 {"no-key-focus-items", "true"},
                 {"click-expand", "false"},
                 {"tree", "false"},
                 {"select-on-hover", "false"},
                 {"multiselect", "false"},
                 {"key-cycle", "false"},
                 {"gamepad-cycle", "false"},
                 {"tree-lines", "false"}});
    EXPECT_NE(viewProps.ownProps.getProp("row-distribution"), nullptr);

    auto* virtualView = new ZRListViewVirtual();
    root->addChildRelative(virtualView, WidgetZRel::Before, nullptr);
    const WidgetTypeProperties& virtualProps = ZRListViewVirtual::staticTypeProperties();
    expectTexts(*virtualView, virtualProps.ownProps,
                {{"select-mode", "multi"},
                 {"click-mode", "content-down"},
                 {"consume-arrows", "true"},
                 {"select-on-pagenav", "true"},
                 {"layout-from-bottom", "false"},
                 {"stick-to-bottom", "false"},
                 {"stick-to-top", "false"},
                 {"key-cycle", "false"},
                 {"gamepad-cycle", "false"},
                 {"select-on-hover", "false"},
                 {"cache-extent", "0"}});
    // The plain view finds the row-distribution key that ZRListBox adds, but the virtual view has
    // neither that key nor the list-layout target, so markup written for one does not carry over
    // to the other unchanged.
    EXPECT_EQ(virtualProps.ownProps.getProp("row-distribution"), nullptr);
    EXPECT_EQ(virtualProps.inflateTargets.getTarget("list-layout"), nullptr);
    const PropertyBase* mode = virtualProps.ownProps.getProp("select-mode");
    const PropertyContext modeCtx(static_cast<ZRWidget*>(virtualView), mode, 0);
    // "several" is none of the five keywords, so the mode stays Multi as it started. The integer 2
    // is the number of "single" in the table above, yet the call must report failure.
    mode->setFromVariant(modeCtx, textValue("several"));
    EXPECT_EQ(virtualView->getSelectMode(), ItemSelectMode::Multi);
    EXPECT_FALSE(mode->setFromVariant(modeCtx, intValue(2)));
    delete view;
    delete virtualView;
}

} // namespace
} // namespace zr::test
