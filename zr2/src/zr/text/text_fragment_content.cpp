/*
 * Recognises angle-bracket tags and implements what they do when painted. The factory measures a
 * tag with getContent and turns it into a content object with createFragmentContent. Style tags
 * draw nothing themselves: their paint pushes a state on the shared style stack and a closing tag
 * pops it, so fragments have to be painted in document order for the styles to reach the right
 * words. The rule is the one content here that draws.
 */
#include "zr/text/text_fragment_content.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/text/style_edit_listener.h"
#include "zr/text/text_block.h"
#include "zr/text/text_props.h"

#include <algorithm>

namespace zr {

void TextFragmentContent::updatePos(const TextBlock*, int, int) {}
void TextFragmentContent::paint(DrawList*, const TextPaintProps*, TextFragment*) {}
void TextFragmentContent::click(const TextBlock*, TextFragment*, int, unsigned) {}
int TextFragmentContent::getWidth(const TextBlock*, Font*, TextFragment*) {
    return 0;
}
int TextFragmentContent::getHeight(const TextBlock*, Font*, TextFragment*) {
    return 0;
}
// Defaults to the full height through the virtual call, so a class that overrides getHeight alone,
// like the rule, gets a matching baseline.
int TextFragmentContent::getBaseline(const TextBlock* block, Font* font, TextFragment* fragment) {
    return getHeight(block, font, fragment);
}
bool TextFragmentContent::getAllowBreakBefore(const TextBlock*) {
    return true;
}
bool TextFragmentContent::getAllowBreakAfter(const TextBlock*) {
    return true;
}
int TextFragmentContent::getType() {
    return 0;
}

// The length includes both brackets: "<u>word" gives 3. A text that ends before a '>' gives 0.
int TextFragmentContentFactory::getContent(std::string_view text) {
    if (text.empty() || text[0] != '<') return 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const signed char c = static_cast<signed char>(text[i]);
        if (c < 0x20) return 0; // also every byte of a multi-byte character
        if (c == '>') return int(i + 1);
    }
    return 0;
}

TextFragmentContent* TextFragmentContentFactory::createFragmentContent(std::string_view text, int len) {
    // Never looks past the text, even if len is larger.
    const int n = std::min(int(text.size()), len);
    if (n == 3 && text.starts_with("<u>")) return new TextFragmentContentUnderline;
    if (n == 4 && text.starts_with("<hr>")) return new TextFragmentContentHR(100, 2);
    if (n > 6 && text.starts_with("<color ")) {
        // Cuts off the 7 bytes of "<color " and the closing '>'. For "<color #ff0000>" len is 15,
        // so min(8, 7) leaves the 7 bytes "#ff0000"; "<color >" leaves 0.
        const int valueLen = std::max(0, std::min(n - 7, len - 8));
        qk::Color color{0u};
        // An unreadable value still makes a colour tag, with the zero colour, so its closing tag
        // has a state to pop.
        if (!color.setFromString(text.substr(7, size_t(valueLen)))) color = qk::Color{0u};
        return new TextFragmentContentTextColor(color);
    }
    if (n == 6 && text.starts_with("<bold>")) return new TextFragmentContentTextBold;
    if (n == 8 && text.starts_with("<italic>")) return new TextFragmentContentTextItalic;
    if (n < 2) return nullptr;
    // The name is not read: "</u>" and "</color>" make the same content.
    if (text.starts_with("</")) return new TextFragmentContentStylePop;
    return nullptr;
}

void TextFragmentContentUnderline::paint(DrawList*, const TextPaintProps* props, TextFragment*) {
    props->props->push()->underline = true;
}

void TextFragmentContentTextColor::paint(DrawList*, const TextPaintProps* props, TextFragment*) {
    props->props->push()->color = color;
}

TextFragmentContentFontChange::~TextFragmentContentFontChange() = default;

void TextFragmentContentFontChange::paint(DrawList*, const TextPaintProps* props, TextFragment*) {
    TextProps::Data* state = props->props->push();
    // Alters the pushed state, so the change ends when that state is popped.
    changeSpec(state->spec);
    // The font manager is asked again only when the resulting description differs from the one
    // remembered, not at each paint.
    if (state->spec.bits != cachedSpec.bits || state->spec.family != cachedSpec.family) {
        cachedSpec = state->spec;
        font = FontManager::instance().getFont(cachedSpec, FontMissCreate);
    }
}

void TextFragmentContentTextBold::changeSpec(FontSpec& spec) const {
    spec.setWeight(FontWeight(8));
}

void TextFragmentContentTextItalic::changeSpec(FontSpec& spec) const {
    spec.setStyle(FontStyle::Italic);
}

void TextFragmentContentStylePop::paint(DrawList*, const TextPaintProps* props, TextFragment*) {
    props->props->Pop();
}

void TextFragmentContentHR::paint(DrawList* list, const TextPaintProps* props, TextFragment* fragment) {
    if (props->listener == nullptr) return;
    const int w = props->layoutWidth;
    // The rule takes its share of the layout width less the fragment's x, and the next line splits
    // the remaining width evenly. With 50 percent of 400 and x at 0 it is 200 wide and starts 100
    // in.
    const int ruleWidth = int(float(widthPercent * w / 100) - fragment->x);
    const int left = int(fragment->x + float(props->translate.x)) + (w - ruleWidth) / 2;
    const int top = props->translate.y + fragment->y;
    // Uses the colour in force on the style stack, so an open colour tag also tints the rule.
    props->listener->drawRectFill(list, {left, top, ruleWidth, height}, props->props->current().color);
}

} // namespace zr
