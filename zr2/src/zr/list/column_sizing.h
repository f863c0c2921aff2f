#pragma once

#include "zr/layout/layout_enums.h"
#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

// How the user may resize a list's columns with the mouse: only inside the
// header or anywhere over the rows, each with neighbours trading a relative
// share (adaptive) or the dragged column taking a fixed width.
enum class ColumnSizing : uint8_t { Off = 0, HeaderAdaptive = 1, HeaderFixed = 2, FullAdaptive = 3, FullFixed = 4 };

template <> struct EnumInfoDef<ColumnSizing> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "off"},
                                              {0, 1, "header-adaptive"},
                                              {0, 2, "header-fixed"},
                                              {0, 3, "full-adaptive"},
                                              {0, 4, "full-fixed"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

// The sort arrow a column button shows: 0 none, 1 and 2 the item source's
// two sort directions.
enum class ColumnSort : uint8_t { None = 0, Ascending = 1, Descending = 2 };

} // namespace zr
