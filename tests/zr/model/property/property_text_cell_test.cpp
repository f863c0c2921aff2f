/*
 * Checks the text cells that the property tree source builds for its rows: their tooltip, their
 * text, and their reuse for another row. Each test shows a list, asks the source for a cell by row
 * name and column, and inspects the widget it gets. The fixture owns the created cells until the
 * test object goes away.
 */
#include "property_fixture.h"
#include "zr/model/property/zr_property_text_field_multiline.h"
#include "zr/text/zr_markup_tooltip.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class PropertyTextCell : public PropertyTreeFixture {
protected:
    // The cell the tree builds for a row's column, kept for the test.
    ZRPropertyTextFieldMultiline* cell(std::string_view row, int column) {
        // An in-out argument: the source may change it, as it does for group rows.
        int span = 1;
        ZRWidget* w = source.createItemWidget(find(row), column, nullptr, nullptr, span);
        // Takes ownership before the cast, so a widget of another type is still freed when the
        // cast yields null.
        cells.emplace_back(w);
        return typedCast<ZRPropertyTextFieldMultiline>(w);
    }
    std::vector<std::unique_ptr<ZRWidget>> cells;
    Panel target;
};

TEST_F(PropertyTextCell, NameCellsShowDescriptionAndKeywordAsTooltip) {
    auto described = makeProperty("shade", &Panel::setCount, &Panel::getCount, "Panel");
    described.description = qk::ImmutableString("How dark");
    // Its keyword is empty, so the row goes by the display name and the tooltip has no keyword
    // part to add.
    auto unnamed = makeProperty("", &Panel::setCount, &Panel::getCount, "Panel");
    unnamed.displayName = qk::ImmutableString("anon");
    unnamed.description = qk::ImmutableString("No keyword");
    PropertyList list;
    list.add(described);
    list.add(unnamed);
    list.add(props.on); // no description
    show(list, target, GroupBy::Flat);

    struct Case {
        const char* row;
        int column;
        bool hasTooltip;
        const char* text;
    };
    const Case cases[] = {
        {"shade", 0, true, "How dark\n<hr>\nkeyword: shade"},
        {"anon", 0, true, "No keyword"},
        {"on", 0, false, ""},
        {"shade", 2, false, ""}, // kind cells carry no description
    };
    for (const Case& c : cases) {
        ZRPropertyTextFieldMultiline* w = cell(c.row, c.column);
        ASSERT_NE(w, nullptr) << c.row;
        // Passing null just asks whether there is a tooltip; the second call fills the content,
        // and both must agree.
        EXPECT_EQ(w->getTooltip(nullptr), c.hasTooltip) << c.row;
        TooltipContent content;
        EXPECT_EQ(w->getTooltip(&content), c.hasTooltip) << c.row;
        EXPECT_EQ(content.text.view(), c.text) << c.row;
        // The rule is markup: the cell brings a tooltip that draws it.
        std::unique_ptr<ZRTooltip> custom(content.custom);
        const bool markup = std::string_view(c.text).find("<hr>") != std::string_view::npos;
        EXPECT_EQ(typedCast<ZRMarkupTooltip>(custom.get()) != nullptr, markup) << c.row;
        if (custom) {
            EXPECT_EQ(custom->getText().view(), c.text) << c.row;
        }
    }
}

TEST_F(PropertyTextCell, CellsWithoutEditorShowTheValueTextAndAreReused) {
    show(props.base, target, GroupBy::Category);
    ZRPropertyTextFieldMultiline* name = cell("count", 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText().view(), "count");
    EXPECT_FALSE(name->isTextSelectable());
    int span = 1;
    // The result is not added to cells: it should be the same widget as name, and a second owner
    // would delete it twice.
    ZRWidget* again = source.createItemWidget(find("on"), 0, name, nullptr, span);
    EXPECT_EQ(again, name);
    EXPECT_EQ(name->getText().view(), "on");
    // Count has a description and on has none, so text left over from the first row would show
    // here.
    EXPECT_TRUE(name->getDescription().empty());
    ZRPropertyTextFieldMultiline* frame = cell("frame", 1); // Multi: no default editor
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getText().empty());
    span = 1;
    cells.emplace_back(source.createItemWidget(find("Numbers"), 0, nullptr, nullptr, span));
    EXPECT_EQ(span, 0); // a group row's name spans the row
}

} // namespace
} // namespace zr::test
