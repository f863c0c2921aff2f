#pragma once

#include "qk/container/small_vector.h"
#include "qk/string/immutable_string.h"

#include <cstdint>

namespace zr {

// How one side (minimum or maximum) of a grid track is sized.
enum class GridTrackKind : uint8_t {
    Length = 0,     // value: pixels
    Fraction = 1,   // value: flex factor
    Auto = 2,
    MinContent = 3,
    MaxContent = 4,
    FitContent = 5, // value: limit in pixels
};

struct GridTrackSize {
    GridTrackKind kind = GridTrackKind::Auto;
    float value = 0.0f;

    friend bool operator==(const GridTrackSize&, const GridTrackSize&) = default;
};

// One track: a minimum and a maximum sizing function. A track written as a
// single size carries that size on both sides.
struct GridTrackMinMax {
    GridTrackSize min;
    GridTrackSize max;

    friend bool operator==(const GridTrackMinMax&, const GridTrackMinMax&) = default;
};

using GridTrackList = qk::SmallVector<GridTrackMinMax, 8>;

// A named rectangle of a template; 1-based grid lines, end lines exclusive.
// The numbers live in 8 bits and wrap past 255.
struct GridNamedArea {
    qk::ImmutableString name;
    uint8_t rowStart = 0;
    uint8_t rowEnd = 0;
    uint8_t columnStart = 0;
    uint8_t columnEnd = 0;
};

using GridAreaList = qk::SmallVector<GridNamedArea, 4>;

// Reads a track list such as "100px 1fr minmax(50px, 2fr) repeat(3, auto)";
// bracketed line names are skipped. Clears `out` first. False at the first
// malformed item, with the tracks read before it left in `out`.
bool parseGridTrackList(const char* text, GridTrackList& out);

// Reads rows of cell names (quoted strings, or rows separated by "/" or line
// feeds) into named areas; "." marks an empty cell. `rowCount` is the number
// of non-empty rows, `columnCount` the cell count of the first one. The
// template's shape is not checked: an area spans from its first cell to its
// last. Always true.
bool parseGridTemplateAreas(const char* text, GridAreaList& out, int& rowCount, int& columnCount);

} // namespace zr
