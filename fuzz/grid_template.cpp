// Grid track lists and template areas from arbitrary text.
#include "zr/layout/grid_track.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Both parsers get the text through c_str(), a terminated copy without its length. What they
// return is ignored; only an area with an empty name traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zr::GridTrackList tracks;
    zr::parseGridTrackList(text.c_str(), tracks);
    zr::GridAreaList areas;
    int rows = 0, columns = 0;
    zr::parseGridTemplateAreas(text.c_str(), areas, rows, columns);
    for (const auto& area : areas)
        if (area.name.empty())
            __builtin_trap();
    return 0;
}
