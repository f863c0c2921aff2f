/*
 * Holds the settings that text drawing and measuring read, as plain fields that callers change
 * directly. Flags combine as bits, while pixelSnap holds one mode at a time.
 */
#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "zr/graphics/font/face.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/text_decoration.h"

#include <cstdint>

namespace zr {

namespace css {
struct FontFeatureSpec;
}

// One bit each, joined with |: the default AlignLeft | AlignTop is 0x11.
enum TextPaintFlags : uint32_t {
    AlignLeft = 0x1,
    AlignCenter = 0x2,
    AlignRight = 0x4,
    AlignBaseline = 0x8,
    AlignTop = 0x10,
    AlignAscender = 0x20,
    AlignMiddle = 0x40,
    AlignDescender = 0x80,
    AlignBottom = 0x100,
    TrimLeadingSpace = 0x200,
    NoBreakKerning = 0x400,
    NoClip = 0x800,
    NoKerning = 0x1000,
    MissingAsSpace = 0x2000,
};

// Compared for equality by the measuring code, so these values must not be or-ed together.
enum TextPaintPixelSnap : uint32_t { PixelSnapOff = 0, PixelSnapGlyphs = 1, PixelSnapAdvances = 2 };

// One text draw or measurement: font, clip, alignment, spacing, snapping,
// decoration and shaping switches.
struct TextPaintConfig {
    // Starts at -1000000 and is 3000000 wide and high, so it reaches 2000000 on both axes.
    static const qk::RectT<float> kNoClipRect;

    TextPaintConfig();
    explicit TextPaintConfig(Font* font);
    explicit TextPaintConfig(FontPtr font);
    TextPaintConfig(FontPtr font, qk::Color color, uint32_t flags);
    TextPaintConfig(const FacePtr& face, float size, qk::Color color, uint32_t flags);

    void setFontFromSpec(FontSpec spec);
    void setFontFromSpec(const FaceSpec& spec);
    void setFontFromSpec(const FaceSpec& spec, float size);
    void setClipRect(const qk::RectT<int>& r) { clipRect = {float(r.x), float(r.y), float(r.w), float(r.h)}; }

    // Has to be set before text is measured, as row breaking reads through it directly.
    FontPtr font;
    qk::RectT<float> clipRect = kNoClipRect;
    float letterSpacing = 0.0f;
    float wordSpacing = 0.0f;
    float lineHeight = 1.0f;
    float tabOrigin = 3000000.0f;
    uint32_t flags = AlignLeft | AlignTop;
    qk::Color color{0xFF000000u};
    uint32_t pixelSnap = 2;
    // 0 turns tab stops off.
    uint8_t tabSize = 0;
    uint8_t ligatures = 0;
    // Borrowed: the config does not free it, so the features must outlive its use.
    const css::FontFeatureSpec* fontFeatures = nullptr;
    uint8_t fontFeatureCount = 0;
    TextDecoration decoration;
};

} // namespace zr
