/*
 * Keeps one process-wide stack of style copies; each push needs one matching pop, in reverse
 * order, since pop just lowers the depth and its buffer is overwritten by a later push.
 */
#include "zr/widget/paint_style_scratch.h"

namespace zr {

PaintStyleScratch& PaintStyleScratch::instance() {
    static PaintStyleScratch scratch;
    return scratch;
}

css::ComputedStyle* PaintStyleScratch::push(const css::ComputedStyle& style) {
    // Allocates when paints nest deeper than before; growing the vector moves the pointers, not
    // the styles, so outer copies stay valid.
    if (depth == buffers.size()) buffers.push_back(std::make_unique<css::ComputedStyle>());
    css::ComputedStyle* slot = buffers[depth++].get();
    *slot = style;
    return slot;
}

void PaintStyleScratch::pop() {
    if (depth > 0) --depth;
}

} // namespace zr
