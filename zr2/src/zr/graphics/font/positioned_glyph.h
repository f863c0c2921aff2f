#pragma once

#include "vg/glyph_types.h"

namespace zr {

using PositionedGlyph = vg::PositionedGlyph;

} // namespace zr
