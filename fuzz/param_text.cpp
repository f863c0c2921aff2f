// Typed and host-supplied parameter texts through every parser, and arbitrary
// values through every formatter into buffers of every small size. A knob's
// parser and every snap stay inside the parameter's range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/param_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    float value = 0.0f;
    if (size >= sizeof(float)) std::memcpy(&value, data, sizeof(float));
    for (int i = 0; i < orvane::kNumParams; ++i) {
        const zra::ParamDef& def = orvane::kParams[i];
        if (def.parse != nullptr) {
            float parsed = 0.0f;
            bool read = def.parse(text.c_str(), parsed);
            bool knob = (def.flags & zra::ParamDef::kStepped) == 0;
            if (read && knob && !(parsed >= def.minValue && parsed <= def.maxValue)) __builtin_trap();
        }
        char buf[48];
        size_t limit = size % sizeof(buf);
        std::memset(buf, 'x', sizeof(buf));
        int n = def.format(value, buf, limit);
        if (n < 0) __builtin_trap();
        if (limit > 0 && std::memchr(buf, 0, limit) == nullptr) __builtin_trap();
        if (def.snap != nullptr) {
            float snapped = def.snap(value);
            if (!std::isnan(value) && !(snapped >= def.minValue && snapped <= def.maxValue)) __builtin_trap();
        }
    }
    return 0;
}
