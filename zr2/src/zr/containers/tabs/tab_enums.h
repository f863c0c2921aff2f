#pragma once

#include "zr/containers/popup_alignment.h"
#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

// What a tab bar does with more tabs than fit: scroll them, list them in a
// dropdown at the bar's end, or shrink them down to the minimum tab width.
enum class TabOverflowMode : uint8_t { Scroll = 0, Dropdown = 1, Shrink = 2 };

template <> struct EnumInfoDef<TabOverflowMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "scroll"}, {0, 1, "dropdown"}, {0, 2, "shrink"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 4;
};

template <> struct EnumInfoDef<Align> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "left"}, {0, 1, "top"}, {0, 2, "right"}, {0, 3, "bottom"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
