/*
 * Compiles calc-family expressions through the sheet parser and compares the stored postfix
 * programs node by node. The helper wraps an expression in a width declaration, looks up the
 * program by the payload index and copies it out. It also hands the sheet back, because errors and
 * var() fallbacks are read from the sheet of the same parse. An empty result means that no calc
 * value was stored, which is how the error and limit tests recognise a rejected expression.
 */
#include "css_test_util.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::css {
namespace {

// A node written compactly: op, unit, operand kind, count, value as float
// (integers and hashes compared separately).
struct Node {
    // kCalcValue marks an operand; any other op works on the operands before it.
    uint8_t op;
    uint8_t unit;
    // Decides how the 32 value bits are read: an integer as int32, a number or percentage as a
    // float. It is compared for operands only.
    uint8_t kind;
    // Nonzero for min, max and clamp, whose operand count has to travel with the operator. The
    // arithmetic operators take two operands and leave it 0.
    uint8_t count;
    float value;
};

Node v(uint8_t unit, uint8_t kind, float value) {
    return {kCalcValue, unit, kind, 0, value};
}
Node op(CalcOp o, uint8_t count = 0) {
    return {o, 0, 0, count, 0};
}

std::vector<CalcNode> compile(const std::string& expr, std::unique_ptr<StyleSheet>& sheet) {
    // Assigning here destroys the sheet of the previous call, so whatever a test still needs from
    // that one must be read first.
    sheet = test::parseBlock("width:" + expr);
    const CSSValue value = test::valueOf(*sheet, kWidth);
    // A rejected expression leaves no width declaration, and the value read for it is then not of
    // kind Calc.
    if (value.kind != ValueKind::Calc) return {};
    auto nodes = sheet->getCalcExpr(uint16_t(value.payload));
    // Copies the nodes, so the result stays valid after the sheet is replaced.
    return {nodes.begin(), nodes.end()};
}

float asFloat(uint32_t bits) {
    float f;
    // Copying the bytes reinterprets the bits without breaking the aliasing rules.
    std::memcpy(&f, &bits, 4);
    return f;
}

// Operands precede their operator, so 1px + 2px * 3 becomes 1, 2, 3, multiply, add. Brackets
// change the order but leave no node of their own.
TEST(CalcExpressions, CompileToPostfixPrograms) {
    // Absolute units are folded to pixels while parsing: 1in is 96, and 1q, a quarter millimetre,
    // is 96 / 101.6 = 0.9448819. Font-relative units and percentages keep their unit. In 1px -
    // -2px the second minus is the sign of the number.
    struct Case {
        const char* expr;
        std::vector<Node> nodes;
    } cases[] = {
        {"calc(100% - 10px)",
         {v(kUnitPercent, kCalcPercentage, 100), v(kUnitPx, kCalcNumber, 10), op(kCalcSubtract)}},
        {"calc(2 * 3.5em)", {v(0, kCalcInteger, 2), v(kUnitEm, kCalcNumber, 3.5f), op(kCalcMultiply)}},
        {"calc(1px + 2px * 3)",
         {v(kUnitPx, kCalcNumber, 1), v(kUnitPx, kCalcNumber, 2), v(0, kCalcInteger, 3), op(kCalcMultiply),
          op(kCalcAdd)}},
        {"calc((1px + 2px) / 2.5)",
         {v(kUnitPx, kCalcNumber, 1), v(kUnitPx, kCalcNumber, 2), op(kCalcAdd), v(0, kCalcNumber, 2.5f),
          op(kCalcDivide)}},
        {"calc(1px - -2px)", {v(kUnitPx, kCalcNumber, 1), v(kUnitPx, kCalcNumber, -2), op(kCalcSubtract)}},
        {"calc(2px*3)", {v(kUnitPx, kCalcNumber, 2), v(0, kCalcInteger, 3), op(kCalcMultiply)}},
        {"calc(1in)", {v(kUnitPx, kCalcNumber, 96)}},
        {"calc(1q)", {v(kUnitPx, kCalcNumber, 0.9448819f)}},
        {"calc(2REM)", {v(kUnitRem, kCalcNumber, 2)}},
        {"max(1px, 2px, 3px)",
         {v(kUnitPx, kCalcNumber, 1), v(kUnitPx, kCalcNumber, 2), v(kUnitPx, kCalcNumber, 3),
          op(kCalcMax, 3)}},
        {"min(5px)", {v(kUnitPx, kCalcNumber, 5), op(kCalcMin, 1)}},
        {"clamp(1px, 50%, 3px)",
         {v(kUnitPx, kCalcNumber, 1), v(kUnitPercent, kCalcPercentage, 50), v(kUnitPx, kCalcNumber, 3),
          op(kCalcClamp, 3)}},
        {"calc(1px + min(2px, 3em))",
         {v(kUnitPx, kCalcNumber, 1), v(kUnitPx, kCalcNumber, 2), v(kUnitEm, kCalcNumber, 3), op(kCalcMin, 2),
          op(kCalcAdd)}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<StyleSheet> sheet;
        auto nodes = compile(c.expr, sheet);
        // Ends the test on a size mismatch, because the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(nodes.size(), c.nodes.size()) << c.expr;
        EXPECT_TRUE(sheet->errors().empty()) << c.expr;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& e = c.nodes[i];
            EXPECT_EQ(nodes[i].op, e.op) << c.expr << " node " << i;
            EXPECT_EQ(nodes[i].unit, e.unit) << c.expr << " node " << i;
            EXPECT_EQ(nodes[i].argCount, e.count) << c.expr << " node " << i;
            // Operators carry no operand, so kind and value have nothing to compare.
            if (e.op != kCalcValue) continue;
            EXPECT_EQ(nodes[i].operandKind, e.kind) << c.expr << " node " << i;
            const float got =
                e.kind == kCalcInteger ? float(int32_t(nodes[i].value)) : asFloat(nodes[i].value);
            EXPECT_FLOAT_EQ(got, e.value) << c.expr << " node " << i;
        }
    }
}

// In 1px -2px the text -2px is read as one signed number, so no operator is found and the closing
// bracket is missed. In 2px+ 1px the operator is seen but lacks a space, and a comment does not
// count as one.
TEST(CalcExpressions, ErrorsDropTheValue) {
    struct Case {
        const char* expr;
        const char* message;
    } cases[] = {
        {"calc(1px -2px)", "expected ')' to close calc-family function"},
        {"calc(1px +2px)", "expected ')' to close calc-family function"},
        {"calc(2px+ 1px)", "'+' / '-' inside calc() require whitespace on both sides"},
        {"calc(2px +/**/1px)", "'+' / '-' inside calc() require whitespace on both sides"},
        {"calc(10deg)", "Unknown dimension unit in calc()"},
        {"clamp(1px, 2px)", "clamp() requires three comma-separated arguments"},
        {"calc(sin(1))", "unsupported function inside calc()"},
        {"calc((1px;)", "expected ')' in calc() sub-expression"},
        {"calc(var(1))", "var() expects --name"},
        {"calc(var(--a; x)", "unterminated var() in calc(): expected ')'"},
        {"calc(min(1px, 2px)", "expected ')' to close calc-family function"},
        {"calc(1px * ;)", "expected number, dimension, percentage, var(), or '(' in calc()"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<StyleSheet> sheet;
        // Has to run before the two checks below, since it fills the sheet they inspect.
        EXPECT_TRUE(compile(c.expr, sheet).empty()) << c.expr;
        EXPECT_TRUE(test::hasError(*sheet, c.message)) << c.expr;
        EXPECT_FALSE(test::declares(*sheet, kWidth)) << c.expr;
    }
}

TEST(CalcExpressions, VarReferencesKeepTheirFallback) {
    std::unique_ptr<StyleSheet> sheet;
    auto nodes = compile("calc(var(--gap, 4px 8px) * 2)", sheet);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].operandKind, kCalcVarRef);
    EXPECT_EQ(nodes[0].value, cssId("--gap"));
    // Fallbacks are numbered from one so that 0 can mean none: 1 here is the entry at index 0.
    ASSERT_EQ(nodes[0].fallback, 1u);
    // Of the fallback "4px 8px" the entry holds the first value.
    EXPECT_EQ(sheet->getVarFallback(0), test::px(4));
    auto bare = compile("calc(var(--gap))", sheet);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].fallback, 0u);
}

