/*
 * Builds list boxes from indented resource text and checks that keys and blocks reach the list
 * box, its columns, its header, its row layout and its rows. The tests go three ways: through
 * WidgetsReader by way of load, through autowidgetLoadStringData, and straight through the
 * property objects with a PropertyContext. SetUp registers the widget types before any text is
 * read. Properties can be read right after loading, while rectangles need a settle first.
 */
#include "list_fixture.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_context.h"
#include "zr/resource/property/widget_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

class ListInflateTest : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        registerDefaultWidgets();
        registerMenuWidgets();
    }
    ZRListBox* load(const std::string& text, float scale = 1.0f) {
        auto* holder = new ZRWidget();
        holder->setRect(0, 0, 300, 200);
        root->addChildRelative(holder, WidgetZRel::Before, nullptr);
        // The scale comes before the text, so that design units are converted with it: a spacing
        // of 3 at scale 2 is stored as 6.
        holder->invokeUIScaleUpdate(scale, true);
        WidgetsReader reader;
        // An EXPECT, because a gtest ASSERT cannot be used in a function that returns a value. A
        // failed load is thus recorded and the function goes on, which is why the callers check
        // the result for null before they use it.
        EXPECT_TRUE(reader.loadStringData(holder, text));
        return typedCast<ZRListBox>(holder->getFirstChild());
    }
};

// The nested blocks end up with different owners. Each column node adds a list column, the
// ZRListRow goes into the inner row layout, and column-span and column-exclude are written under a
// cell but kept by the row, which is why the checks ask the row and pass the cell.
TEST_F(ListInflateTest, ExampleListWithHeaderColumnsAndRows) {
    ZRListBox* box = load("ZRListBox\n"
                          "\tshow-header true\n"
                          "\tcolumn-sizing full-adaptive\n"
                          "\tcolumn-spacing 6\n"
                          "\tcolumns\n"
                          "\t\tcolumn\n"
                          "\t\t\tname Name\n"
                          "\t\t\texpand true\n"
                          "\t\tseparator\n"
                          "\t\t\tname Skipped\n"
                          "\t\tcolumn\n"
                          "\t\t\tname Size\n"
                          "\t\t\thidden true\n"
                          "\t\t\tno-text-select true\n"
                          "\tZRListRow\n"
                          "\t\tcross-axis-align start\n"
                          "\t\tZRWidget\n"
                          "\t\t\tid first\n"
                          "\t\t\tcolumn-span 2\n"
                          "\t\tZRWidget\n"
                          "\t\t\tid free\n"
                          "\t\t\tcolumn-exclude true\n");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getShowHeader());
    EXPECT_EQ(box->getColumnSizing(), ColumnSizing::FullAdaptive);
    EXPECT_EQ(box->getColumnSpacing(), 6);
    ASSERT_EQ(box->getNumColumns(), 2) << "the separator node is no column";
    const ListColumn& name = box->getColumns().columns[0];
    const ListColumn& size = box->getColumns().columns[1];
    EXPECT_EQ(name.getName().view(), "Name");
    EXPECT_TRUE(name.getExpand());
    EXPECT_FALSE(name.getHidden());
    EXPECT_EQ(size.getName().view(), "Size");
    EXPECT_TRUE(size.getHidden());
    EXPECT_TRUE(size.getNoTextSelect());
    // An adaptive mode reads the scale as a factor, so 1.0 leaves the width of a new column as it
    // is. A start at 0.0, as in the fixed modes, would not do here.
    EXPECT_EQ(size.gapScale, 1.0) << "a new column in an adaptive mode";

    auto* row = typedCast<ZRListRow>(box->getListLayout().getFirstChild());
    ASSERT_NE(row, nullptr) << "rows land in the row layout";
    // The row's parent is the row layout, yet the row answers with the list box around it.
    EXPECT_EQ(row->getListBox(), box);
    EXPECT_EQ(row->getCrossAxisAlign(), CrossAxisAlign::Start);
    ZRWidget* first = row->findWidget<ZRWidget>(makeZRID("first"));
    ZRWidget* free = row->findWidget<ZRWidget>(makeZRID("free"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(row->getChildColumnSpan(first), 2);
    EXPECT_TRUE(row->getExcludeFromColumnLayout(free));
    EXPECT_FALSE(row->getExcludeFromColumnLayout(first));
}

TEST_F(ListInflateTest, SpacingTextIsDesignUnitsUnlessItEndsInPx) {
    struct Case {
        const char* text;
        float scale;
        int spacing;
    };
    // A bare number is multiplied by the scale, 3 * 2 = 6, while 3px stays 3 at either scale. The
    // last case pins the value that text without a number yields. Both spacing keys run through
    // the same table, so they have to convert alike.
    const Case cases[] = {{"3px", 2.0f, 3}, {"3", 2.0f, 6}, {"3", 1.0f, 3}, {"3px", 1.0f, 3}, {"wide", 2.0f, -5555}};
    for (const Case& c : cases) {
        ZRListBox* box = load(std::string("ZRListBox\n\tcolumn-spacing ") + c.text + "\n\trow-spacing " + c.text + "\n",
                              c.scale);
        ASSERT_NE(box, nullptr) << c.text;
        EXPECT_EQ(box->getColumnSpacing(), c.spacing) << c.text << " at " << c.scale;
        EXPECT_EQ(box->getRowSpacing(), c.spacing) << c.text << " at " << c.scale;
    }
}

// An unknown keyword does not make the load fail, which load itself checks. HeaderFixed and
// Gravity are the values a new list box starts with, and the valid row-distribution after the two
// bad lines shows that reading goes on.
TEST_F(ListInflateTest, UnknownKeywordsKeepTheCurrentValues) {
    ZRListBox* box = load("ZRListBox\n"
                          "\tcolumn-sizing sideways\n"
                          "\tcolumn-distribution nowhere\n"
                          "\trow-distribution available\n");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getColumnSizing(), ColumnSizing::HeaderFixed);
    EXPECT_EQ(box->getColumnDistribution(), LayoutDistribution::Gravity);
    EXPECT_EQ(box->getRowDistribution(), LayoutDistribution::Available);
}

