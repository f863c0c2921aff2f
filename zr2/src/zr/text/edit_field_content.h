#pragma once

#include "zr/text/text_fragment_content.h"
#include "zr/widget/zr_widget.h"

#include <string_view>

namespace zr {

class ZREditFieldCustom;

// The engine's tags plus one of the field's own: "<widget DESCRIPTION>"
// places a widget, described in resource text, inline in the text.
class EditFieldContentFactory : public TextFragmentContentFactory {
public:
    int getContent(std::string_view text) override { return TextFragmentContentFactory::getContent(text); }
    TextFragmentContent* createFragmentContent(std::string_view text, int length) override;

    ZREditFieldCustom* owner = nullptr;
};

// A widget standing in a field's text: a child of the field's viewport,
// placed where the engine lays its fragment out and gone with the fragment.
class ZRTextFragmentContentWidget : public TextFragmentContent {
public:
    ZRTextFragmentContentWidget(ZRWidget* parent, ZRWidget* widget);
    ~ZRTextFragmentContentWidget() override;

    void updatePos(const TextBlock* block, int x, int y) override;
    int getWidth(const TextBlock* block, Font* font, TextFragment* fragment) override;
    int getHeight(const TextBlock* block, Font* font, TextFragment* fragment) override;
    int getBaseline(const TextBlock* block, Font* font, TextFragment* fragment) override;

    ZRWidget* getWidget() const { return widget.get(); }

private:
    WidgetSafePtr widget;
    ZREditFieldCustom* owner = nullptr;
};

} // namespace zr
