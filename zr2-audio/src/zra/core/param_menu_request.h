#pragma once

#include <cstdint>

namespace zra {

// One entry of a parameter's context menu, in an array the caller supplies.
struct ParamMenuItem {
    enum Flags : uint32_t { Checked = 1, Disabled = 2, Separator = 4 };

    char text[64] = {}; // zero-terminated, at most 63 characters
    uint32_t id = 0;    // from 0xFFFF0000 up: the binder's own entries
    uint32_t flags = 0;
};

// The editor asking the host to show a parameter's context menu.
struct ParamMenuRequest {
    static constexpr uint32_t kMaxItems = 32;
    static constexpr uint32_t kSetToDefault = 0xFFFF0001;
    static constexpr uint32_t kLearnMidiCc = 0xFFFF0002;
    static constexpr uint32_t kForgetMidiCc = 0xFFFF0003;

    uint32_t paramIndex = 0;
    float x = 0.0f; // editor's unscaled root coordinates
    float y = 0.0f;
    uint32_t itemCount = 0;
    ParamMenuItem items[kMaxItems];
};

} // namespace zra
