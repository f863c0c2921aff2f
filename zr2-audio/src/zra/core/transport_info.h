#pragma once

#include <cstdint>

namespace zra {

// The host's transport at the start of a block. Hosts without transport pass
// tempo 120, 4/4 and zeros elsewhere.
struct TransportInfo {
    double tempo = 120.0;  // beats per minute
    double ppqPosition = 0.0;
    double barStartPpq = 0.0;
    double loopStartPpq = 0.0;
    double loopEndPpq = 0.0;
    int64_t samplePosition = 0;
    uint32_t timeSigNumerator = 4;
    uint32_t timeSigDenominator = 4;
    uint8_t playing = 0;
    uint8_t recording = 0;
    uint8_t looping = 0;
    uint8_t timeValid = 0;
    uint8_t barValid = 0;
    uint8_t loopValid = 0;
    uint8_t transportValid = 0;
};

} // namespace zra
