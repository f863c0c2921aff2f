#pragma once

#include "qk/math/color.h"

namespace zr {

class Logger;
class ZRNode;

// Colours derived from other colours in a resource tree. A node whose value
// (after its reference) is colour text is that colour; a node whose value is
// a function name takes its arguments from children with fixed names:
//
//   accent-hover Lighten
//   	color @>palette>accent
//   	value 0.1
//
// Functions: Lighten, Darken, Transparent (color, value); AlphaBlend (color,
// background, optional value); MoreProminent and LessProminent (color,
// background, value); MoreProminentColor (color1, color2, background,
// optional color3); DarkerColor and LighterColor (color1, color2).
class ColorExpr {
public:
    // Expressions nest at most this many levels.
    static constexpr int kMaxDepth = 6;

    // True when out was set; every failure is logged at the node concerned.
    // Callers pass depth 0.
    static bool eval(qk::Color& out, ZRNode* node, Logger& logger, int depth);
};

} // namespace zr
