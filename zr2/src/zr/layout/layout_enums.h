#pragma once

#include "zr/resource/property/enum_info.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>

namespace zr {

// How a one-axis run shares the main axis among its items.
enum class LayoutDistribution : uint8_t { Preferred = 0, Available = 1, Gravity = 2, Equal = 3, EqualAvailable = 4 };
// Where a run that does not fill the main axis sits.
enum class MainAxisAlign : uint8_t { Start = 0, Center = 1, ParentCenter = 2, End = 3 };
// How long an item is across the main axis.
enum class CrossAxisSize : uint8_t { Gravity = 0, Preferred = 1, Available = 2 };
// Where an item sits across the main axis.
enum class CrossAxisAlign : uint8_t { Center = 0, Start = 1, End = 2, Gravity = 3 };
// What a container does with children that do not fit.
enum class LayoutOverflow : uint8_t { Scroll = 0, ScrollEnd = 1, Clip = 2, ClipEnd = 3, Squeeze = 4 };
// Whether and how the user resizes neighbours by dragging the gap between them.
enum class LayoutGapDrag : uint8_t { Off = 0, Adaptive = 1, Fixed = 2 };

template <> struct EnumInfoDef<LayoutDistribution> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "preferred"}, {0, 1, "available"}, {0, 2, "gravity"}, {0, 3, "equal"}, {0, 4, "equal-available"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<MainAxisAlign> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "start"}, {0, 1, "center"}, {0, 2, "parent-center"}, {0, 3, "end"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<CrossAxisSize> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "gravity"}, {0, 1, "preferred"}, {0, 2, "available"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<CrossAxisAlign> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "center"}, {0, 1, "start"}, {0, 2, "end"}, {0, 3, "gravity"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<LayoutOverflow> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "scroll"}, {0, 1, "scroll-end"}, {0, 2, "clip"}, {0, 3, "clip-end"}, {0, 4, "squeeze"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<LayoutGapDrag> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "off"}, {0, 1, "adaptive"}, {0, 2, "fixed"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
