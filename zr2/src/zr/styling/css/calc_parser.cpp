/*
 * Compiles the calc family by recursive descent: parseCalcExpr handles sums, parseCalcTerm
 * products and parseCalcFactor single operands, groups and nested functions. Each level appends
 * its operands before their operator, so precedence and brackets survive only as node order; 1px +
 * 2 * 3em becomes 1px, 2, 3em, multiply, add. parseCalcFunction hands the finished list to the
 * sheet and returns a value that holds its handle. A false result means an error was reported and
 * the node list must not be used.
 */
#include "qk/math/saturate.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/parse_helpers.h"

#include <cstring>

// calc(), min(), max() and clamp() compiled into postfix programs that the
// sheet stores and the cascade evaluates later.

namespace zr::css {

namespace {

// Counts parseCalcExpr calls that are open at once, whether opened by brackets or by nested
// functions, and so bounds the use of the call stack.
constexpr int kMaxCalcDepth = 64;

CalcNode operand(CalcOperand kind, uint8_t unit, float value) {
    CalcNode node;
    node.operandKind = kind;
    node.unit = unit;
    // The float's bits are copied unchanged into the 32-bit value field. Integer and variable
    // operands put other data in that field, so operandKind must be checked before it is read.
    std::memcpy(&node.value, &value, 4);
    return node;
}

// Binary operators leave argCount at 0, since they take two operands by nature. Only min, max and
// clamp need the count to know how many operands are theirs.
CalcNode operatorNode(CalcOp op, uint8_t argCount = 0) {
    CalcNode node;
    node.op = op;
    node.argCount = argCount;
    return node;
}

// A dimension as a calc operand; false for units calc() does not take.
bool dimensionOperand(const Token& t, CalcNode& node) {
    const std::string_view unit = trailingLetters(t.view());
    // Some absolute units are folded into pixels here, so 2in becomes 2 * kPxPerInch px. Rows with
    // factor 1 keep their own unit and the number as written, to be converted at evaluation.
    static constexpr struct {
        const char* suffix;
        CSSUnit unit;
        float factor;
    } kUnits[] = {{"px", kUnitPx, 1},
                  {"in", kUnitPx, kPxPerInch},
                  {"cm", kUnitPx, kPxPerCm},
                  {"pc", kUnitPx, kPxPerPica},
                  {"q", kUnitPx, kPxPerQuarterMm},
                  {"pt", kUnitPt, 1},
                  {"em", kUnitEm, 1},
                  {"rem", kUnitRem, 1},
                  {"mm", kUnitMm, 1},
                  {"ex", kUnitEx, 1},
                  {"ch", kUnitCh, 1}};
    for (const auto& u : kUnits)
        if (equalsIgnoreCase(unit, u.suffix)) {
            node = operand(kCalcNumber, u.unit, u.factor == 1 ? t.number : t.number * u.factor);
            return true;
        }
    return false;
}

} // namespace

// Expects the function token to be consumed already and consumes the closing bracket itself. A
// sheet that returns kNoIndex has not stored the program, so the value is invalid as well.
CSSValue CSSParser::parseCalcFunction(std::string_view name) {
    qk::SmallVector<CalcNode, 16> nodes;
    if (!parseCalcArguments(name, nodes, true)) return CSSValue::invalid();
    if (!peekIs(TokenType::RightParen)) {
        error("expected ')' to close calc-family function");
        return CSSValue::invalid();
    }
    next();
    const uint16_t handle = sheet_.addCalcExpr({nodes.data(), nodes.size()});
    if (handle == kNoIndex) return CSSValue::invalid();
    return CSSValue::make(ValueKind::Calc, handle);
}

// Appends the arguments and their operator but leaves the closing bracket to the caller. A name
// other than min, max or calc is read as clamp, so callers must pass only names of the calc
// family.
bool CSSParser::parseCalcArguments(std::string_view name, qk::SmallVector<CalcNode, 16>& out,
                                   bool /*topLevel*/) {
    if (equalsIgnoreCase(name, "min") || equalsIgnoreCase(name, "max")) {
        const CalcOp op = equalsIgnoreCase(name, "min") ? kCalcMin : kCalcMax;
        // The node counts its arguments in 8 bits.
        for (int count = 1;; ++count) {
            // Tested before the next argument is parsed, so the count narrowed to uint8_t below
            // never exceeds 255.
            if (count > 255) {
                error("min()/max() requires 1+ arguments");
                return false;
            }
            if (!parseCalcExpr(out)) return false;
            if (!peekIs(TokenType::Comma)) {
                // The operator follows all its arguments: max(1px, 2px, 3px) becomes 1px, 2px,
                // 3px, max with count 3.
                out.push_back(operatorNode(op, uint8_t(count)));
                return true;
            }
            next();
        }
    }
    // calc() itself adds no node; its program is just that of the expression inside.
    if (equalsIgnoreCase(name, "calc")) return parseCalcExpr(out);
    for (int i = 0; i < 3; ++i) {
        if (!parseCalcExpr(out)) return false;
        if (i == 2) break;
        if (!peekIs(TokenType::Comma)) {
            error("clamp() requires three comma-separated arguments");
            return false;
        }
        next();
    }
    out.push_back(operatorNode(kCalcClamp, 3));
    return true;
}

// Emits each operator right after its right-hand term, which makes sums left-associative: 10 - 4 -
// 1 becomes 10, 4, subtract, 1, subtract and gives 5.
bool CSSParser::parseCalcExpr(qk::SmallVector<CalcNode, 16>& out) {
    if (calcDepth_ >= kMaxCalcDepth) {
        error("calc() nesting too deep");
        return false;
    }
    DepthGuard level(calcDepth_);
    if (!parseCalcTerm(out)) return false;
    for (;;) {
        const TokenType kind = peek().kind;
        if (kind != TokenType::Plus && kind != TokenType::Minus) return true;
        // whitespaceBefore() describes the token last peeked. The space before the operator must
        // therefore be read before next(), and the bare peek() loads the following token so that
        // the second call describes the space after the operator.
        bool spaced = tok_.whitespaceBefore();
        next();
        peek();
        spaced = spaced && tok_.whitespaceBefore();
        if (!spaced) {
            error("'+' / '-' inside calc() require whitespace on both sides");
            return false;
        }
        if (!parseCalcTerm(out)) return false;
        out.push_back(operatorNode(kind == TokenType::Plus ? kCalcAdd : kCalcSubtract));
    }
}

// Binds tighter than the sum because parseCalcExpr calls it for each operand. No spaces are
// required around * and /.
bool CSSParser::parseCalcTerm(qk::SmallVector<CalcNode, 16>& out) {
    if (!parseCalcFactor(out)) return false;
    for (;;) {
        const TokenType kind = peek().kind;
        if (kind != TokenType::Star && kind != TokenType::Slash) return true;
        next();
        if (!parseCalcFactor(out)) return false;
        out.push_back(operatorNode(kind == TokenType::Star ? kCalcMultiply : kCalcDivide));
    }
}

bool CSSParser::parseCalcFactor(qk::SmallVector<CalcNode, 16>& out) {
    // A copy, not a reference, because the token is still used after next() has moved the parser
    // on.
    const Token t = peek();
    switch (t.kind) {
    case TokenType::Number: {
        next();
        if (t.isFloat) {
            out.push_back(operand(kCalcNumber, kUnitNone, t.number));
        } else {
            // Whole numbers keep their own operand kind and are stored as an integer in the value
            // field, not as float bits.
            CalcNode node;
            node.operandKind = kCalcInteger;
            node.value = static_cast<uint32_t>(qk::saturateToInt(t.number));
            out.push_back(node);
        }
        return true;
    }
    case TokenType::Percentage:
        next();
        out.push_back(operand(kCalcPercentage, kUnitPercent, t.number));
        return true;
    case TokenType::Dimension: {
        next();
        CalcNode node;
        if (!dimensionOperand(t, node)) {
            error("Unknown dimension unit in calc()");
            return false;
        }
        out.push_back(node);
        return true;
    }
    // Brackets leave no node. (1px + 2px) * 3 becomes 1px, 2px, add, 3, multiply, where the order
    // alone carries the grouping.
    case TokenType::LeftParen:
        next();
        if (!parseCalcExpr(out)) return false;
        if (!peekIs(TokenType::RightParen)) {
            error("expected ')' in calc() sub-expression");
            return false;
        }
        next();
        return true;
    case TokenType::Function:
        break;
    default:
        error("expected number, dimension, percentage, var(), or '(' in calc()");
        return false;
    }
    next();
    const std::string_view name = t.view();
    if (equalsIgnoreCase(name, "var")) {
        if (!peekIs(TokenType::Ident)) {
            error("var() expects --name");
            return false;
        }
        CalcNode node;
        node.operandKind = kCalcVarRef;
        // Only the id of the variable name is stored, so the lookup is left to evaluation.
        node.value = cssId(next().view());
        if (peekIs(TokenType::Comma)) {
            next();
            const CSSValue fallback = parseValue();
            // An invalid fallback is dropped without failing the expression; the node then stays
            // as if none had been written.
            if (fallback.valid()) node.fallback = sheet_.addVarFallback(fallback);
        }
        out.push_back(node);
        // Skips whatever follows the name or fallback up to the closing bracket. The tokens that
        // end a declaration or block are left unread, so an unclosed var() does not swallow the
        // next declaration.
        for (;;) {
            const Token& end = peek();
            if (end.kind == TokenType::RightParen) {
                next();
                return true;
            }
            if (end.kind == TokenType::Eof || end.kind == TokenType::Semicolon ||
                end.kind == TokenType::LeftBrace || end.kind == TokenType::RightBrace) {
                error("unterminated var() in calc(): expected ')'");
                return false;
            }
            next();
        }
    }
    if (equalsIgnoreCase(name, "calc") || equalsIgnoreCase(name, "min") || equalsIgnoreCase(name, "max") ||
        equalsIgnoreCase(name, "clamp")) {
        // The nested call is built in its own list, so out gains nothing if it fails. Postfix code
        // needs no adjustment when joined, as it simply leaves one more operand for the outer
        // operator.
        qk::SmallVector<CalcNode, 16> nested;
        if (!parseCalcArguments(name, nested, false)) return false;
        if (!peekIs(TokenType::RightParen)) {
            error("expected ')' in nested calc-family function");
            return false;
        }
        next();
        out.append(nested.begin(), nested.end());
        return true;
    }
    error("unsupported function inside calc()");
    return false;
}

} // namespace zr::css
