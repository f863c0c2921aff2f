/*
 * Keeps one child icon centred in a button and places it again whenever the kind or the button's
 * size changes, since capIconRect depends on both.
 */
#include "zra/widgets/glyph_cap.h"

#include "zra/widgets/icon_cap.h"
#include "zra/widgets/icons.h"

namespace zra {

GlyphCap::GlyphCap() {
    ensureIcons();
    icon_.setIgnoreInput(true);
    // Matches the initial kind_, kNext.
    icon_.setIconClass(zr::makeZRID("zra-chevron-right"));
    addChildRelative(&icon_, zr::WidgetZRel::Before, nullptr);
    placeIcon();
}

void GlyphCap::setKind(int k) {
    kind_ = k;
    placeIcon();
}

void GlyphCap::placeIcon() {
    icon_.setRect(capIconRect(iconFactor(), getRect().getSize()));
}

void GlyphCap::onResized(qk::Vec2T<int> oldSize) {
    zr::ZRButton::onResized(oldSize);
    placeIcon();
}

} // namespace zra
