#pragma once

#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

// Order and density of automatic placement: bit 0 column-major, bit 1 dense.
enum class GridAutoFlow : uint8_t { Row = 0, Column = 1, RowDense = 2, ColumnDense = 3 };
// Where an item sits inside its grid area along one axis.
enum class GridAlignItems : uint8_t { Stretch = 0, Start = 1, Center = 2, End = 3 };
// How the tracks of one axis share the container's free space.
enum class GridAlignContent : uint8_t {
    Start = 0,
    Center = 1,
    End = 2,
    Stretch = 3,
    SpaceBetween = 4,
    SpaceAround = 5,
    SpaceEvenly = 6,
};
// Per-item override of GridAlignItems; any value v but Auto means item value v - 1.
enum class GridAlignSelf : uint8_t { Auto = 0, Stretch = 1, Start = 2, Center = 3, End = 4 };

template <> struct EnumInfoDef<GridAutoFlow> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "row"}, {0, 1, "column"}, {0, 2, "row-dense"}, {0, 3, "column-dense"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<GridAlignItems> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "stretch"}, {0, 1, "start"}, {0, 2, "center"}, {0, 3, "end"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<GridAlignContent> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "start"},         {0, 1, "center"},
                                              {0, 2, "end"},           {0, 3, "stretch"},
                                              {0, 4, "space-between"}, {0, 5, "space-around"},
                                              {0, 6, "space-evenly"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<GridAlignSelf> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "auto"}, {0, 1, "stretch"}, {0, 2, "start"}, {0, 3, "center"}, {0, 4, "end"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
