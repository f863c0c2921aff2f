#pragma once

#include "zr/styling/css/css_variables.h"

#include <string_view>

namespace zr::css {

class StyleContext;
struct RootStyle;

inline constexpr std::string_view kThemeSheetPath = "/resources/default_css/default.css";

// Adds the framework's theme sheet to a context at theme priority, once per
// context, and puts the root font metrics to the theme's (12 px at 96 dpi).
// A null context means the current UI context's. False without a context,
// or when the file is missing, empty or cannot be read whole; errors inside
// the sheet do not stop it.
bool installDefaultStyleSheet(StyleContext* ctx);

// Takes the two custom properties the framework reads itself into a root
// style: "--focus-border" (a colour, also through one var() step) and
// "--disabled-opacity" (a number, clamped to 0..1).
void applyRootStyleVariables(RootStyle& rootStyle, const CSSVariables& variables);

} // namespace zr::css
