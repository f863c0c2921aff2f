#pragma once

#include "zr/controls/zr_button.h"
#include "zr/controls/zr_icon.h"

namespace zra {

// A strip button with one of three fixed glyphs: previous, next, or the
// library (browse) glyph, which is drawn a little larger.
class GlyphCap : public zr::ZRButton {
    ZR_TYPED_OBJECT(GlyphCap, zr::ZRButton)

public:
    enum Kind : int { kPrevious = 0, kNext = 1, kLibrary = 2 };

    GlyphCap();

    zr::WidgetTypeProperties& getTypeProperties() const override { return zr::ZRWidget::staticTypeProperties(); }
    void onResized(qk::Vec2T<int> oldSize) override;

    // The creator sets the kind and the matching icon class.
    void setKind(int k);
    int kind() const { return kind_; }
    zr::ZRIcon& icon() { return icon_; }
    float iconFactor() const { return kind_ == kLibrary ? 0.84f : 0.76f; }

private:
    void placeIcon();

    zr::ZRIcon icon_;
    int kind_ = kNext;
};

} // namespace zra
