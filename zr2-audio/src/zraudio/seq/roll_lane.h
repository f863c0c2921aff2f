#pragma once

#include "zraudio/seq/roll_note.h"

#include <vector>

namespace zr::seq {

struct RollEvent {
    Tick pos = 0;
    float value = 0;
    bool operator==(const RollEvent&) const = default;
};

// One automation lane: timed values of the controller `id`.
struct RollEventLane {
    static constexpr int kNameSize = 32;

    uint32_t id = 0;
    float defaultValue = 0;
    // Kept for the views; the model never reads it.
    bool flag = false;
    char name[kNameSize] = {};
    // Ascending pos.
    std::vector<RollEvent> events;

    // The last event at or before tick (the last of equal positions), else
    // the default.
    float valueAt(Tick tick) const;
};

// Another channel's notes, drawn behind the edited ones and never edited.
struct RollGhostChannel {
    static constexpr int kNameSize = 32;

    char name[kNameSize] = {};
    int32_t channel = -1;
    // Set: clicking one of its notes does not switch to this channel.
    bool flag = false;
    Tick longestLen = 0;
    // Ascending pos.
    std::vector<RollNote> notes;
};

} // namespace zr::seq
