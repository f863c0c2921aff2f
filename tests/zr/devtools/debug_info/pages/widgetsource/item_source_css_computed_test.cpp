/*
 * Tests the item source that lists a widget's computed CSS properties as flat rows of name and
 * value. A filter and a widget are set on the source, which collects the widget's computed entries
 * and keeps those whose name or value contains the filter. Expected rows come either from fixed
 * lists or from the same collecting function the styling code offers, narrowed by a predicate.
 * Further tests cover the widgets made for each cell and the index walk over the rows.
 */
#include "styled_frame_fixture.h"
#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/pages/widgetsource/item_source_css_computed.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/styling/css_paint/css_widget_inspection.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// A styled widget with margins, a colour and a border, its styles settled.
class CSSComputedSourceTest : public StyledFrameFixture {
protected:
    void SetUp() override {
        StyledFrameFixture::SetUp();
        useSheet(".box { margin: 3px 4px; color: #ff8000; border: 2px solid #000000; width: 50px }");
        box = addStyled(root, "box");
        settle();
    }
    // The filter goes in before the widget, so that the rows built for the widget already follow
    // it.
    std::vector<std::string> names(const char* filter) {
        source.setFilter(qk::ImmutableString(filter));
        source.setWidget(box);
        std::vector<std::string> out;
        for (const CSSComputedRow& r : source.getItems())
            out.push_back(std::string(r.name.view()));
        return out;
    }
    // What the filter should keep of the widget's computed entries.
    std::vector<std::string> expected(bool (*keep)(const css::CSSComputedEntry&)) {
        // Collects afresh from the widget, without going through the source, and keeps the
        // collected order; comparing vectors therefore checks row order too.
        std::vector<css::CSSComputedEntry> entries;
        css::cssCollectComputed(*box, entries);
        std::vector<std::string> out;
        for (const css::CSSComputedEntry& e : entries)
            if (keep(e)) out.push_back(std::string(e.name));
        return out;
    }

    ItemSourceCSSComputed source;
    FrameWidget* box = nullptr;
};

TEST_F(CSSComputedSourceTest, FilterMatchesNamesOrValuesWithoutCase) {
    const std::vector<std::string> all = expected([](const css::CSSComputedEntry&) { return true; });
    ASSERT_GT(all.size(), 20u);
    EXPECT_EQ(names(""), all);
    EXPECT_EQ(names("margin"),
              (std::vector<std::string>{"margin-top", "margin-right", "margin-bottom", "margin-left"}));
    // The filter is in capitals while the predicate looks for lower case, and it looks at values
    // alone because no property name is expected to contain "px".
    EXPECT_EQ(names("PX"), expected([](const css::CSSComputedEntry& e) {
                  return e.text.view().find("px") != std::string_view::npos;
              }));
    // This matches by value: the border is black, so the text colour is the one property with this
    // value.
    EXPECT_EQ(names("#FF8000"), (std::vector<std::string>{"color"}));
    EXPECT_TRUE(names("no such thing").empty());
}

TEST_F(CSSComputedSourceTest, NoWidgetGivesNoRowsWhateverTheFilter) {
    // A widget is set first so that there are rows to lose; otherwise a count of zero would prove
    // little.
    source.setWidget(box);
    ASSERT_GT(source.getRowCount(), 0);
    source.setWidget(nullptr);
    EXPECT_EQ(source.getRowCount(), 0);
    source.setFilter(qk::ImmutableString("px"));
    source.setWidget(nullptr);
    EXPECT_EQ(source.getRowCount(), 0);
    EXPECT_FALSE(source.getHasChildren(source.getRootIndex()));
}

