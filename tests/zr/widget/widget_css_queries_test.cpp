/*
 * Checks the questions a widget can answer about its own CSS: variables, gaps, inherited colours,
 * how far a class, id or type change reaches, and which bitmap fragment backs its background. One
 * fixture builds a small tree under a styled root and settles it before the queries run. Widgets
 * made on the stack with no parent show the answers given when no style context can be reached.
 * Tests that load a further sheet or add a node settle again before they ask.
 */
#include "styled_frame_fixture.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/css_vocabulary.h"
#include "zr/styling/css/style_environment.h"
#include "zr/styling/css/style_table.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class WidgetCssQueriesTest : public StyledFrameFixture {
protected:
    void SetUp() override {
        StyledFrameFixture::SetUp();
        useSheet(":root { --accent: #102030; --n: 3 }"
                 ".col { column-gap: 4px } .both { row-gap: 6px; column-gap: 2px }"
                 ".host { caret-color: #ff0000 } .tip { caret-color: #00ff00 }");
        // The nodes cover the cases the tests tell apart: one gap set, both set, none set, and
        // under host one child without a class and one whose class overrides the caret colour it
        // would inherit.
        col = addStyled(root, "col");
        both = addStyled(root, "both");
        host = addStyled(root, "host");
        inHost = addStyled(host, "");
        tip = addStyled(host, "tip");
        settle();
    }

    FrameWidget *col = nullptr, *both = nullptr, *host = nullptr, *inHost = nullptr, *tip = nullptr;
};

TEST_F(WidgetCssQueriesTest, VariablesWithAndWithoutAContext) {
    const qk::Color fallback(0xFFABCDEFu);
    EXPECT_EQ(col->getCSSVarColor("--accent", fallback), qk::Color(0x10, 0x20, 0x30));
    EXPECT_EQ(col->getCSSVarColor("--missing", fallback), fallback);
    EXPECT_EQ(col->getCSSVarColor("--n", fallback), fallback) << "a number is no colour";
    EXPECT_FLOAT_EQ(col->getCSSVarFloat("--n", -1), 3.0f);
    EXPECT_FLOAT_EQ(col->getCSSVarFloatByHash(makeZRID("--n"), -1), 3.0f);

    // With neither a parent nor a context of its own this widget has no sheet to look in, so names
    // known elsewhere and the empty name alike give back the caller's fallback.
    FrameWidget loose("loose");
    for (const char* name : {"--accent", "--n", ""}) {
        EXPECT_EQ(loose.getCSSVarColor(name, fallback), fallback) << name;
        EXPECT_FLOAT_EQ(loose.getCSSVarFloat(name, -2), -2.0f) << name;
    }
}

TEST_F(WidgetCssQueriesTest, GapsAreScaledOrUnset) {
    struct Case {
        FrameWidget* w;
        float scale;
        int row, column;
    };
    // -5555 is the answer for a gap that no rule sets. Set gaps are multiplied by the UI scale: at
    // 1.5, 6px becomes 9 and 2px becomes 3.
    const Case cases[] = {
        {col, 1.0f, -5555, 4},
        {both, 1.0f, 6, 2},
        {both, 1.5f, 9, 3},
        {host, 1.0f, -5555, -5555},
    };
    for (const Case& c : cases) {
        // The scale is set for each row, and the gaps have to follow it without another settle().
        c.w->invokeUIScaleUpdate(c.scale, false);
        EXPECT_EQ(c.w->cssRowGapPx(), c.row) << c.w->name << " at " << c.scale;
        EXPECT_EQ(c.w->cssColumnGapPx(), c.column) << c.w->name << " at " << c.scale;
    }
    FrameWidget loose("loose");
    EXPECT_EQ(loose.cssRowGapPx(), -5555);
}

TEST_F(WidgetCssQueriesTest, InheritedColoursComeFromTheNearestNodeThatSetsThem) {
    EXPECT_EQ(inHost->cssInheritedColor(css::kCaretColor), qk::Color(0xFF, 0, 0));
    EXPECT_EQ(tip->cssInheritedColor(css::kCaretColor), qk::Color(0, 0xFF, 0));
    // A colour set on neither the node nor an ancestor comes back with the value 0, which callers
    // can tell from the opaque colours above.
    EXPECT_EQ(col->cssInheritedColor(css::kCaretColor).value, 0u);
    EXPECT_EQ(inHost->cssInheritedColor(css::kColor).value, 0u) << "no placeholder colour anywhere";
}

TEST_F(WidgetCssQueriesTest, WithoutAContextIdentityChangesAreAssumedToReachEverything) {
    FrameWidget loose("loose");
    const ZRID name = makeZRID("x");
    // No context means no rules to consult. A true answer here can cost a needless restyle but
    // cannot leave a descendant stale.
    EXPECT_TRUE(loose.cssClassAffectsDescendants(name));
    EXPECT_TRUE(loose.cssIdAffectsDescendants(name));
    EXPECT_TRUE(loose.cssTypeAffectsDescendants(name));
    EXPECT_TRUE(loose.cssClassIsUniversalSubjectAncestor(name));
    EXPECT_FALSE(loose.cssClassInStructuralRule(name));
    EXPECT_FALSE(loose.cssClassIsDescendantSubject(name));
    EXPECT_FALSE(col->cssClassAffectsDescendants(makeZRID("col"))) << "no rule has .col as an ancestor";
}

TEST_F(WidgetCssQueriesTest, NamesWithBytesAboveSevenBitsMatchTheSheet) {
    // The escapes spell two-byte UTF-8 characters. A hex escape runs on while hex digits follow,
    // so the character after \xBC must not be one; the n ends it.
    useSheet(":root { --gr\xC3\xBCn: #00ff00 } .caf\xC3\xA9 { column-gap: 7px }");
    FrameWidget* cafe = addStyled(root, "caf\xC3\xA9");
    settle();
    EXPECT_EQ(cafe->cssColumnGapPx(), 7);
    EXPECT_EQ(cafe->getCSSVarColor("--gr\xC3\xBCn", qk::Color(0u)), qk::Color(0, 0xFF, 0));
}

using WidgetCssBackgroundImageTest = ImageStyledFrameFixture;

TEST_F(WidgetCssBackgroundImageTest, BackgroundFragmentComesFromTheStyleContextsFragments) {
    useSheet(".pic { background-image: url(\"/nowhere/pic.png\") }");
    FrameWidget* pic = addStyled(root, "pic");
    settle();
    const css::ComputedStyle* style = pic->cssStyleForState(WidgetState::None);
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->backgroundImage, 0u);
    css::StyleTable* table = pic->getCSSNode().styleTable;
    ASSERT_NE(table, nullptr);
    BitmapFragmentManager& fragments = styleFragments(styles);
    EXPECT_EQ(table->fragments, &fragments) << "tables keep their context's fragments";
    EXPECT_EQ(pic->getCSSBackgroundFragment(), nullptr) << "the file is not there";

    // The fragment is placed under the id the style carries. The query that just gave null now
    // returns this pointer, so an earlier miss is not held against the id.
    BitmapFragment* placed = fragments.adoptShared(style->backgroundImage, 0, kInvalidImageHandle, {4, 4});
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(pic->getCSSBackgroundFragment(), placed);
    // A table made before the image layer was there finds them all the same.
    table->fragments = nullptr;
    EXPECT_EQ(pic->getCSSBackgroundFragment(), placed);
}

} // namespace
} // namespace zr::test
