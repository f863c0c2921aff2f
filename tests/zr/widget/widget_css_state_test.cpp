/*
 * Exercises how hover, focus and other states turn into repaint, relayout and restyle, both
 * through a widget's own rules and through sibling selectors. Each test loads a sheet and builds a
 * row of children that ends up settled, so marks seen later come from the change under test. The
 * state is then changed through the hover, focus or state setters, or two states are handed
 * straight to the check functions. The tests read the dirty flags, the pending layout level or the
 * chosen style, and settle between steps so that old marks do not blur the next result.
 */
#include "styled_frame_fixture.h"
#include "zr/styling/css/style_table.h"
#include "zr/widget/widget_css_painter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// Children of a styled root made from a list of class strings; each case
// parses its own sheet.
class WidgetCssStateTest : public StyledFrameFixture {
protected:
    // Children go into the tree and into kids in the order of classes, so index i is the i-th
    // sibling. At 40 wide and 50 apart their boxes do not overlap. The list is only appended to,
    // so a test that calls this repeatedly has to empty kids in between.
    void style(const char* css, std::vector<const char*> classes) {
        useSheet(css);
        int x = 0;
        for (const char* c : classes) {
            kids.push_back(addStyled(root, c, {x, 0, 40, 20}));
            x += 50;
        }
        settle();
    }
    // Moves the hover to w, or away from everything when w is null. The chain is updated at once,
    // so a test can read the resulting flags without running a frame.
    void hover(ZRWidget* w) {
        ZRWidget::setHoveredWidget(w, false);
        ZRWidget::updateHoverChain(false);
    }
    // Lists the marked children in sibling order with a space after each name, so an expected
    // string needs its trailing space, as in "a b ".
    std::string needingPaint() const {
        std::string names;
        for (FrameWidget* w : kids)
            if (w->getFlag(wflag::kNeedsPaint)) names += w->name + " ";
        return names;
    }
    // The background the widget is painted with in its current state.
    uint32_t paintedBackground(const ZRWidget* w) const {
        const css::StyleTable* table = w->getCSSNode().styleTable;
        if (table == nullptr) return 0;
        // cssPaintState adds what sibling selectors look at to the widget's own state. Asking for
        // the style of the automatic state alone would miss a variant that a sibling picks. A
        // missing table or style gives 0, which differs from the colours the tests compare with.
        const css::ComputedStyle* s =
            table->getStyle(w->cssPaintState(w->getAutoState(), PaintProps(), table));
        return s != nullptr ? s->backgroundColor.value : 0;
    }

    std::vector<FrameWidget*> kids;
};

