#pragma once

#include "qk/math/rect.h"
#include "zr/graphics/font/text_decoration.h"

#include <cstdint>

namespace zr {

// Paint state handed from a parent to its children while painting.
struct PaintProps {
    // The CSS icon-color and color (0xAABBGGRR, as qk::Color holds it) of
    // the widget's style for its state, else the nearest ancestor's that
    // sets one: what a widget's onPaint draws its glyphs and marks in.
    uint32_t colorA = 0;
    uint32_t textColor = 0;
    uint32_t colorB = 0;
    uint32_t textAlign = 0;
    TextDecoration decoration;
    uint32_t pixelSnap = 2;
    float opacity = 1.0f;
    int16_t shadowOffsetX = 0, shadowOffsetY = 0;
    uint32_t shadowColor = 0;
    const void* moreShadows = nullptr;
    uint8_t moreShadowCount = 0;
    uint32_t extraState = 0;
    uint32_t parentState = 0;
    // The painting parent's own share of parentState: the states of that
    // parent alone that rules naming it through ">" read.
    uint32_t parentOwnState = 0;
    uint8_t paintChildrenUnclipped = 0;
    uint8_t visualsApplied = 0;
    uint8_t noDrawListCache = 0;
    uint8_t forceRecord = 0;
    // The background fill handed down the tree, and bit 0 of fillFlags set
    // once it has been painted (overscroll gaps and parent backgrounds use it).
    static constexpr uint8_t kBackgroundPainted = 1;
    uint32_t fillColor = 0;
    uint8_t fillFlags = 0;
    // Pixels per display pixel that cached bitmaps are rendered at (a
    // painting context that zooms in raises it).
    float resolutionFactor = 1.0f;

    // Key under which a cached draw list recorded with these props and clip
    // stays valid.
    uint32_t makeHash(const qk::RectT<int>& clip, bool flag) const;
};

} // namespace zr
