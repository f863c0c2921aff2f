#pragma once

#include "qk/math/color.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_spec.h"

#include <string_view>

namespace zr {

class DrawList;
struct TextBlock;
struct TextFragment;
struct TextPaintProps;

// Something shown in place of a tag's characters. Owned by its fragment and
// deleted whenever the fragment is rebuilt or its block goes.
class TextFragmentContent {
public:
    virtual ~TextFragmentContent() = default;
    virtual void updatePos(const TextBlock* block, int x, int y);
    virtual void paint(DrawList* list, const TextPaintProps* props, TextFragment* fragment);
    virtual void click(const TextBlock* block, TextFragment* fragment, int button, unsigned modifiers);
    virtual int getWidth(const TextBlock* block, Font* font, TextFragment* fragment);
    virtual int getHeight(const TextBlock* block, Font* font, TextFragment* fragment);
    virtual int getBaseline(const TextBlock* block, Font* font, TextFragment* fragment);
    virtual bool getAllowBreakBefore(const TextBlock* block);
    virtual bool getAllowBreakAfter(const TextBlock* block);
    virtual int getType();
};

// Finds tags at the start of a text and makes their contents. The built-in
// one knows the style tags below.
class TextFragmentContentFactory {
public:
    virtual ~TextFragmentContentFactory() = default;
    // Bytes of the tag that opens the text: from its '<' through the first
    // '>' with nothing but printable ASCII between; 0 when there is none.
    virtual int getContent(std::string_view text);
    // Makes what stands in for the len-byte tag that opens the text; null
    // leaves the tag's characters on show.
    virtual TextFragmentContent* createFragmentContent(std::string_view text, int len);
};

// Tags that push a state on the paint-time style stack: they take no room
// and stick to the word after them.
class TextFragmentContentStylePush : public TextFragmentContent {
public:
    bool getAllowBreakBefore(const TextBlock*) override { return true; }
    bool getAllowBreakAfter(const TextBlock*) override { return false; }
};

class TextFragmentContentUnderline : public TextFragmentContentStylePush {
public:
    void paint(DrawList* list, const TextPaintProps* props, TextFragment* fragment) override;
};

class TextFragmentContentTextColor : public TextFragmentContentStylePush {
public:
    explicit TextFragmentContentTextColor(qk::Color c) : color(c) {}
    void paint(DrawList* list, const TextPaintProps* props, TextFragment* fragment) override;
    qk::Color color;
};

// Bold and italic change the font description of the pushed state and keep the font of
// that description alive while the tag exists.
class TextFragmentContentFontChange : public TextFragmentContentStylePush {
public:
    ~TextFragmentContentFontChange() override;
    void paint(DrawList* list, const TextPaintProps* props, TextFragment* fragment) override;

    FontSpec cachedSpec;
    FontPtr font;

protected:
    virtual void changeSpec(FontSpec& spec) const = 0;
};

class TextFragmentContentTextBold : public TextFragmentContentFontChange {
protected:
    void changeSpec(FontSpec& spec) const override;
};

class TextFragmentContentTextItalic : public TextFragmentContentFontChange {
protected:
    void changeSpec(FontSpec& spec) const override;
};

// Any closing tag: ends the innermost style, sticks to the word before it.
class TextFragmentContentStylePop : public TextFragmentContent {
public:
    void paint(DrawList* list, const TextPaintProps* props, TextFragment* fragment) override;
    bool getAllowBreakBefore(const TextBlock*) override { return false; }
    bool getAllowBreakAfter(const TextBlock*) override { return true; }
};

// A horizontal rule across a share of the layout width.
class TextFragmentContentHR : public TextFragmentContent {
public:
    TextFragmentContentHR(int widthPercent, int height) : widthPercent(widthPercent), height(height) {}
    void paint(DrawList* list, const TextPaintProps* props, TextFragment* fragment) override;
    int getWidth(const TextBlock*, Font*, TextFragment*) override { return 0; }
    int getHeight(const TextBlock*, Font*, TextFragment*) override { return height; }

    int widthPercent = 100;
    int height = 2;
};

} // namespace zr
