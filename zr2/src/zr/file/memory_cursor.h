#pragma once

#include "zr/file/file_system_file_i.h"

#include <cstddef>
#include <cstdint>

namespace zr {

// Reading and seeking over bytes held in memory, shared by the memory, mapped
// and zip files.

// Copies whole items only: n = min(count, (size - position) / itemSize); the
// position advances by n * itemSize and n is returned.
size_t readWholeItems(uint8_t const* data, int64_t size, int64_t& position, void* buffer, size_t itemSize,
                      size_t count);

// Moves the position to a target within [0, size]; an unknown origin targets
// the current position. False (and the position unchanged) outside that range.
bool seekWithin(int64_t size, int64_t& position, int64_t offset, FileSystemFileI::SeekOrigin origin);

} // namespace zr
