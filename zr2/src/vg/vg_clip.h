#pragma once

#include "vg/vg_types.h"

// Clip paths (fills and strokes between beginClip and endClip mask what is
// drawn after) and nested rounded-rectangle clips.

namespace vg {

void beginClip(Context* ctx, ClipRule rule);
void endClip(Context* ctx);
void resetClip(Context* ctx);

// Centre and half extents in local coordinates; radii top-left, top-right,
// bottom-right, bottom-left, in canvas pixels. Nesting deeper than 16 is
// ignored, as is a pop with nothing pushed.
void pushClipRoundedRect(Context* ctx, float cx, float cy, float halfWidth, float halfHeight, float rTopLeft,
                         float rTopRight, float rBottomRight, float rBottomLeft);
void popClipRoundedRect(Context* ctx);

} // namespace vg
