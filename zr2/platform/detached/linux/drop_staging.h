#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace detached {

// Contents of dropped files waiting for the application, by name in the order
// they came. Any thread.
void stageDropFileBytes(const std::string& name, const uint8_t* bytes, size_t length);
// Moves the first entry of that name into `out` and forgets it; false (and
// `out` untouched) when there is none.
bool takeDropFileBytes(const std::string& name, std::vector<uint8_t>& out);

// What a drop onto our windows may do.
enum class DropEffect : int32_t { None = 0, Copy = 1, Move = 2, Link = 4 };
// Written by the app thread, read where drops are answered.
void setAllowedDropEffect(DropEffect effect);
DropEffect getAllowedDropEffect();

} // namespace detached
