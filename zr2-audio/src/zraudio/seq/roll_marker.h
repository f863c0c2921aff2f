#pragma once

#include "zraudio/seq/roll_note.h"

namespace zr::seq {

// A time marker. Kinds other than the named ones are kept as they are.
struct RollMarker {
    enum Kind : uint8_t { Plain = 0, End = 1, TimeSignature = 2, KeyScale = 5 };
    static constexpr int kNameSize = 42;

    Tick pos = 0;
    uint8_t kind = Plain;
    // Time signature (kind TimeSignature); values below 1 count as 1.
    uint8_t num = 4;
    uint8_t den = 4;
    // Key and scale (kind KeyScale): root pitch class and scale index.
    uint8_t root = 0;
    int16_t scale = -1;
    char name[kNameSize] = {};

    bool operator==(const RollMarker&) const = default;
};

inline bool markerPosLess(const RollMarker& a, const RollMarker& b) { return a.pos < b.pos; }

// Copies text into a fixed NUL-terminated field, cut to fit; null gives "".
void copyFixedName(char* field, int fieldSize, const char* text);

} // namespace zr::seq
