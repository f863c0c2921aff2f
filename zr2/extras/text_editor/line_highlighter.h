#pragma once

#include "qk/math/color.h"
#include "zr/text/syntax_highlighter.h"

namespace zr::decorators {

// Fills the caret's line behind the text while nothing is selected.
class LineHighlighter : public SyntaxHighlighter {
public:
    void onPaintBlockBackground(DrawList* list, StyleEdit* edit, const TextPaintProps* props, bool last) override;

    qk::Color color{0u};
};

// The full-width rectangle of the block being painted.
qk::RectT<int> blockLineRect(const TextPaintProps& props);

} // namespace zr::decorators
