#pragma once

#include <cstdint>

namespace zr::css {

// The light or dark look the system asks for; style sheets test it with
// prefers-color-scheme.
enum class ColorScheme : uint8_t { NoPreference = 0, Light = 1, Dark = 2 };

} // namespace zr::css
