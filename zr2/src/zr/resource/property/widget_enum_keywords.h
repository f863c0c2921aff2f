/*
 * Describes each enum to the property code as rows of row flags, number and keyword, together with
 * whether its values combine as bits. The numbers are literals and nothing here ties them to the
 * enumerators, so a renumbered enum needs the same change in its table.
 */
#pragma once

#include "qk/math/easing.h"
#include "zr/resource/property/enum_info.h"
#include "zr/widget/widget_enums.h"

namespace zr {

// Keyword tables of the widget base's enums and of the easing curves.

template <> struct EnumInfoDef<Gravity> {
    // Shared by the rows whose number adds no bit of its own: 0, 3, 12 and 5 can all be put
    // together from the four single-edge rows.
    static constexpr uint64_t kHiddenNever = EnumInfoEntry::Hidden | EnumInfoEntry::NeverWritten;
    // Each edge has one bit (1, 2, 4, 8) and the other names are sums: left-right is 1 + 2 = 3,
    // top-bottom 4 + 8 = 12, default is left and top, 1 + 4 = 5. A fifth edge would have to be
    // added to the 15 of all as well.
    static constexpr EnumInfoEntry kInfo[] = {
        {kHiddenNever, 0, "none"},
        {0, 1, "left"},
        {0, 2, "right"},
        {0, 4, "top"},
        {0, 8, "bottom"},
        {kHiddenNever, 3, "left-right"},
        {kHiddenNever, 12, "top-bottom"},
        {EnumInfoEntry::Hidden | EnumInfoEntry::WrittenFirst, 15, "all"},
        {kHiddenNever, 5, "default"},
    };
    // Values combine, so 9 is valid without a row: left (1) plus bottom (8).
    static constexpr bool kIsFlags = true;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<Visibility> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "visible"}, {0, 1, "invisible"}, {0, 2, "gone"}};
    // The values exclude each other although 1 and 2 look like bits; 3 does not mean invisible and
    // gone.
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<TextAlign> {
    // Zero is a hidden row here, while in Visibility and LayoutAxis zero is an ordinary choice.
    static constexpr EnumInfoEntry kInfo[] = {
        {EnumInfoEntry::Hidden, 0, "undefined"}, {0, 1, "left"}, {0, 2, "center"}, {0, 3, "right"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<LayoutAxis> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "x"}, {0, 1, "y"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<WidgetState> {
    static constexpr uint64_t kHidden = EnumInfoEntry::Hidden;
    // One bit per state, from 1 up to 262144 (1 << 18) without a gap, so a new state would take
    // 524288. Rows do not follow numeric order: child-pressed (128) stands before parent-pressed
    // (64). Disabled is the only row without the hidden flag.
    static constexpr EnumInfoEntry kInfo[] = {
        {kHidden, 0, "none"},
        {0, 1, "disabled"},
        {kHidden, 2, "focus-visible"},
        {kHidden, 4, "focused"},
        {kHidden, 8, "parent-focused"},
        {kHidden, 16, "child-focused"},
        {kHidden, 32, "pressed"},
        {kHidden, 128, "child-pressed"},
        {kHidden, 64, "parent-pressed"},
        {kHidden, 256, "pressed-right"},
        {kHidden, 512, "pressed-other"},
        {kHidden, 1024, "selected"},
        {kHidden, 2048, "parent-selected"},
        {kHidden, 4096, "active"},
        {kHidden, 8192, "parent-active"},
        {kHidden, 16384, "hovered"},
        {kHidden, 32768, "parent-hovered"},
        {kHidden, 65536, "child-hovered"},
        {kHidden, 131072, "droptarget"},
        {kHidden, 262144, "key-edit"},
    };
    static constexpr bool kIsFlags = true;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<qk::Easing> {
    // From 4 on, the curves come in families of four, ordered In, Out, InOut, OutIn. Sine starts
    // at 20, so EaseInOutSine is 20 + 2 = 22.
    static constexpr EnumInfoEntry kInfo[] = {
        {EnumInfoEntry::Hidden, 0, "Default"},
        {0, 1, "Step"},
        {0, 2, "Linear"},
        {0, 3, "SmoothStep"},
        {0, 4, "EaseInQuad"},
        {0, 5, "EaseOutQuad"},
        {0, 6, "EaseInOutQuad"},
        {0, 7, "EaseOutInQuad"},
        {0, 8, "EaseInCubic"},
        {0, 9, "EaseOutCubic"},
        {0, 10, "EaseInOutCubic"},
        {0, 11, "EaseOutInCubic"},
        {0, 12, "EaseInQuart"},
        {0, 13, "EaseOutQuart"},
        {0, 14, "EaseInOutQuart"},
        {0, 15, "EaseOutInQuart"},
        {0, 16, "EaseInQuint"},
        {0, 17, "EaseOutQuint"},
        {0, 18, "EaseInOutQuint"},
        {0, 19, "EaseOutInQuint"},
        {0, 20, "EaseInSine"},
        {0, 21, "EaseOutSine"},
        {0, 22, "EaseInOutSine"},
        {0, 23, "EaseOutInSine"},
        {0, 24, "EaseInExpo"},
        {0, 25, "EaseOutExpo"},
        {0, 26, "EaseInOutExpo"},
        {0, 27, "EaseOutInExpo"},
        {0, 28, "EaseInCirc"},
        {0, 29, "EaseOutCirc"},
        {0, 30, "EaseInOutCirc"},
        {0, 31, "EaseOutInCirc"},
        {0, 32, "EaseInElastic"},
        {0, 33, "EaseOutElastic"},
        {0, 34, "EaseInOutElastic"},
        {0, 35, "EaseOutInElastic"},
        {0, 36, "EaseInBack"},
        {0, 37, "EaseOutBack"},
        {0, 38, "EaseInOutBack"},
        {0, 39, "EaseOutInBack"},
        {0, 40, "EaseInBounce"},
        {0, 41, "EaseOutBounce"},
        {0, 42, "EaseInOutBounce"},
        {0, 43, "EaseOutInBounce"},
    };
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

} // namespace zr
