#pragma once

#include "qk/math/color.h"
#include "zr/text/syntax_highlighter.h"

namespace zr::decorators {

// The line-number column: wide enough for at least four digits, numbers
// right-aligned, the caret line's number in its own colour.
class LineNumberDecorator : public GutterDecorator {
public:
    int getColumnWidth(StyleEdit* edit) override;
    void onBeginPaint(DrawList* list, StyleEdit* edit, TextBlock* first, int firstLine, const qk::RectT<int>& column,
                      qk::Vec2T<int> translate, TextProps* props) override;
    // Digits the column leaves room for with `lines` lines.
    static int digitsFor(int lines);

    qk::Color color{0u};
    qk::Color activeColor{0u};
};

// An empty column of a fixed width, filled only when its colour is not
// transparent.
class GutterPadding : public GutterDecorator {
public:
    int getColumnWidth(StyleEdit*) override { return width; }
    void onBeginPaint(DrawList* list, StyleEdit* edit, TextBlock* first, int firstLine, const qk::RectT<int>& column,
                      qk::Vec2T<int> translate, TextProps* props) override;

    int width = 0;
    qk::Color color{0u};
};

} // namespace zr::decorators
