/*
 * Checks the source behind the CSS rules page by building a small styled widget tree, giving it a
 * sheet and comparing the rows it answers with the cascade worked out by hand. The cascade tests
 * call rulesOf, which sets filter and widget and then flattens the source's two levels, headings
 * and rules on top and declarations below, into text lines. Other tests look at the index
 * arithmetic, at the widgets made for cells, at how the debug sheet paints them and at the text
 * match behind the filter. In these tests the sheet goes in before the widget is picked.
 */
#include "styled_frame_fixture.h"
#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/pages/widgetsource/item_source_css_rules.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/computed_style.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using Rules = ItemSourceCSSRules;

// grand { parent { child } } under the styled root; each class names its
// widget. The grandparent carries an id so the two ancestors read
// differently.
class CSSRulesSourceTest : public StyledFrameFixture {
protected:
    // The base SetUp comes first because root is made there. The child carries two classes, so
    // ".child.big" and ".child" both match it with different specificity.
    void SetUp() override {
        StyledFrameFixture::SetUp();
        grand = addStyled(root, "grand");
        grand->setID(makeZRID("g"));
        parent = addStyled(grand, "parent");
        child = addStyled(parent, "child big");
    }
    // The rows as the tree walk reaches them: "## heading", "selector |
    // origin (i,c,t)" and "  name = value", with "~" for an overridden and
    // "@" for a colour declaration.
    std::vector<std::string> dump() {
        // The walk follows sibling links and checks parent links as it goes: a top row must answer
        // the root index as its parent, a declaration the rule it was reached from. A test that
        // compares rows therefore checks the tree structure too.
        std::vector<std::string> out;
        const ItemIndex rootIndex = source.getRootIndex();
        for (ItemIndex top = source.getIndexFirstChild(rootIndex); top.isValid();
             top = source.getIndexNext(top)) {
            EXPECT_EQ(source.getIndexParent(top), rootIndex);
            // flatOf gives a position in getRows(), or -1 for an index without a row. Cast to
            // size_t, -1 would be far out of range, so the dump uses it on indexes the source has
            // just handed out.
            const Rules::Row& row = source.getRows()[size_t(source.flatOf(top))];
            if (row.kind == Rules::Kind::Section) {
                // A heading is a sibling of the rules it introduces, not their parent, so it must
                // answer that it has no children and the walk goes straight on to the next top
                // row.
                EXPECT_FALSE(source.getHasChildren(top));
                out.push_back("## " + std::string(row.first.view()));
                continue;
            }
            out.push_back(std::string(row.first.view()) + " | " + std::string(row.second.view()));
            for (ItemIndex d = source.getIndexFirstChild(top); d.isValid(); d = source.getIndexNext(d)) {
                EXPECT_EQ(source.getIndexParent(d), top);
                const Rules::Row& decl = source.getRows()[size_t(source.flatOf(d))];
                // The marks are appended in a fixed order, so a colour that lost reads "color =
                // #ff0000 ~ @", with "~" before "@". Expected lines have to keep that order.
                out.push_back("  " + std::string(decl.first.view()) + " = " +
                              std::string(decl.second.view()) + (decl.overridden ? " ~" : "") +
                              (decl.isColor ? " @" : ""));
            }
        }
        return out;
    }
    std::vector<std::string> rulesOf(ZRWidget* widget, const char* filter = "") {
        // The filter is set on each call, so one left by an earlier call in the same test cannot
        // hide rows.
        source.setFilter(qk::ImmutableString(filter));
        source.setWidget(widget);
        return dump();
    }

