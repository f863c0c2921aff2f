#pragma once

#include "zr/controls/zr_button.h"
#include "zr/layout/zr_box_layout.h"

#include <cstdint>

namespace zr {

struct Viewport;

// Whether a platform window whose title bar the application draws needs
// close, minimize and maximize buttons of its own.
bool windowNeedsOwnButtons(Viewport* viewport);

// A glyph button acting on the platform window it sits in.
class ZRWindowButton : public ZRButton {
    ZR_TYPED_OBJECT(ZRWindowButton, ZRButton)

public:
    enum class Kind : uint8_t { Close = 0, Minimize = 1, Maximize = 2 };

    explicit ZRWindowButton(Kind kind = Kind::Close);
    std::string_view cssTypeName() const override { return "ZRWindowButton"; }

    void setKind(Kind kind);
    Kind getKind() const { return kind; }
    bool getShowsRestore() const { return showsRestore; }
    // Half the font size, at least 4 pixels.
    int glyphSize();

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    Kind kind = Kind::Close;
    bool showsRestore = false;
};

// The close, minimize and maximize buttons in a row, shown only where the
// platform window needs them.
class ZRWindowButtons : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRWindowButtons, ZRBoxLayout)

public:
    ZRWindowButtons();
    std::string_view cssTypeName() const override { return "ZRWindowButtons"; }
    ZRWindowButton* getCloseButton() const { return closeButton; }
    ZRWindowButton* getMinimizeButton() const { return minimizeButton; }
    ZRWindowButton* getMaximizeButton() const { return maximizeButton; }
    void onProcess(const ProcessProps& props) override;

private:
    ZRWindowButton* closeButton;
    ZRWindowButton* minimizeButton;
    ZRWindowButton* maximizeButton;
};

} // namespace zr
