#pragma once

#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"

#include <string_view>

namespace zra {

// A strip button that shows one icon of the shared set, a square of the
// factor times the button's height in its middle.
class IconCap : public zr::ZRButton {
    ZR_TYPED_OBJECT(IconCap, zr::ZRButton)

public:
    // name: the icon's CSS class ("zra-keys"); empty shows nothing.
    IconCap(std::string_view name, float factor);

    zr::WidgetTypeProperties& getTypeProperties() const override { return zr::ZRWidget::staticTypeProperties(); }
    void onResized(qk::Vec2T<int> oldSize) override;

    zr::ZRIcon& icon() { return icon_; }
    float iconFactor() const { return factor; }
    void setIconFactor(float f);

private:
    zr::ZRIcon icon_;
    float factor;
};

// The side of a cap's icon for a factor and a button size, centred.
qk::RectT<int> capIconRect(float factor, qk::Vec2T<int> buttonSize);

} // namespace zra

namespace kvui {

// The typing-keyboard toggle of the strip; the keyboard itself watches it.
class StripKeysToggle : public zra::IconCap {
    ZR_TYPED_OBJECT(StripKeysToggle, zra::IconCap)

public:
    using IconCap::IconCap;
};

} // namespace kvui
