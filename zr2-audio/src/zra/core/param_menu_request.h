#pragma once

#include <cstdint>

namespace zra {

struct ParamMenuItem {
    enum Style : uint8_t { Ticked = 1, Separator = 4 };

    char text[64] = {};
    uint32_t itemId = 0; // from 0xFFFF0000 up: the core's own entries
    uint8_t style = 0;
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
