#pragma once

#include <string>

namespace zr {

class Context;

// Type-ahead text and the wheel's running sum, shared by the combo boxes of
// one UI context and kept apart from other contexts.
struct ComboBoxSearchState {
    std::string text;
    // Seconds of ZRSystem::getTime at the last search key.
    double lastKeyTime = -1.0e9;
    double wheelDelta = 0.0;

    // The state of the current context, made on first use and dropped with
    // the context; null without a context.
    static ComboBoxSearchState* current();
};

} // namespace zr
