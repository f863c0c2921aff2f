#pragma once

#include <cstdint>
#include <string_view>

namespace zra {

// Adds the plug-in layer's resource files (icons, shared sheets), compiled
// into the program, under mountPath ("/resources" gives
// "/resources/zra/..."); answers how many were added.
uint32_t registerZraResources(std::string_view mountPath);

} // namespace zra
