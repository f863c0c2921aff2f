#pragma once

#include <cstdint>

namespace kvui {

// How a strip menu sits and opens; every strip menu and its sub-menus point
// at one such record.
struct StripMenuStyle {
    int32_t gap;        // design units between a top-level menu and its target; applied when >= 0
    int32_t subMenuGap; // design units between a menu and its sub-menus; applied when >= 0
    uint32_t animated;  // 1: this style's rising opening and the menu layer
    float rise;         // opening travel in design units; >= 0 pivots at the bottom edge, < 0 at the top
    float startScale;   // scale the opening starts from
    uint32_t dyingAnimated; // 0: menus close with the framework's own fade
    int32_t reserved[3];
};
static_assert(sizeof(StripMenuStyle) == 36);

inline constexpr StripMenuStyle kStripMenu{14, 5, 1, 12.0f, 0.97f, 0, {0, 0, 0}};
inline constexpr double kStripMenuOpenSeconds = 0.22;

} // namespace kvui

namespace zra {

// The strip menus' ease-out: the cubic Bézier timing curve through (0.22, 1)
// and (0.36, 1); 0 at or before 0, 1 at or after 1.
double panelEase(double t);

} // namespace zra
