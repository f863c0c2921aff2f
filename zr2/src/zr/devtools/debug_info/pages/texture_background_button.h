#pragma once

#include "qk/math/color.h"
#include "zr/controls/zr_button.h"
#include "zr/devtools/debug_info/pages/texture_viewer.h"
#include "zr/model/string_item.h"
#include "zr/widget/widget_listener.h"

namespace zr {

class ZRPopupWindow;

// A small swatch of a texture background.
class TextureBackgroundPreview : public ZRWidget {
    ZR_TYPED_OBJECT(TextureBackgroundPreview, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "TextureBackgroundPreview"; }

    void setBackground(TextureBackground kind, qk::Color colour);
    TextureBackground getBackground() const { return kind; }
    qk::Color getColour() const { return colour; }

    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    TextureBackground kind = TextureBackground::LightChecker;
    qk::Color colour;
};

// The five backgrounds as menu rows (ids 1 to 5, the id less one being the
// kind), each with its swatch; the last one is the custom colour.
class TextureBackgroundSource : public StringItemSource {
    ZR_TYPED_OBJECT(TextureBackgroundSource, StringItemSource)

public:
    TextureBackgroundSource();
    ~TextureBackgroundSource() override;

    qk::Color getCustomColour() const { return customColour; }
    void setCustomColour(qk::Color colour) { customColour = colour; }

    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;

private:
    qk::Color customColour{255, 0, 255};
};

// The textures page's background chooser: shows the current background
// and opens a menu of the five; "Custom..." also opens a colour picker.
// Every change reaches the page as a Custom event "background_changed".
class TextureBackgroundButton : public ZRButton {
    ZR_TYPED_OBJECT(TextureBackgroundButton, ZRButton)

public:
    TextureBackgroundButton();
    ~TextureBackgroundButton() override;

    std::string_view cssTypeName() const override { return "ZRButton"; }

    void setBackground(TextureBackground kind);
    TextureBackground getBackground() const { return kind; }
    qk::Color getCustomColour() const { return source.getCustomColour(); }
    TextureBackgroundSource& getSource() { return source; }
    const TextureBackgroundPreview& getPreview() const { return preview; }
    ZRPopupWindow* getColourPopup() const { return popup.get(); }

    bool onEvent(const WidgetEvent& event) override;

private:
    void openMenu();
    void choose(TextureBackground chosen);

    TextureBackgroundSource source;
    TextureBackgroundPreview preview;
    WidgetSafePtrT<ZRPopupWindow> popup;
    TextureBackground kind = TextureBackground::LightChecker;
};

} // namespace zr
