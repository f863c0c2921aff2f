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

// Evaluates text. On success stores 0 in *error; on a parse error returns NaN
// and stores the error position (the count of characters consumed, at least
// 1). error may be null. Arithmetic faults (1/0, sqrt(-1)) are not errors.
double te_interp(const char* text, int* error);

// Parses with an extra variable table searched before the built-ins; returns
// the folded tree, or null with the error position.
te_expr* te_compile(const char* text, const te_variable* variables, int count, int* error);

// NaN for a null tree.
double te_eval(const te_expr* expr);

void te_free(te_expr* expr);

// Writes an indented dump of a tree to standard output.
void te_print(const te_expr* expr);

} // namespace tinyexpr
