#pragma once

#include <cstdint>
#include <span>

namespace zr::prcursors {

// One tool cursor as a Windows cursor file holding a 32- and a 64-pixel image.
struct File {
    const char* name;
    const uint8_t* bytes;
    uint32_t size;
};

// The ten tool cursors, drawn once on first use: draw, paint, paintdrum,
// delete, mute, slice, select, zoom, play, copy.
std::span<const File> files();

} // namespace zr::prcursors
