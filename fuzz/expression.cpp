// Feeds arbitrary text to the expression evaluator, plain and with a bound
// variable and a closure, and checks that a parse error always has a position.
#include "qk/expression/tinyexpr.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

double addContext(void* context, double a, double b) {
    return *static_cast<double*>(context) + a + b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int error = -1;
    double value = tinyexpr::te_interp(text.c_str(), &error);
    if (error < 0 || (error > 0 && !std::isnan(value))) {
        std::abort();
    }

    double x = 1.5;
    double context = 2;
    const tinyexpr::te_variable vars[] = {
        {"x", &x, tinyexpr::TE_VARIABLE, nullptr},
        {"add", reinterpret_cast<const void*>(addContext), tinyexpr::TE_CLOSURE2, &context},
    };
    tinyexpr::te_expr* tree = tinyexpr::te_compile(text.c_str(), vars, 2, &error);
    if (tree) {
        tinyexpr::te_eval(tree);
        tinyexpr::te_free(tree);
    } else if (error <= 0) {
        std::abort();
    }
    return 0;
}