TEST(CalcExpressions, NestingIsLimitedToSixtyFourLevels) {
    // The outer calc( counts as a level, so depth 64 adds 63 brackets. They emit no nodes, which
    // leaves the single 1px operand.
    auto nested = [](int depth) {
        std::string expr = "calc(";
        for (int i = 1; i < depth; ++i)
            expr += "(";
        expr += "1px";
        for (int i = 1; i < depth; ++i)
            expr += ")";
        return expr + ")";
    };
    std::unique_ptr<StyleSheet> sheet;
    EXPECT_EQ(compile(nested(64), sheet).size(), 1u);
    EXPECT_TRUE(compile(nested(65), sheet).empty());
    EXPECT_TRUE(test::hasError(*sheet, "calc() nesting too deep"));
}

// 255 is the largest count that fits in a byte. One argument more drops the value, and wrapping
// the list in calc() does not get round the limit.
TEST(CalcExpressions, MinAndMaxCountAtMost255Arguments) {
    auto listOf = [](const char* fn, int n) {
        std::string expr = std::string(fn) + "(";
        for (int i = 0; i < n; ++i)
            expr += (i ? ", " : "") + std::to_string(i) + "px";
        return expr + ")";
    };
    std::unique_ptr<StyleSheet> sheet;
    // The operator is the last node of a postfix program, after its 255 operands.
    EXPECT_EQ(compile(listOf("max", 255), sheet).back().argCount, 255);
    EXPECT_TRUE(compile(listOf("max", 256), sheet).empty());
    EXPECT_TRUE(test::hasError(*sheet, "min()/max() requires 1+ arguments"));
    EXPECT_TRUE(compile("calc(" + listOf("min", 256) + ")", sheet).empty());
}

} // namespace
} // namespace zr::css