TEST_F(CSSComputedSourceTest, ColourRowsShowASwatchBeforeTheValue) {
    names("color");
    ASSERT_FALSE(source.getItems().empty());
    // Other property names may contain "color" as well, so the test makes sure that row 0 is the
    // text colour before relying on it.
    ASSERT_EQ(source.getItems()[0].name.view(), "color");
    const ItemIndex row = source.getIndexFirstChild(source.getRootIndex());
    int span = 1;
    // The caller owns the widget that is created, hence the unique_ptr.
    std::unique_ptr<ZRWidget> name(source.createItemWidget(row, 0, nullptr, nullptr, span));
    ASSERT_NE(typedCast<ZRLabel>(name.get()), nullptr);
    EXPECT_EQ(name->getText().view(), "color");
    EXPECT_TRUE(name->getCSSNode().hasClass(makeZRID("css-inspect-prop")));
    std::unique_ptr<ZRWidget> value(source.createItemWidget(row, 1, nullptr, nullptr, span));
    ASSERT_NE(typedCast<ZRBoxLayout>(value.get()), nullptr);
    // The cell is a box with the swatch first and the text label as its next sibling. The swatch
    // must hold the parsed colour, #ff8000 as 255, 128, 0.
    auto* swatch = typedCast<ZRColorSwatch>(value->getFirstChild());
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->getColor(), qk::Color(0xff, 0x80, 0x00));
    EXPECT_EQ(swatch->getLayoutParams()->getWidth(), 22);
    EXPECT_EQ(swatch->getLayoutParams()->getHeight(), 12);
    auto* text = typedCast<ZRLabel>(swatch->getNextSibling());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), source.getItems()[0].value);
    EXPECT_TRUE(text->getCSSNode().hasClass(makeZRID("css-inspect-value")));

    // A plain value reuses the label it is given, with the value's class.
    names("50px");
    // Ownership of the old label is released because the returned widget may be that same label,
    // and two owners would delete it twice. It was made for the name column, so its name class has
    // to go when it becomes a value.
    std::unique_ptr<ZRWidget> plain(
        source.createItemWidget(source.makeRowIndex(0), 1, name.release(), nullptr, span));
    EXPECT_EQ(plain->getText().view(), "50px");
    EXPECT_TRUE(plain->getCSSNode().hasClass(makeZRID("css-inspect-value")));
    EXPECT_FALSE(plain->getCSSNode().hasClass(makeZRID("css-inspect-prop")));
}

TEST_F(CSSComputedSourceTest, FlatWalkStaysInsideTheRows) {
    names("margin");
    // The four margin sides are rows 0 to 3. The shorthand "3px 4px" gives top and bottom 3px, so
    // row 0 reads "margin-top" and "3px".
    ASSERT_EQ(source.getRowCount(), 4);
    const ItemIndex rootIndex = source.getRootIndex();
    EXPECT_EQ(source.getIndexFirstChild(rootIndex), (ItemIndex{0, &source, 0, 0}));
    EXPECT_EQ(source.getIndexLastChild(rootIndex), source.makeRowIndex(3));
    EXPECT_EQ(source.getIndexNext(source.makeRowIndex(2)), source.makeRowIndex(3));
    EXPECT_FALSE(source.getIndexNext(source.makeRowIndex(3)).isValid());
    EXPECT_FALSE(source.getIndexPrev(source.makeRowIndex(0)).isValid());
    // The root has neither siblings nor a parent, and rows have no children, so each of these
    // steps gives an invalid index.
    EXPECT_FALSE(source.getIndexNext(rootIndex).isValid());
    EXPECT_EQ(source.getIndexParent(source.makeRowIndex(1)), rootIndex);
    EXPECT_FALSE(source.getIndexParent(rootIndex).isValid());
    // Row 4 is one past the last; asking for it gives an invalid index.
    EXPECT_FALSE(source.getIndexChild(4, rootIndex).isValid());
    EXPECT_FALSE(source.getIndexChild(0, source.makeRowIndex(0)).isValid());
    EXPECT_EQ(source.getNumChildren(source.makeRowIndex(0)), 0);
    EXPECT_EQ(source.getNumChildren(rootIndex), 4);
    EXPECT_EQ(source.getString(source.makeRowIndex(0), 0).view(), "margin-top");
    EXPECT_EQ(source.getString(source.makeRowIndex(0), 1).view(), "3px");
    EXPECT_EQ(source.getValue(rootIndex, 0).getType(), ZRValue::Null);
    // An index can be made for a row that does not exist, and reading it gives a null value, as
    // does reading the root.
    EXPECT_EQ(source.getValue(source.makeRowIndex(9), 0).getType(), ZRValue::Null);
    int span = 1;
    EXPECT_EQ(source.createItemWidget(rootIndex, 0, nullptr, nullptr, span), nullptr);
}

} // namespace
} // namespace zr::test
