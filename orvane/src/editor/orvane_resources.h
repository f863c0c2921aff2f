#pragma once

#include <cstdint>
#include <string_view>

// Adds the instrument's resource files, compiled into the program, to the
// virtual file system under mountPath ("/resources" gives
// "/resources/orvane/..."); answers how many were added.
uint32_t registerOrvaneResources(std::string_view mountPath);
