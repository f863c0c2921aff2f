#pragma once

#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

// Settings of one-line widget text, with the keywords resources and
// property editors use for them.

// Up turns the text a quarter counter-clockwise (read bottom to top), down
// a quarter clockwise (read top to bottom).
enum class TextDirection : uint8_t { Horizontal = 0, Up = 1, Down = 2 };
// Which font metrics make the line box's height.
enum class TextVertFit : uint8_t { Full = 0, DescentAscent = 1, BaselineAscent = 2 };
// End keeps the start of an overflowing text, start keeps its end.
enum class TextEllipsisMode : uint8_t { End = 0, Start = 1 };
// 1 shapes character clusters, 2 also applies the face's ligatures.
enum class TextShaping : uint8_t { None = 0, Clusters = 1, Ligatures = 2 };

// CSS keyword codes of text-transform.
inline constexpr uint8_t kTransformUppercase = 38;
inline constexpr uint8_t kTransformLowercase = 39;
inline constexpr uint8_t kTransformCapitalize = 40;

template <> struct EnumInfoDef<TextDirection> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "horizontal"}, {0, 1, "up"}, {0, 2, "down"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<TextVertFit> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "full"}, {0, 1, "descent-ascent"}, {0, 2, "baseline-ascent"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<TextEllipsisMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "end"}, {0, 1, "start"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
