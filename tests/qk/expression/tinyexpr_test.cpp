/*
 * Exercises the expression parser and evaluator from text to number, including the error position
 * it reports. Most tests use te_interp, which handles one string in a single call. The rest
 * compile a tree with bound variables, evaluate it, possibly more than once, and free it. They
 * also pin down which trees fold to constants and how very long or deeply nested input ends.
 */
#include "qk/expression/tinyexpr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tinyexpr {
namespace {

struct ValueCase {
    const char* text;
    double expected;
};

TEST(Tinyexpr, EvaluatesWithPrecedenceAndAssociativity) {
    // Powers group from the left, so 2^3^2 is 8^2 = 64, and a sign binds tighter than a power, so
    // -2^2 is 4. A comma yields its last operand. A sign belongs to a number only as part of its
    // exponent: 0x10-1e+1 is 16 - 10 = 6.
    const ValueCase cases[] = {
        {"2+3*4", 14},       {"(2+3)*4", 20},    {"2^3^2", 64},          {"-2^2", 4},
        {"1,2", 2},          {"7%3", 1},         {"10/4", 2.5},          {"2*-3", -6},
        {"--3", 3},          {"+-+3", -3},       {" 1 +\t2\n*\r3 ", 7},  {"1e3+.5", 1000.5},
        {"8-3-2", 3},        {"64/4/2", 8},      {"(1,2)+3", 5},         {"2^-1", 0.5},
        {"sin 0", 0},        {"sin(0)+cos 0", 1}, {"abs -3", 3},         {"sqrt 4^2", 4},
        {"0x1p-5", 0.03125}, {"0x1.8p+1*2", 6},  {"0x10-1e+1", 6},       {"0X1P+3+1", 9},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at -1 so that a zero afterwards proves the call wrote it.
        int error = -1;
        EXPECT_DOUBLE_EQ(te_interp(c.text, &error), c.expected);
        EXPECT_EQ(error, 0);
    }
}

TEST(Tinyexpr, BuiltinFunctions) {
    // Here log is base 10 and ln is the natural logarithm. Factorial arguments lose their
    // fraction, so fac(5.9) equals fac(5).
    const ValueCase cases[] = {
        {"pi", 3.14159265358979323846}, {"pi()", 3.14159265358979323846}, {"e", 2.71828182845904523536},
        {"log(100)", 2},                {"log10(1000)", 3},               {"ln(e)", 1},
        {"exp(0)", 1},                  {"floor(2.7)", 2},                {"ceil(2.1)", 3},
        {"atan2(1,1)", std::atan2(1.0, 1.0)}, {"pow(2,10)", 1024},         {"fac(5)", 120},
        {"fac(0)", 1},                  {"fac(5.9)", 120},                {"ncr(5,2)", 10},
        {"ncr(5,0)", 1},                {"ncr(5,5)", 1},                  {"npr(5,2)", 20},
        {"ncr(60,30)", 118264581564861424.0}, {"tanh(0)+sinh(0)+cosh(0)", 1}, {"asin(1)", std::asin(1.0)},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        int error = -1;
        EXPECT_DOUBLE_EQ(te_interp(c.text, &error), c.expected);
        EXPECT_EQ(error, 0);
    }
}

TEST(Tinyexpr, CountingFunctionsRefuseBadArguments) {
    // NaN marks arguments with no meaningful count: negative, NaN, or choosing more items than
    // there are.
    const char* nanCases[] = {"fac(-1)", "ncr(-1,1)", "ncr(2,3)", "ncr(0/0,1)", "fac(0/0)", "npr(1,2)"};
    for (const char* text : nanCases) {
        SCOPED_TRACE(text);
        int error = -1;
        EXPECT_TRUE(std::isnan(te_interp(text, &error)));
        EXPECT_EQ(error, 0);
    }
    // Infinity marks a result or an argument that is too large. 21! exceeds 64 bits while 20!
    // still fits, and ncr(5000000000,1) is refused for its argument although the true result would
    // be representable.
    const char* infCases[] = {"fac(21)", "fac(5000000000)", "ncr(5000000000,1)", "ncr(200,100)"};
    for (const char* text : infCases) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(std::isinf(te_interp(text, nullptr)));
    }
    EXPECT_DOUBLE_EQ(te_interp("fac(20)", nullptr), 2432902008176640000.0);
}

// The error output concerns syntax only, so a caller that needs a finite result has to test the
// value too.
TEST(Tinyexpr, ArithmeticFaultsAreNotParseErrors) {
    int error = -1;
    EXPECT_TRUE(std::isnan(te_interp("sqrt(-1)", &error)));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(std::isinf(te_interp("1/0", &error)));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(std::isnan(te_interp("ln(-1)", &error)));
    EXPECT_EQ(error, 0);
}

