#pragma once

#include "zr/widget/zr_widget.h"

#include <string_view>
#include <vector>

namespace zr {

struct TextPaintConfig;

enum class TextVAlign : uint8_t { Top = 0, Center = 1, Bottom = 2 };

// Read-only text, optionally on several lines and wrapped at words to the
// padding width, drawn aligned in the padding rectangle. The text engine
// takes its place once it is built.
class ZRTextArea : public ZRWidget {
    ZR_TYPED_OBJECT(ZRTextArea, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRTextArea"; }
    void setText(const qk::ImmutableString& value) override;
    qk::ImmutableString getText() const override { return text; }
    void setTextAlign(TextAlign value) override { align = value; }
    TextAlign getTextAlign() const override { return align; }
    void setSqueezable(bool on) { squeezable = on; }
    bool isSqueezable() const { return squeezable; }
    void setOverflowEllipsis(bool on) { ellipsis = on; }
    bool getOverflowEllipsis() const { return ellipsis; }
    void setTextSelectable(bool on) { selectable = on; }
    bool isTextSelectable() const { return selectable; }
    void setMultiline(bool on);
    bool isMultiline() const { return multiline; }
    void setWordWrap(bool on);
    bool getWordWrap() const { return wordWrap; }
    void setVerticalAlign(TextVAlign value);
    TextVAlign getVerticalAlign() const { return verticalAlign; }

    // The lines the text shows at the current font and padding width.
    int getNumDisplayLines();
    float getLineHeightPixels();
    // The text cut into lines no wider than width (words kept whole; a word
    // wider than the line gets a line of its own).
    static std::vector<std::string_view> wrapLines(const TextPaintConfig& config, std::string_view text, float width,
                                                   bool multiline, bool wrap);

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    qk::ImmutableString text;
    TextAlign align = TextAlign::Undefined;
    TextVAlign verticalAlign = TextVAlign::Top;
    bool squeezable = false;
    bool ellipsis = false;
    bool selectable = true;
    bool multiline = false;
    bool wordWrap = false;
};

} // namespace zr
