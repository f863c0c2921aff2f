#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "zr/graphics/font/font.h"

#include <string_view>

namespace zr {

class DrawList;
class TextProps;
struct TextBlock;

// The owner of a StyleEdit: it repaints, draws, scrolls and blinks for it.
class StyleEditListener {
public:
    virtual ~StyleEditListener() = default;
    virtual void onChange() {}
    virtual bool onEnter() { return false; }
    // Rectangles are in text coordinates minus the scroll position.
    virtual void invalidate(const qk::RectT<int>& rect) = 0;
    virtual void drawString(DrawList* list, qk::Vec2T<float> pos, Font* font, qk::Color color,
                            std::string_view text) = 0;
    virtual void drawCaretString(DrawList* list, qk::Vec2T<float> pos, Font* font, std::string_view text) = 0;
    virtual void drawRect(DrawList* list, const qk::RectT<int>& rect, qk::Color color, float thickness) = 0;
    virtual void drawRectFill(DrawList* list, const qk::RectT<int>& rect, qk::Color color) = 0;
    virtual void drawTextSelectionBg(DrawList* list, const qk::RectT<int>& rect, qk::Color color) = 0;
    virtual void drawContentSelectionFg(DrawList* list, const qk::RectT<int>& rect, qk::Color color) = 0;
    virtual void drawGutterBg(DrawList* list, const qk::RectT<int>& rect) = 0;
    virtual void drawCaret(DrawList* list, const qk::RectT<int>& rect) = 0;
    // delta is the old scroll position minus the new one.
    virtual void scroll(qk::Vec2T<int> delta, bool smooth) = 0;
    virtual void contentSizeChanged() = 0;
    virtual void caretBlinkStart() = 0;
    virtual void caretBlinkStop() = 0;
    virtual void onSelectionStart(bool shift) = 0;
    // A paste was cut to the engine's bound, or failed: why, for the user.
    virtual void onPasteProblem(std::string_view problem) { (void)problem; }
};

// What painting hands to tag contents and highlighters for one block.
struct TextPaintProps {
    StyleEditListener* listener = nullptr;
    int32_t layoutWidth = 0;
    TextBlock* block = nullptr;
    TextProps* props = nullptr;
    qk::Vec2T<int> translate{0, 0};
};

} // namespace zr
