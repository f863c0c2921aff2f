#pragma once

#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

// Which rows keep room for the expander in front of their cells.
enum class ExpanderIndent : uint8_t { All = 0, Branch = 1, None = 2 };
// How an animating subtree uncovers its rows.
enum class ExpandRevealMode : uint8_t { TopFirst = 0, Drawer = 1 };
// How an inserted or removed row enters or leaves.
enum class RowAnimEffect : uint8_t { Collapse = 0, CollapseFade = 1, SlideFade = 2, ZoomFade = 3 };
// What pointer action picks a row.
enum class TreeClickMode : uint8_t { Click = 0, Down = 1, ContentDown = 2 };

template <> struct EnumInfoDef<ExpanderIndent> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "all"}, {0, 1, "branch"}, {0, 2, "none"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};
template <> struct EnumInfoDef<ExpandRevealMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "top-first"}, {0, 1, "drawer"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};
template <> struct EnumInfoDef<RowAnimEffect> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "collapse"}, {0, 1, "collapse-fade"}, {0, 2, "slide-fade"}, {0, 3, "zoom-fade"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};
template <> struct EnumInfoDef<TreeClickMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "click"}, {0, 1, "down"}, {0, 2, "content-down"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