TEST_F(WidgetCssStateTest, SiblingSelectorsRepaintExactlyTheDependentSiblings) {
    struct Case {
        const char* name;
        const char* css;
        std::vector<const char*> classes;
        int hovered;
        const char* repainted;
    };
    // With + and the classes a b b, hovering a reaches the first b and stops there. With ~ and a b
    // c b it reaches both b and passes over c, which gives "a b b ".
    const Case cases[] = {
        {"adjacent: only the next sibling",
         ".a:hover + .b { background-color: #00ff00 }",
         {"a", "b", "b"},
         0,
         "a b "},
        {"general: every following dependent",
         ".a:hover ~ .b { background-color: #00ff00 }",
         {"a", "b", "c", "b"},
         0,
         "a b b "},
        {"a sibling whose hover no rule reads",
         ".a:hover + .b { background-color: #00ff00 }",
         {"c", "b", "a", "b"},
         0,
         "c "},
        {"the last sibling has no one to tell",
         ".a:hover + .b { background-color: #00ff00 }",
         {"b", "a"},
         1,
         "a "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        style(c.css, c.classes);
        ASSERT_EQ(needingPaint(), "") << "a settled tree needs no paint";
        // The hovered widget repaints through the setter; the rest only when
        // their selectors look at it.
        kids[size_t(c.hovered)]->invalidate();
        hover(kids[size_t(c.hovered)]);
        EXPECT_EQ(needingPaint(), c.repainted);
        // The hover leaves before its widget is deleted, and kids is emptied along with the
        // children because it holds raw pointers. Taking off the root's context and the newest
        // sheet keeps this row's rules from matching in the next one.
        hover(nullptr);
        root->deleteAllChildren();
        kids.clear();
        root->setOwnStyleContext(nullptr);
        styles.removeProvider(styles.providers.back().sheet);
    }
}

TEST_F(WidgetCssStateTest, ASiblingWhoseLayoutDependsOnTheStateIsRelaidOut) {
    style(".a:hover + .b { padding-left: 9px } .a:hover + .c { background-color: #00ff00 }",
          {"a", "b", "a", "c"});
    // .b has no :hover rule of its own; the flag comes from a sibling's state that changes its
    // padding. For .c the variants differ in colour alone, so the flag stays off.
    EXPECT_TRUE(kids[1]->getFlag(wflag::kLayoutOnState));
    EXPECT_FALSE(kids[3]->getFlag(wflag::kLayoutOnState));
    hover(kids[0]);
    EXPECT_EQ(kids[1]->getPendingLayoutLevel(), 3);
    hover(kids[2]);
    EXPECT_TRUE(kids[3]->getFlag(wflag::kNeedsPaint));
    EXPECT_EQ(kids[3]->getPendingLayoutLevel(), 0) << "a colour needs no layout";
}

TEST_F(WidgetCssStateTest, SiblingStatePicksTheVariantAndLeavingRestoresIt) {
    // The sibling rule is the more specific one, so it wins over the plain .b background whenever
    // it matches.
    style(".b { background-color: #000011 } .a:hover + .b { background-color: #00ff00 }", {"a", "b"});
    FrameWidget* a = kids[0];
    FrameWidget* b = kids[1];
    EXPECT_EQ(paintedBackground(b), qk::Color(0, 0, 0x11).value);
    hover(a);
    EXPECT_EQ(paintedBackground(b), qk::Color(0, 0xFF, 0).value);
    // The frame paints b and clears its mark, so the mark found after the hover leaves can come
    // only from the leaving.
    runFrame();
    EXPECT_FALSE(b->getFlag(wflag::kNeedsPaint));
    hover(nullptr);
    EXPECT_TRUE(b->getFlag(wflag::kNeedsPaint)) << "leaving the hover repaints the dependent too";
    EXPECT_EQ(paintedBackground(b), qk::Color(0, 0, 0x11).value);
    EXPECT_EQ(b->cssStyleForState(b->getAutoState())->backgroundColor.value, qk::Color(0, 0, 0x11).value)
        << "b's own state never picks the sibling variant";
}

TEST_F(WidgetCssStateTest, GeneralSiblingStateIsTheUnionOfEveryPreviousSibling) {
    style(".a:hover ~ .t { background-color: #00ff00 }", {"t", "a", "t", "x", "t"});
    const uint32_t hovered = uint32_t(WidgetState::Hovered);
    // The first argument sets the reach: with 2 the states of all previous siblings are joined,
    // with 1 only the sibling directly in front counts. The result is masked so that other state
    // bits cannot disturb the comparison.
    auto seen = [&](int i) { return uint32_t(kids[size_t(i)]->collectSiblingRelevantState(2, 0)) & hovered; };
    hover(kids[1]);
    // In order, as painting asks: each step builds on the one before.
    EXPECT_EQ(seen(0), 0u);
    // The hovered a stands at index 1, so the first t has nothing hovered in front of it, while
    // the children at 2, 3 and 4 all do, whatever their class.
    EXPECT_EQ(seen(2), hovered);
    EXPECT_EQ(seen(3), hovered);
    EXPECT_EQ(seen(4), hovered);
    EXPECT_EQ(uint32_t(kids[2]->collectSiblingRelevantState(1, 0)) & hovered, hovered) << "adjacent only";
    // The sibling directly before index 3 is the t at index 2, which is not hovered.
    EXPECT_EQ(uint32_t(kids[3]->collectSiblingRelevantState(1, 0)) & hovered, 0u);

    // The hovered widget moves behind the others within the same frame: the
    // union is built anew, not taken from what was remembered for them.
    EXPECT_EQ(seen(2), hovered);
    root->removeChild(kids[1]);
    // Before with a null reference puts the child at the end. The tree order is now t t x t a,
    // while kids keeps its old indices, so nothing in front of kids[3] or kids[4] is hovered any
    // more.
    root->addChildRelative(kids[1], WidgetZRel::Before, nullptr);
    EXPECT_EQ(seen(3), 0u);
    EXPECT_EQ(seen(4), 0u);
}

TEST_F(WidgetCssStateTest, ThePaintPassPaintsTheVariantASiblingPicks) {
    // The paint hook captures nothing and reaches the test's vector through this static pointer.
    // The vector is a local, so the stock painter has to be installed again before the test ends;
    // otherwise later painting would write to a vector that is gone.
    static std::vector<uint32_t>* backgrounds = nullptr;
    std::vector<uint32_t> seen;
    backgrounds = &seen;
    // Starting from the library's painter and replacing paintBox alone leaves the rest of the
    // painting as it is, while boxes record their colour.
    WidgetCSSPainter painter = WidgetCSSPainter::cssLibrary();
    painter.paintBox = [](DrawList*, const qk::RectT<int>&, const css::ComputedStyle* s, void*, float) {
        if (s != nullptr) backgrounds->push_back(s->backgroundColor.value);
    };
    WidgetCSSPainter::install(painter);
    style(".b { background-color: #000011 } .a:hover + .b { background-color: #00ff00 }", {"a", "b"});
    const uint32_t plain = qk::Color(0, 0, 0x11).value, green = qk::Color(0, 0xFF, 0).value;
    auto paintedWith = [&](uint32_t colour) { return std::count(seen.begin(), seen.end(), colour) > 0; };
    // Colours recorded while style() settled are dropped, so the check below covers only what is
    // painted with the hover in place. The absence of the plain colour matters as much as the
    // presence of green: b must not be painted in both variants.
    seen.clear();
    hover(kids[0]);
    runFrame();
    EXPECT_TRUE(paintedWith(green));
    EXPECT_FALSE(paintedWith(plain));
    seen.clear();
    hover(nullptr);
    runFrame();
    EXPECT_TRUE(paintedWith(plain));
    EXPECT_FALSE(paintedWith(green));
    WidgetCSSPainter::install(WidgetCSSPainter::cssLibrary());
}

TEST_F(WidgetCssStateTest, OwnStateChangesNeedNoRestyleUnlessChildrenInheritFromTheVariant) {
    style(".bg { background-color: #111111 } .bg:hover { background-color: #222222 }"
          ".font { font-size: 12px } .font:hover { font-size: 20px }"
          ".spacing:hover { letter-spacing: 2px }"
          ".pad { padding-left: 2px } .pad:hover { padding-left: 9px }",
          {"bg", "font", "spacing", "pad"});
    struct Case {
        int widget;
        WidgetState from, to;
        bool cascade;
    };
    // A cascade is expected where the two variants differ in something children inherit: font-size
    // going from 12px to 20px, or letter-spacing from unset to 2px. Background and padding are not
    // inherited, so the children's styles still hold. No rule names Disabled, so in the last row
    // both states pick the same variant.
    const Case cases[] = {
        {0, WidgetState::None, WidgetState::Hovered, false},
        {1, WidgetState::None, WidgetState::Hovered, true},
        {2, WidgetState::None, WidgetState::Hovered, true},
        {3, WidgetState::None, WidgetState::Hovered, false},
        {1, WidgetState::None, WidgetState::Disabled, false},
    };
    for (const Case& c : cases) {
        FrameWidget* w = kids[size_t(c.widget)];
        SCOPED_TRACE(w->name);
        // A stamp of 0 marks the style as out of date. Rows without a cascade must find the old
        // stamp untouched.
        const uint32_t stamp = w->getCSSNode().validStamp;
        ASSERT_FALSE(w->getFlag(wflag::kCssDirty));
        EXPECT_EQ(w->cssCheckCascadeInvalidationBetween(c.from, c.to), c.cascade);
        EXPECT_EQ(w->getFlag(wflag::kCssDirty), c.cascade);
        EXPECT_EQ(w->getCSSNode().validStamp, c.cascade ? 0u : stamp);
        EXPECT_EQ(root->getFlag(wflag::kChildCssDirty), c.cascade) << "the CSS pass is told to come down";
        // Clears the marks on the widget and on root; root is shared by all rows, and a leftover
        // mark there would spoil the next one.
        settle();
    }

    // Through the state setter: a background-only change recomputes no style.
    const uint64_t recomputed = ZRWidget::ms_stylesRecomputed;
    kids[0]->setState(WidgetState::Selected, true);
    runFrame();
    EXPECT_EQ(ZRWidget::ms_stylesRecomputed, recomputed);
    kids[1]->setState(WidgetState::Selected, true);
    runFrame();
    EXPECT_EQ(ZRWidget::ms_stylesRecomputed, recomputed) << ".font tells no selected state apart";
}

TEST_F(WidgetCssStateTest, LayoutChecksBetweenStates) {
    // .colour:hover repeats the same 2px padding, so a layout property that is set again to an
    // equal value must not count as a change.
    style(".pad { padding-left: 2px } .pad:hover { padding-left: 9px }"
          ".colour { padding-left: 2px; background-color: #111111 }"
          ".colour:hover { padding-left: 2px; background-color: #222222 }"
          ".eased { padding-left: 2px; transition: padding-left 1s }"
          ".eased:hover { padding-left: 9px; transition: padding-left 1s }"
          ".icon::before { content: 'x'; pref-width: 10px } .icon:hover::before { pref-width: 20px }"
          ".wide:hover { min-width: 30px }",
          {"pad", "colour", "eased", "icon", "plain", "wide"});
    struct Case {
        int widget;
        WidgetState to;
        bool relayout;
        // Left padding expected right after the check and before settling; 0 means it is not
        // compared.
        int paddingLeft;
    };
    const Case cases[] = {
        {0, WidgetState::Hovered, true, 9},   // the padding changes at once
        {0, WidgetState::Selected, false, 0}, // a state no rule tells apart
        {1, WidgetState::Hovered, false, 2},  // only the colour differs
        {2, WidgetState::Hovered, true, 2},   // the transition moves the padding
        {3, WidgetState::Hovered, true, 0},   // the ::before box grows
        {4, WidgetState::Hovered, false, 0},  // no rules at all
        {5, WidgetState::Hovered, true, 0},   // a size constraint
    };
    for (const Case& c : cases) {
        FrameWidget* w = kids[size_t(c.widget)];
        SCOPED_TRACE(w->name);
        ASSERT_EQ(w->getPendingLayoutLevel(), 0);
        // The two states are passed in and the widget's real state stays as it was. Besides
        // answering, the check raises the pending layout level and applies the new padding: .pad
        // reads 9 at once. .eased reports a relayout too but still reads 2, the start of its
        // transition towards 9.
        EXPECT_EQ(w->cssCheckLayoutInvalidationBetween(WidgetState::None, c.to), c.relayout);
        EXPECT_EQ(w->getPendingLayoutLevel(), c.relayout ? 3 : 0);
        if (c.paddingLeft != 0) {
            EXPECT_EQ(w->getPadding().left, c.paddingLeft);
        }
        settle();
    }
}

TEST_F(WidgetCssStateTest, StateAndAutoStateFormsCompareTheRightPairs) {
    style(".pad { padding-left: 2px } .pad:hover { padding-left: 9px }"
          ".font { font-size: 12px } .font:hover { font-size: 20px }",
          {"pad", "font"});
    FrameWidget* pad = kids[0];
    FrameWidget* font = kids[1];
    // Own state equal before and after: nothing changed.
    EXPECT_FALSE(pad->cssCheckStateLayoutInvalidation(pad->getStateRaw()));
    EXPECT_FALSE(font->cssCheckStateCascadeInvalidation(font->getStateRaw()));
    // Against a state that had hover.
    EXPECT_TRUE(pad->cssCheckStateLayoutInvalidation(WidgetState::Hovered));
    settle();
    EXPECT_TRUE(font->cssCheckStateCascadeInvalidation(WidgetState::Hovered));
    settle();
    // Automatic bits: with and without them.
    EXPECT_TRUE(pad->cssCheckAutoStateLayoutInvalidation(WidgetState::Hovered));
    settle();
    // No rule here names Focused or Pressed, so the same variant is picked on both sides and the
    // answer is false.
    EXPECT_FALSE(pad->cssCheckAutoStateLayoutInvalidation(WidgetState::Focused));
    EXPECT_TRUE(font->cssCheckAutoStateCascadeInvalidation(WidgetState::Hovered));
    settle();
    EXPECT_FALSE(font->cssCheckAutoStateCascadeInvalidation(WidgetState::Pressed));
}

TEST_F(WidgetCssStateTest, AStateChangeThroughTheSetterRelaysOutOnlyWhenTheLayoutDependsOnIt) {
    style(
        ".pad { padding-left: 2px } .pad:hover { padding-left: 9px } .bg:hover { background-color: #222222 }",
        {"pad", "bg"});
    EXPECT_TRUE(kids[0]->getFlag(wflag::kLayoutOnState));
    EXPECT_FALSE(kids[1]->getFlag(wflag::kLayoutOnState));
    kids[0]->setState(WidgetState::Hovered, true);
    EXPECT_EQ(kids[0]->getPendingLayoutLevel(), 3);
    // The setter has already applied the hovered padding; no frame has run in between.
    EXPECT_EQ(kids[0]->getPadding().left, 9);
    kids[1]->setState(WidgetState::Hovered, true);
    EXPECT_EQ(kids[1]->getPendingLayoutLevel(), 0);
    EXPECT_TRUE(kids[1]->getFlag(wflag::kNeedsPaint));
}

TEST_F(WidgetCssStateTest, HoverMovesAStateDependentPaddingBothWays) {
    // No rule matches the second child. It is there to take the hover away from the first.
    style(".pad { padding-left: 2px } .pad:hover { padding-left: 9px }", {"pad", "other"});
    hover(kids[0]);
    EXPECT_EQ(kids[0]->getPadding().left, 9);
    EXPECT_EQ(kids[0]->getPendingLayoutLevel(), 3);
    // Settling clears the level raised on entering, so the 3 read at the end belongs to the
    // leaving alone.
    settle();
    hover(kids[1]);
    EXPECT_EQ(kids[0]->getPadding().left, 2) << "leaving applies the plain variant, not the hovered one";
    EXPECT_EQ(kids[0]->getPendingLayoutLevel(), 3);
}

TEST_F(WidgetCssStateTest, FocusShowsItsVariantToSiblingsLayoutAndChildren) {
    // One focus change takes three routes: the widget's own padding moves at once, the sibling is
    // marked for paint, and the child's inherited font size follows only when the restyle runs in
    // settle().
    style(".f { padding-left: 2px } .f:focus { font-size: 30px; padding-left: 7px }"
          ".f:focus + .s { background-color: #00ff00 }",
          {"f", "s"});
    FrameWidget* inside = addStyled(kids[0], "");
    kids[0]->setIsFocusable(true);
    settle();
    // No rule sets the unfocused font size, so it is measured here and compared again after the
    // focus has gone.
    const float plainSize = inside->getFontSpec().getSize();
    ASSERT_TRUE(ZRWidget::setFocusedWidget(kids[0], 1));
    ZRWidget::updateFocusChain(false);
    EXPECT_TRUE(kids[1]->getFlag(wflag::kNeedsPaint)) << "the sibling selector sees the focus";
    EXPECT_EQ(kids[0]->getPadding().left, 7);
    EXPECT_TRUE(kids[0]->getFlag(wflag::kCssDirty)) << "the child inherits the focused font";
    settle();
    EXPECT_FLOAT_EQ(inside->getFontSpec().getSize(), 30.0f);

    ASSERT_TRUE(ZRWidget::setFocusedWidget(nullptr, 1));
    ZRWidget::updateFocusChain(false);
    EXPECT_EQ(kids[0]->getPadding().left, 2);
    settle();
    EXPECT_FLOAT_EQ(inside->getFontSpec().getSize(), plainSize);
}

TEST_F(WidgetCssStateTest, TokenChangesRestyleFollowingSiblingSubjects) {
    // .on + .b is more specific than .b, so it wins although it comes first in the sheet.
    style(".on + .b { background-color: #00ff00 } .b { background-color: #000011 }", {"a", "b", "c"});
    const uint64_t recomputed = ZRWidget::ms_stylesRecomputed;
    kids[0]->setCSSClassString(qk::ImmutableString("on"));
    EXPECT_TRUE(kids[1]->getFlag(wflag::kCssDirty)) << ".b is the subject of a sibling rule";
    EXPECT_FALSE(kids[2]->getFlag(wflag::kCssDirty)) << ".c is no one's subject";
    runFrame();
    // The two recomputed styles are those of the widget whose class changed and of the .b after
    // it.
    EXPECT_EQ(ZRWidget::ms_stylesRecomputed, recomputed + 2);
    EXPECT_EQ(kids[1]->cssStyleForState(WidgetState::None)->backgroundColor.value,
              qk::Color(0, 0xFF, 0).value);
}

TEST_F(WidgetCssStateTest, ARootThatWasNeverAddedStillMatchesItsType) {
    // The type hash is still 0 here, so the style pass has to fill it in before a type selector
    // can match the root.
    ASSERT_EQ(root->getCSSNode().typeHash, 0u);
    style("ZRWidget { padding-left: 3px }", {"child"});
    EXPECT_EQ(root->getCSSNode().typeHash, root->cssTypeId());
    EXPECT_EQ(root->getPadding().left, 3);
    EXPECT_EQ(kids[0]->getPadding().left, 3);
}

TEST_F(WidgetCssStateTest, FollowingSiblingSubjectsWithoutSiblingRulesAreLeftAlone) {
    style(".b { background-color: #000011 }", {"a", "b"});
    // .b has a rule, but the sheet holds no sibling combinator, so there is no sibling subject to
    // mark.
    ZRWidget::cssInvalidateFollowingSiblingSubjects(kids[0], &styles, false);
    EXPECT_FALSE(kids[0]->getFlag(wflag::kCssDirty));
    EXPECT_FALSE(kids[1]->getFlag(wflag::kCssDirty));
    // A null widget or a null context is accepted by these calls; there is nothing to check beyond
    // their returning.
    ZRWidget::cssInvalidateFollowingSiblingSubjects(nullptr, &styles, false);
    ZRWidget::cssInvalidateFollowingSiblingSubjects(kids[0], nullptr, false);
    ZRWidget::cssInvalidateSibling(nullptr, false);

    ZRWidget::cssInvalidateSibling(kids[1], true);
    EXPECT_TRUE(kids[1]->getFlag(wflag::kCssDirty));
    EXPECT_EQ(kids[1]->getCSSNode().validStamp, 0u);
    EXPECT_FALSE(root->getFlag(wflag::kChildCssDirty)) << "marking only leaves the ancestors alone";
    settle();
    // With false as the second argument the call tells the ancestors as well, so the CSS pass
    // knows to come down to this child. A caller that passes true has to see to that itself.
    ZRWidget::cssInvalidateSibling(kids[1], false);
    EXPECT_TRUE(root->getFlag(wflag::kChildCssDirty));
}

} // namespace
} // namespace zr::test