    Rules source;
    FrameWidget* grand = nullptr;
    FrameWidget* parent = nullptr;
    FrameWidget* child = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(CSSRulesSourceTest, OwnRulesComeFirstWithOriginSpecificityAndLosers) {
    // ".child.big" counts two classes, (0,2,0), and comes first; its colour beats the one in
    // ".child", which is marked "~" while the width beside it stays in force. "ZRWidget" matches
    // the FrameWidget by its base type with (0,0,1). "ZRWidget#x .child" would need an ancestor
    // with the id x, and the tree has just "g". The ancestors match "ZRWidget" as well, but height
    // is not inherited, so no heading appears for them.
    useSheet(".child { color: #ff0000; width: 5px } "
             ".child.big { color: #00ff00 } "
             "ZRWidget#x .child { width: 7px } "
             "ZRWidget { height: 9px }");
    EXPECT_EQ(rulesOf(child),
              (Lines{"<selector> | app (0,2,0)", "  color = #00ff00 @", "<selector> | app (0,1,0)",
                     "  color = #ff0000 ~ @", "  width = 5px", "<selector> | app (0,0,1)", "  height = 9px"}))
        << "no section rows for a widget's own rules; the id rule does not match";
    // The three matching rules are counted, not their four declarations, as those are children of
    // the rules.
    EXPECT_EQ(source.getNumChildren(source.getRootIndex()), 3);
}

TEST_F(CSSRulesSourceTest, EachAncestorGetsOneHeadingBeforeItsRules) {
    // The child sets no colour, so the nearest ancestor decides: the parent's #00ff00 holds and
    // the grandparent's #0000ff is marked as lost. The two ".grand" rules have equal specificity,
    // and the later one, with font-size, is listed first. Width and height of the ancestors are
    // left out because they do not pass down to the child.
    useSheet(".grand { color: #0000ff; width: 1px } "
             ".grand { font-size: 20px } "
             ".parent { color: #00ff00; height: 4px } "
             ".child { width: 3px }");
    EXPECT_EQ(rulesOf(child),
              (Lines{"<selector> | app (0,1,0)", "  width = 3px", "## Inherited from FrameWidget",
                     "<selector> | app (0,1,0)", "  color = #00ff00 @",
                     "## Inherited from FrameWidget#(unavailable)", "<selector> | app (0,1,0)",
                     "  font-size = 20px", "<selector> | app (0,1,0)", "  color = #0000ff ~ @"}))
        << "only inherited properties of the ancestors, the nearer ancestor's colour winning";
}

TEST_F(CSSRulesSourceTest, FilterKeepsMatchingRulesWholeAndOtherwiseMatchingDeclarations) {
    // "important-not" is not a known property. It is missing even from the rows where its rule is
    // kept whole, so it never becomes a declaration row.
    useSheet(".grand { color: #0000ff } "
             ".child { width: 5px; height: 6px; min-width: 2px } "
             ".child.big { background-color: #123456; important-not: 1px }");
    struct Case {
        const char* filter;
        Lines rows;
    };
    // "SELECT" is found in the selector text, so those rules keep all their declarations. "6px"
    // and "WIDTH" are found in declarations alone, so the rule stays with just the matching ones:
    // "WIDTH" keeps width and min-width but drops height. A heading survives only with a rule
    // below it, as "#0000FF" shows for the grandparent, and a filter without a match leaves
    // nothing, not even headings.
    const Case cases[] = {
        {"SELECT",
         {"<selector> | app (0,2,0)", "  background-color = #123456 @", "<selector> | app (0,1,0)",
          "  width = 5px", "  height = 6px", "  min-width = 2px",
          "## Inherited from FrameWidget#(unavailable)", "<selector> | app (0,1,0)", "  color = #0000ff @"}},
        {"6px", {"<selector> | app (0,1,0)", "  height = 6px"}},
        {"WIDTH", {"<selector> | app (0,1,0)", "  width = 5px", "  min-width = 2px"}},
        {"#0000FF",
         {"## Inherited from FrameWidget#(unavailable)", "<selector> | app (0,1,0)", "  color = #0000ff @"}},
        {"nothing like it", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(rulesOf(child, c.filter), c.rows);
    }
}

TEST_F(CSSRulesSourceTest, ImportantValuesAreMarkedAndWinOverHigherRules) {
    // The rows stay ordered by specificity, so the (0,2,0) rule is still first although its colour
    // loses to the important one in the (0,1,0) rule. The mark follows the winner of the cascade,
    // not the position in the list.
    useSheet(".child { color: #ff0000 !important } .child.big { color: #00ff00 }");
    EXPECT_EQ(rulesOf(child), (Lines{"<selector> | app (0,2,0)", "  color = #00ff00 ~ @",
                                     "<selector> | app (0,1,0)", "  color = #ff0000 !important @"}));
}

TEST_F(CSSRulesSourceTest, NoWidgetNoStylesOrADeletedWidgetGiveNoRows) {
    useSheet(".child { width: 5px }");
    EXPECT_EQ(rulesOf(nullptr), Lines{});
    // A widget that was never put under the styled root has no styles to list. It is a local, so
    // it is destroyed at the end of the body, while the source is a fixture member and lives
    // longer.
    ZRWidget loose;
    EXPECT_EQ(rulesOf(&loose), Lines{}) << "no style context";
    // With no rows the root index still answers: it has no first child, and its value is Null.
    EXPECT_FALSE(source.getIndexFirstChild(source.getRootIndex()).isValid());
    EXPECT_EQ(source.getValue(source.getRootIndex(), 0).getType(), ZRValue::Null);
}

TEST_F(CSSRulesSourceTest, IndexesAnswerNothingOutsideTheRows) {
    useSheet(".child { width: 5px; height: 6px }");
    rulesOf(child);
    ASSERT_EQ(source.getRows().size(), 3u);
    // The first field of an index is the flat row plus one, which leaves 0 free to mean no row;
    // the third is the position among siblings. Flat row 2 is the second declaration of the rule,
    // hence {3, &source, 1, 0}.
    const ItemIndex rule = source.makeRowIndex(0);
    EXPECT_EQ(rule, (ItemIndex{1, &source, 0, 0}));
    EXPECT_EQ(source.makeRowIndex(2), (ItemIndex{3, &source, 1, 0})) << "a declaration's row is its position";
    EXPECT_EQ(source.getIndexLastChild(rule), source.makeRowIndex(2));
    EXPECT_EQ(source.getIndexPrev(source.makeRowIndex(2)), source.makeRowIndex(1));
    // Stepping back from the first declaration must not land on its rule, although the rule is the
    // row just before it in the flat list.
    EXPECT_FALSE(source.getIndexPrev(source.makeRowIndex(1)).isValid());
    EXPECT_FALSE(source.getIndexNext(rule).isValid());
    EXPECT_FALSE(source.getIndexChild(5, rule).isValid());
    EXPECT_FALSE(source.getIndexParent(source.getRootIndex()).isValid());
    // The bad indexes are the value 0, the value 4 where three rows allow 1 to 3, a missing source
    // and the invalid index. They must give -1, no children and no widget rather than reach into
    // the rows.
    for (const ItemIndex& bad : {ItemIndex{0, &source, 0, 0}, ItemIndex{4, &source, 0, 0},
                                 ItemIndex{1, nullptr, 0, 0}, ItemIndex::kInvalidIndex}) {
        EXPECT_EQ(source.flatOf(bad), -1);
        EXPECT_EQ(source.getNumChildren(bad), 0);
        int span = 1;
        EXPECT_EQ(source.createItemWidget(bad, 0, nullptr, nullptr, span), nullptr);
    }
    // The root has no row of its own, so flatOf gives -1 for it as well, although it is a valid
    // index with children.
    EXPECT_EQ(source.flatOf(source.getRootIndex()), -1);
    EXPECT_EQ(source.getString(source.makeRowIndex(1), 0).view(), "width");
    EXPECT_EQ(source.getString(source.makeRowIndex(1), 1).view(), "5px");
    ColumnParameters first, second;
    source.getColumnParams(0, first);
    source.getColumnParams(1, second);
    EXPECT_EQ(first.name.view(), "Property");
    EXPECT_TRUE(first.getExpand());
    EXPECT_EQ(second.name.view(), "Value");
}

TEST_F(CSSRulesSourceTest, CellsCarryTheirClassesAndColoursGetASwatch) {
    useSheet(".grand { color: #0000ff } .child { color: #ff0000; width: 5px } .child.big { width: 6px }");
    rulesOf(child);
    // The widget comes back without a parent, so the unique_ptr frees it. With reuse given, the
    // source may hand back that same widget, and the caller must then see to it that a single
    // pointer owns it.
    auto cell = [&](int row, int column, ZRWidget* reuse = nullptr) {
        int span = 1;
        return std::unique_ptr<ZRWidget>(
            source.createItemWidget(source.makeRowIndex(row), column, reuse, nullptr, span));
    };
    auto hasClass = [](const ZRWidget* w, const char* cls) {
        return w->getCSSNode().hasClass(makeZRID(cls));
    };
    // Rows: rule .child.big, width 6px, rule .child, color, width 5px (lost),
    // heading, rule .grand, color.
    ASSERT_EQ(source.getRows().size(), 8u);
    // On a rule row the first column is the selector and the second the origin with the
    // specificity.
    auto selector = cell(0, 0), origin = cell(0, 1);
    EXPECT_TRUE(hasClass(selector.get(), "css-inspect-selector"));
    EXPECT_TRUE(hasClass(origin.get(), "css-inspect-origin"));
    EXPECT_EQ(origin->getText().view(), "app (0,2,0)");

    // Row 4 is the width of 5px that lost to 6px from ".child.big". Both its cells carry the
    // overridden class on top of their own.
    auto lostName = cell(4, 0), lostValue = cell(4, 1);
    for (ZRWidget* w : {lostName.get(), lostValue.get()})
        EXPECT_TRUE(hasClass(w, "css-inspect-overridden"));
    EXPECT_TRUE(hasClass(lostName.get(), "css-inspect-prop"));
    EXPECT_TRUE(hasClass(lostValue.get(), "css-inspect-value"));

    // A reused label loses the classes of its earlier row.
    ZRWidget* reused = cell(1, 0, lostName.get()).release();
    EXPECT_EQ(reused, lostName.get());
    EXPECT_FALSE(hasClass(reused, "css-inspect-overridden"));
    EXPECT_EQ(reused->getText().view(), "width");

    // A heading has text in the first column alone, but its second column still gets a label, an
    // empty one.
    auto heading = cell(5, 0), headingValue = cell(5, 1);
    EXPECT_TRUE(hasClass(heading.get(), "css-inspect-section"));
    EXPECT_EQ(heading->getText().view(), "Inherited from FrameWidget#(unavailable)");
    EXPECT_TRUE(headingValue->getText().empty());

    // A colour's value cell is a box holding the swatch first and the text label after it, where
    // other cells are a plain label. The casts and the sibling step below depend on that order.
    auto colour = cell(3, 1);
    auto* box = typedCast<ZRBoxLayout>(colour.get());
    ASSERT_NE(box, nullptr);
    auto* swatch = typedCast<ZRColorSwatch>(box->getFirstChild());
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->getColor(), qk::Color(255, 0, 0));
    EXPECT_TRUE(swatch->getIgnoreInput());
    ASSERT_NE(swatch->getLayoutParams(), nullptr);
    EXPECT_EQ(swatch->getLayoutParams()->getWidth(), 22);
    EXPECT_EQ(swatch->getLayoutParams()->getHeight(), 12);
    auto* text = typedCast<ZRLabel>(swatch->getNextSibling());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText().view(), "#ff0000");
    EXPECT_TRUE(hasClass(text, "css-inspect-value"));
    // The child's own #ff0000 wins over the inherited #0000ff, so this row is in force.
    EXPECT_FALSE(hasClass(text, "css-inspect-overridden"));
    auto colourName = cell(3, 0);
    EXPECT_NE(typedCast<ZRLabel>(colourName.get()), nullptr) << "the name stays a plain label";
}

