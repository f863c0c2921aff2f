#pragma once

#include <cstdint>

namespace zra {

// One factory program of a descriptor.
struct FactoryPreset {
    const char* name = "";
    const float* values = nullptr;  // one plain value per parameter index
    const uint8_t* extra = nullptr;  // optional extra state for the processor
    uint32_t extraSize = 0;
};

} // namespace zra
