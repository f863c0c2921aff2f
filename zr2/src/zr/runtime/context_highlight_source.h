#pragma once

#include "qk/string/immutable_string.h"

#include <vector>

namespace zr {

// The search terms that text widgets highlight while the current UI context
// paints: the last entry is the active one. Until UI contexts keep their
// own stack, one stack serves the calling thread.
class ContextHighlightSource {
public:
    struct HighlightContext {
        qk::ImmutableString term;
        int id = 0; // changes whenever the term changes
    };

    static std::vector<HighlightContext>& contextState() {
        thread_local std::vector<HighlightContext> stack;
        return stack;
    }
};

} // namespace zr