TEST_F(CSSRulesSourceTest, TheDebugSheetStrikesOverriddenCellsThrough) {
    // The debug sheet paints in the theme's colours, which every program has.
    useSheet(":root { --zr-text-muted: #808080; --text-editor-tag-keyword: #9cdcfe; }");
    styles.addProvider(ProcessEnv::debugStyleSheet(), css::kPriorityTheme, false);
    root->setOwnStyleContext(&styles);
    // Without a label to reuse, a new one is made. The two differ just in the last argument, so a
    // difference in style comes from the overridden class.
    ZRLabel* lost = cssRulesMakeLabel(nullptr, qk::ImmutableString("width"), "css-inspect-prop", true);
    ZRLabel* kept = cssRulesMakeLabel(nullptr, qk::ImmutableString("width"), "css-inspect-prop", false);
    for (ZRLabel* label : {lost, kept})
        root->addChildRelative(label, WidgetZRel::Before, nullptr);
    // The styles are computed while the frame settles; the pointers read below are checked for
    // null because a label has none before that.
    settle();
    ASSERT_NE(lost->cssCurrentStyle(), nullptr);
    ASSERT_NE(kept->cssCurrentStyle(), nullptr);
    EXPECT_EQ(lost->cssCurrentStyle()->textDecoration & css::kTextDecorationLineBits, 8u) << "line-through";
    EXPECT_NE(kept->cssCurrentStyle()->textDecoration & css::kTextDecorationLineBits, 8u);
    EXPECT_NE(lost->cssCurrentStyle()->color, kept->cssCurrentStyle()->color);
}

TEST(CSSInspectText, ContainsIgnoresTheCaseOfAsciiLettersOnly) {
    struct Case {
        const char* text;
        const char* filter;
        bool found;
    };
    // "T-S" is found in "font-size" from its fourth letter on, and "abc" cannot be found in the
    // shorter "ab". In UTF-8 the last bytes of "Ä" and "ä" differ by 0x20, just like "A" and "a",
    // so folding case by that bit on raw bytes would match them wrongly. "_" and "-" must stay
    // different too.
    const Case cases[] = {
        {"color", "COLOR", true},   {"ColorFont", "color", true}, {"background-color", "", true},
        {"", "a", false},           {"ab", "abc", false},         {"Ä", "ä", false},
        {"font-size", "T-S", true}, {"1px", "PX", true},          {"x_y", "X-Y", false}};
    for (const Case& c : cases)
        EXPECT_EQ(cssInspectTextContains(c.text, c.filter), c.found) << c.text << " / " << c.filter;
}

} // namespace
} // namespace zr::test
