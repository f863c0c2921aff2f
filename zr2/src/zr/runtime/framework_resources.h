#pragma once

#include <cstdint>
#include <string_view>

namespace zr {

// Adds the framework's own resource files (zr2/resources, compiled in by the
// build) under mountPath: the theme sheet lands at
// "/resources/default_css/default.css" for "/resources". Files a resource
// folder already put at those paths win. Answers how many were added.
uint32_t registerFrameworkResources(std::string_view mountPath);

} // namespace zr
