/*
 * Checks how selector text is compiled into the flat arrays of a StyleSheet. The compile() helper
 * parses a one-rule sheet and unpacks the first selector into nested vectors of segments and
 * parts, which the tests compare for combinators, specificity, nth-child arguments and state bits.
 * Faulty selectors follow two routes: the rule is dropped, or it is kept but marked unsupported
 * and left out of the lookup indexes.
 */
#include "css_test_util.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::css {
namespace {

struct Part {
    uint32_t kind;
    uint32_t pseudos;
    bool negated;
    uint32_t payload;
};

// The selector points into the sheet, so the sheet has to live as long as it is used. It is null
// when the rule was dropped.
struct Compiled {
    std::unique_ptr<StyleSheet> sheet;
    const Selector* selector = nullptr;
    std::vector<std::vector<Part>> segments;
    // Runs parallel to segments: an entry tells how its segment is joined to the one before, and
    // the first is kCombNone.
    std::vector<uint16_t> combinators;
};

Compiled compile(const std::string& selector) {
    Compiled c;
    // The selector needs a declaration block to form a rule.
    c.sheet = test::parseSheet(selector + " { width: 1px }");
    if (c.sheet->rules().empty()) return c;
    c.selector = &c.sheet->selectors()[c.sheet->rules()[0].selector];
    for (uint16_t s = 0; s < c.selector->segmentCount; ++s) {
        // Segments and parts of all selectors share two arrays, so a selector refers to its
        // segments, and a segment to its parts, by first index and count.
        const SelectorSegment& seg = c.sheet->segments()[c.selector->firstSegment + s];
        c.combinators.push_back(seg.combinator);
        std::vector<Part> parts;
        for (uint16_t p = 0; p < seg.partCount; ++p) {
            const SelectorPart& part = c.sheet->parts()[seg.firstPart + p];
            parts.push_back({part.kind(), part.pseudos(), part.negated(), part.payload});
        }
        c.segments.push_back(parts);
    }
    return c;
}

// Packs the three counts into one integer with ids on top, so that plain comparison ranks them.
// spec(1, 2, 2) is 0x010202. A count above 255 would spill into the next field.
uint32_t spec(uint32_t ids, uint32_t classes, uint32_t types) {
    return ids << 16 | classes << 8 | types;
}

TEST(Selectors, CompoundsAndCombinators) {
    Compiled star = compile("*");
    // The universal selector still yields one part, of kind none, which gives a state such as
    // :hover a place to attach.
    ASSERT_EQ(star.segments.size(), 1u);
    ASSERT_EQ(star.segments[0].size(), 1u);
    EXPECT_EQ(star.segments[0][0].kind, kPartNone);
    EXPECT_EQ(compile("*:hover").segments[0][0].pseudos, uint32_t(kPseudoHover));

    Compiled compound = compile("a.b#c[d][e=f]");
    ASSERT_EQ(compound.segments.size(), 1u);
    // Parts keep the source order: type, class, id, then the two attribute tests. For an attribute
    // the payload is an index into attrMatchers, not a hash.
    ASSERT_EQ(compound.segments[0].size(), 5u);
    EXPECT_EQ(compound.segments[0][0].payload, cssId("a"));
    EXPECT_EQ(compound.segments[0][1].kind, kPartClass);
    EXPECT_EQ(compound.segments[0][2].kind, kPartId);
    const AttrMatcher& presence = compound.sheet->attrMatchers()[compound.segments[0][3].payload];
    EXPECT_EQ(presence.hasValue, 0u);
    const AttrMatcher& equality = compound.sheet->attrMatchers()[compound.segments[0][4].payload];
    EXPECT_EQ(equality.name, cssId("e"));
    EXPECT_EQ(equality.value, cssId("f"));
    EXPECT_EQ(equality.hasValue, 1u);

    Compiled chain = compile("a .b > c + d ~ e");
    EXPECT_EQ(chain.combinators,
              (std::vector<uint16_t>{kCombNone, kCombDescendant, kCombChild, kCombAdjacent, kCombGeneral}));
    // A star directly after a type name starts a new segment, as if a space stood between them.
    EXPECT_EQ(compile("a*").combinators, (std::vector<uint16_t>{kCombNone, kCombDescendant}));

    // The state after :not() gets a part of its own, whereas in .a:HOVER it sits on the class
    // part. Otherwise it would be negated along with .a.
    Compiled negated = compile(":not(.a):hover");
    ASSERT_EQ(negated.segments[0].size(), 2u);
    EXPECT_TRUE(negated.segments[0][0].negated);
    EXPECT_EQ(negated.segments[0][1].pseudos, uint32_t(kPseudoHover));
    EXPECT_EQ(compile(".a:HOVER").segments[0][0].pseudos, uint32_t(kPseudoHover));
    // Type names are case-sensitive, unlike pseudo-class names.
    EXPECT_NE(compile("A").segments[0][0].payload, compile("a").segments[0][0].payload);
}

TEST(Selectors, Specificity) {
    // Pseudo-classes and attributes count as classes, pseudo-elements as types. In the first row
    // #a is the id, .b and :hover the two classes, c and ::before the two types. :not() itself
    // adds nothing but its argument does, so a:not(.x) is one class and one type.
    struct Case {
        const char* selector;
        uint32_t specificity;
    } cases[] = {{"#a .b:hover > c::before", spec(1, 2, 2)},
                 {"*", 0},
                 {"a:not(.x)", spec(0, 1, 1)},
                 {"li:nth-child(odd)", spec(0, 1, 1)},
                 {"[x]", spec(0, 1, 0)},
                 {"::after", spec(0, 0, 1)}};
    for (const Case& c : cases) {
        Compiled compiled = compile(c.selector);
        ASSERT_NE(compiled.selector, nullptr) << c.selector;
        EXPECT_EQ(compiled.selector->specificity, c.specificity) << c.selector;
    }
}

TEST(Selectors, NthChildArguments) {
    struct Case {
        const char* selector;
        // The a and b of an+b: odd is 2n+1, even is 2n, and a bare 5 has a = 0. Values that are
        // too large are clamped to the 16-bit limit, as 32767 shows.
        int a, b;
    } cases[] = {{"li:nth-child(2n+1)", 2, 1},         {"li:nth-child( 2n + 1 )", 2, 1},
                 {"li:nth-child(odd)", 2, 1},          {"li:nth-child(EVEN)", 2, 0},
                 {"li:nth-child(-n+3)", -1, 3},        {"li:nth-child(5)", 0, 5},
                 {"li:nth-last-child(n)", 1, 0},       {"li:nth-child(3n-2)", 3, -2},
                 {"li:nth-child(99999999n)", 32767, 0}};
    for (const Case& c : cases) {
        Compiled compiled = compile(c.selector);
        ASSERT_EQ(compiled.segments.size(), 1u) << c.selector;
        // Part 0 is li, part 1 the nth-child test.
        ASSERT_EQ(compiled.segments[0].size(), 2u) << c.selector;
        const uint32_t payload = compiled.segments[0][1].payload;
        // Both halves are signed, so the casts must restore the sign: -n+3 is packed as 0xFFFF0003
        // and reads back as -1 and 3.
        EXPECT_EQ(int16_t(payload >> 16), c.a) << c.selector;
        EXPECT_EQ(int16_t(payload & 0xFFFF), c.b) << c.selector;
    }
    // A bad argument is reported and its part left out, but the rule survives with li alone.
    Compiled bad = compile("li:nth-child(2n+)");
    ASSERT_EQ(bad.segments.size(), 1u);
    EXPECT_EQ(bad.segments[0].size(), 1u);
    EXPECT_TRUE(test::hasError(*bad.sheet, "Invalid :nth-child() argument"));
}

TEST(Selectors, ErrorsDropTheRuleOrMarkItUnsupported) {
    struct Case {
        const char* selector;
        const char* message; // null: dropped without a message
    } dropped[] = {
        {"a.", "Expected class name after '.'"},
        {"[5]", "Expected attribute name after '['"},
        {"[x=5]", "Expected value after '=' in attribute selector"},
        {"[x~=y]", "Expected ']' to close attribute selector"},
        {"a:5", "Expected pseudo-class name after ':'"},
        {"a:hovered", "Unknown pseudo-class"},
        {":not(:hover)", "Only structural pseudo-classes are supported inside :not()"},
        {":not(a b)", "Unsupported: compound :not() argument"},
        {":not([x])", nullptr},
        {"a:drop(passive)", "Invalid :drop() argument (expected active)"},
        {"a:has(b)", "Unsupported functional pseudo-class"},
        {"a::marker", "Unknown pseudo-element"},
        {"a::5", "Expected pseudo-element name after '::'"},
        {"a::before b", "Unsupported: selector continues after a pseudo-element"},
        {"a >", "Expected a selector after the combinator"},
        {"a:hover + b c", "Unsupported: state pseudo-class on a non-adjacent sibling segment"},
    };
    // These rows must leave no rule behind. A null message also demands an empty error list, so
    // :not([x]) disappears silently.
    for (const Case& c : dropped) {
        Compiled compiled = compile(c.selector);
        EXPECT_TRUE(compiled.sheet->rules().empty()) << c.selector;
        if (c.message)
            EXPECT_TRUE(test::hasError(*compiled.sheet, c.message)) << c.selector;
        else
            EXPECT_TRUE(compiled.sheet->errors().empty()) << c.selector;
    }
    // State on the sibling directly before the subject is allowed and recorded apart from ancestor
    // state.
    Compiled adjacent = compile("a:hover + b");
    ASSERT_NE(adjacent.selector, nullptr);
    EXPECT_EQ(adjacent.selector->siblingPseudos, uint32_t(kPseudoHover));
    EXPECT_EQ(adjacent.selector->ancestorPseudos, 0u);

    // The sibling source has no class, id or type to be found by. The selector is compiled and
    // flagged, but appears neither under type b nor among the unkeyed rules, so lookups there
    // don't return it.
    Compiled keyless = compile(":hover + b");
    ASSERT_NE(keyless.selector, nullptr);
    EXPECT_EQ(keyless.selector->unsupported, 1);
    const char* keylessMessage = "Unsupported: state pseudo-class on a sibling source "
                                 "with no class/id/type token";
    EXPECT_TRUE(test::hasError(*keyless.sheet, keylessMessage));
    EXPECT_TRUE(keyless.sheet->unkeyedRules().empty());
    EXPECT_TRUE(keyless.sheet->findByType(cssId("b")).empty());

    Compiled pseudoOnly = compile("::after");
    ASSERT_NE(pseudoOnly.selector, nullptr);
    EXPECT_EQ(pseudoOnly.selector->pseudoElement, 2);

    Compiled drop = compile("a:drop(active)");
    ASSERT_EQ(drop.segments.size(), 1u);
    EXPECT_EQ(drop.segments[0][0].pseudos, uint32_t(kPseudoDropActive));

    // One invalid selector discards the whole list, the valid a included. The following rule is
    // parsed normally and is the one that remains.
    auto list = test::parseSheet("a, b:hovered { width: 1px } c { width: 2px }");
    ASSERT_EQ(list->rules().size(), 1u);
    EXPECT_EQ(test::valueOf(*list, kWidth), test::px(2));
}

TEST(Selectors, StateBitsAreSortedBySegmentRole) {
    // The last segment is the subject. State bits from segments reached through descendant or
    // child combinators are merged into one ancestor mask, so focus and active end up together
    // although they belong to different segments.
    Compiled c = compile(".a:focus .b:active > .c:hover");
    ASSERT_NE(c.selector, nullptr);
    EXPECT_EQ(c.selector->subjectPseudos, uint32_t(kPseudoHover));
    EXPECT_EQ(c.selector->ancestorPseudos, uint32_t(kPseudoFocus | kPseudoActive));
    EXPECT_EQ(c.selector->siblingPseudos, 0u);
}

} // namespace
} // namespace zr::css