TEST(Tinyexpr, ErrorPositions) {
    // The position counts characters up to the end of the token where parsing stopped. In "1 2"
    // that is the second number, giving 3. Empty text gives 1, so a failure never looks like the 0
    // of success.
    struct Case {
        const char* text;
        int position;
    } cases[] = {
        {"", 1},       {"   ", 3},     {"1+", 2},       {"1 2", 3},       {"PI", 1},
        {"atan2(1)", 8}, {"(1", 2},    {"1)", 2},       {"sin", 3},       {"foo+1", 3},
        {"2*$", 3},    {"pi(", 3},     {"pi(1)", 4},    {"atan2 1,2", 7}, {".", 1},
        {"1+.", 3},    {"1+((2)", 6},  {"abc", 3},      {"x", 1},         {"2 3 4", 3},
        // The number ends before an exponent sign followed by another sign.
        {"0x1p+-5", 4}, {"0x1p-+5", 4}, {"1e+-5", 2},    {"2*0x1P+-1", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int error = 0;
        EXPECT_TRUE(std::isnan(te_interp(c.text, &error)));
        EXPECT_EQ(error, c.position);
    }
    EXPECT_TRUE(std::isnan(te_interp("1+", nullptr)));
}

double timesTwo(double a) {
    return 2 * a;
}

// The context pointer comes first and is the one stored in the binding, here the address of
// factor.
double scaledSum(void* context, double a, double b) {
    return *static_cast<double*>(context) * (a + b);
}

TEST(Tinyexpr, CompiledTreesReadBoundVariables) {
    double x = 3;
    double factor = 10;
    const te_variable vars[] = {
        {"x", &x, TE_VARIABLE, nullptr},
        {"twice", reinterpret_cast<const void*>(timesTwo), TE_FUNCTION1, nullptr},
        {"mix", reinterpret_cast<const void*>(scaledSum), TE_CLOSURE2, &factor},
        // Shadows the built-in of the same name.
        {"pi", &factor, TE_VARIABLE, nullptr},
    };
    int error = -1;
    // The tree keeps the addresses of x and factor rather than their values, so both must outlive
    // it.
    te_expr* tree = te_compile("twice x + mix(x, 1) + pi", vars, 4, &error);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(error, 0);
    // With x = 3 and factor = 10: twice gives 6, mix gives 10 * (3 + 1) = 40, and the shadowed pi
    // reads factor, 10.
    EXPECT_DOUBLE_EQ(te_eval(tree), 6 + 40 + 10);
    x = 5;
    factor = 1;
    // The same tree sees the new values without recompiling: 10, then 1 * (5 + 1) = 6, then 1.
    EXPECT_DOUBLE_EQ(te_eval(tree), 10 + 6 + 1);
    te_free(tree);
    EXPECT_TRUE(std::isnan(te_eval(nullptr)));
}

TEST(Tinyexpr, ConstantTextFoldsToOneNode) {
    te_expr* tree = te_compile("2*(3+sin(0))-fac(3)", nullptr, 0, nullptr);
    ASSERT_NE(tree, nullptr);
    // Nothing here depends on a variable, so the whole text, 2 * 3 - 6, reduces to a single
    // constant node.
    EXPECT_EQ(tree->type, TE_CONSTANT);
    EXPECT_DOUBLE_EQ(tree->value, 0);
    te_free(tree);
}

TEST(Tinyexpr, ImpureFunctionsAreNotFolded) {
    double x = 1;
    // Bound as a plain TE_FUNCTION1, twice has to be called at evaluation even though its argument
    // is constant.
    const te_variable vars[] = {{"twice", reinterpret_cast<const void*>(timesTwo), TE_FUNCTION1, nullptr},
                                {"x", &x, TE_VARIABLE, nullptr}};
    te_expr* tree = te_compile("twice(2)+x*0", vars, 2, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(tree->type, TE_CONSTANT);
    EXPECT_DOUBLE_EQ(te_eval(tree), 4);
    te_free(tree);
}

TEST(Tinyexpr, LongConstantChainsStayShallow) {
    std::string text = "1";
    // Folding has to happen as the chain is parsed. Otherwise 100000 additions would build a tree
    // as deep as the chain is long.
    for (int i = 0; i < 100000; ++i) {
        text += "+1";
    }
    int error = -1;
    EXPECT_DOUBLE_EQ(te_interp(text.c_str(), &error), 100001);
    EXPECT_EQ(error, 0);
}

TEST(Tinyexpr, RunawayNestingIsRejectedNotOverflowed) {
    std::string text(100000, '(');
    text += "1";
    text += std::string(100000, ')');
    int error = 0;
    EXPECT_TRUE(std::isnan(te_interp(text.c_str(), &error)));
    EXPECT_GT(error, 0);

    std::string deepVariables = "x";
    for (int i = 0; i < 100000; ++i) {
        // Variables cannot fold, so unlike the constant chain this one really would grow one level
        // per term, and compilation gives up with a null tree.
        deepVariables += "+x";
    }
    double x = 1;
    const te_variable vars[] = {{"x", &x, TE_VARIABLE, nullptr}};
    // Reset because the previous call left a positive position that would satisfy the check below.
    error = 0;
    EXPECT_EQ(te_compile(deepVariables.c_str(), vars, 1, &error), nullptr);
    EXPECT_GT(error, 0);
}

} // namespace
} // namespace tinyexpr
