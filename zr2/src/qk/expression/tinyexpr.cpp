/*
 * Turns arithmetic text into a tree of nodes and evaluates it. te_compile drives a
 * recursive-descent parser over one State: nextToken stores the current token there, and the parse
 * functions, from parseList down to parseBase, consume it and leave the following one. Call nodes
 * pass through finishCall, which replaces pure calls over constants by their value. Errors travel
 * as TOK_ERROR in the state while the tree stays well formed, so te_compile can free it in one go.
 * te_eval then walks a finished tree as often as wanted, reading bound variables afresh.
 */
#include "qk/expression/tinyexpr.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#include "qk/string/format.h"
#include "qk/string/number_text.h"

namespace tinyexpr {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kLargestCount = 4294967295.0;

// Parser guards: typed text never comes close, but a pasted or generated text
// must not exhaust the stack in the recursive parser, evaluator or free.
constexpr int kMaxNesting = 256;
// Bounds the depth of trees that grow by looping, not by nesting: x+x+x leans one level deeper per
// term. Each further term costs a variable and a call, so 2048 terms make 4095 nodes and pass,
// while 2049 make 4097 and fail.
constexpr int kMaxLiveNodes = 4096;

// Token kinds; a function token carries the function's own type word, which
// never collides with these.
enum : int32_t {
    TOK_NULL = 24,
    TOK_ERROR,
    TOK_END,
    TOK_SEP,
    TOK_OPEN,
    TOK_CLOSE,
    TOK_NUMBER,
    TOK_VARIABLE,
    TOK_INFIX,
};

int32_t kindOf(int32_t type) {
    // The low five bits hold the kind; flags such as TE_FLAG_PURE sit above them and drop out
    // here.
    return type & 0x1F;
}

bool isFunction(int32_t type) {
    return kindOf(type) >= TE_FUNCTION0 && kindOf(type) <= TE_FUNCTION7;
}

bool isClosure(int32_t type) {
    return kindOf(type) >= TE_CLOSURE0 && kindOf(type) <= TE_CLOSURE7;
}

int arityOf(int32_t type) {
    if (isFunction(type) || isClosure(type)) {
        // The low three bits are the argument count, 0 to 7, which relies on both ranges starting
        // at a multiple of eight.
        return kindOf(type) & 7;
    }
    return 0;
}

// --- Built-in functions -----------------------------------------------------

using Fn2 = double (*)(double, double);

double fnAbs(double a) { return std::fabs(a); }
double fnAcos(double a) { return std::acos(a); }
double fnAsin(double a) { return std::asin(a); }
double fnAtan(double a) { return std::atan(a); }
double fnAtan2(double a, double b) { return std::atan2(a, b); }
double fnCeil(double a) { return std::ceil(a); }
double fnCos(double a) { return std::cos(a); }
double fnCosh(double a) { return std::cosh(a); }
double fnE() { return std::numbers::e; }
double fnExp(double a) { return std::exp(a); }
double fnFloor(double a) { return std::floor(a); }
double fnLn(double a) { return std::log(a); }
// Serves both log and log10 in the table; the natural logarithm is ln.
double fnLog10(double a) { return std::log10(a); }
double fnPi() { return std::numbers::pi; }
double fnPow(double a, double b) { return std::pow(a, b); }
double fnSin(double a) { return std::sin(a); }
double fnSinh(double a) { return std::sinh(a); }
double fnSqrt(double a) { return std::sqrt(a); }
double fnTan(double a) { return std::tan(a); }
double fnTanh(double a) { return std::tanh(a); }

double fnFac(double a) {
    // Written as a negated test so that NaN, which fails this comparison, is refused too.
    if (!(a >= 0.0)) {
        return kNaN;
    }
    if (a > kLargestCount) {
        return kInfinity;
    }
    auto n = static_cast<uint32_t>(a);
    uint64_t result = 1;
    for (uint64_t i = 2; i <= n; ++i) {
        // Checked before multiplying, because unsigned overflow would wrap silently. 20! still
        // fits and 21! does not, so even a huge argument leaves the loop by i = 21.
        if (result > std::numeric_limits<uint64_t>::max() / i) {
            return kInfinity;
        }
        result *= i;
    }
    return double(result);
}

double fnNcr(double n, double r) {
    // NaN arguments are refused here too: they would reach the integer
    // conversion below.
    if (!(n >= 0.0) || !(r >= 0.0) || n < r) {
        return kNaN;
    }
    if (n > kLargestCount || r > kLargestCount) {
        return kInfinity;
    }
    uint64_t un = static_cast<uint32_t>(n);
    uint64_t ur = static_cast<uint32_t>(r);
    if (ur > un / 2) {
        ur = un - ur;
    }
    uint64_t result = 1;
    for (uint64_t i = 1; i <= ur; ++i) {
        uint64_t factor = un - ur + i;
        if (result > std::numeric_limits<uint64_t>::max() / factor) {
            return kInfinity;
        }
        // After step i the result is C(un - ur + i, i), a whole number, so the division leaves no
        // remainder. For ncr(5, 3), ur becomes 2 and the result goes 4 / 1 = 4, then 4 * 5 / 2 =
        // 10.
        result = result * factor / i;
    }
    return double(result);
}

double fnNpr(double n, double r) {
    return fnNcr(n, r) * fnFac(r);
}

double opAdd(double a, double b) { return a + b; }
double opSub(double a, double b) { return a - b; }
double opMul(double a, double b) { return a * b; }
double opDiv(double a, double b) { return a / b; }
// fmod takes the sign of the dividend: -7 % 3 is -1. A zero divisor gives NaN.
double opMod(double a, double b) { return std::fmod(a, b); }
double opNegate(double a) { return -a; }
// The left side is evaluated and dropped, so 1,2 yields 2.
double opComma(double, double b) { return b; }

constexpr int32_t kPure1 = TE_FUNCTION1 | TE_FLAG_PURE;
constexpr int32_t kPure2 = TE_FUNCTION2 | TE_FLAG_PURE;
constexpr int32_t kPure0 = TE_FUNCTION0 | TE_FLAG_PURE;

template <typename F>
const void* fnAddress(F f) {
    // One common pointer type lets the table hold functions of different arity and lets isInfix
    // tell operators apart by address.
    return reinterpret_cast<const void*>(f);
}

// Sorted by name for the bisection in findBuiltin.
const te_variable kBuiltins[] = {
    {"abs", fnAddress(fnAbs), kPure1, nullptr},     {"acos", fnAddress(fnAcos), kPure1, nullptr},
    {"asin", fnAddress(fnAsin), kPure1, nullptr},   {"atan", fnAddress(fnAtan), kPure1, nullptr},
    {"atan2", fnAddress(fnAtan2), kPure2, nullptr}, {"ceil", fnAddress(fnCeil), kPure1, nullptr},
    {"cos", fnAddress(fnCos), kPure1, nullptr},     {"cosh", fnAddress(fnCosh), kPure1, nullptr},
    {"e", fnAddress(fnE), kPure0, nullptr},         {"exp", fnAddress(fnExp), kPure1, nullptr},
    {"fac", fnAddress(fnFac), kPure1, nullptr},     {"floor", fnAddress(fnFloor), kPure1, nullptr},
    {"ln", fnAddress(fnLn), kPure1, nullptr},       {"log", fnAddress(fnLog10), kPure1, nullptr},
    {"log10", fnAddress(fnLog10), kPure1, nullptr}, {"ncr", fnAddress(fnNcr), kPure2, nullptr},
    {"npr", fnAddress(fnNpr), kPure2, nullptr},     {"pi", fnAddress(fnPi), kPure0, nullptr},
    {"pow", fnAddress(fnPow), kPure2, nullptr},     {"sin", fnAddress(fnSin), kPure1, nullptr},
    {"sinh", fnAddress(fnSinh), kPure1, nullptr},   {"sqrt", fnAddress(fnSqrt), kPure1, nullptr},
    {"tan", fnAddress(fnTan), kPure1, nullptr},     {"tanh", fnAddress(fnTanh), kPure1, nullptr},
};
constexpr int kBuiltinCount = int(sizeof(kBuiltins) / sizeof(kBuiltins[0]));

// Compares an entry name with the scanned name of the given length.
int compareName(const char* entry, const char* name, size_t length) {
    // The scanned name has no terminator, hence the length. If the entry is shorter, its
    // terminator already differs here, so entry[length] below is read only when the entry is long
    // enough.
    int c = std::strncmp(entry, name, length);
    if (c != 0) {
        return c;
    }
    // An equal prefix with more letters behind it counts as greater: looking for atan, atan2
    // compares as 1 and the bisection goes left.
    return entry[length] == '\0' ? 0 : 1;
}

const te_variable* findBuiltin(const char* name, size_t length) {
    int lo = 0;
    int hi = kBuiltinCount - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        int c = compareName(kBuiltins[mid].name, name, length);
        if (c == 0) {
            return &kBuiltins[mid];
        }
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return nullptr;
}

const te_variable* findUser(const te_variable* table, int count, const char* name, size_t length) {
    // Linear, so the caller's table needs no order, and the first match wins. A null table or a
    // null name is skipped.
    for (int i = 0; table && i < count; ++i) {
        if (table[i].name && compareName(table[i].name, name, length) == 0) {
            return &table[i];
        }
    }
    return nullptr;
}

// --- Nodes ------------------------------------------------------------------

size_t slotsOf(int32_t type) {
    // A closure has one more slot, behind its arguments, for its context pointer.
    return size_t(arityOf(type)) + (isClosure(type) ? 1 : 0);
}

te_expr* allocNode(int32_t type) {
    size_t size = offsetof(te_expr, parameters) + sizeof(void*) * slotsOf(type);
    if (size < sizeof(te_expr)) {
        size = sizeof(te_expr);
    }
    // Zeroed memory makes unfilled parameters null, which te_free accepts. Running out of memory
    // ends the program, so callers need no test for null.
    auto* node = static_cast<te_expr*>(std::calloc(1, size));
    if (!node) {
        std::abort();
    }
    node->type = type;
    return node;
}

te_expr* child(const te_expr* node, int i) {
    return static_cast<te_expr*>(node->parameters[i]);
}

void freeChildren(te_expr* node) {
    // Counts arguments only; a closure's context belongs to the caller and is not freed.
    for (int i = 0; i < arityOf(node->type); ++i) {
        te_free(child(node, i));
        node->parameters[i] = nullptr;
    }
}

// Function addresses travel as const void*; calls restore their real type.
template <typename F>
F asFunction(const void* address) {
    return reinterpret_cast<F>(const_cast<void*>(address));
}

double callFunction(const te_expr* node, const double* a) {
    const void* f = node->function;
    switch (arityOf(node->type)) {
    case 0: return asFunction<double (*)()>(f)();
    case 1: return asFunction<double (*)(double)>(f)(a[0]);
    case 2: return asFunction<double (*)(double, double)>(f)(a[0], a[1]);
    case 3: return asFunction<double (*)(double, double, double)>(f)(a[0], a[1], a[2]);
    case 4: return asFunction<double (*)(double, double, double, double)>(f)(a[0], a[1], a[2], a[3]);
    case 5:
        return asFunction<double (*)(double, double, double, double, double)>(f)(a[0], a[1], a[2], a[3], a[4]);
    case 6:
        return asFunction<double (*)(double, double, double, double, double, double)>(f)(a[0], a[1], a[2],
                                                                                               a[3], a[4], a[5]);
    default:
        return asFunction<double (*)(double, double, double, double, double, double, double)>(f)(
            a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    }
}

double callClosure(const te_expr* node, const double* a) {
    const void* f = node->function;
    // The context slot follows the last argument, though the function receives it first.
    void* ctx = node->parameters[arityOf(node->type)];
    switch (arityOf(node->type)) {
    case 0: return asFunction<double (*)(void*)>(f)(ctx);
    case 1: return asFunction<double (*)(void*, double)>(f)(ctx, a[0]);
    case 2: return asFunction<double (*)(void*, double, double)>(f)(ctx, a[0], a[1]);
    case 3: return asFunction<double (*)(void*, double, double, double)>(f)(ctx, a[0], a[1], a[2]);
    case 4:
        return asFunction<double (*)(void*, double, double, double, double)>(f)(ctx, a[0], a[1], a[2], a[3]);
    case 5:
        return asFunction<double (*)(void*, double, double, double, double, double)>(f)(ctx, a[0], a[1], a[2],
                                                                                              a[3], a[4]);
    case 6:
        return asFunction<double (*)(void*, double, double, double, double, double, double)>(f)(
            ctx, a[0], a[1], a[2], a[3], a[4], a[5]);
    default:
        return asFunction<double (*)(void*, double, double, double, double, double, double, double)>(f)(
            ctx, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    }
}

bool allArgumentsConstant(const te_expr* node) {
    // With no arguments the answer is true, which is why pi and e become constants.
    for (int i = 0; i < arityOf(node->type); ++i) {
        if (child(node, i)->type != TE_CONSTANT) {
            return false;
        }
    }
    return true;
}

// Replaces a pure call over constants by its value, in place.
void foldNode(te_expr* node) {
    if (!(node->type & TE_FLAG_PURE) || !allArgumentsConstant(node)) {
        return;
    }
    // Evaluated first, because te_eval reads the function and children that the next steps
    // discard.
    double value = te_eval(node);
    freeChildren(node);
    node->type = TE_CONSTANT;
    node->value = value;
}

void foldTree(te_expr* node) {
    for (int i = 0; i < arityOf(node->type); ++i) {
        foldTree(child(node, i));
    }
    foldNode(node);
}

// --- Scanner and parser -----------------------------------------------------

struct State {
    const char* start;
    // Points just behind the current token; its distance from start is the error position
    // te_compile reports.
    const char* next;
    int32_t type;
    // Holds a value just for TOK_NUMBER, as bound does for TOK_VARIABLE; stale values from earlier
    // tokens remain, so type must be tested first.
    double value;
    const double* bound;
    const void* function;
    void* context;
    const te_variable* lookup;
    int lookupCount;
    int nesting;
    // Non-constant nodes made so far. It does not drop during a parse, as such nodes, and the
    // calls above them, do not fold.
    int liveNodes;
};

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void scanNumber(State& s) {
    char* end = nullptr;
    s.value = qk::textToDouble(s.next, &end);
    if (end == s.next) {
        // A lone "." reads as nothing; consume it so the error has a place.
        ++s.next;
        s.type = TOK_ERROR;
        return;
    }
    s.next = end;
    s.type = TOK_NUMBER;
}

void scanName(State& s) {
    const char* name = s.next;
    while (isLower(*s.next) || isDigit(*s.next) || *s.next == '_') {
        ++s.next;
    }
    size_t length = size_t(s.next - name);
    // The caller's names are tried first and so hide built-ins of the same name.
    const te_variable* var = findUser(s.lookup, s.lookupCount, name, length);
    if (!var) {
        var = findBuiltin(name, length);
    }
    if (!var) {
        s.type = TOK_ERROR;
        return;
    }
    if (kindOf(var->type) == TE_VARIABLE) {
        s.type = TOK_VARIABLE;
        s.bound = static_cast<const double*>(var->address);
        return;
    }
    if (!isFunction(var->type) && !isClosure(var->type)) {
        s.type = TOK_ERROR;
        return;
    }
    s.type = var->type;
    s.function = var->address;
    s.context = var->context;
}

void scanSymbol(State& s) {
    // Consumed before it is judged, so an error position lies behind the offending character.
    // Signs are scanned as infix tokens; parsePower decides whether they are unary.
    char c = *s.next++;
    s.type = TOK_INFIX;
    switch (c) {
    case '+': s.function = fnAddress(opAdd); break;
    case '-': s.function = fnAddress(opSub); break;
    case '*': s.function = fnAddress(opMul); break;
    case '/': s.function = fnAddress(opDiv); break;
    case '^': s.function = fnAddress(fnPow); break;
    case '%': s.function = fnAddress(opMod); break;
    case '(': s.type = TOK_OPEN; break;
    case ')': s.type = TOK_CLOSE; break;
    case ',': s.type = TOK_SEP; break;
    default: s.type = TOK_ERROR; break;
    }
}

void nextToken(State& s) {
    while (isSpace(*s.next)) {
        ++s.next;
    }
    if (*s.next == '\0') {
        s.type = TOK_END;
    } else if (isDigit(*s.next) || *s.next == '.') {
        scanNumber(s);
    } else if (isLower(*s.next)) {
        scanName(s);
    } else {
        scanSymbol(s);
    }
}

bool isInfix(const State& s, Fn2 op) {
    return s.type == TOK_INFIX && s.function == fnAddress(op);
}

te_expr* makeConstant(double value) {
    te_expr* node = allocNode(TE_CONSTANT);
    node->value = value;
    return node;
}

// The error path returns a NaN leaf and leaves the error token for the
// callers' loops, which then stop without reading further.
te_expr* fail(State& s) {
    s.type = TOK_ERROR;
    return makeConstant(kNaN);
}

// Folds at once where it can, so a text without variables never grows a deep
// tree however long it is; the rest count against the live-node limit.
te_expr* finishCall(State& s, te_expr* node) {
    foldNode(node);
    // The node is returned even past the limit, so the caller still links it into the tree and it
    // gets freed.
    if (node->type != TE_CONSTANT && ++s.liveNodes > kMaxLiveNodes) {
        s.type = TOK_ERROR;
    }
    return node;
}

te_expr* makeCall(State& s, int32_t type, const void* function, te_expr* a, te_expr* b = nullptr) {
    te_expr* node = allocNode(type);
    node->function = function;
    node->parameters[0] = a;
    if (b) {
        node->parameters[1] = b;
    }
    return finishCall(s, node);
}

te_expr* parseList(State& s);
te_expr* parseExpr(State& s);
te_expr* parsePower(State& s);

te_expr* parseCallable(State& s) {
    // Type, function and context are copied before nextToken overwrites them in the state.
    int32_t type = s.type;
    int arity = arityOf(type);
    te_expr* node = allocNode(type);
    node->function = s.function;
    if (isClosure(type)) {
        node->parameters[arity] = s.context;
    }
    // The parentheses are optional here: pi and pi() are the same.
    if (arity == 0) {
        nextToken(s);
        if (s.type == TOK_OPEN) {
            nextToken(s);
            if (s.type != TOK_CLOSE) {
                s.type = TOK_ERROR;
                return finishCall(s, node);
            }
            nextToken(s);
        }
        return finishCall(s, node);
    }
    if (arity == 1) {
        nextToken(s);
        // A single argument needs no parentheses and takes just the next power operand: sqrt 9 + 7
        // is 10, while sqrt(9 + 7) is 4.
        node->parameters[0] = parsePower(s);
        return finishCall(s, node);
    }
    nextToken(s);
    if (s.type != TOK_OPEN) {
        // Arguments that were never parsed must still be valid leaves.
        for (int i = 0; i < arity; ++i) {
            node->parameters[i] = makeConstant(kNaN);
        }
        s.type = TOK_ERROR;
        return finishCall(s, node);
    }
    int i = 0;
    for (; i < arity; ++i) {
        nextToken(s);
        // parseExpr and not parseList, so that a comma separates arguments and is not taken as the
        // comma operator.
        node->parameters[i] = parseExpr(s);
        if (s.type != TOK_SEP) {
            break;
        }
    }
    // foldNode may look at every argument, so the slots that were not reached need a leaf even on
    // the error path.
    for (int k = i + 1; k < arity; ++k) {
        node->parameters[k] = makeConstant(kNaN);
    }
    // For pow(2, 3) the loop breaks at the closing parenthesis with i = 1 and passes. pow(2)
    // breaks with i = 0; pow(2, 3, 4) runs out of slots on a comma with i = 2; both are errors.
    if (s.type != TOK_CLOSE || i != arity - 1) {
        s.type = TOK_ERROR;
    } else {
        nextToken(s);
    }
    return finishCall(s, node);
}

te_expr* parseBase(State& s) {
    if (s.type == TOK_NUMBER) {
        te_expr* node = makeConstant(s.value);
        nextToken(s);
        return node;
    }
    if (s.type == TOK_VARIABLE) {
        te_expr* node = allocNode(TE_VARIABLE);
        // Stores the address, so the tree follows later changes of the variable.
        node->bound = s.bound;
        nextToken(s);
        return finishCall(s, node);
    }
    if (s.type == TOK_OPEN) {
        nextToken(s);
        te_expr* node = parseList(s);
        if (s.type != TOK_CLOSE) {
            s.type = TOK_ERROR;
            return node;
        }
        nextToken(s);
        return node;
    }
    // Token kinds never carry a function's low bits, so this only matches
    // function tokens.
    if (isFunction(s.type) || isClosure(s.type)) {
        return parseCallable(s);
    }
    return fail(s);
}

te_expr* parsePower(State& s) {
    // Each recursion of the parser passes through here, both for parentheses and for one-argument
    // calls, so this one counter limits its depth.
    if (++s.nesting > kMaxNesting) {
        --s.nesting;
        return fail(s);
    }
    bool negate = false;
    // Signs bind tighter than ^, and a run of them collapses to one: --2 is 2, and -2^2 is (-2)^2
    // = 4.
    while (isInfix(s, opAdd) || isInfix(s, opSub)) {
        if (isInfix(s, opSub)) {
            negate = !negate;
        }
        nextToken(s);
    }
    te_expr* node = parseBase(s);
    if (negate) {
        node = makeCall(s, TE_FUNCTION1 | TE_FLAG_PURE, fnAddress(opNegate), node);
    }
    --s.nesting;
    return node;
}

te_expr* parseFactor(State& s) {
    te_expr* node = parsePower(s);
    // The loop makes ^ group from the left: 2^3^2 is 8^2 = 64.
    while (isInfix(s, fnPow)) {
        nextToken(s);
        node = makeCall(s, kPure2, fnAddress(fnPow), node, parsePower(s));
    }
    return node;
}

te_expr* parseTerm(State& s) {
    te_expr* node = parseFactor(s);
    while (isInfix(s, opMul) || isInfix(s, opDiv) || isInfix(s, opMod)) {
        // Saved because reading the right operand overwrites s.function.
        const void* op = s.function;
        nextToken(s);
        node = makeCall(s, kPure2, op, node, parseFactor(s));
    }
    return node;
}

te_expr* parseExpr(State& s) {
    te_expr* node = parseTerm(s);
    // Groups from the left, so 8-3-2 is 3.
    while (isInfix(s, opAdd) || isInfix(s, opSub)) {
        const void* op = s.function;
        nextToken(s);
        node = makeCall(s, kPure2, op, node, parseTerm(s));
    }
    return node;
}

te_expr* parseList(State& s) {
    te_expr* node = parseExpr(s);
    // Commas bind loosest, so (1, 2+3) gives 5.
    while (s.type == TOK_SEP) {
        nextToken(s);
        node = makeCall(s, kPure2, fnAddress(opComma), node, parseExpr(s));
    }
    return node;
}

void printNode(const te_expr* node, int depth) {
    std::printf("%*s", depth * 2, "");
    switch (kindOf(node->type)) {
    case TE_CONSTANT: {
        // The largest double has 309 digits before the point; sign, point, six decimals, newline
        // and terminator bring it to 319 bytes.
        char text[400];
        qk::snPrintf(text, sizeof text, "%f\n", node->value);
        std::fputs(text, stdout);
        return;
    }
    case TE_VARIABLE: std::printf("bound %p\n", static_cast<const void*>(node->bound)); return;
    default: break;
    }
    int arity = arityOf(node->type);
    std::printf("f%d", arity);
    for (int i = 0; i < arity; ++i) {
        std::printf(" %p", node->parameters[i]);
    }
    std::printf("\n");
    for (int i = 0; i < arity; ++i) {
        printNode(child(node, i), depth + 1);
    }
}

} // namespace

// The table is used during parsing only, but the tree keeps the addresses and contexts taken from
// it, so those must outlive the tree. The caller frees the result with te_free.
te_expr* te_compile(const char* text, const te_variable* variables, int count, int* error) {
    State s{};
    s.start = text ? text : "";
    s.next = s.start;
    s.lookup = variables;
    s.lookupCount = count;
    nextToken(s);
    te_expr* root = parseList(s);
    // Text left over is an error as well: in 1 2 the parse stops at the second number.
    if (s.type != TOK_END) {
        te_free(root);
        if (error) {
            // 1+foo reports 5, the end of the unknown name. Empty or null text consumes nothing
            // and reports 1, as 0 stands for success.
            int consumed = int(s.next - s.start);
            *error = consumed > 0 ? consumed : 1;
        }
        return nullptr;
    }
    foldTree(root);
    if (error) {
        *error = 0;
    }
    return root;
}

double te_eval(const te_expr* expr) {
    if (!expr) {
        return kNaN;
    }
    switch (kindOf(expr->type)) {
    case TE_CONSTANT: return expr->value;
    case TE_VARIABLE: return *expr->bound;
    default: break;
    }
    // Seven is the largest count arityOf can return.
    double args[7];
    int arity = arityOf(expr->type);
    for (int i = 0; i < arity; ++i) {
        args[i] = te_eval(child(expr, i));
    }
    if (isClosure(expr->type)) {
        return callClosure(expr, args);
    }
    if (isFunction(expr->type)) {
        return callFunction(expr, args);
    }
    return kNaN;
}

void te_free(te_expr* expr) {
    if (!expr) {
        return;
    }
    freeChildren(expr);
    std::free(expr);
}

double te_interp(const char* text, int* error) {
    te_expr* tree = te_compile(text, nullptr, 0, error);
    if (!tree) {
        // NaN can also be the value of a valid text, as for 0/0; error tells the two apart.
        return kNaN;
    }
    double value = te_eval(tree);
    te_free(tree);
    return value;
}

void te_print(const te_expr* expr) {
    if (expr) {
        printNode(expr, 0);
    }
}

} // namespace tinyexpr
