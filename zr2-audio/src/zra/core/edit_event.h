#pragma once

#include <cstdint>

namespace zra {

// One editor edit on its way to the host.
struct EditEvent {
    enum Kind : uint8_t { BeginGesture = 0, Value = 1, EndGesture = 2 };

    uint16_t paramIndex = 0;
    uint8_t kind = Value;
    uint8_t reserved = 0;
    float value = 0.0f; // plain value
};

static_assert(sizeof(EditEvent) == 8, "an edit travels as one 64-bit ring slot");

} // namespace zra
