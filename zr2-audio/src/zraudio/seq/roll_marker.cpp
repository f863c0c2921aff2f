/*
 * Copies text into fixed-size fields, zero-filling first so leftover bytes cannot upset
 * RollMarker's whole-record comparison.
 */
#include "zraudio/seq/roll_marker.h"

#include <cstring>

namespace zr::seq {

void copyFixedName(char* field, int fieldSize, const char* text) {
    std::memset(field, 0, size_t(fieldSize));
    if (text)
        std::memcpy(field, text, strnlen(text, size_t(fieldSize - 1)));
}

} // namespace zr::seq
