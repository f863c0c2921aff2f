#pragma once

#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "zr/styling/css/css_vocabulary.h"

#include <cstdint>

namespace zr::css {

// The tile size of an image of natural size in an origin box of boxW x boxH.
qk::Vec2T<float> resolveBackgroundSize(CSSKeyword mode, float sizeX, float sizeY, bool percentX, bool percentY,
                                       qk::Vec2T<float> natural, float boxW, float boxH, float scale);
float resolveBackgroundPositionOffset(float value, bool percent, float boxSpan, float tileSpan, float scale);
void resolveTileAxis(float origin, float offset, float boxSpan, float tileSpan, bool repeat, float& start,
                     float& span);
// One axis of atlas tiling, in origin-box coordinates: where the first
// drawn tile starts and the visible span.
void resolveAtlasTileSpan(float firstTile, float tile, float boxSpan, bool repeat, float clipStart, float clipEnd,
                          float& tileStart, float& visibleStart, float& visibleEnd);
// The visible part of a stretched image and the matching source part;
// false when nothing is visible.
bool cropStretchToClip(const qk::RectT<float>& dst, float srcW, float srcH, const qk::RectT<float>& clip,
                       qk::RectT<float>& outDst, qk::RectT<float>& outSrc);
// How a blended composite covers the clip box, coarsely.
uint8_t resolveBlendFillMode(bool hasComposite, CSSKeyword repeat, bool sizeValid, bool originOutsideClip,
                             bool originDiffersFromClip);

} // namespace zr::css
