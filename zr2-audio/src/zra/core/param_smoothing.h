#pragma once

#include <cstdint>

namespace zra {

// Block-rate smoothing state of one parameter, owned by the instance. The
// instance writes current and target; the processor moves current toward
// target once per block by exp(-frames * rate), snapping within epsilon.
struct ParamSmoothing {
    float current = 0.0f;
    float target = 0.0f;
    float rate = 0.0f;     // decay rate per host sample; 0 = no smoothing
    float epsilon = 0.0f;  // snap tolerance
    uint32_t cachedFrames = 0;
    float cachedFactor = 1.0f;  // exp(-cachedFrames * rate)
    uint8_t jump = 0;           // 1: move to the target at once
};

} // namespace zra
