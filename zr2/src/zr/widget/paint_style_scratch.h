#pragma once

#include "zr/styling/css/computed_style.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zr {

// Copies of computed styles that running transitions and animations change
// for one paint. Used as a stack, since paints nest; the buffers are kept
// for the life of the process, so a warm paint never allocates. UI thread.
class PaintStyleScratch {
public:
    static PaintStyleScratch& instance();

    // A copy of style on top of the stack.
    css::ComputedStyle* push(const css::ComputedStyle& style);
    void pop();

private:
    std::vector<std::unique_ptr<css::ComputedStyle>> buffers;
    size_t depth = 0;
};

// Pops the copy it took, if any, when the paint that took it returns.
class PaintStyleScratchScope {
public:
    PaintStyleScratchScope() = default;
    PaintStyleScratchScope(const PaintStyleScratchScope&) = delete;
    PaintStyleScratchScope& operator=(const PaintStyleScratchScope&) = delete;
    ~PaintStyleScratchScope() {
        if (copy != nullptr) PaintStyleScratch::instance().pop();
    }
    css::ComputedStyle* take(const css::ComputedStyle& style) {
        if (copy == nullptr)
            copy = PaintStyleScratch::instance().push(style);
        else
            *copy = style;
        return copy;
    }

private:
    css::ComputedStyle* copy = nullptr;
};

} // namespace zr
