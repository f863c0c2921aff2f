#pragma once

#include "zraudio/seq/piano_roll_model.h"

#include <vector>

namespace zr::seq::test {

// A note on key at pos, len long; other fields as the pen gives them.
inline RollNote note(Tick pos, Tick len, int key, uint8_t flags = 0) {
    RollNote n = PianoRollModel().pen;
    n.pos = pos;
    n.len = len;
    n.key = uint8_t(key);
    n.flags = flags;
    return n;
}

inline RollMarker marker(Tick pos, uint8_t kind, int num = 4, int den = 4) {
    RollMarker m;
    m.pos = pos;
    m.kind = kind;
    m.num = uint8_t(num);
    m.den = uint8_t(den);
    return m;
}

inline void loadNotes(PianoRollModel& model, const std::vector<RollNote>& notes,
                      const std::vector<RollMarker>& markers = {}) {
    model.load(notes.data(), int(notes.size()), markers.data(), int(markers.size()));
}

} // namespace zr::seq::test
