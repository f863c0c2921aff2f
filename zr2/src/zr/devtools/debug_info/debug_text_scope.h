#pragma once

#include "qk/math/color.h"
#include "qk/math/dimension_converter.h"
#include "qk/math/rect.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/model/temp_std_allocator.h"

#include <cstdint>
#include <string>

namespace zr {

class DrawList;
class ZRWidget;

// Prints a few diagnostic lines over a widget or a rectangle while
// painting: make it on the stack, printf once per line, and the lines are
// drawn when it ends, each on a translucent box, in the default monospace
// font. Its memory is the frame's temporary arena. UI thread only.
class DebugTextScope {
public:
    enum class Align : uint8_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };
    struct StringAndPos {
        std::basic_string<char, std::char_traits<char>, TempStdAllocator<char>> text;
        qk::Vec2T<int> pos;
    };
    static constexpr int kReserved = 2048;
    static constexpr int kPadX = 5, kPadY = 2;

    // Over the widget's padding rectangle, at its DPI, with the font at once.
    DebugTextScope(DrawList* list, const ZRWidget* widget);
    // Over a rectangle at 96 DPI; prints nothing until a font spec is set.
    DebugTextScope(DrawList* list, const qk::RectT<int>& rect);
    ~DebugTextScope();
    DebugTextScope(const DebugTextScope&) = delete;
    DebugTextScope& operator=(const DebugTextScope&) = delete;

    void setOffset(qk::Vec2T<int> p) { offset = p; }
    void setFontSpec(FontSpec spec);
    FontSpec getEffectiveFontSpec() const;
    void setAlign(Align a, qk::Vec2T<int> margin) {
        align = a;
        alignMargin = margin;
    }
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void paint();

    bool hasFont() const { return bool(font); }
    size_t lineCount() const { return lines.size(); }
    const TempVector<qk::RectT<int>>& boxes() const { return backgrounds; }

    bool clip = true;
    qk::Color backgroundColor{0x80000000u};
    qk::Color textColor{0xFFFFFFFFu};

private:
    void loadFont();

    qk::Vec2T<int> offset{0, 0};
    int lineAdvance = 0;
    qk::RectT<int> rect;
    DrawList* drawList = nullptr;
    FontPtr font;
    FontSpec fontSpec;
    qk::DimensionConverter conv{96, 96};
    Align align = Align::TopLeft;
    qk::Vec2T<int> alignMargin{0, 0};
    TempVector<StringAndPos> lines;
    TempVector<qk::RectT<int>> backgrounds;
};

} // namespace zr
