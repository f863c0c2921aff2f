/*
 * Lets a text field hold live widgets inside its text. The factory recognises the widget tag,
 * builds a widget from the description in it and wraps it in a content object that belongs to the
 * fragment; other tags go to the base factory. The content object then reports the widget's size
 * and baseline to the engine, and moves the widget when the engine places the fragment.
 */
#include "zr/text/edit_field_content.h"

#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_edit_field_custom.h"

namespace zr {

namespace {

constexpr std::string_view kWidgetTag = "<widget ";

} // namespace

TextFragmentContent* EditFieldContentFactory::createFragmentContent(std::string_view text, int length) {
    if (length < int(kWidgetTag.size()) || text.size() < kWidgetTag.size() || !text.starts_with(kWidgetTag))
        return TextFragmentContentFactory::createFragmentContent(text, length);
    // Between "<widget " and the closing '>'.
    const size_t end = std::min(text.size(), size_t(length));
    // Drops the prefix and the last character. A tag of length 10 with the 8-character prefix
    // leaves 10 - 8 - 1 = 1 character; the test on end keeps that subtraction from wrapping below
    // zero.
    const std::string_view description =
        end > kWidgetTag.size() ? text.substr(kWidgetTag.size(), end - kWidgetTag.size() - 1) : std::string_view();
    auto* holder = new ZRWidget();
    // The holder is attached to the field before its description is loaded into it.
    auto* content = new ZRTextFragmentContentWidget(owner, holder);
    if (WidgetsReader* reader = ZRSystem::getWidgetsReader()) reader->loadStringData(holder, description);
    return content;
}

ZRTextFragmentContentWidget::ZRTextFragmentContentWidget(ZRWidget* parent, ZRWidget* hosted) {
    if (hosted != nullptr) widget = hosted;
    if (parent != nullptr && hosted != nullptr) {
        if (ZRWidget* root = parent->getScrollRoot())
            root->addChildRelative(hosted, WidgetZRel::Before, nullptr);
    }
    owner = parent != nullptr ? typedCast<ZREditFieldCustom>(parent) : nullptr;
}

ZRTextFragmentContentWidget::~ZRTextFragmentContentWidget() {
    // The widget can be gone before its fragment, in which case there is nothing left to remove.
    ZRWidget* w = widget.get();
    if (w != nullptr) {
        if (ZRWidget* p = w->getParent()) p->removeChild(w);
        // Removing may have run handlers that deleted it already.
        if (widget.get() != nullptr) delete widget.get();
    }
    widget = nullptr;
}

void ZRTextFragmentContentWidget::updatePos(const TextBlock* block, int x, int y) {
    ZRWidget* w = widget.get();
    if (w == nullptr) return;
    // The engine's coordinates leave out gutter and padding: x 10 with a gutter of 30 and a left
    // padding of 4 lands at 44.
    int dx = 0, dy = 0;
    if (owner != nullptr && block != nullptr) {
        const StyleEdit& e = owner->engine();
        dx = e.gutterWidth + e.paddingLeft;
        dy = e.textBlockCalculateDrawYOffset(*block, e.font.get()) + e.paddingTop;
    }
    w->setRect(x + dx, y + dy, getWidth(block, nullptr, nullptr), getHeight(block, nullptr, nullptr));
}

int ZRTextFragmentContentWidget::getWidth(const TextBlock*, Font*, TextFragment*) {
    ZRWidget* w = widget.get();
    if (w == nullptr) return 0;
    // A width already set on the widget wins; the preferred width serves only while the
    // rectangle's is zero.
    return w->getRect().w != 0 ? w->getRect().w : w->getPreferredSize(SizeConstraints{}).prefWidth;
}

int ZRTextFragmentContentWidget::getHeight(const TextBlock*, Font*, TextFragment*) {
    ZRWidget* w = widget.get();
    if (w == nullptr) return 0;
    return w->getRect().h != 0 ? w->getRect().h : w->getPreferredSize(SizeConstraints{}).prefHeight;
}

int ZRTextFragmentContentWidget::getBaseline(const TextBlock* block, Font* font, TextFragment* fragment) {
    const int h = getHeight(block, font, fragment);
    const int base = owner != nullptr && block != nullptr ? owner->engine().textBlockCalculateBaseline(*block, font) : 0;
    // Halfway between the widget's height and the text baseline, so height 40 and baseline 12 give
    // 26.
    return (h + base) / 2;
}

} // namespace zr
