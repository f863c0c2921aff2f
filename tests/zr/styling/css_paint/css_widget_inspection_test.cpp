/*
 * Checks what the widget inspector reports for a child widget: its identity text, its matched
 * rules and its computed entries. The fixture puts a parent and the child under one style context;
 * a test adds a sheet, sets class strings, collects the rules and compares them as short text made
 * by decls.
 */
#include "support/runtime_fixture.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css_paint/css_widget_inspection.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace zr::css;

// A parent and a child widget in one style context.
class WidgetInspection : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        parent = new zr::ZRWidget;
        parent->setOwnStyleContext(&styles);
        child = new zr::ZRWidget;
        parent->addChildRelative(child, zr::WidgetZRel::Before, nullptr);
    }
    void TearDown() override {
        // The parent was given the address of styles, a member destroyed only after this function
        // has run, so the widget has to go first.
        delete parent;
        RuntimeFixture::TearDown();
    }
    void sheet(std::string_view text) {
        auto* s = new StyleSheet;
        CSSParser::parse(text, *s, &styles, nullptr, nullptr, false, nullptr);
        styles.addProvider(s, kPriorityApp, true);
    }
    // "name=value" of each declaration, "!" marking important and "~"
    // overridden ones.
    static std::string decls(const CSSInspectRule& rule) {
        std::string out;
        for (const CSSInspectDecl& d : rule.declarations)
            out += std::string(d.name) + "=" + std::string(d.value.view()) + (d.important ? "!" : "") +
                   (d.overridden ? "~" : "") + " ";
        return out;
    }
    StyleContext styles;
    zr::ZRWidget* parent = nullptr;
    zr::ZRWidget* child = nullptr;
};

TEST_F(WidgetInspection, IdentityListsClassAndClasses) {
    // Leading, trailing and repeated spaces must not yield empty class names.
    child->setCSSClassString(qk::ImmutableString("  primary   big "));
    EXPECT_EQ(cssFormatWidgetIdentity(*child).view(), "ZRWidget .primary .big");
    child->setID(zr::ZRID(77));
    EXPECT_EQ(cssFormatWidgetIdentity(*child).view(), "ZRWidget#(unavailable) .primary .big");
}

TEST_F(WidgetInspection, OwnRulesFirstThenInheritedOnesWithTheirWinners) {
    sheet(".outer { color: #0000ff; width: 5px } "
          ".inner { color: #ff0000 } "
          ".inner.big { color: #00ff00 }");
    parent->setCSSClassString(qk::ImmutableString("outer"));
    child->setCSSClassString(qk::ImmutableString("inner big"));
    std::vector<CSSInspectRule> rules;
    cssCollectMatchedRules(*child, rules);
    ASSERT_EQ(rules.size(), 3u);
    // Own rules come most specific first: the two classes of .inner.big outrank the one of .inner,
    // though both match the child.
    EXPECT_EQ(decls(rules[0]), "color=#00ff00 ");
    EXPECT_EQ(decls(rules[1]), "color=#ff0000~ ");
    EXPECT_EQ(rules[0].origin, "app");
    EXPECT_EQ(rules[0].selector.view(), "<selector>");
    EXPECT_GT(rules[0].specificity, rules[1].specificity);
    // The parent's colour is overridden by the child's own; its width does
    // not inherit and is left out.
    EXPECT_EQ(rules[2].inheritedFrom.view(), "ZRWidget");
    EXPECT_EQ(decls(rules[2]), "color=#0000ff~ ");
}

TEST_F(WidgetInspection, ImportantBeatsTheHigherRule) {
    sheet(".inner { color: #ff0000 !important } .inner.big { color: #00ff00 }");
    child->setCSSClassString(qk::ImmutableString("inner big"));
    std::vector<CSSInspectRule> rules;
    cssCollectMatchedRules(*child, rules);
    ASSERT_EQ(rules.size(), 2u);
    // The order still follows specificity, so the losing rule is listed first; only the marks tell
    // that the important declaration won.
    EXPECT_EQ(decls(rules[0]), "color=#00ff00~ ");
    EXPECT_EQ(decls(rules[1]), "color=#ff0000! ");
}

TEST_F(WidgetInspection, StaleTablesGiveNoComputedValues) {
    // Three entries go in, so that an empty result proves the call clears the vector rather than
    // leaving it alone.
    std::vector<CSSComputedEntry> entries(3);
    cssCollectComputed(*child, entries);
    EXPECT_TRUE(entries.empty());
}

} // namespace
