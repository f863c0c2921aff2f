/*
 * Shows the current preset's name and links the field to its PresetBank. A left press opens the
 * bank's menu with this field as its target, and the chosen item returns as a Click event whose id
 * is turned into a row for apply. Painting and shownText share textConfig, textWidth and fitText,
 * so they agree on the shortened text.
 */
#include "zra/presets/preset_field.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/widget/widget_event.h"
#include "zraudio/widgets/widget_menu.h"
#include "zra/presets/preset_bank.h"
#include "zra/widgets/fit_text.h"

namespace zra {

void PresetField::show(const qk::ImmutableString& name, bool isEdited) {
    text = name;
    edited = isEdited;
    invalidate();
}

bool PresetField::onEvent(const zr::WidgetEvent& event) {
    if (selector == nullptr) return false;
    if (event.type == zr::EventType::MouseDown && event.button == zr::MouseButton::Left) {
        selector->openMenu(this);
        return true;
    }
    if (event.type == zr::EventType::Click) {
        // Widened to 64 bits so that firstItemId plus total() cannot overflow in the range check
        // below.
        const int64_t id = int64_t(zr::menuClickItemId(event));
        if (id == 0) return true;
        // Mirrors the ids given in openMenu: with firstItemId 32256, 32255 is the browse item and
        // 32259 is row 3. Other ids are consumed without effect.
        if (id == selector->firstItemId - 1) {
            if (selector->browseAction) selector->browseAction(event);
        } else if (id >= selector->firstItemId && id < int64_t(selector->firstItemId) + selector->total()) {
            selector->apply(int(id - selector->firstItemId));
        }
        return true;
    }
    return false;
}

// False when there is no look or no font; the callers then skip drawing or return the name
// unfitted.
bool PresetField::textConfig(zr::TextPaintConfig& config) {
    if (look == nullptr) return false;
    const float h = float(getRect().h);
    zr::FontSpec spec = getFontSpec();
    spec.setFontFamily(look->fontFamily);
    // The look's function wins over the factor; by the default factor a height of 19 gives a size
    // of about 13.
    spec.setSize(look->textSize != nullptr ? look->textSize(h) : look->textSizeFactor * h);
    zr::FontPtr font = zr::FontManager::instance().getFont(spec, zr::FontMissAll);
    if (!font) return false;
    config = zr::FontStash::makeTextConfig(font, look->textColor, zr::AlignLeft | zr::AlignMiddle);
    return true;
}

// Reads `look` unchecked, so call it only after textConfig has returned true. A field 200 wide and
// 20 high with both pads at 0.25 leaves 190.
float PresetField::textWidth() const {
    const float h = float(getRect().h);
    return float(getRect().w) - (look->leftPadFactor + look->rightPadFactor) * h;
}

qk::ImmutableString PresetField::shownText() {
    zr::TextPaintConfig config;
    if (!textConfig(config)) return text;
    return fitText(config, text.view(), edited ? " *" : "", textWidth());
}

void PresetField::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    zr::TextPaintConfig config;
    if (!textConfig(config)) return;
    const float h = float(getRect().h);
    const qk::ImmutableString shown = fitText(config, text.view(), edited ? " *" : "", textWidth());
    float x = look->leftPadFactor * h;
    // A name that runs right to left starts at the right, as such text does.
    if (zr::FontStash::runsRightToLeft(config, shown.view())) {
        config.flags = (config.flags & ~uint32_t(zr::AlignLeft)) | zr::AlignRight;
        // Moves x from the left pad to the right one, the anchor that right alignment needs: 5 +
        // 190 = 195 in a field of 200 by 20.
        x += textWidth();
    }
    zr::FontStash::drawText(list, config, {x, h * 0.5f}, shown.view());
}

} // namespace zra
