/*
 * Fits the selector's font to its grid and paints its options. recomputeFont stores a size in
 * fontSizeUsed, and onPaint draws with that stored size without refitting. Each option gets its
 * styled box, then an image if one can be drawn, otherwise its text.
 */
#include "zraudio/widgets/zr_selector.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_table.h"
#include "zr/styling/css_paint/css_box_painter.h"

#include <algorithm>
#include <cmath>

// The selector's font fit and painting.

namespace zr {

namespace {

constexpr uint32_t kCentredMiddle = 66;

// Keeps the rest of the widget's font spec and swaps only the size. The result can be null, so
// callers check it.
FontPtr fontAtSize(ZRWidget& w, float size) {
    FontSpec spec = w.getFontSpec();
    spec.setSize(size);
    return FontManager::instance().getFont(spec, FontMissAll);
}

BitmapFragmentManager* fragmentsOf(const ZRWidget& w) {
    const css::StyleTable* table = w.getCSSNode().styleTable;
    return table != nullptr ? static_cast<BitmapFragmentManager*>(table->fragments) : nullptr;
}

} // namespace

// An explicitly requested size wins over fitting.
void ZRSelector::recomputeFont() {
    if (requestedFontSize > 0) {
        fontSizeUsed = requestedFontSize;
        return;
    }
    const Grid g = grid();
    // Nothing to fit to: the previous size stays.
    if (options.empty() || g.w < 2 || g.h < 2) return;
    // The subtracted pixels leave a margin around the text inside its cell.
    const float cellW = float(g.w) / float(columnCount()) - 6, cellH = float(g.h) / float(rowCount()) - 4;
    if (cellW < 1 || cellH < 1) {
        fontSizeUsed = 6;
        return;
    }
    FontPtr font = fontAtSize(*this, 64);
    if (!font) return;
    const TextPaintConfig config = FontStash::makeTextConfig(font, 0);
    // Starting at 1 keeps the division below valid when all texts are empty.
    float widest = 1.0f;
    for (const qk::ImmutableString& text : options) widest = std::max(widest, FontStash::textWidth(config, text.view()));
    // Widths are measured at size 64 and scaled in proportion. With cellW 50, cellH 20 and a
    // widest text of 160, the width allows 20 and the height 15.6, so 15.6 is used.
    fontSizeUsed = std::clamp(std::min(cellW * 64 / widest, cellH * 0.78f), 5.0f, 22.0f);
}

// Returns false whenever no image was drawn, which lets paintOption fall back to text.
bool ZRSelector::paintFittedImage(ZRWidget* widget, DrawList* list, std::string_view path, const qk::RectT<int>& r,
                                  qk::Color tint, uint16_t dpi) {
    if (path.empty() || r.w < 1 || r.h < 1 || widget == nullptr || widget->getStyleContext() == nullptr) return false;
    BitmapFragmentManager* fragments = fragmentsOf(*widget);
    if (fragments == nullptr) return false;
    BitmapFragment* image = fragments->loadFromFile(makeZRID(path), path, dpi != 0 ? dpi : 96, BitmapLoadTarget(0));
    if (image == nullptr || image->size.x < 1 || image->size.y < 1) return false;
    // The smaller ratio keeps the proportions: a 100x50 image in a 40x40 box becomes 40x20, with
    // 10 pixels free above and below.
    const float s = std::min(float(r.w) / float(image->size.x), float(r.h) / float(image->size.y));
    const float w = float(image->size.x) * s, h = float(image->size.y) * s;
    list->atlasImageStretch(image->image, float(r.x) + (float(r.w) - w) / 2, float(r.y) + (float(r.h) - h) / 2, w, h,
                            tint, 0);
    return true;
}

void ZRSelector::paintOption(DrawList* list, int i, const Grid& g, float cellW, float cellH, qk::Color base,
                             FontPtr& font) {
    // Selected is tested first, so an option that is both selected and previous looks selected.
    // Hovering is a state of the chosen part, not a part of its own.
    css::CSSPart& part = i == selected ? selectedPart : i == previous ? previousPart : optionPart;
    const WidgetState state = i == hovered ? WidgetState::Hovered : WidgetState::None;
    const qk::Vec2T<int> cell = cellOf(i);
    const int cx = int(float(cell.x) * cellW + float(g.x)), cy = int(float(cell.y) * cellH + float(g.y));
    const css::ComputedStyle* style = part.style(state);
    // Two pixels are left free on each side, so neighbouring boxes stay apart.
    if (style != nullptr)
        css::paintCSSStyle(list, {cx + 2, cy + 2, int(cellW) - 4, int(cellH) - 4}, style, fragmentsOf(*this), uiScale);
    // Colour inherits through the part's node, so a part without a rule of
    // its own draws in the widget's colour.
    const qk::Color color = style != nullptr && style->color.a() != 0 ? style->color : base;
    if (size_t(i) < optionImages.size() && !optionImages[size_t(i)].empty()) {
        // The image is loaded for the display's scale: 1.5 gives 144.
        const uint16_t dpi = uint16_t(std::lround(uiScale * 96));
        const qk::RectT<int> box{cx + 4, cy + 3, int(cellW) - 8, int(cellH) - 6};
        if (paintFittedImage(this, list, optionImages[size_t(i)].view(), box, color, dpi)) return;
    }
    if (!font) return;
    const TextPaintConfig config = FontStash::makeTextConfig(font, color, kCentredMiddle);
    // Uses the fractional cell size, not the truncated cx and cy, so the text stays centred.
    const qk::Vec2T<float> centre{(float(cell.x) + 0.5f) * cellW + float(g.x), (float(cell.y) + 0.5f) * cellH + float(g.y)};
    FontStash::drawText(list, config, centre, options[size_t(i)].view());
}

void ZRSelector::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    if (options.empty()) return;
    // Must come before paintOption, which asks the parts for their styles.
    ensureParts();
    const qk::Color text(props.textColor);
    // A fully transparent text colour counts as unset and becomes opaque white.
    const qk::Color base = text.a() != 0 ? text : qk::Color(0xFFFFFFFFu);
    const Grid g = grid();
    const float cellW = float(g.w) / float(columnCount()), cellH = float(g.h) / float(rowCount());
    FontPtr font = fontAtSize(*this, fontSizeUsed);
    for (int i = 0; i < optionCount(); ++i) paintOption(list, i, g, cellW, cellH, base, font);
}

} // namespace zr
