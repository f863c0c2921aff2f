/*
 * Checks two item sources that present existing trees as rows: one over a parsed text document,
 * the other over live widgets. The fixture reads a four-line document, and a test hands it to the
 * source with setRoot() before asking for rows, strings or cell widgets. Expected positions and
 * line numbers come straight from that text, so editing it means working them out again.
 */
#include "../widget/widget_fixture.h"
#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/model/item_source_node_tree.h"
#include "zr/model/item_source_widget_doc_tree.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr {
namespace {

class TreeSources : public test::WidgetFixture {
protected:
    void SetUp() override {
        test::WidgetFixture::SetUp();
        // The tab puts "inner" under "second", which leaves three top-level rows. The values
        // differ on purpose: a number, a colour, a number on the nested row, and none at all.
        ASSERT_TRUE(doc.readStringData("first 1\n"
                                       "second #ff0000\n"
                                       "\tinner 5\n"
                                       "third\n",
                                       NodeReadFlags::None));
    }
    // Declared before nodes, which is given a pointer to it, so that it is destroyed after it.
    ZRNode doc;
    ItemSourceNodeTree nodes;
};

// A source without a root still hands out a root index, and questions about its children must
// answer with none.
TEST_F(TreeSources, WithoutARootNothingIsShown) {
    const ItemIndex root = nodes.getRootIndex();
    EXPECT_EQ(nodes.getNumChildren(root), 0);
    EXPECT_FALSE(nodes.getIndexFirstChild(root).isValid());
    EXPECT_FALSE(nodes.getIndexChild(0, root).isValid());
    EXPECT_FALSE(nodes.getHasChildren(root));
}

TEST_F(TreeSources, NodesAreRowsInTheirOrderUnderTheirParents) {
    nodes.setRoot(&doc);
    const ItemIndex root = nodes.getRootIndex();
    ASSERT_EQ(nodes.getNumChildren(root), 3);
    const char* names[] = {"first", "second", "third"};
    int row = 0;
    for (ItemIndex i = nodes.getIndexFirstChild(root); i.isValid(); i = nodes.getIndexNext(i), ++row) {
        EXPECT_EQ(i.row, row);
        EXPECT_EQ(nodes.getString(i, 0).view(), names[row]);
        EXPECT_EQ(nodes.getIndexParent(i), root);
    }
    // Shows that the walk over the siblings ended after the third row and not earlier, which the
    // checks inside the loop could not tell.
    EXPECT_EQ(row, 3);
    const ItemIndex second = nodes.getIndexChild(1, root);
    const ItemIndex inner = nodes.getIndexFirstChild(second);
    EXPECT_EQ(nodes.getIndexParent(inner), second);
    EXPECT_EQ(nodes.getIndexLastChild(root).row, 2);
    EXPECT_EQ(nodes.getIndexPrev(nodes.getIndexLastChild(root)), second);
    EXPECT_FALSE(nodes.getIndexNext(nodes.getIndexLastChild(root)).isValid());

    // Value, line and the positions of name and value.
    EXPECT_EQ(nodes.getString(inner, 1).view(), "") << "only text values are shown";
    EXPECT_EQ(nodes.getString(second, 2).view(), "2");
    // Start and length within the text. The first line takes 8 characters with its line break, so
    // the name "second" starts at 8 and is 6 long; after the space, the value starts at 15 and
    // "#ff0000" is 7 long.
    EXPECT_EQ(nodes.getString(second, 3).view(), "{8, 6}");
    EXPECT_EQ(nodes.getString(second, 4).view(), "{15, 7}");
    // A column with nothing to show yields a default value instead of failing.
    EXPECT_EQ(nodes.getValue(second, 5).getType(), ZRValue().getType());
    ColumnParameters params;
    nodes.getColumnParams(0, params);
    EXPECT_TRUE(params.getExpand());
    nodes.getColumnParams(1, params);
    EXPECT_EQ(params.name.view(), "Value");
    EXPECT_FALSE(params.getExpand());
}

TEST_F(TreeSources, ColourValuesGetASwatchBesideTheirText) {
    nodes.setRoot(&doc);
    const ItemIndex root = nodes.getRootIndex();
    int span = 1;
    // The caller owns the new widget, hence the unique_ptr. It is a row with the swatch first and
    // the text label last.
    std::unique_ptr<ZRWidget> cell(nodes.createItemWidget(nodes.getIndexChild(1, root), 1, nullptr, nullptr, span));
    auto* row = typedCast<ZRBoxLayout>(cell.get());
    ASSERT_NE(row, nullptr);
    auto* swatch = typedCast<ZRColorSwatch>(row->getFirstChild());
    ASSERT_NE(swatch, nullptr);
    // The text names no alpha, and the colour comes out opaque.
    EXPECT_EQ(swatch->getColor(), qk::Color(255, 0, 0, 255));
    EXPECT_NE(typedCast<ZRLabel>(row->getLastChild()), nullptr);
    // A fitting widget passed in is filled again and returned, so cell remains its only owner.
    EXPECT_EQ(nodes.createItemWidget(nodes.getIndexChild(1, root), 1, row, nullptr, span), row) << "reused";

    std::unique_ptr<ZRWidget> plain(nodes.createItemWidget(nodes.getIndexChild(0, root), 1, nullptr, nullptr, span));
    auto* label = typedCast<ZRLabel>(plain.get());
    ASSERT_NE(label, nullptr) << "a number is no colour";
    EXPECT_TRUE(label->isSqueezable());
    EXPECT_EQ(nodes.createItemWidget(ItemIndex::kInvalidIndex, 0, nullptr, nullptr, span), nullptr);
}

TEST_F(TreeSources, WidgetTreeShowsClassNamesAndWhetherAnIdIsSet) {
    ZRWidget top;
    auto* named = new ZRLabel();
    named->setID(makeZRID("x"));
    // With no sibling named, Before puts the widget after the existing children, so the label
    // stays row 0 and the plain widget becomes row 1.
    top.addChildRelative(named, WidgetZRel::Before, nullptr);
    top.addChildRelative(new ZRWidget(), WidgetZRel::Before, nullptr);
    ItemSourceWidgetDocTree widgets;
    widgets.setRoot(&top);
    const ItemIndex root = widgets.getRootIndex();
    ASSERT_EQ(widgets.getNumChildren(root), 2);
    const ItemIndex first = widgets.getIndexChild(0, root);
    EXPECT_EQ(widgets.getString(first, 0).view(), "ZRLabel");
    // The name behind an id is not shown, only that there is one; a widget without an id gives an
    // empty string.
    EXPECT_EQ(widgets.getString(first, 1).view(), "(unavailable)");
    EXPECT_EQ(widgets.getString(widgets.getIndexNext(first), 1).view(), "");
    EXPECT_EQ(widgets.getIndexParent(first), root);
    ColumnParameters params;
    // Set beforehand so that the check below can tell untouched flags from cleared ones.
    params.flags = ColumnParameters::ReadOnly;
    widgets.getColumnParams(1, params);
    EXPECT_EQ(params.name.view(), "ID");
    EXPECT_EQ(params.flags, uint32_t(ColumnParameters::ReadOnly)) << "only the title is set";
    // The children were made with new and top lives on the stack, so they are deleted here while
    // top and the source are both still there.
    top.deleteAllChildren();
}

} // namespace
} // namespace zr
