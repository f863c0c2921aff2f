/*
 * Defines the settings of a flex container and its items, and pairs each with a table that ties
 * its numbers to their property text. The second number of a table entry is the enumerator's
 * value, so an enumerator that is added or renumbered needs the same change in its table.
 */
#pragma once

#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

// Main axis: bit 1 vertical, bit 0 reversed.
enum class FlexDirection : uint8_t { Row = 0, RowReverse = 1, Column = 2, ColumnReverse = 3 };
// Unlike the direction these are not bits, so wrapping has to be tested as any value but NoWrap.
enum class FlexWrap : uint8_t { NoWrap = 0, Wrap = 1, WrapReverse = 2 };
// Placement of the items of one line along the main axis.
enum class FlexJustify : uint8_t { Start = 0, Center = 1, End = 2, SpaceBetween = 3, SpaceAround = 4, SpaceEvenly = 5 };
// Placement of an item across its line.
enum class FlexAlignItems : uint8_t { Stretch = 0, Start = 1, Center = 2, End = 3 };
// Placement of the lines across the box when wrapping.
enum class FlexAlignContent : uint8_t { Stretch = 0, Start = 1, Center = 2, End = 3, SpaceBetween = 4, SpaceAround = 5 };
// Per-item override; any value v but Auto means FlexAlignItems v - 1.
enum class FlexAlignSelf : uint8_t { Auto = 0, Stretch = 1, Start = 2, Center = 3, End = 4 };

template <> struct EnumInfoDef<FlexDirection> {
    // The text follows the numeric order of the enumerators; here entry 3 has both direction bits
    // set, vertical and reversed.
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "row"}, {0, 1, "row-reverse"}, {0, 2, "column"}, {0, 3, "column-reverse"}};
    // The values exclude one another and are not combined, although the direction is built from
    // bits.
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<FlexWrap> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "nowrap"}, {0, 1, "wrap"}, {0, 2, "wrap-reverse"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<FlexJustify> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "start"},         {0, 1, "center"},       {0, 2, "end"},
                                              {0, 3, "space-between"}, {0, 4, "space-around"}, {0, 5, "space-evenly"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<FlexAlignItems> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "stretch"}, {0, 1, "start"}, {0, 2, "center"}, {0, 3, "end"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<FlexAlignContent> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "stretch"},      {0, 1, "start"},
                                              {0, 2, "center"},       {0, 3, "end"},
                                              {0, 4, "space-between"}, {0, 5, "space-around"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

// The same words stand one number higher than in the FlexAlignItems table, because "auto" takes 0:
// "center" is 3 here and 2 there. A number read through one table must not be used with the other
// enum unconverted.
template <> struct EnumInfoDef<FlexAlignSelf> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "auto"}, {0, 1, "stretch"}, {0, 2, "start"}, {0, 3, "center"}, {0, 4, "end"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