// The header and list-layout blocks name parts that the list box already has, so they set ids on
// those parts instead of adding children. The header therefore exists and takes properties while
// show-header is false; it is merely Gone.
TEST_F(ListInflateTest, HeaderBlockConfiguresTheHeaderEvenWhileItIsHidden) {
    ZRListBox* box = load("ZRListBox\n"
                          "\tshow-header false\n"
                          "\tpaint-row-spaces true\n"
                          "\tpaint-column-spaces true\n"
                          "\theader\n"
                          "\t\tid list-head\n"
                          "\tlist-layout\n"
                          "\t\tid rows\n");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->getShowHeader());
    EXPECT_EQ(box->getHeader().getVisibility(), Visibility::Gone);
    EXPECT_EQ(box->getHeader().getID(), makeZRID("list-head"));
    EXPECT_EQ(box->getListLayout().getID(), makeZRID("rows"));
    EXPECT_TRUE(box->getPaintRowSpaces());
    EXPECT_TRUE(box->getListLayout().getPaintSpaces()) << "forwarded to the row layout";
    EXPECT_TRUE(box->getPaintColumnSpaces());
}

TEST_F(ListInflateTest, ExcludedCellKeepsTheRectangleItsGravityGives) {
    ZRListBox* box = load("ZRListBox\n"
                          "\tZRListRow\n"
                          "\t\tlp\n"
                          "\t\t\theight 30\n"
                          "\t\tZRWidget\n"
                          "\t\t\tid cell\n"
                          "\t\t\tlp\n"
                          "\t\t\t\twidth 40\n"
                          "\t\tZRWidget\n"
                          "\t\t\tid free\n"
                          "\t\t\tcolumn-exclude true\n"
                          "\t\t\tgravity right\n"
                          "\t\t\tlp\n"
                          "\t\t\t\twidth 10\n"
                          "\t\t\t\theight 10\n");
    ASSERT_NE(box, nullptr);
    settle();
    auto* row = typedCast<ZRListRow>(box->getListLayout().getFirstChild());
    ASSERT_NE(row, nullptr);
    ZRWidget* free = row->findWidget<ZRWidget>(makeZRID("free"));
    ASSERT_NE(free, nullptr);
    // The expected place is not written as numbers: the first settle supplies it. The new spacing
    // then forces another column layout, which must leave this rectangle as it was.
    const qk::RectT<int> placed = free->getRect();
    box->setColumnSpacing(12);
    settle();
    EXPECT_EQ(free->getRect(), placed) << "column layouts leave it alone";
}

