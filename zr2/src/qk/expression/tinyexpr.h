#pragma once

#include <cstdint>

// Small arithmetic expression evaluator for text typed into number editors.
// It keeps no state between calls.
namespace tinyexpr {

// Low five bits of a type word give the node kind; kPure marks a function
// that may be folded when all its arguments are constant.
enum : int32_t {
    TE_VARIABLE = 0,
    TE_CONSTANT = 1,

    TE_FUNCTION0 = 8,
    TE_FUNCTION1,
    TE_FUNCTION2,
    TE_FUNCTION3,
    TE_FUNCTION4,
    TE_FUNCTION5,
    TE_FUNCTION6,
    TE_FUNCTION7,

    // Called with the context pointer as first argument.
    TE_CLOSURE0 = 16,
    TE_CLOSURE1,
    TE_CLOSURE2,
    TE_CLOSURE3,
    TE_CLOSURE4,
    TE_CLOSURE5,
    TE_CLOSURE6,
    TE_CLOSURE7,

    TE_FLAG_PURE = 32,
};

// One tree node. Each is allocated by itself with as many argument slots as
// its arity needs, and one more after them for a closure's context.
struct te_expr {
    int32_t type;
    union {
        double value;
        const double* bound;
        const void* function;
    };
    void* parameters[1];
};

// An extra name for te_compile: a bound double (TE_VARIABLE), a function or a
// closure with its type word and context.
struct te_variable {
    const char* name;
    const void* address;
    int32_t type;
    void* context;
};

// Parse and evaluate in one go. *error (if error is non-null) is 0 when the
// text parsed; otherwise it is how far the parser got (at least 1) and the
// result is NaN. 1/0 or sqrt(-1) parse fine and just yield inf/NaN.
double te_interp(const char* text, int* error);

// Builds a constant-folded tree; `variables` shadow the built-in names.
// Null on failure, with *error set as te_interp does. Free with te_free.
te_expr* te_compile(const char* text, const te_variable* variables, int count, int* error);

// NaN for a null tree.
double te_eval(const te_expr* expr);

void te_free(te_expr* expr);

// Debug aid: prints the tree to stdout, one node a line, indented by depth.
void te_print(const te_expr* expr);

} // namespace tinyexpr
