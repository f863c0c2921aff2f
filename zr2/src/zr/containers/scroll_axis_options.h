/*
 * Holds one axis's scrolling settings as a comparable value, with the words that stand for its
 * enums. ScrollBarVisibility::solve reads the bar mode and the overlay flag, and ScrollGeometry
 * takes an AdaptToContent to fit sizes. The EnumInfoDef tables pair enum values with their words,
 * so a change to an enum must be made in its table as well.
 */
#pragma once

#include "zr/resource/property/enum_info.h"

#include <cstdint>

namespace zr {

// On shows the bar even when nothing overflows, Off never does. Two Auto axes affect each other:
// content of 95 by 120 in 100 by 100 with bars of 10 needs the vertical bar, which leaves a width
// of 90 and so brings in the horizontal one.
enum class ScrollbarMode : int32_t { On = 0, Auto = 1, Off = 2 };

// How the content follows the view (flags).
enum class AdaptContent : uint32_t { None = 0, Shrink = 1, Grow = 2, All = 3 };

// How the view follows the content's sizes (flags).
enum class AdaptToContent : uint32_t { None = 0, Min = 1, Pref = 2, Max = 4, All = 7 };

enum class AlignContent : int32_t { Start = 0, Center = 1, End = 2 };

// The scrolling settings of one axis of a scroll container. A plain value:
// the with* builders return a copy with one field changed.
struct ScrollAxisOptions {
    ScrollbarMode scrollbar = ScrollbarMode::On;
    AlignContent align = AlignContent::Start;
    AdaptContent adaptContent = AdaptContent::Grow;
    AdaptToContent adaptToContent = AdaptToContent::None;
    bool overlay = false;
    bool autoHide = false;

    bool operator==(const ScrollAxisOptions&) const = default;

    ScrollAxisOptions withScrollbar(ScrollbarMode v) const { return with(&ScrollAxisOptions::scrollbar, v); }
    ScrollAxisOptions withAlignContent(AlignContent v) const { return with(&ScrollAxisOptions::align, v); }
    // Replaces the whole flag set: withAdaptContent(Shrink) on a default value drops Grow, so pass
    // All to have both.
    ScrollAxisOptions withAdaptContent(AdaptContent v) const { return with(&ScrollAxisOptions::adaptContent, v); }
    ScrollAxisOptions withAdaptToContent(AdaptToContent v) const {
        return with(&ScrollAxisOptions::adaptToContent, v);
    }
    ScrollAxisOptions withOverlay(bool v) const { return with(&ScrollAxisOptions::overlay, v); }
    ScrollAxisOptions withAutoHide(bool v) const { return with(&ScrollAxisOptions::autoHide, v); }

    // A bit test rather than a comparison, so All (3) answers true here and in grows().
    bool shrinks() const { return (static_cast<unsigned>(adaptContent) & 1u) != 0; }
    bool grows() const { return (static_cast<unsigned>(adaptContent) & 2u) != 0; }

private:
    // The member pointer picks the field to change in the copy; *this stays as it was, so calls
    // can be chained from a shared value.
    template <class T> ScrollAxisOptions with(T ScrollAxisOptions::*field, T v) const {
        ScrollAxisOptions copy = *this;
        copy.*field = v;
        return copy;
    }
};

template <> struct EnumInfoDef<ScrollbarMode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "on"}, {0, 1, "auto"}, {0, 2, "off"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

template <> struct EnumInfoDef<AdaptContent> {
    static constexpr EnumInfoEntry kInfo[] = {
        {EnumInfoEntry::Hidden, 0, "none"}, {0, 1, "shrink"}, {0, 2, "grow"}, {EnumInfoEntry::Hidden, 3, "all"}};
    static constexpr bool kIsFlags = true;
    static constexpr int kUnderlying = 6;
};

// 7 is written as its three words; "all" is still read.
template <> struct EnumInfoDef<AdaptToContent> {
    static constexpr EnumInfoEntry kInfo[] = {{EnumInfoEntry::Hidden, 0, "none"},
                                              {0, 1, "min"},
                                              {0, 2, "pref"},
                                              {0, 4, "max"},
                                              {EnumInfoEntry::Hidden | EnumInfoEntry::NeverWritten, 7, "all"}};
    static constexpr bool kIsFlags = true;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<AlignContent> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "start"}, {0, 1, "center"}, {0, 2, "end"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 2;
};

} // namespace zr
