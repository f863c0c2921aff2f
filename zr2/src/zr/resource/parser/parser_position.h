#pragma once

namespace zr {

// Where one parser event stood in its source. Offsets count bytes of the
// stream as delivered, a skipped byte-order mark included. Comments and
// errors carry the line start in every offset and zero lengths.
struct ParserPosition {
    int line = 0;
    int lineOffset = 0;
    int nameOffset = 0;
    int nameLength = 0;
    int valueOffset = 0;
    int valueLength = 0;
    // The value followed a colon and was read as one value (quoted, number,
    // colour or reference), not as the rest of the line.
    bool hasColonValue = false;
};

} // namespace zr
