/*
 * Loads list views from resource text, and feeds synthetic header clicks to the fixture's view,
 * then compares getters, rows and the reflected property table with fixed expectations. The
 * resource tests register the list widgets before they load anything and share one helper that
 * loads text under the root. Rows and items are read after validateList or settle, so pending
 * changes are already laid out. The property table test works on static data and needs no view.
 */
#include "list_view_fixture.h"
#include "zr/list/list_widget_registrations.h"
#include "zr/list/zr_column_button.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/property_base.h"
#include "zr/resource/property/widget_type_properties.h"

// Resource keys and reflected properties of the list view, and sorting from
// header clicks.

namespace zr::test {
namespace {

using ListViewPropertiesTest = ListViewFixture;

// Returns the last child of the parent after loading, so a text with several top-level widgets
// would hand back just the final one. A failed load gives null, which is why callers assert the
// pointer before using it.
ZRListView* inflate(ZRWidget* parent, const char* text) {
    WidgetsReader reader;
    if (!reader.loadStringData(parent, text)) return nullptr;
    return typedCast<ZRListView>(parent->getLastChild());
}

// Four switches start out true: selectable, consume-arrows, indent-first-level and
// no-key-focus-items. The other getters checked here start out false.
TEST_F(ListViewPropertiesTest, AbsentKeysKeepTheDefaults) {
    registerListWidgets();
    ZRListView* v = inflate(root, "ZRListView\n\tid plain\n");
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->getSingleClickExpand());
    EXPECT_FALSE(v->isTree());
    EXPECT_FALSE(v->getSelectOnHover());
    EXPECT_TRUE(v->getSelectable());
    EXPECT_FALSE(v->getMultiSelect());
    EXPECT_FALSE(v->getArrowKeysCycle());
    EXPECT_FALSE(v->getGamepadCycle());
    EXPECT_TRUE(v->getConsumeArrowKeys());
    EXPECT_FALSE(v->getDrawTreeLines());
    EXPECT_TRUE(v->getIndentFirstLevel());
    EXPECT_TRUE(v->getNoKeyFocusItems());
}

// Each view key in the text carries the opposite of its default, so a key that was ignored would
// show up as a failed check.
TEST_F(ListViewPropertiesTest, KeysAndItemsFromAResource) {
    registerListWidgets();
    ZRListView* v = inflate(root, "ZRListView\n"
                                  "\tid tree\n"
                                  "\ttree true\n"
                                  "\tclick-expand true\n"
                                  "\tselect-on-hover true\n"
                                  "\tmultiselect true\n"
                                  "\tkey-cycle true\n"
                                  "\tgamepad-cycle true\n"
                                  "\ttree-lines true\n"
                                  "\tconsume-arrows false\n"
                                  "\tno-key-focus-items false\n"
                                  "\tselectable false\n"
                                  "\titems\n"
                                  "\t\titem\n\t\t\ttext One\n"
                                  "\t\t\titem\n\t\t\t\ttext Inner\n"
                                  "\t\tnotitem\n\t\t\ttext Skipped\n"
                                  "\t\titem\n\t\t\ttext Two\n");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isTree());
    EXPECT_TRUE(v->getSingleClickExpand());
    EXPECT_TRUE(v->getSelectOnHover());
    EXPECT_TRUE(v->getMultiSelect());
    EXPECT_TRUE(v->getArrowKeysCycle());
    EXPECT_TRUE(v->getGamepadCycle());
    EXPECT_TRUE(v->getDrawTreeLines());
    EXPECT_FALSE(v->getConsumeArrowKeys());
    EXPECT_FALSE(v->getNoKeyFocusItems());
    EXPECT_FALSE(v->getSelectable());
    // The rows must be built before the subtree widgets below can be asked for.
    v->validateList();
    // Inner is nested under One and the notitem entry is dropped, which leaves One and Two at the
    // top level.
    ASSERT_EQ(v->getNumChildItemsTopLevel(), 2);
    ZRSubtreeLayout* one = v->getFirstSubtreeWidget();
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one->getWrapper()->getExpandButton(), nullptr) << "rows were rebuilt as a tree";
    // Two has to sit at position 1, so the dropped entry leaves no gap in the numbering.
    EXPECT_EQ(v->getItems().getString(v->getItems().getIndexChild(1, v->getItems().getRootIndex()), 0).view(), "Two");
    one->setExpanded(true, false);
    EXPECT_EQ(one->getContent()->getChildCount(), 1);
}

// The table lists the list box's own entries first and the view's keys after them, in exactly this
// order. A key added to the view has to be added here at the same position.
TEST_F(ListViewPropertiesTest, PropertyTableOfTheView) {
    const WidgetTypeProperties& own = ZRListView::staticTypeProperties();
    EXPECT_EQ(own.valueKind, 2);
    const char* keys[] = {"click-expand", "tree", "select-on-hover", "selectable", "multiselect", "key-cycle",
                          "gamepad-cycle", "consume-arrows", "tree-lines", "indent-first-level", "no-key-focus-items"};
    const int base = ZRListBox::staticTypeProperties().ownProps.count();
    // Stops the test on a wrong length, since the loop below indexes up to base + 10 and must not
    // run past the table.
    ASSERT_EQ(own.ownProps.count(), base + int(std::size(keys)));
    for (int i = 0; i < int(std::size(keys)); ++i) {
        const PropertyBase* p = own.ownProps.get(base + i);
        EXPECT_EQ(p->keyword.view(), keys[i]) << i;
    }
}

// Three clicks on one header walk through ascending, descending and unsorted. The rows start as b,
// c, a, so neither sorted order can pass by accident.
TEST_F(ListViewPropertiesTest, HeaderClicksCycleTheSort) {
    for (const char* t : {"b", "c", "a"}) view->getItems().addStringItem(new StringItem(qk::ImmutableString(t), 0));
    settle();
    auto* button = new ZRColumnButton();
    button->setID(ZRColumnButton::kColumnButtonId);
    button->setColumnIndex(0);
    view->addChildRelative(button, WidgetZRel::Before, nullptr);
    auto clickHeader = [&] {
        // The event goes straight to the view with the button as its target, so no pointer
        // position or layout of the header is involved.
        WidgetEvent e(EventType::Click);
        e.target = button;
        view->onEvent(e);
        view->validateList();
    };
    // Joins the text of column 0 over the top-level rows in widget order, so it checks the rows
    // themselves and not just the sort indicator.
    auto order = [&] {
        std::string s;
        for (ZRSubtreeLayout* t = view->getFirstSubtreeWidget(); t != nullptr; t = t->getNextSiblingTree())
            s += std::string(view->getItems().getString(t->index, 0).view());
        return s;
    };
    clickHeader();
    EXPECT_EQ(view->getHeader().getSortIndicatorColumn(), 0);
    EXPECT_EQ(view->getHeader().getSortIndicatorDirection(), ColumnSort::Ascending);
    EXPECT_EQ(order(), "abc");
    clickHeader();
    EXPECT_EQ(view->getHeader().getSortIndicatorDirection(), ColumnSort::Descending);
    EXPECT_EQ(order(), "cba");
    clickHeader();
    EXPECT_EQ(view->getHeader().getSortIndicatorColumn(), -1);
}

} // namespace
} // namespace zr::test
