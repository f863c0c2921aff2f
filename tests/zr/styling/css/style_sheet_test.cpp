/*
 * Checks what a style sheet holds after parsing and what its tables do at their limits. Parsed
 * text shows the order of the rules, the index each one is filed in and the summary of what
 * selectors ask about other nodes. Sheets filled by hand show how the add and get calls treat
 * empty, unknown and excess entries. Since rules are sorted, the tests name a rule by its source
 * order, counted from 0 in the text.
 */
#include "css_test_util.h"
#include "zr/styling/css/style_sheet.h"

#include <gtest/gtest.h>

namespace zr::css {
namespace {

// Index entries point into the sorted rules. Translating them to source orders lets a test name
// the rules as written, while the result still shows the order in which the index lists them.
std::vector<uint16_t> ruleOrders(const StyleSheet& sheet,
                                 std::span<const StyleSheet::RuleIndexEntry> entries) {
    std::vector<uint16_t> out;
    for (const auto& e : entries)
        out.push_back(sheet.rules()[e.rule].sourceOrder);
    return out;
}

TEST(StyleSheet, RulesSortBySpecificityThenSourceOrder) {
    auto sheet = test::parseSheet(
        "#i {width:1px} .c {width:1px} b {width:1px} .d {width:1px} * {width:1px} b.c {width:1px}");
    std::vector<uint16_t> order;
    for (const CSSRule& r : sheet->rules())
        order.push_back(r.sourceOrder);
    // From weakest to strongest: * (4), b (2), .c (1), .d (3), b.c (5), #i (0). The classes .c and
    // .d tie, so the earlier one stays first.
    EXPECT_EQ(order, (std::vector<uint16_t>{4, 2, 1, 3, 5, 0}));
}

TEST(StyleSheet, IndexesFileEachRuleUnderOneKey) {
    auto sheet = test::parseSheet("#i.c {width:1px} .a.b {width:1px} .a {width:1px} p {width:1px} :hover "
                                  "{width:1px} p:not(#x) {width:1px} .empty {} .a .z {width:1px}");
    EXPECT_EQ(ruleOrders(*sheet, sheet->findById(cssId("i"))), (std::vector<uint16_t>{0}));
    EXPECT_TRUE(sheet->findByClass(cssId("c")).empty());
    // Rule 2 is .a and rule 1 is .a.b, so the less specific one comes first. The .a of ".a .z" is
    // missing, because a rule is filed by the node it styles and not by an ancestor.
    EXPECT_EQ(ruleOrders(*sheet, sheet->findByClass(cssId("a"))), (std::vector<uint16_t>{2, 1}));
    EXPECT_TRUE(sheet->findByClass(cssId("b")).empty());
    EXPECT_EQ(ruleOrders(*sheet, sheet->findByType(cssId("p"))), (std::vector<uint16_t>{3, 5}));
    EXPECT_TRUE(sheet->findById(cssId("x")).empty());
    EXPECT_TRUE(sheet->findByClass(cssId("empty")).empty());
    // The rule with no declarations is in no index but still uses up number 6, which makes this
    // one 7.
    EXPECT_EQ(ruleOrders(*sheet, sheet->findByClass(cssId("z"))), (std::vector<uint16_t>{7}));
    ASSERT_EQ(sheet->unkeyedRules().size(), 1u);
    EXPECT_EQ(sheet->rules()[sheet->unkeyedRules()[0]].sourceOrder, 4);
}

TEST(StyleSheet, SummaryRecordsWhatRulesAskOfAncestorsAndSiblings) {
    auto sheet = test::parseSheet(
        ".menu:hover .item {width:1px} .row + .cell {width:1px} li:nth-child(2n) {width:1px} "
        ".tab:checked ~ .panel {width:1px} a > b {width:1px} :root {width:1px} q::before {width:1px} "
        ".x {color: inherit}");
    const auto& s = sheet->summary();
    // The low six bits of the id choose one of 64 bits. Two classes can share a bit, so a set bit
    // means that the class may be asked for, a clear one that it is not.
    EXPECT_NE(s.ancestor.classes & (uint64_t(1) << (cssId("menu") & 63)), 0u);
    ASSERT_EQ(s.stateClassKeys.size(), 1u);
    EXPECT_EQ(s.stateClassKeys[0].id, cssId("menu"));
    EXPECT_EQ(s.stateClassKeys[0].pseudos, uint32_t(kPseudoHover));
    ASSERT_EQ(s.siblingStateClassKeys.size(), 1u);
    EXPECT_EQ(s.siblingStateClassKeys[0].pseudos, uint32_t(kPseudoChecked));
    EXPECT_TRUE(s.hasGeneralSiblingSubjects && s.hasAdjacentSiblingSubjects && s.hasSiblingSubjects);
    EXPECT_EQ(s.maxSiblingChain, 1);
    EXPECT_TRUE(s.usesNthChild && s.usesRoot && s.usesChildCombinator && s.hasPseudoElementRules);
    EXPECT_FALSE(s.usesNthLastChild);
    EXPECT_TRUE(s.hasInheritRules);
    // The one inherit rule is keyed by class .x, so it is not a keyless one.
    EXPECT_FALSE(s.hasKeylessInheritRules);
    EXPECT_TRUE(s.generalSiblingIndexable);
    // Only the source of a ~ selector belongs here; .row stands before a + and is left out.
    ASSERT_EQ(s.generalSiblingSourceKeys.size(), 1u);
    EXPECT_EQ(s.generalSiblingSourceKeys[0], cssId("tab"));
    // The bloom filter of ".menu:hover .item" asks for the menu class.
    const Selector& first = sheet->selectors()[0];
    EXPECT_EQ(first.ancestorBloom, uint64_t(1) << (cssId("menu") & 63));
}

TEST(StyleSheet, TablesRefuseWhenFull) {
    StyleSheet sheet;
    // The returned number is one higher than the index that reads the value back: 1 here, read
    // with 0.
    EXPECT_EQ(sheet.addVarFallback(test::px(1)), 1);
    EXPECT_EQ(sheet.getVarFallback(0), test::px(1));
    EXPECT_FALSE(sheet.getVarFallback(5).valid());
    EXPECT_EQ(sheet.addShadowList({}), kNoIndex);
    EXPECT_TRUE(sheet.getShadowList(kNoIndex).empty());
    EXPECT_EQ(sheet.getBorderImage(0), nullptr);

    const uint16_t branches[2] = {1, 2};
    const uint16_t list = sheet.addMediaOrList(branches);
    ASSERT_NE(list, kNoIndex);
    EXPECT_EQ(sheet.getMediaOrList(list).size(), 2u);
    EXPECT_TRUE(sheet.getMediaOrList(uint16_t(list + 2)).empty());

    // Fills the table to its last place. ASSERT stops at the first refusal instead of reporting
    // thousands.
    for (int i = 0; i < 65535; ++i)
        ASSERT_NE(sheet.addSelector(Selector{}), kNoIndex);
    EXPECT_EQ(sheet.addSelector(Selector{}), kNoIndex);
    // Asks for 5 declarations from a sheet that has none, so the count is cut to 0.
    sheet.addRule({0, 0, 5, 0, 0});
    ASSERT_EQ(sheet.rules().size(), 1u);
    EXPECT_EQ(sheet.rules()[0].declarationCount, 0) << "a range past the declarations is cut";
    EXPECT_TRUE(sheet.needsSort());
    sheet.clear();
    EXPECT_TRUE(sheet.selectors().empty());
}

TEST(StyleSheet, KeyframesByNameTakeTheLastRule) {
    StyleSheet sheet;
    KeyframeStop stop;
    sheet.addKeyframeRule(cssId("spin"), {&stop, 1});
    // A later rule replaces an earlier one of the same name even when it has no stops.
    sheet.addKeyframeRule(cssId("spin"), {});
    const KeyframeRule* rule = sheet.getKeyframesByName(cssId("spin"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->stopCount, 0);
    EXPECT_EQ(sheet.getKeyframesByName(cssId("fade")), nullptr);
}

TEST(StyleSheet, PartsOverflowStopsFurtherSelectors) {
    std::string text;
    // One selector with 70000 parts, more than 16 bits can count. Reusing 100 class names makes
    // the length the only thing that grows.
    for (int i = 0; i < 70000; ++i)
        text += ".c" + std::to_string(i % 100) + " ";
    text += "{width:1px} .later {width:1px}";
    auto sheet = test::parseSheet(text);
    EXPECT_TRUE(sheet->overflow());
    // The short .later rule is gone too: after the overflow no further selector is taken.
    EXPECT_TRUE(sheet->rules().empty());
}

} // namespace
} // namespace zr::css
