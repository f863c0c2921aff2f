#pragma once

#include "zr/graphics/render/draw_list.h"
#include "zr/resource/property/enum_info.h"

namespace zr {

// Keyword table of the draw list's blend modes. None has no keyword: it is
// written as empty text and read back only as the default of empty text.
template <> struct EnumInfoDef<BlendMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, ""},         {0, 1, "Alpha"},  {0, 2, "Add"},
                                              {0, 3, "Multiply"}, {0, 4, "Screen"}, {0, 5, "Copy"},
                                              {0, 6, "Invert"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