// Covers spans of -3 and 99999, a row used as a cell of another row, a list layout inside that
// one, and a second list layout directly among the rows. The checks ask for no exact places, just
// that settling ends, that the two declared columns are still there and that no width is negative.
TEST_F(ListInflateTest, OddSpansAndNestedLayoutsSettleWithoutHarm) {
    ZRListBox* box = load("ZRListBox\n"
                          "\tcolumns\n"
                          "\t\tcolumn\n\t\t\tname A\n"
                          "\t\tcolumn\n\t\t\tname B\n\t\t\thidden true\n"
                          "\tZRListRow\n"
                          "\t\tZRWidget\n\t\t\tcolumn-span -3\n"
                          "\t\tZRWidget\n\t\t\tcolumn-span 99999\n"
                          "\tZRListRow\n"
                          "\t\tZRListRow\n"
                          "\t\t\tZRListBoxLayout\n"
                          "\t\t\t\tZRListRow\n\t\t\t\t\tZRWidget\n\t\t\t\t\tZRWidget\n"
                          "\tZRListBoxLayout\n"
                          "\t\tZRListRow\n\t\t\tZRWidget\n");
    ASSERT_NE(box, nullptr);
    settle();
    // Showing the hidden column and then changing the sizing mode sends the same odd rows through
    // a layout with different columns.
    box->setColumnVisible(1, true);
    box->setColumnSizing(ColumnSizing::FullFixed);
    settle();
    EXPECT_GE(box->getNumColumns(), 2);
    for (const ListColumn& c : box->getColumns().columns) EXPECT_GE(c.width, 0);
    ZRWidget* holder = box->getParent();
    // Taken out of the root before the delete, so that the root keeps no pointer to freed memory.
    // The nested layouts are thus torn down while the fixture's other widgets are still alive.
    root->removeChild(holder);
    delete holder;
}

// The set of a derived class holds the keys of its base plus its own. The absence of
// row-distribution from the ZRListBoxBase set matters as much as its presence in the ZRListBox
// set: a key added for the derived class must not be written into the base set. The span and
// exclude keys are child properties of the row, because they describe a cell's place in it.
TEST_F(ListInflateTest, PropertySetsStartFromTheBaseClassSets) {
    const WidgetTypeProperties& row = ZRListRow::staticTypeProperties();
    const WidgetTypeProperties& base = ZRListBoxBase::staticTypeProperties();
    const WidgetTypeProperties& plain = ZRListBox::staticTypeProperties();
    EXPECT_EQ(row.valueKind, WidgetTypeProperties::Bool);
    EXPECT_EQ(base.valueKind, WidgetTypeProperties::None);
    EXPECT_NE(row.childProps.getProp("column-span"), nullptr);
    EXPECT_NE(row.childProps.getProp("column-exclude"), nullptr);
    for (const char* key : {"column-spacing", "row-spacing", "column-sizing", "show-header", "paint-row-spaces",
                            "paint-column-spaces", "column-distribution"}) {
        EXPECT_NE(base.ownProps.getProp(key), nullptr) << key;
        EXPECT_NE(plain.ownProps.getProp(key), nullptr) << key << " inherited";
    }
    EXPECT_NE(plain.ownProps.getProp("row-distribution"), nullptr);
    EXPECT_EQ(base.ownProps.getProp("row-distribution"), nullptr);
    EXPECT_NE(plain.inflateTargets.getTarget("header"), nullptr);
    EXPECT_NE(plain.inflateTargets.getTarget("list-layout"), nullptr);
}

