/*
 * Paints the generated box of a pseudo-element and, on top of it, a single glyph or a text string.
 * paintPseudoElement settles font and content first, then size, then position and transforms,
 * since each stage uses the results of the one before. Its pushState calls on the draw list are
 * undone by popState in reverse order before it returns. Text widths and the icon font's family
 * handle are kept in file-level statics, both tied to the font manager's familyGeneration.
 */
#include "zr/styling/css_paint/css_pseudo_element.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/text_paint_config.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_box_painter.h"

#include <algorithm>
#include <cmath>

namespace zr::css {

namespace {

constexpr uint32_t kFontMissPolicy = 7;
constexpr uint32_t kTextLeft = 65, kTextCentre = 66, kTextRight = 68;
constexpr uint32_t kFnvBasis = 0x811C9DC5u, kFnvPrime = 16777619u;

struct WidthMemo {
    uint32_t key = 0;
    float width = 0;
    uint8_t valid = 0;
};

WidthMemo s_widthMemo[32];
FontFamilyHandle s_iconFamily = kFamilyUndefined;
uint32_t s_iconFamilyGeneration = 0;
bool s_iconFamilyResolved = false;

// Mixes the four bytes of word into h, lowest byte first, as FNV-1a does: xor the byte, then
// multiply and let the unsigned product wrap.
uint32_t fnvWord(uint32_t h, uint32_t word) {
    for (int i = 0; i < 4; ++i)
        h = (h ^ ((word >> (8 * i)) & 0xFFu)) * kFnvPrime;
    return h;
}

FontFamilyHandle iconFamily() {
    const uint32_t generation = FontManager::instance().familyGeneration;
    if (!s_iconFamilyResolved || s_iconFamilyGeneration != generation) {
        FontSpec probe;
        s_iconFamily = probe.setFontFamily("FontAwesome");
        s_iconFamilyGeneration = generation;
        s_iconFamilyResolved = true;
    }
    return s_iconFamily;
}

// Widths are memoised in 32 slots chosen by the low five bits of the key, so a new string simply
// replaces whatever held its slot. Anything that affects the width has to go into the key.
float measure(const FontSpec& font, float pixelSize, uint32_t snap, std::string_view bytes) {
    uint32_t key = kFnvBasis;
    key = fnvWord(key, FontManager::instance().familyGeneration);
    key = fnvWord(key, font.family);
    // Sizes are told apart to a sixteenth of a pixel: 12.3 becomes 196, and so does 12.25.
    key = fnvWord(key, uint32_t(int32_t(pixelSize * 16)));
    key = fnvWord(key, font.bits);
    key = fnvWord(key, snap);
    for (char c : bytes)
        key = (key ^ uint8_t(c)) * kFnvPrime;
    WidthMemo& memo = s_widthMemo[key & 31];
    if (memo.valid && memo.key == key) return memo.width;
    TextPaintConfig config(FontManager::instance().getFont(font, kFontMissPolicy), qk::Color(0xFFFFFFFFu), kTextLeft);
    config.pixelSnap = snap;
    memo = {key, FontStash::textWidth(config, bytes), 1};
    return memo.width;
}

// Percentages resolve against base and ignore scale, while plain lengths are scaled: 50 with base
// 80 gives 40 as a percentage, but 100 as a length at scale 2.
float lengthOf(float value, bool percent, float base, float scale) {
    return value * (percent ? base * 0.01f : scale);
}

bool positioned(uint32_t position) {
    return position == kKwAbsolute || position == kKwFixed;
}

} // namespace

// out needs room for four bytes and gets no terminator. U+00E9 takes the second branch and becomes
// 0xC3, 0xA9.
uint32_t encodeUTF8(uint32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | ((c >> 18) & 0x07));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

void paintPseudoElement(DrawList* list, const qk::RectT<int>& rect, const ComputedStyle* style, qk::Color glyphColor,
                        TextAlign align, BitmapFragmentManager* manager, float scale, std::string_view text,
                        FontSpec ownerFont, uint32_t snap) {
    if (!list || !style || style->hasContent != 1 || !(style->opacity > 0)) return;
    const ComputedStyle& s = *style;
    const bool faded = s.opacity < 1;
    if (faded) {
        list->pushState();
        list->globalAlphaMultiply(s.opacity);
    }
    FontSpec font;
    font.bits = s.fontSpec;
    font.family = s.fontFamily;
    font.replaceUndefined(ownerFont);
    const float pixelSize = scale * (font.sizeField() != 0 ? font.getSize() : 12.0f);
    // The size field counts quarter pixels in 16 bits, so 18 px is stored as 72 and very large
    // sizes are capped at 65535.
    font.setSizeField(uint16_t(std::min(pixelSize * 4.0f, 65535.0f)));
    const bool glyphMode = s.contentAttr == 0 || text.empty();
    if (glyphMode && font.family > 0xFFFD) font.family = iconFamily();
    // content may point into this buffer, so it has to live until drawText at the end.
    char utf8[4];
    const std::string_view content =
        glyphMode ? std::string_view(utf8, encodeUTF8(s.contentCodepoint, utf8)) : text;
    const bool hasGlyph = !glyphMode || s.contentCodepoint != 0;
    const float rw = float(rect.w), rh = float(rect.h);

    float f;
    // A negative prefWidth means no width was given. A percentage is taken from the owner: 50 in a
    // rect 200 wide gives 100.
    if (s.prefWidth >= 0) {
        f = s.widthPercent ? s.width * rw * 0.01f : s.prefWidth * scale;
    } else if (!positioned(s.position) || (glyphMode && s.contentCodepoint == 0)) {
        f = rw;
    } else {
        // An absolute or fixed box with content shrinks to the measured text plus padding, and
        // minWidth can only enlarge it.
        f = measure(font, pixelSize, snap, content) + (s.paddingLeft + s.paddingRight) * scale;
        if (s.minWidth >= 0) f = std::max(f, s.minWidth * scale);
    }
    float g;
    if (s.prefHeight >= 0) {
        g = s.heightPercent ? s.height * rh * 0.01f : s.prefHeight * scale;
    } else if (positioned(s.position) && hasGlyph) {
        g = pixelSize + (s.paddingTop + s.paddingBottom) * scale;
        if (s.minHeight >= 0) g = std::max(g, s.minHeight * scale);
    } else {
        g = rh;
    }
    float x, y;
    if (positioned(s.position)) {
        // left wins when both sides are set, and also when neither is. right counts only on its
        // own, measured back from the owner's far edge.
        x = s.leftSet || !s.rightSet ? rect.x + lengthOf(s.left, s.leftPercent, rw, scale)
                                     : rect.x + rw - f - lengthOf(s.right, s.rightPercent, rw, scale);
        y = s.topSet || !s.bottomSet ? rect.y + lengthOf(s.top, s.topPercent, rh, scale)
                                     : rect.y + rh - g - lengthOf(s.bottom, s.bottomPercent, rh, scale);
    } else {
        x = rect.x + (rw - f) * 0.5f;
        y = rect.y + (rh - g) * 0.5f;
    }
    // Percentages in a translation refer to the box itself, not to the owner, so f and g must be
    // final by now.
    float u = lengthOf(s.translateX, s.translateXPercent, f, scale);
    float v = lengthOf(s.translateY, s.translateYPercent, g, scale);
    const float angle = s.transformRotate;
    // The offset is turned with the rotation, so the box moves along its rotated axes: 10 across
    // at 90 degrees becomes 10 down.
    if (angle != 0 && (u != 0 || v != 0)) {
        const float rad = angle * 0.017453294f, c = std::cos(rad), sn = std::sin(rad);
        const float ru = u * c - v * sn, rv = u * sn + v * c;
        u = ru, v = rv;
    }
    const float ex = x + u + lengthOf(s.transformOriginX, s.transformOriginXPercent, f, scale);
    const float ey = y + v + lengthOf(s.transformOriginY, s.transformOriginYPercent, g, scale);
    const bool centredOrigin = s.transformOriginXPercent && s.transformOriginYPercent && s.transformOriginX == 50 &&
                               s.transformOriginY == 50;
    const bool rotateBox = angle != 0 && !centredOrigin;
    const bool boxTransform = s.scaleX != 1 || s.scaleY != 1 || s.skewX != 0 || s.skewY != 0 || rotateBox;
    if (boxTransform) {
        list->pushState();
        // Moving the pivot to the origin and back again keeps that point fixed while the steps in
        // between act on everything drawn afterwards.
        list->transformTranslate(ex, ey);
        if (rotateBox) list->transformRotateDeg(angle);
        if (s.skewX != 0 || s.skewY != 0) list->transformSkewDeg(s.skewX, s.skewY);
        if (s.scaleX != 1 || s.scaleY != 1) list->transformScale(s.scaleX, s.scaleY);
        list->transformTranslate(-ex, -ey);
    }
    // Both edges are rounded, not the size: from 10.4 with a width of 20.3 the box runs from 10 to
    // 31, so it is 21 wide and its right edge lands on the nearest pixel.
    const int left = int(std::round(x + u)), top = int(std::round(y + v));
    const qk::RectT<int> box(left, top, int(std::round(x + u + f)) - left, int(std::round(y + v + g)) - top);
    // The box transform is applied here already, and a rotation about the
    // centre belongs to the glyph alone: the box is painted without either.
    ComputedStyle plain = s;
    plain.transformRotate = 0;
    plain.scaleX = plain.scaleY = 1;
    plain.skewX = plain.skewY = 0;
    paintCSSStyle(list, box, &plain, manager, scale);
    if (hasGlyph) {
        const bool rotateGlyph = angle != 0 && !rotateBox;
        // Only a rotation about the centre is added here. An off-centre one is already on the draw
        // list and would otherwise be applied twice.
        if (rotateGlyph) {
            const float cx = x + u + f / 2, cy = y + v + g / 2;
            list->pushState();
            list->transformTranslate(cx, cy);
            list->transformRotateDeg(angle);
            list->transformTranslate(-cx, -cy);
        }
        const uint32_t flags = align == TextAlign::Left ? kTextLeft : align == TextAlign::Right ? kTextRight : kTextCentre;
        TextPaintConfig config(FontManager::instance().getFont(font, kFontMissPolicy), glyphColor, flags);
        config.pixelSnap = snap;
        const float anchorX = (align == TextAlign::Left ? x : align == TextAlign::Right ? x + f : x + f / 2) + u;
        FontStash::drawText(list, config, {anchorX, y + g / 2 + v}, content);
        if (rotateGlyph) list->popState();
    }
    if (boxTransform) list->popState();
    if (faded) list->popState();
}

} // namespace zr::css
