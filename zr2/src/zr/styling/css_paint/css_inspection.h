#pragma once

#include "qk/math/color.h"
#include "qk/string/immutable_string.h"
#include "zr/styling/css/css_value.h"
#include "zr/styling/css/style_context.h"

#include <cstdint>
#include <string_view>

namespace zr::css {

class StyleSheet;

// Texts the developer tools show for styles and declarations.

// "#rrggbb" when opaque, else "rgba(r, g, b, a)" with three decimals.
qk::ImmutableString cssFormatColor(qk::Color color);
// One declared value as text; list-valued properties print their list.
qk::ImmutableString cssFormatValue(const StyleSheet& sheet, PropertyID property, const CSSValue& value);
// A timing function as its keyword or function form.
qk::ImmutableString cssFormatEasing(uint8_t kind, uint8_t preset, uint16_t steps, uint8_t position, float x1,
                                    float y1, float x2, float y2);
// "fallback", "theme", "app", "widget", "user" or "?".
std::string_view cssOriginName(StyleProviderPriority priority);

} // namespace zr::css