// Works on the property objects without any resource text. The context carries an element index:
// addArrayItem appends a column, setArrayIdx picks it, and getChildContext passes that choice on
// to the name and hidden properties.
TEST_F(ListInflateTest, ColumnsPropertyWorksOnTheColumnVectorInPlace) {
    auto* columns = static_cast<MultiPropertyBase*>(ZRListBox::staticTypeProperties().ownProps.getProp("columns"));
    ASSERT_NE(columns, nullptr);
    EXPECT_TRUE(columns->isArray);
    PropertyContext c(list, columns, 0);
    EXPECT_EQ(columns->arraySize(c), 1) << "one default column";
    ASSERT_TRUE(columns->addArrayItem(c));
    EXPECT_EQ(list->getNumColumns(), 2);
    EXPECT_EQ(list->getColumns().columns[1].maxWidth, 10000) << "a default column";

    PropertyBase* name = columns->getSubProps()->getProp("name");
    PropertyBase* hidden = columns->getSubProps()->getProp("hidden");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(columns->getSubProps()->getProp("expand"), nullptr);
    ASSERT_NE(columns->getSubProps()->getProp("no-text-select"), nullptr);
    c.setArrayIdx(1);
    // Settles before the writes, so that the dirty flag read below tells about the writes and not
    // about the column just added.
    settle();
    ZRValue text(qk::ImmutableString("Size"));
    ASSERT_TRUE(name->setFromVariant(c.getChildContext(name, 0), text));
    ZRValue on;
    on.setBool(true);
    ASSERT_TRUE(hidden->setFromVariant(c.getChildContext(hidden, 0), on));
    EXPECT_EQ(list->getColumns().columns[1].getName().view(), "Size");
    EXPECT_TRUE(list->getColumns().columns[1].getHidden());
    // This differs from setColumnVisible, after which a settle lays the columns out anew. Here the
    // hidden flag changes and no new column layout is asked for.
    EXPECT_FALSE(list->getColumns().columnsDirty) << "writing in place leaves the layout alone";
    // Columns 0 and 1 are the only ones, so index 5 has to read as empty text and must not reach
    // past the end of the vector.
    c.setArrayIdx(5);
    EXPECT_TRUE(name->getString(c.getChildContext(name, 0), false).empty()) << "no element there";
}

// The unset value stands for a computed spacing. It reads as empty text, so that a default is not
// taken for a number somebody set. Writing it back after 6 makes the calculated spacing equal to
// calculateColumnSpacing again.
TEST_F(ListInflateTest, UnsetSpacingReadsAsEmptyAndWritingTheEmptyValueRestoresTheDefault) {
    PropertyBase* spacing = ZRListBox::staticTypeProperties().ownProps.getProp("column-spacing");
    ASSERT_NE(spacing, nullptr);
    PropertyContext c(list, spacing, 0);
    EXPECT_TRUE(spacing->isValueEmpty(c));
    EXPECT_TRUE(spacing->getString(c, false).empty());
    list->setColumnSpacing(6);
    EXPECT_EQ(spacing->getString(c, false).view(), "6");
    ZRValue unset;
    unset.setInt(ZRListBoxBase::kUnset);
    ASSERT_TRUE(spacing->setFromVariant(c, unset));
    EXPECT_EQ(list->getColumnSpacing(), ZRListBoxBase::kUnset);
    EXPECT_EQ(list->getCalculatedColumnSpacing(), list->calculateColumnSpacing());
    EXPECT_TRUE(spacing->isValueEmpty(c));
}

// Sends the same kinds of keys through the reflection loader, so both loaders have to agree on the
// keywords, on the column blocks and on the header target. No settle is needed, because only
// properties are read.
TEST_F(ListInflateTest, ReflectedPropertiesReadTheSameResource) {
    auto* holder = new ZRWidget();
    root->addChildRelative(holder, WidgetZRel::Before, nullptr);
    ASSERT_TRUE(autowidgetLoadStringData(holder, "ZRListBox\n"
                                                 "\tshow-header true\n"
                                                 "\tcolumn-sizing full-fixed\n"
                                                 "\tcolumn-spacing 7\n"
                                                 "\tcolumns\n"
                                                 "\t\tcolumn\n\t\t\tname Name\n\t\t\texpand true\n"
                                                 "\t\tcolumn\n\t\t\tname Size\n\t\t\thidden true\n"
                                                 "\theader\n\t\tid head\n"));
    auto* box = typedCast<ZRListBox>(holder->getFirstChild());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getShowHeader());
    EXPECT_EQ(box->getColumnSizing(), ColumnSizing::FullFixed);
    EXPECT_EQ(box->getColumnSpacing(), 7);
    ASSERT_EQ(box->getNumColumns(), 2);
    EXPECT_EQ(box->getColumns().columns[0].getName().view(), "Name");
    EXPECT_TRUE(box->getColumns().columns[0].getExpand());
    EXPECT_EQ(box->getColumns().columns[1].getName().view(), "Size");
    EXPECT_TRUE(box->getColumns().columns[1].getHidden());
    EXPECT_EQ(box->getHeader().getID(), makeZRID("head"));
}

} // namespace
} // namespace zr::test
